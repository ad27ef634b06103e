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
        {"adopted over", [](TSecretString& s) { s.Adopt(std::string(400, 'a')); }},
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

// A text that arrives as a std::string (a field's contents, a file's first line) is taken over, not copied: a
// long one's buffer changes hands, and a short one's bytes, copied out of the string object, are wiped in there.
TEST(SecretString, AdoptsAStringWithoutLeavingItsTextBehind) {
    for (const std::string& text : {LongText, ShortText}) {
        SCOPED_TRACE(std::to_string(text.size()) + " bytes");
        std::string source = text;
        const char* sourceBuffer = source.data();
        TSecretString secret;
        secret.Adopt(std::move(source));
        EXPECT_EQ(secret.View(), text);
        if (text.size() > ShortText.size())
            EXPECT_EQ(secret.Text().data(), sourceBuffer);
        else
            EXPECT_FALSE(StillHolds(sourceBuffer, text)); // inside source, which is still alive
    }
}

TEST(SecretString, KeepsItsTextThroughChanges) {
    TSecretString secret("abc");
    secret.Append(std::string(200, 'd'));
    EXPECT_EQ(secret.Text(), "abc" + std::string(200, 'd'));
    TSecretString typed; // a terminal line, a character at a time
    for (char c : LongText + ShortText)
        typed.Append(std::string_view(&c, 1));
    EXPECT_EQ(typed.Text(), LongText + ShortText);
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
