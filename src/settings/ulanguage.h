// Turns the stored language setting into the language the catalogue is loaded in.
#pragma once

#include <string>

// "system" becomes the operating system's language when that is German ("de"), else English ("en"); any other
// setting is passed on unchanged.
[[nodiscard]] std::string ResolveLanguage(const std::string& setting);

// The same with the system's ISO 639 language name given, so the rule can be checked for any system.
[[nodiscard]] std::string ResolveLanguageFor(const std::string& setting, const std::string& systemIso639);
