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

// One reader for whole texts and for files read piece by piece, so both refuse and accept the same armour.
TSecretString ArmorDecrypt(const std::string& armour, const std::string& password) {
    TArmourReader reader(armour.size());
    reader.Feed(armour);
    return TSecretString(reader.Finish(password).View());
}
