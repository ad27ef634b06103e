// The secret text type and the process settings that keep secrets out of core dumps.
#include "crypto/usecrets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <type_traits>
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

// A document's XML grows from an estimate, a piece at a time: each buffer it leaves for a larger one must be
// wiped. Each is read back at once after the growth that freed it, before a later one can reuse its memory; the
// text stays below the size the allocator hands out as mappings of their own, which would be gone.
TEST(SecretString, LeavesNoCopyBehindWhenItGrows) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "reads freed memory on purpose";
#endif
    std::string text;
    for (int i = 0; text.size() < 40000; ++i)
        text += "<entry>note " + std::to_string(i) + " of the tree</entry>\n";
    struct TGrowth {
        const char* Name;
        void (*Grow)(TSecretString&, std::string_view rest);
    };
    const TGrowth growths[] = {
        {"append", [](TSecretString& s, std::string_view rest) { s.Append(rest.substr(0, 37)); }},
        {"reserve",
         [](TSecretString& s, std::string_view rest) {
             s.Reserve(s.Size() * 3 + 64);
             s.Append(rest.substr(0, 37));
         }},
        {"resize",
         [](TSecretString& s, std::string_view rest) {
             const std::size_t size = s.Size();
             const std::size_t more = std::min<std::size_t>(rest.size(), size + 100);
             s.Resize(size + more);
             std::memcpy(s.Data() + size, rest.data(), more);
         }},
    };
    for (const TGrowth& growth : growths) {
        SCOPED_TRACE(growth.Name);
        TSecretString secret;
        int moves = 0;
        while (secret.Size() < text.size()) {
            const char* before = secret.Text().data();
            const std::string held = text.substr(0, secret.Size());
            growth.Grow(secret, std::string_view(text).substr(secret.Size()));
            if (secret.Text().data() != before) {
                ++moves;
                EXPECT_TRUE(held.empty() || !StillHolds(before, held)) << "left behind at " << held.size() << " bytes";
            }
        }
        EXPECT_EQ(secret.View(), std::string_view(text).substr(0, secret.Size()));
        EXPECT_GE(moves, 5);
    }
}

// A temporary such as QString::toStdString() is taken over by the constructor, not copied.
TEST(SecretString, AdoptsATemporaryInItsConstructor) {
    std::string source = LongText;
    const char* sourceBuffer = source.data();
    const TSecretString secret(std::move(source));
    EXPECT_EQ(secret.Text().data(), sourceBuffer);
    EXPECT_EQ(secret.View(), LongText);
    EXPECT_EQ(TSecretString("literal").View(), "literal");
    EXPECT_EQ(TSecretString(LongText).View(), LongText); // an lvalue is copied, and stays as it was
    EXPECT_FALSE(std::is_copy_constructible_v<TSecretString>);
}

// Appending a secret's own text to itself: the text is read before the buffer it lies in is wiped.
TEST(SecretString, AppendsItsOwnTextWhileGrowing) {
    TSecretString secret(LongText);
    secret.Append(secret.View());
    EXPECT_EQ(secret.View(), LongText + LongText);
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
