// The fixed lines of the text armour, shared by its writers and its reader.
#pragma once

#include "lockleaf_version.h"

#include <string_view>

inline constexpr std::string_view ArmourBodyBeginMarker = "-----BEGIN-----";
inline constexpr std::string_view ArmourEndMarker = "-----END ENCRYPTED MESSAGE-----";
// Names the program and version that wrote the armour; the reader skips it.
inline constexpr std::string_view ArmourVersionLine = "Version: " LOCKLEAF_PRODUCT_NAME " " LOCKLEAF_VERSION;
