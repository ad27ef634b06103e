// The file armour written over its own plaintext, for documents of hundreds of megabytes: no payload buffer and
// no armour buffer beside the plaintext.
//
// The armour is longer than the plaintext, so the payload is placed at the end of the armour's room and its
// Base64 lines are written from the front: every line lands before the payload bytes still to be read. In
// order:
//   1. counter mode from the last piece of the plaintext to the first, each piece written to the payload's
//      place further back (it moves towards the end, so a piece never overwrites plaintext not yet read);
//   2. salt, nonce and version in front of the ciphertext, the header lines at the very front;
//   3. from the front, a piece of the payload copied aside, its ciphertext hashed, its lines written; the tag
//      is placed once the last ciphertext has been hashed.
// Each piece is worked on while it is in the cache.
#include "crypto/armour_markers.h"
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

constexpr std::size_t SaltLength = 16;
constexpr std::size_t NonceLength = 12;
constexpr std::size_t TagLength = 16;
constexpr std::size_t HeaderLength = 1 + SaltLength + NonceLength;
constexpr std::size_t BytesPerLine = ARMOR_LINE_WIDTH / 4 * 3;

std::size_t HeadLinesSize(std::string_view firstLine) {
    return firstLine.size() + 1 + ArmourVersionLine.size() + 2 + ArmourBodyBeginMarker.size() + 1;
}

std::size_t ArmouredSize(std::string_view firstLine, std::size_t plaintextSize) {
    const std::size_t payload = HeaderLength + plaintextSize + TagLength;
    const std::size_t characters = (payload + 2) / 3 * 4;
    const std::size_t lines = (characters + ARMOR_LINE_WIDTH - 1) / ARMOR_LINE_WIDTH;
    return HeadLinesSize(firstLine) + characters + lines + ArmourEndMarker.size();
}

void ArmorEncryptInPlace(std::string_view firstLine, TSecretString& text, const std::string& password) {
    static_assert(ARMOR_LINE_WIDTH % 4 == 0, "armour lines hold whole Base64 groups");
    const std::size_t plaintextSize = text.Size();
    const std::size_t armourSize = ArmouredSize(firstLine, plaintextSize);
    const std::size_t payloadSize = HeaderLength + plaintextSize + TagLength;
    const TBytes salt = GenerateRandomBytes(SaltLength);
    const TBytes nonce = GenerateRandomBytes(NonceLength);
    TAES256Key key = DeriveKey(password, salt);
    TScopedWipe wipeKey(key);
    TGCMStream gcm(key, nonce);
    // Grown by the secret text itself, so that a buffer the plaintext outgrows is wiped before it is freed.
    text.Resize(armourSize);
    auto* const bytes = reinterpret_cast<std::uint8_t*>(text.Data());
    const std::size_t payloadStart = armourSize - payloadSize;
    const std::size_t ciphertextStart = payloadStart + HeaderLength;

    // 1. Backwards, so that no piece lands on plaintext not yet encrypted.
    constexpr std::size_t CryptPiece = 16 * 1024;
    std::array<std::uint8_t, CryptPiece> piece;
    TScopedWipe wipePiece(piece);
    for (std::size_t offset = plaintextSize / CryptPiece * CryptPiece;; offset -= CryptPiece) {
        const std::size_t length = std::min(CryptPiece, plaintextSize - offset);
        gcm.Crypt(offset, bytes + offset, piece.data(), length);
        std::memcpy(bytes + ciphertextStart + offset, piece.data(), length);
        if (offset == 0) {
            break;
        }
    }

    // 2.
    bytes[payloadStart] = PAYLOAD_VERSION;
    std::copy(salt.begin(), salt.end(), bytes + payloadStart + 1);
    std::copy(nonce.begin(), nonce.end(), bytes + payloadStart + 1 + SaltLength);
    std::string head(firstLine);
    head += '\n';
    head += ArmourVersionLine;
    head += "\n\n";
    head += ArmourBodyBeginMarker;
    head += '\n';
    std::memcpy(text.Data(), head.data(), head.size());

    // 3. Lines written for bytes up to p end at head + p / 48 * 65, which stays ahead of the payload still to be
    // read (at payloadStart + p) by at least the length of the end line.
    constexpr std::size_t LinesPerPiece = CryptPiece / BytesPerLine;
    char* out = text.Data() + head.size();
    bool tagPlaced = false;
    for (std::size_t offset = 0; offset < payloadSize; offset += LinesPerPiece * BytesPerLine) {
        const std::size_t length = std::min(LinesPerPiece * BytesPerLine, payloadSize - offset);
        const std::size_t ciphertextFrom = std::clamp(offset, HeaderLength, HeaderLength + plaintextSize);
        const std::size_t ciphertextTo = std::clamp(offset + length, HeaderLength, HeaderLength + plaintextSize);
        gcm.Hash(bytes + payloadStart + ciphertextFrom, ciphertextTo - ciphertextFrom);
        if (!tagPlaced && offset + length > HeaderLength + plaintextSize) {
            const TAESBlock tag = gcm.Tag();
            std::copy(tag.begin(), tag.end(), bytes + payloadStart + HeaderLength + plaintextSize);
            tagPlaced = true;
        }
        std::memcpy(piece.data(), bytes + payloadStart + offset, length);
        out += Base64_EncodeLinesInto(piece.data(), length, ARMOR_LINE_WIDTH, out);
    }
    std::memcpy(out, ArmourEndMarker.data(), ArmourEndMarker.size());
}

} // namespace

std::size_t ArmouredFileSize(std::size_t plaintextSize) {
    return ArmouredSize(ARMOR_FILE_HEADER, plaintextSize);
}

std::string EncryptFileTextInPlace(TSecretString&& text, const std::string& password) {
    ArmorEncryptInPlace(ARMOR_FILE_HEADER, text, password);
    return std::move(text.FText);
}
