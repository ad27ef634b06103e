// The text armour around a Base64 payload: first line, version line, blank line, body marker, Base64 lines of
// ARMOR_LINE_WIDTH characters, end line. Reading looks only for the body markers.
#include "crypto/crypto_internal.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view BodyBeginMarker = "-----BEGIN-----";
constexpr std::string_view EndMarker = "-----END ENCRYPTED MESSAGE-----";
constexpr std::string_view VersionLine = "Version: KV-Lockleaf 1.2.0";

bool IsArmourWhitespace(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

} // namespace

// A width of 0 would never advance; it leaves the text in one line.
std::string SplitIntoLines(const std::string& text, std::size_t width) {
    if (width == 0) {
        return text;
    }
    std::string lines;
    lines.reserve(text.size() + text.size() / width);
    for (std::size_t pos = 0; pos < text.size(); pos += width) {
        lines.append(text, pos, width);
        if (pos + width < text.size()) {
            lines += '\n';
        }
    }
    return lines;
}

std::string ArmorEncrypt(const std::string& firstLine, const std::string& plaintext, const std::string& password) {
    static_assert(ARMOR_LINE_WIDTH % 4 == 0, "armour lines hold whole Base64 groups");
    const TPayloadBuffer payload = EncryptPayloadBytes(password, plaintext);
    std::string armour;
    armour.reserve(firstLine.size() + payload.Size / 3 * 4 * 65 / 64 + 96);
    armour += firstLine;
    armour += '\n';
    armour += VersionLine;
    armour += "\n\n";
    armour += BodyBeginMarker;
    armour += '\n';
    Base64EncodeLines(payload.Bytes(), ARMOR_LINE_WIDTH, armour);
    armour += EndMarker;
    return armour;
}

std::string EncryptMessageText(const std::string& plaintext, const std::string& password) {
    return ArmorEncrypt(ARMOR_MESSAGE_HEADER, plaintext, password);
}

std::string EncryptFileText(const std::string& plaintext, const std::string& password) {
    return ArmorEncrypt(ARMOR_FILE_HEADER, plaintext, password);
}

std::string ArmorDecrypt(const std::string& armour, const std::string& password) {
    const std::size_t begin = armour.find(BodyBeginMarker);
    const std::size_t end = armour.find(EndMarker);
    if (begin == std::string::npos || end == std::string::npos) {
        throw ELockleafCrypto("Missing encryption headers");
    }
    const std::size_t bodyStart = begin + BodyBeginMarker.size();
    // The Base64 decoder skips every character outside its alphabet, the armour's blanks and line breaks
    // included, so the body is decoded where it lies instead of being copied without them first.
    const std::string_view body =
        end > bodyStart ? std::string_view(armour).substr(bodyStart, end - bodyStart) : std::string_view();
    if (std::all_of(body.begin(), body.end(), IsArmourWhitespace)) {
        throw ELockleafCrypto("No encrypted content found");
    }
    return DecryptPayloadText(password, body);
}
