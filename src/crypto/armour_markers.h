// The fixed lines of the text armour, shared by its writers and its reader.
#pragma once

#include <string_view>

inline constexpr std::string_view ArmourBodyBeginMarker = "-----BEGIN-----";
inline constexpr std::string_view ArmourEndMarker = "-----END ENCRYPTED MESSAGE-----";
inline constexpr std::string_view ArmourVersionLine = "Version: KV-Lockleaf 1.2.0";
