// Copied into bin/ of an installed tree by check_installed.sh and run there: builds the main window the way
// the program does and checks that it found the installed catalogues and shows the German texts the
// settings ask for. Not a test of its own: from the build folder there are no installed catalogues to find.
#include "settings/umessages.h"
#include "ui/umain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

namespace {
QString InstalledCatalogueDir() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kv-lockleaf/lang")) +
           QLatin1Char('/');
}

// The value of one key as the catalogue file writes it (the keys read here hold no escapes).
QString ValueInFile(const QString& fileName, const QString& key) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString prefix = key + QLatin1Char('=');
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    return {};
}
} // namespace

TEST(InstalledWindow, FindsTheInstalledCataloguesAndShowsGermanTexts) {
    int argc = 1;
    char name[] = "kv-lockleaf";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    const TMainForm window;
    EXPECT_EQ(QString::fromStdString(LanguageDir()), InstalledCatalogueDir());
    const QString german =
        ValueInFile(InstalledCatalogueDir() + QStringLiteral("Messages_de.properties"), QStringLiteral("menu.file"));
    const QString english =
        ValueInFile(InstalledCatalogueDir() + QStringLiteral("Messages.properties"), QStringLiteral("menu.file"));
    ASSERT_FALSE(german.isEmpty());
    ASSERT_NE(german, english);
    const auto* menuFile = window.findChild<QMenu*>(QStringLiteral("MenuFile"));
    ASSERT_NE(menuFile, nullptr);
    EXPECT_EQ(menuFile->title(), german);
}
