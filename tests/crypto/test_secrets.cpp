// The secret text type and the process settings that keep secrets out of core dumps.
#include "crypto/usecrets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string LongText(100, 'S'); // beyond any short-string buffer
const std::string ShortText = "pw";

// What a secret held, read back after it let go. Reading freed heap memory is what an attacker with a memory
// image does; the bytes are looked at at once, before anything else can reuse them.
// The allocator writes its own bookkeeping into the first bytes of a freed block: only the rest is compared.
bool StillHolds(const char* buffer, const std::string& text) {
    const std::size_t skip = text.size() > 32 ? 32 : 0;
    return std::memcmp(buffer + skip, text.data() + skip, text.size() - skip) == 0;
}

TEST(SecretString, WipesItsBufferOnEveryWayOfLettingGo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "reads freed memory on purpose";
#endif
    struct TCase {
        const char* Name;
        void (*LetGo)(TSecretString&);
    };
    const TCase cases[] = {
        {"wipe", [](TSecretString& s) { s.Wipe(); }},
        {"reassign shorter", [](TSecretString& s) { s.Assign("x"); }},
        {"reassign longer", [](TSecretString& s) { s.Assign(std::string(400, 'y')); }},
        {"append past capacity", [](TSecretString& s) { s.Append(std::string(400, 'z')); }},
        {"moved from", [](TSecretString& s) { TSecretString taken(std::move(s)); }},
        {"move-assigned over", [](TSecretString& s) { s = TSecretString("other"); }},
    };
    for (const TCase& c : cases) {
        for (const std::string& text : {LongText, ShortText}) {
            SCOPED_TRACE(std::string(c.Name) + " / " + std::to_string(text.size()) + " bytes");
            TSecretString secret(text);
            const char* buffer = secret.Text().data();
            // A long text's buffer stays mapped after it is freed (a small block of the heap); a short one is
            // inside the object. Both may be read at once without anything else running in between.
            c.LetGo(secret);
            EXPECT_FALSE(StillHolds(buffer, text));
        }
    }
}

TEST(SecretString, KeepsItsTextThroughChanges) {
    TSecretString secret("abc");
    secret.Append(std::string(200, 'd'));
    EXPECT_EQ(secret.Text(), "abc" + std::string(200, 'd'));
    TSecretString moved(std::move(secret));
    EXPECT_EQ(moved.Size(), 203U);
    EXPECT_TRUE(secret.Empty());
    moved.Assign("short");
    EXPECT_EQ(moved.View(), "short");
}

TEST(CoreDumps, AreTurnedOffForTheProcess) {
    // In a child, so that the test process itself stays debuggable.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        const bool ok = DisableCoreDumps() && getrlimit(RLIMIT_CORE, &limit) == 0 && limit.rlim_cur == 0 &&
                        prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
