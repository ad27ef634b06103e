#include "ui/utoolkittranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <array>
#include <memory>

namespace {
// Kept for the life of the program: the application refers to installed translators without owning them.
std::array<std::unique_ptr<QTranslator>, 2>& Installed() {
    static std::array<std::unique_ptr<QTranslator>, 2> translators;
    return translators;
}
} // namespace

void InstallToolkitTranslations(const std::string& languageCode) {
    static constexpr std::array<const char*, 2> kCatalogues = {"qtbase", "qscintilla"};
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto& installed = Installed();
    for (std::size_t i = 0; i < kCatalogues.size(); ++i) {
        if (installed[i]) {
            QCoreApplication::removeTranslator(installed[i].get());
            installed[i].reset();
        }
        if (languageCode == "en")
            continue;
        auto translator = std::make_unique<QTranslator>();
        const QString name =
            QString::fromLatin1(kCatalogues[i]) + QLatin1Char('_') + QString::fromStdString(languageCode);
        // A missing translation leaves the toolkit's English texts, which is all that can be done.
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator.get()))
            installed[i] = std::move(translator);
    }
}
