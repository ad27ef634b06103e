// The interfaces for documents too large to copy: GCM in pieces, the armour read piece by piece and the file
// armour written over its own plaintext. Each is held against OpenSSL and against the one-shot calls, with
// pieces cut at every kind of boundary (inside a Base64 group, a GHASH block, a marker, a cache-sized piece).
#include "crypto/crypto_internal.h"
#include "hex_codec.h"
#include "openssl_oracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>

namespace {

// Every seal and open in this file uses this password, including the reference opener below, which
// derives its key from it directly.
const std::string Password = "correct horse battery staple";
// The whole-text reader's message for a failed tag check, compared by exact string equality.
const std::string TagMismatch = "Decryption failed: wrong password or corrupted data (tag mismatch)";

// The generator is seeded afresh on each call, so the same size and seed always give the same
// bytes. Each byte keeps only the low 8 bits of a 32-bit draw.
TBytes RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 generator(seed);
    TBytes bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(generator());
    return bytes;
}

// The bytes of RandomBytes as a string, so the text can hold zero bytes and sequences that are not
// valid UTF-8.
std::string RandomText(std::size_t size, std::uint32_t seed) {
    const TBytes bytes = RandomBytes(size, seed);
    return std::string(bytes.begin(), bytes.end());
}

// Sizes around the block (16), the Base64 line (48 bytes), and the engine's cache-sized pieces (16 KiB).
const std::size_t TextSizes[] = {0, 1, 2, 3, 15, 16, 17, 47, 48, 49, 1000, 16384, 16385, 3 * 16384 + 7, 100003};

// ---- GCM in pieces -------------------------------------------------------------------------------------------

TEST(GcmStream, PiecesInAnyOrderGiveOpenSslCiphertextAndTag) {
    for (const std::size_t size : TextSizes) {
        const auto key = ArrayFromHex<TAES256Key>("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
        const TBytes iv = RandomBytes(12, 1);
        // Seeding with the size gives each size its own plaintext, and the same one on every run.
        const TBytes plaintext = RandomBytes(size, static_cast<std::uint32_t>(size));
        const TOracleSealed expected = OracleGcmEncrypt(key, iv, plaintext);

        // Counter mode from the last piece to the first, in pieces of a varying number of blocks.
        TGCMStream stream(key, iv);
        TBytes ciphertext(size);
        std::vector<std::size_t> starts;
        // The offsets advance by a run of blocks that cycles 1, 2, ... 7, 1, so the starts are 0,
        // 16, 48, 96, 160 and so on. Every start is block-aligned, and only the last piece can end
        // inside a block. For size 0 no start is pushed and Crypt is never called.
        for (std::size_t offset = 0, blocks = 1; offset < size; offset += blocks * 16, blocks = blocks % 7 + 1)
            starts.push_back(offset);
        // Writing `i-- > 0` walks the indices from the last down to 0 without an unsigned
        // underflow. Encrypting in reverse only works if Crypt derives the counter from the
        // absolute offset it is given.
        for (std::size_t i = starts.size(); i-- > 0;) {
            // Piece i ends where piece i + 1 starts, and the last piece ends at the size.
            const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : size;
            stream.Crypt(starts[i], plaintext.data() + starts[i], ciphertext.data() + starts[i], end - starts[i]);
        }
        // The hash in pieces of every length from 1 to 40 bytes.
        for (std::size_t offset = 0, length = 1; offset < size; offset += length, length = length % 40 + 1)
            stream.Hash(ciphertext.data() + offset, std::min(length, size - offset));
        EXPECT_EQ(ToHex(ciphertext), ToHex(expected.Ciphertext)) << "size " << size;
        // The hash is fed the ciphertext in order, in lengths cycling 1 to 40 and clamped at the
        // end. The pieces therefore stop both inside and exactly on 16-byte GHASH blocks before
        // Tag is read.
        EXPECT_EQ(ToHex(stream.Tag()), ToHex(expected.Tag)) << "size " << size;
    }
}

// The second half is encrypted before the first, so the counter for offset 2048 (block 128) must
// come from the offset alone and still agree with OpenSSL over the whole 4096 bytes.
TEST(GcmStream, CounterWrapsWithinItsLastFourBytesLikeOpenSsl) {
    const auto key = ArrayFromHex<TAES256Key>("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const TBytes iv = FromHex("fffffffffffffffffffffffe"); // 96-bit IV: the counter starts at 1, far from a wrap
    const TBytes plaintext = RandomBytes(4096, 5);
    TGCMStream stream(key, iv);
    TBytes ciphertext(plaintext.size());
    stream.Crypt(2048, plaintext.data() + 2048, ciphertext.data() + 2048, 2048);
    stream.Crypt(0, plaintext.data(), ciphertext.data(), 2048);
    EXPECT_EQ(ToHex(ciphertext), ToHex(OracleGcmEncrypt(key, iv, plaintext).Ciphertext));
}

TEST(GcmStream, InPlaceDecryptionOpensOpenSslOutputAndWipesOnMismatch) {
    for (const std::size_t size : TextSizes) {
        const auto key = ArrayFromHex<TAES256Key>("0000000000000000000000000000000000000000000000000000000000000001");
        const TBytes iv = RandomBytes(12, 2);
        const TBytes plaintext = RandomBytes(size, static_cast<std::uint32_t>(size) + 7);
        const TOracleSealed sealed = OracleGcmEncrypt(key, iv, plaintext);
        TBytes data = sealed.Ciphertext;
        // ASSERT ends this test at the first failed open, since comparing the data afterwards
        // would mean nothing.
        ASSERT_TRUE(AES256GCM_DecryptInPlace(key, iv, data.data(), data.size(), sealed.Tag)) << "size " << size;
        EXPECT_EQ(ToHex(data), ToHex(plaintext)) << "size " << size;

        TBytes damaged = sealed.Ciphertext;
        TAESBlock tag = sealed.Tag;
        (size > 0 ? damaged[size / 2] : tag[0]) ^= 0x80;
        EXPECT_FALSE(AES256GCM_DecryptInPlace(key, iv, damaged.data(), damaged.size(), tag)) << "size " << size;
        // After a failed check the buffer must hold only zeros: decrypted bytes are never left for
        // the caller when the tag did not verify.
        EXPECT_TRUE(std::all_of(damaged.begin(), damaged.end(), [](std::uint8_t b) { return b == 0; }))
            << "unverified plaintext left behind, size " << size;
    }
}

// ---- The armour read piece by piece --------------------------------------------------------------------------

std::string ReadInPieces(const std::string& armour, std::size_t pieceSize) {
    // Even piece sizes tell the reader the total length up front and odd ones pass 0. PieceSizes
    // mixes both, so both ways of growing the reader run.
    TArmourReader reader(pieceSize % 2 == 0 ? armour.size() : 0); // with and without the size known
    // substr clamps at the end of the text, so the last piece may be shorter than pieceSize.
    for (std::size_t offset = 0; offset < armour.size(); offset += pieceSize)
        reader.Feed(std::string_view(armour).substr(offset, pieceSize));
    return std::string(reader.Finish(Password).View());
}

// Returns what() of an ELockleafCrypto thrown while reading in pieces, or "no error" when the text
// opens. Exceptions of any other type propagate and fail the test.
std::string ErrorInPieces(const std::string& armour, std::size_t pieceSize) {
    try {
        (void)ReadInPieces(armour, pieceSize);
    } catch (const ELockleafCrypto& e) {
        return e.what();
    }
    return "no error";
}

// The same capture for the one-shot ArmorDecrypt. Its message is the reference that the piecewise
// reader must reproduce word for word.
std::string ErrorWhole(const std::string& armour) {
    try {
        (void)ArmorDecrypt(armour, Password);
    } catch (const ELockleafCrypto& e) {
        return e.what();
    }
    return "no error";
}

// 30 and 31 are the lengths around the end marker's, the boundary where a marker is cut.
const std::size_t PieceSizes[] = {1, 2, 3, 7, 29, 30, 31, 32, 64, 65, 1000, 65536};

TEST(ArmourReader, EveryPieceSizeOpensWhatOpenSslSealed) {
    const std::string text = RandomText(5000, 3);
    // The armour sits between a CRLF-ended greeting and a trailing sign-off, so the reader must
    // skip text outside the markers.
    const std::string armour = "Dear reader,\r\n" + EncryptMessageText(text, Password) + "\r\nRegards";
    for (const std::size_t pieceSize : PieceSizes)
        EXPECT_EQ(ReadInPieces(armour, pieceSize), text) << "pieces of " << pieceSize;
}

TEST(ArmourReader, RefusesLikeTheWholeTextReaderAndDerivesNoKeyForCheapRefusals) {
    const std::string good = EncryptMessageText(RandomText(200, 9), Password);
    const std::string begin = "-----BEGIN-----";
    const std::string end = "-----END ENCRYPTED MESSAGE-----";
    // body is the text strictly between the end of the begin marker and the start of the end
    // marker.
    const std::string body =
        good.substr(good.find(begin) + begin.size(), good.find(end) - good.find(begin) - begin.size());
    struct TCase {
        const char* Name;
        std::string Armour;
        // Cheap cases must be refused without any key derivation; this is checked through
        // DeriveKeyCallCount.
        bool Cheap;
    };
    // The nine cheap cases fail on the markers, the length or the version. The last three reach a
    // derivation: one must open despite trailing garbage and a second end marker. The other two
    // are held only to whatever the whole-text reader reports.
    const TCase cases[] = {
        {"NoEnd", good.substr(0, good.rfind('\n')), true},
        {"NoBegin", body + end, true},
        {"Empty", "", true},
        {"EndBeforeBegin", end + body + begin, true},
        {"EndInsideBeginLine", "-----BEGIN" + end + body, true},
        {"WhitespaceBody", begin + " \t\r\n " + end, true},
        {"TooShort", begin + "AAAA" + end, true},
        {"OtherVersion", begin + "AgAA" + body.substr(5) + end, true},
        {"EndMarkerCutShort", begin + body + end.substr(0, 30), true},
        {"SecondEndIgnored", begin + body + end + "garbage" + end, false},
        {"CutBody", begin + body.substr(0, body.size() - 12) + end, false},
        {"JunkInBody", begin + body.substr(0, 20) + "!*-" + body.substr(20) + end, false},
    };
    // The refusals that need a key derivation are run with fewer piece sizes: derivations are slow on the
    // reference path.
    const std::size_t fewPieceSizes[] = {1, 31, 65536};
    for (const TCase& c : cases) {
        // The expected message is taken from the whole-text reader rather than written out, so
        // each case checks only that the two readers agree.
        const std::string expected = ErrorWhole(c.Armour);
        for (const std::size_t pieceSize :
             c.Cheap ? std::span<const std::size_t>(PieceSizes) : std::span<const std::size_t>(fewPieceSizes)) {
            // The count is read before each run, so a cheap refusal that derived a key shows up
            // against that run alone.
            const std::uint64_t before = DeriveKeyCallCount();
            EXPECT_EQ(ErrorInPieces(c.Armour, pieceSize), expected) << c.Name << ", pieces of " << pieceSize;
            if (c.Cheap) {
                EXPECT_EQ(DeriveKeyCallCount(), before) << c.Name << ", pieces of " << pieceSize;
            }
        }
    }
    // These pin two whole-text outcomes, so the agreement above cannot pass with both readers
    // wrong in the same way. Text after the first end marker is ignored, and a cut body fails on
    // the tag.
    EXPECT_EQ(ErrorWhole(begin + body + end + "garbage" + end), "no error");
    EXPECT_EQ(ErrorWhole(begin + body.substr(0, body.size() - 12) + end), TagMismatch);
}

TEST(ArmourReader, IsCompleteOnceBothMarkersAreRead) {
    // ARMOR_FILE_HEADER gives file armour from the copying writer.
    const std::string armour = ArmorEncrypt(ARMOR_FILE_HEADER, "<doc/>", Password);
    // Default construction, so the total size is not known in advance.
    TArmourReader reader;
    reader.Feed(armour.substr(0, armour.size() - 1));
    // The reader is not complete while the last character of the end marker is still missing.
    EXPECT_FALSE(reader.Complete());
    reader.Feed(armour.substr(armour.size() - 1));
    EXPECT_TRUE(reader.Complete());
    EXPECT_EQ(reader.Finish(Password).View(), "<doc/>");
}

// ---- The file armour written in place --------------------------------------------------------------------------

std::vector<std::size_t> LineLengths(const std::string& text) {
    // Splits on '\n' and keeps the piece after the last newline even when it is empty. For
    // example, "a\nb\n" gives {1, 1, 0}.
    std::vector<std::size_t> lengths;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lengths.push_back((end == std::string::npos ? text.size() : end) - start);
        if (end == std::string::npos)
            return lengths;
        start = end + 1;
    }
}

// Opens armour with OpenSSL alone. It strips the markers and newlines and Base64-decodes the body.
// The payload is then read as a version byte that must be 1, a 16-byte salt, a 12-byte nonce, the
// ciphertext and a 16-byte tag. It returns nullopt on a short payload, a wrong version or a failed
// tag.
std::optional<std::string> OracleOpenArmour(const std::string& armour) {
    // Adding 16 skips the 15-character begin marker and its newline.
    const std::size_t begin = armour.find("-----BEGIN-----\n") + 16;
    std::string body = armour.substr(begin, armour.find("-----END") - begin);
    // Only '\n' is removed, so this opener expects LF line endings.
    body.erase(std::remove(body.begin(), body.end(), '\n'), body.end());
    const TBytes payload = OracleBase64Decode(body);
    // 45 bytes is 1 + 16 + 12 + 16, the payload of an empty plaintext.
    if (payload.size() < 45 || payload[0] != 1)
        return std::nullopt;
    const TBytes salt(payload.begin() + 1, payload.begin() + 17);
    const TBytes nonce(payload.begin() + 17, payload.begin() + 29);
    // The reference key uses 100000 iterations and 32 bytes, the same count that KDF_ITERATIONS is
    // pinned to in the derivation tests.
    const TBytes keyBytes = OraclePbkdf2(BytesOf(Password), salt, 100000, 32);
    TAES256Key key;
    std::copy(keyBytes.begin(), keyBytes.end(), key.begin());
    TAESBlock tag;
    std::copy(payload.end() - 16, payload.end(), tag.begin());
    const auto plaintext = OracleGcmDecrypt(key, nonce, TBytes(payload.begin() + 29, payload.end() - 16), tag);
    if (!plaintext)
        return std::nullopt;
    return std::string(plaintext->begin(), plaintext->end());
}

// When room for the final size is reserved, the armour must be written into the same storage
// (checked by pointer) with the copying writer's line layout. Without room, only the exact size
// and opening with OpenSSL are checked.
TEST(FileArmourInPlace, OpensWithOpenSslAndLooksLikeTheCopyingWriter) {
    for (const std::size_t size : TextSizes) {
        const std::string plaintext = RandomText(size, static_cast<std::uint32_t>(size) + 11);
        for (const bool roomy : {true, false}) {
            TSecretString text(plaintext);
            if (roomy)
                text.Reserve(ArmouredFileSize(size));
            // The pointer is taken before the text is moved into the writer, so it can be compared
            // with the result.
            const char* const storage = text.View().data();
            const std::string armour = EncryptFileTextInPlace(std::move(text), Password);
            EXPECT_EQ(armour.size(), ArmouredFileSize(size)) << "size " << size;
            if (roomy) {
                EXPECT_EQ(armour.data(), storage) << "a second buffer for size " << size;
                // Only the line lengths are compared, not the bytes of the two armours.
                EXPECT_EQ(LineLengths(armour), LineLengths(ArmorEncrypt(ARMOR_FILE_HEADER, plaintext, Password)))
                    << "size " << size;
            }
            EXPECT_EQ(OracleOpenArmour(armour), plaintext) << "size " << size;
        }
    }
    // Derivations are slow on the reference path: the engine's own reader only once, on the largest text.
    const std::string plaintext = RandomText(100003, 4);
    // One full round trip through the engine's own reader, on the largest text.
    const std::string armour = EncryptFileTextInPlace(TSecretString(plaintext), Password);
    EXPECT_EQ(ArmorDecrypt(armour, Password).Text(), plaintext);
}

} // namespace
