// The MIME package makes a file manager see documents as ours, by name and by their first line, and leaves
// other text alone. The package is compiled into a private MIME database the toolkit reads beside the system's.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// The package is taken from the source tree through LOCKLEAF_SOURCE_DIR, so the suite checks the
// XML as it is edited, not an installed copy.
const char* const PackageFile = LOCKLEAF_SOURCE_DIR "/packaging/io.github.kvlockleaf.KVLockleaf.mime.xml";
const QString DocumentType = QStringLiteral("application/x-kv-lockleaf");

class MimeTypeTest : public ::testing::Test {
protected:
    // One private database serves every test: the package goes under mime/packages, where
    // update-mime-database reads its sources, and the tool compiles it there.
    static void SetUpTestSuite() {
        Data = new QTemporaryDir;
        ASSERT_TRUE(Data->isValid());
        const QString mime = Data->filePath(QStringLiteral("mime"));
        ASSERT_TRUE(QDir().mkpath(mime + QStringLiteral("/packages")));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(PackageFile), mime + QStringLiteral("/packages/lockleaf.xml")));
        QProcess update;
        update.start(QStringLiteral("update-mime-database"), {mime});
        // waitForFinished fails if the tool cannot start or runs past a minute; a nonzero exit
        // prints the tool's error output with the failure.
        ASSERT_TRUE(update.waitForFinished(60000));
        ASSERT_EQ(update.exitCode(), 0) << update.readAllStandardError().toStdString();
        // Read before the first use of the database, which looks for it only once.
        const QByteArray dirs = Data->path().toLocal8Bit() + ":/usr/local/share:/usr/share";
        setenv("XDG_DATA_DIRS", dirs.constData(), 1);
    }

    static void TearDownTestSuite() {
        delete Data;
        Data = nullptr;
    }

    // Writes content under name in the temporary folder and asks a fresh QMimeDatabase, which goes
    // by both name and bytes. A failed write gives a marker that matches no type, so a sample
    // expected to be ours then fails.
    static QString TypeOf(const QString& name, const QByteArray& content) {
        const QString path = Data->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QStringLiteral("(not written)");
        file.close();
        return QMimeDatabase().mimeTypeForFile(path).name();
    }

    static QTemporaryDir* Data;
};

QTemporaryDir* MimeTypeTest::Data = nullptr;

struct TSample {
    const char* Name;
    const char* Content;
    bool Ours;
};

TEST_F(MimeTypeTest, DocumentsAreKnownByNameOrFirstLine) {
    const QByteArray document = "-----BEGIN ENCRYPTED FILE-----\nAAAA\n-----END ENCRYPTED FILE-----\n";
    const QByteArray message = "-----BEGIN ENCRYPTED MESSAGE-----\nAAAA\n-----END ENCRYPTED MESSAGE-----\n";
    // Between them the rows fix the rule: a .lockleaf name wins even over text that is no armour,
    // and without that ending only the document's first line makes a file ours, not the similar
    // message header.
    const TSample samples[] = {
        {"notes.lockleaf", document.constData(), true},
        {"renamed.lockleaf", "not an armour at all\n", true},
        {"document-without-extension", document.constData(), true},
        {"message-without-extension", message.constData(), false},
        {"plain-without-extension", "just some words\n", false},
    };
    for (const TSample& sample : samples) {
        const QString type = TypeOf(QString::fromUtf8(sample.Name), QByteArray(sample.Content));
        if (sample.Ours)
            EXPECT_EQ(type, DocumentType) << sample.Name;
        else
            EXPECT_NE(type, DocumentType) << sample.Name;
    }
}

// Looks the type up by name alone, so it checks what the package declares (parent type, comment,
// one suffix) apart from any file.
TEST_F(MimeTypeTest, TheDocumentTypeIsTextWithOurComment) {
    const QMimeType type = QMimeDatabase().mimeTypeForName(DocumentType);
    ASSERT_TRUE(type.isValid());
    EXPECT_TRUE(type.inherits(QStringLiteral("text/plain")));
    EXPECT_EQ(type.comment(), QStringLiteral("KV-Lockleaf notebook"));
    EXPECT_EQ(type.suffixes(), QStringList{QStringLiteral("lockleaf")});
}
} // namespace
