/*
 * Resolves the stored language setting: any value but "system" passes through unchanged, and
 * "system" maps the system's ISO 639 code to "de" or "en".
 */
#include "settings/ulanguage.h"

#include <QLocale>

std::string ResolveLanguageFor(const std::string& setting, const std::string& systemIso639) {
    if (setting != "system")
        return setting;
    return systemIso639 == "de" ? "de" : "en";
}

std::string ResolveLanguage(const std::string& setting) {
    if (setting != "system")
        return setting;
    return ResolveLanguageFor(setting, QLocale::languageToCode(QLocale::system().language()).toStdString());
}
