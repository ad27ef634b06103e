// The text armour around a Base64 payload: first line, version line, blank line, body marker, Base64 lines of
// ARMOR_LINE_WIDTH characters, end line. Reading looks only for the body markers.
#include "crypto/armour_markers.h"
#include "crypto/crypto_internal.h"

#include <string_view>

namespace {

constexpr std::string_view BodyBeginMarker = ArmourBodyBeginMarker;
constexpr std::string_view EndMarker = ArmourEndMarker;
constexpr std::string_view VersionLine = ArmourVersionLine;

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

// One reader for whole texts and for files read piece by piece, so both refuse and accept the same armour.
std::string ArmorDecrypt(const std::string& armour, const std::string& password) {
    TArmourReader reader(armour.size());
    reader.Feed(armour);
    return std::string(reader.Finish(password).View());
}
