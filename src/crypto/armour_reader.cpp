// Reading an armour piece by piece: the body markers are looked for across piece boundaries, the characters
// between them are Base64-decoded as they come, and the payload is decrypted once the whole body is known.
#include "crypto/armour_markers.h"
#include "crypto/crypto_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// A marker cut by a piece boundary starts at most this many characters before the boundary.
constexpr std::size_t Overlap = std::max(ArmourBodyBeginMarker.size(), ArmourEndMarker.size()) - 1;

bool IsArmourWhitespace(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// The stream position of the first occurrence of marker that ends in piece, given the characters just before it
// (recent, which ends at stream position start); NotFound if none.
std::size_t FindMarker(std::string_view marker, std::string_view recent, std::string_view piece, std::size_t start,
                       std::size_t notFound) {
    std::string joined(recent);
    joined.append(piece.substr(0, marker.size() - 1));
    if (const std::size_t at = joined.find(marker); at != std::string::npos) {
        return start - recent.size() + at;
    }
    if (const std::size_t at = piece.find(marker); at != std::string_view::npos) {
        return start + at;
    }
    return notFound;
}

} // namespace

TArmourReader::TArmourReader(std::size_t expectedSize)
    : FBuffer(std::make_unique_for_overwrite<std::uint8_t[]>(expectedSize / 4 * 3 + 64)),
      FCapacity(expectedSize / 4 * 3 + 64) {}

// The buffer holds ciphertext until Finish, which hands it on; nothing secret is left here.
TArmourReader::~TArmourReader() = default;

void TArmourReader::Feed(std::string_view piece) {
    const std::size_t start = FStreamSize;
    const std::size_t end = start + piece.size();
    if (FBegin == NotFound) {
        FBegin = FindMarker(ArmourBodyBeginMarker, FRecent, piece, start, NotFound);
    }
    if (FEnd == NotFound) {
        FEnd = FindMarker(ArmourEndMarker, FRecent, piece, start, NotFound);
    }
    // The body runs from the first begin marker to the first end marker. While no end marker has been seen,
    // the last characters are held back: they may be the start of one.
    if (FBegin != NotFound) {
        const std::size_t bodyStart = FBegin + ArmourBodyBeginMarker.size();
        const std::size_t limit = FEnd != NotFound ? FEnd : (end > Overlap ? end - Overlap : 0);
        const std::size_t from = std::max(FDecodedUpTo, bodyStart);
        if (from < limit) {
            const std::size_t recentStart = start - FRecent.size();
            if (from < start) {
                Decode(std::string_view(FRecent).substr(from - recentStart, std::min(limit, start) - from));
            }
            if (limit > start) {
                const std::size_t first = std::max(from, start);
                Decode(piece.substr(first - start, limit - first));
            }
        }
        FDecodedUpTo = std::max(FDecodedUpTo, limit);
    }
    if (piece.size() >= Overlap) {
        FRecent.assign(piece.substr(piece.size() - Overlap));
    } else {
        FRecent.append(piece);
        FRecent.erase(0, FRecent.size() > Overlap ? FRecent.size() - Overlap : 0);
    }
    FStreamSize = end;
}

void TArmourReader::Decode(std::string_view body) {
    if (!FBodyHasText) {
        FBodyHasText = !std::all_of(body.begin(), body.end(), IsArmourWhitespace);
    }
    const std::size_t needed = FDecoded + Base64DecodedCapacity(body);
    if (needed > FCapacity) {
        // Only when the expected size was too small; the bytes so far are ciphertext, nothing to wipe.
        const std::size_t capacity = std::max(needed, FCapacity * 2);
        auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        std::memcpy(larger.get(), FBuffer.get(), FDecoded);
        FBuffer = std::move(larger);
        FCapacity = capacity;
    }
    TBase64DecodeState state{FPendingBits, FPendingBitCount};
    FDecoded += Base64DecodeLenientInto(body, FBuffer.get() + FDecoded, state);
    FPendingBits = state.Bits;
    FPendingBitCount = state.BitCount;
}

TPlaintext TArmourReader::Finish(const std::string& password) {
    if (FBegin == NotFound || FEnd == NotFound) {
        throw EDamagedData("Missing encryption headers");
    }
    if (!FBodyHasText) {
        throw EDamagedData("No encrypted content found");
    }
    return OpenPayloadInPlace(password, std::move(FBuffer), FDecoded);
}
