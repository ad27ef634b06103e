// Every published vector file of the vector folder: valid cases are reproduced exactly, invalid ones refused.
// The folder is $LOCKLEAF_VECTORS_DIR, else tests/data/vectors of the source tree. Each file is a JSON object
// with a "cases" array; a case's fields say which primitive it exercises (see the folder's README).
#include "crypto/ulockleafcrypto.h"
#include "hex_codec.h"
#include "mini_json.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

namespace {

// Skipped cases count neither as run nor as failed; the test body tallies them apart and never
// reports their reason.
enum class TOutcome { Passed, Failed, Skipped };

// Why carries the reason for Failed or Skipped. Verdict leaves it empty on Passed, and the test
// body prints it only for Failed cases.
struct TCaseResult {
    TOutcome Outcome;
    std::string Why;
};

// Returns the member's text only when it exists and is a string. An absent member and a non-string
// one both give null, so a numeric "msg" counts as missing.
const std::string* Field(const TJsonValue& c, std::string_view name) {
    const TJsonValue* value = c.Find(name);
    return value != nullptr && value->IsString() ? &value->Text : nullptr;
}

// Checks presence only, not the kind of value, so a shape match can still hold non-string fields.
bool Has(const TJsonValue& c, std::initializer_list<std::string_view> names) {
    return std::all_of(names.begin(), names.end(), [&](std::string_view n) { return c.Find(n) != nullptr; });
}

TCaseResult Verdict(bool ok, const std::string& why) {
    return {ok ? TOutcome::Passed : TOutcome::Failed, ok ? "" : why};
}

// One GCM case, whatever the file's field names: must it be reproduced (valid) or refused?
TCaseResult RunGcm(const std::string& keyHex, const std::string& ivHex, const std::string* msgHex,
                   const std::string& ctHex, const std::string& tagHex, bool valid) {
    const TBytes keyBytes = FromHex(keyHex);
    const TBytes iv = FromHex(ivHex);
    const TBytes ciphertext = FromHex(ctHex);
    const TBytes tagBytes = FromHex(tagHex);
    // The IV length is enforced only for valid cases. An invalid case with, for example, an 8-byte
    // IV still runs, to check that the engine refuses it.
    if (keyBytes.size() != 32 || tagBytes.size() != 16 || (valid && iv.size() != 12)) {
        return {TOutcome::Skipped, "key, tag or IV size outside the engine's scope"};
    }
    TAES256Key key;
    std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
    TAESBlock tag;
    std::copy(tagBytes.begin(), tagBytes.end(), tag.begin());

    if (!valid) {
        // A wrong-length IV must make decryption throw std::runtime_error. A plain return counts
        // as a failure, whether true or false.
        if (iv.size() != 12) {
            TBytes ignored;
            try {
                (void)AES256GCM_Decrypt(key, iv, ciphertext, tag, ignored);
            } catch (const std::runtime_error&) {
                return {TOutcome::Passed, ""};
            }
            return {TOutcome::Failed, "IV of " + std::to_string(iv.size()) + " bytes accepted"};
        }
        // The output is pre-filled with one byte, so plaintext.empty() proves a refused decryption
        // cleared the buffer rather than left it alone.
        TBytes plaintext{0xff};
        const bool accepted = AES256GCM_Decrypt(key, iv, ciphertext, tag, plaintext);
        return Verdict(!accepted && plaintext.empty(), "forged message accepted");
    }
    // msgHex is null when the file has no plaintext field, or has one that is not a string.
    if (msgHex == nullptr) {
        return {TOutcome::Failed, "valid case without plaintext"};
    }
    const TBytes message = FromHex(*msgHex);
    TBytes sealed;
    TAESBlock sealedTag;
    AES256GCM_Encrypt(key, iv, message, sealed, sealedTag);
    // Both ciphertext and tag must match before the round trip through decryption is also checked.
    if (sealed != ciphertext || sealedTag != tag) {
        return {TOutcome::Failed, "encryption differs: " + ToHex(sealed) + " / " + ToHex(sealedTag)};
    }
    TBytes opened;
    return Verdict(AES256GCM_Decrypt(key, iv, ciphertext, tag, opened) && opened == message, "decryption differs");
}

// With no "result" field, valid is false. Any other value, such as "acceptable", skips the case.
// The capitalised GCM shape ignores result and uses FAIL instead.
TCaseResult RunCase(const TJsonValue& c) {
    const std::string* result = Field(c, "result");
    if (result != nullptr && *result != "valid" && *result != "invalid") {
        return {TOutcome::Skipped, "result \"" + *result + "\""};
    }
    const bool valid = result != nullptr && *result == "valid";

    // The order of these shape tests matters. A lower-case GCM case also has key, msg and tag, so
    // checking the HMAC shape first would route GCM cases into HMAC.
    if (Has(c, {"key", "iv", "msg", "ct", "tag"})) {
        // RunGcm has no way to pass additional data, so only an absent or empty aad runs.
        if (const std::string* aad = Field(c, "aad"); aad != nullptr && !aad->empty()) {
            return {TOutcome::Skipped, "additional data"};
        }
        return RunGcm(*Field(c, "key"), *Field(c, "iv"), Field(c, "msg"), *Field(c, "ct"), *Field(c, "tag"), valid);
    }
    // PT may be absent here (Field gives null), which RunGcm accepts for FAIL cases.
    if (Has(c, {"Key", "IV", "CT", "Tag", "FAIL"})) {
        const bool fail = c.Find("FAIL")->Flag;
        return RunGcm(*Field(c, "Key"), *Field(c, "IV"), Field(c, "PT"), *Field(c, "CT"), *Field(c, "Tag"), !fail);
    }
    if (Has(c, {"key", "msg", "tag"})) {
        const TBytes key = FromHex(*Field(c, "key"));
        const TBytes msg = FromHex(*Field(c, "msg"));
        const std::string expected = *Field(c, "tag");
        const std::string mac = ToHex(HMAC_SHA256(key.data(), key.size(), msg.data(), msg.size()));
        // The expected tag is compared as a prefix of the full 64-character hex MAC. A truncated
        // 16-byte tag (32 hex characters) thus matches the first 16 bytes, and an empty expected
        // tag never matches.
        const bool matches =
            !expected.empty() && expected.size() <= mac.size() && mac.substr(0, expected.size()) == expected;
        // A valid case needs a match and an invalid one a mismatch.
        return Verdict(matches == valid, valid ? "tag differs: " + mac : "forged tag accepted");
    }
    if (Has(c, {"password", "salt", "iterationCount", "dkLen", "dk"})) {
        // The counts are read through Text with std::stoul, which throws std::invalid_argument
        // when Text starts with no digits.
        const TBytes dk = PBKDF2_HMAC_SHA256(FromHex(*Field(c, "password")), FromHex(*Field(c, "salt")),
                                             static_cast<std::uint32_t>(std::stoul(c.Find("iterationCount")->Text)),
                                             std::stoul(c.Find("dkLen")->Text));
        const bool matches = ToHex(dk) == *Field(c, "dk");
        return Verdict(matches == valid, valid ? "key differs: " + ToHex(dk) : "invalid key reproduced");
    }
    // Unrecognised shapes are skipped, not failed, so a new vector file never breaks the test by
    // its format alone.
    return {TOutcome::Skipped, "unknown case shape"};
}

std::filesystem::path VectorFolder() {
    // An empty variable counts as unset, falling back to the compiled-in folder.
    if (const char* dir = std::getenv("LOCKLEAF_VECTORS_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    return LOCKLEAF_VECTORS_DEFAULT_DIR;
}

std::string CaseLabel(const TJsonValue& c, std::size_t index) {
    // tcId wins over Count. The label uses whatever Text holds and falls back to the zero-based
    // index.
    for (const char* id : {"tcId", "Count"}) {
        if (const TJsonValue* v = c.Find(id); v != nullptr) {
            return std::string(id) + " " + v->Text;
        }
    }
    return "case #" + std::to_string(index);
}

TEST(PublishedVectors, EveryFileOfTheFolder) {
    const std::filesystem::path folder = VectorFolder();
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // Sorting gives a stable file order for the per-file summary lines.
    std::sort(files.begin(), files.end());

    std::size_t totalRun = 0;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const TJsonValue document = ParseJson(content.str());
        // A file without "cases" still gets a summary line, with zero cases run.
        const TJsonValue* cases = document.Find("cases");
        std::size_t run = 0, passed = 0, skipped = 0;
        if (cases != nullptr) {
            for (std::size_t i = 0; i < cases->Items.size(); ++i) {
                const TJsonValue& c = cases->Items[i];
                const TCaseResult r = RunCase(c);
                if (r.Outcome == TOutcome::Skipped) {
                    ++skipped;
                    continue;
                }
                ++run;
                if (r.Outcome == TOutcome::Passed) {
                    ++passed;
                } else {
                    // ADD_FAILURE records the case and carries on, so one bad case does not hide
                    // the rest of the file or the later files.
                    ADD_FAILURE() << file.filename().string() << ", " << CaseLabel(c, i) << ": " << r.Why;
                }
            }
        }
        std::cout << file.filename().string() << ": " << run << " cases run, " << passed << " passed, " << skipped
                  << " skipped\n";
        totalRun += run;
    }
    // Without this check, an empty folder or all-skipped cases would pass silently.
    EXPECT_GT(totalRun, 0u) << "no test case found in " << folder;
}

} // namespace
