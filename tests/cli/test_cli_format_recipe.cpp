// The Python reader at the end of docs/FORMAT.md, taken out of the document each time the test runs, reads the
// notebooks kv-lockleaf-cli writes: the document cannot go on describing a format the program no longer writes.
#include "clitestsupport.h"
#include "crypto/ulockleafcrypto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <unistd.h>

#include <string>

namespace {

constexpr int kPythonTimeoutMs = 60000;
constexpr const char* kNonAsciiPassword = "Grüße, Müller 🔑";

// The system's python3 comes first: scripts/setup.sh installs it with python3-cryptography, while a python3 found
// earlier on PATH (a virtual environment, pyenv) may lack the module. LOCKLEAF_PYTHON3 names another one.
QString FindPython() {
    const QString chosen = qEnvironmentVariable("LOCKLEAF_PYTHON3");
    if (!chosen.isEmpty())
        return chosen;
    const QString system = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    return system.isEmpty() ? QStandardPaths::findExecutable("python3") : system;
}

std::string ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The text of the one ```python block of the document; empty when there is none or more than one.
std::string RecipeOf(const std::string& document) {
    const std::string open = "\n```python\n";
    const std::size_t first = document.find(open);
    if (first == std::string::npos || document.find(open, first + 1) != std::string::npos)
        return {};
    const std::size_t start = first + open.size();
    const std::size_t close = document.find("\n```\n", start);
    return close == std::string::npos ? std::string() : document.substr(start, close + 1 - start);
}

// A text as the program reads it back: every line break LF.
std::string ReadBack(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// What the recipe prints for the entries of a JSON export: the titles two blanks deeper per level, and with texts
// every line of a non-empty text behind "| " at its title's indent.
void AppendExpected(const QJsonArray& entries, std::size_t level, bool withTexts, std::string& out) {
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        const std::string indent(level * 2, ' ');
        out += indent + entry["title"].toString().toStdString() + '\n';
        const std::string text = ReadBack(entry["content"].toString().toStdString());
        if (withTexts && !text.empty()) {
            std::size_t start = 0;
            for (std::size_t end = text.find('\n');; end = text.find('\n', start)) {
                out += indent + "| " + text.substr(start, end == std::string::npos ? end : end - start) + '\n';
                if (end == std::string::npos)
                    break;
                start = end + 1;
            }
        }
        AppendExpected(entry["children"].toArray(), level + 1, withTexts, out);
    }
}

std::string ExpectedOutput(const std::string& json, bool withTexts) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json));
    std::string out;
    AppendExpected(document.object()["entries"].toArray(), 0, withTexts, out);
    return out;
}

class TFormatRecipeTest : public TCliTest {
protected:
    void SetUp() override {
        TCliTest::SetUp();
        FPython = FindPython();
        ASSERT_FALSE(FPython.isEmpty())
            << "python3 was not found, so the reader in docs/FORMAT.md cannot be checked; scripts/setup.sh "
               "installs python3 and python3-cryptography (or set LOCKLEAF_PYTHON3)";
        const TCliRun version = RunPython({"--version"}, {}, {});
        ASSERT_EQ(version.ExitCode, 0) << FPython.toStdString() << " does not run (" << version.Err
                                       << "), so the reader in docs/FORMAT.md cannot be checked; scripts/setup.sh "
                                          "installs python3 and python3-cryptography (or set LOCKLEAF_PYTHON3)";
        const TCliRun module = RunPython({"-c", "import cryptography.hazmat.primitives.ciphers.aead"}, {}, {});
        ASSERT_EQ(module.ExitCode, 0) << FPython.toStdString()
                                      << " has no cryptography module, so the reader in docs/FORMAT.md cannot be "
                                         "checked; scripts/setup.sh installs python3-cryptography\n"
                                      << module.Err;
        const std::string recipe = RecipeOf(ReadWholeFile(LOCKLEAF_SOURCE_DIR "/docs/FORMAT.md"));
        ASSERT_FALSE(recipe.empty()) << "docs/FORMAT.md must hold exactly one ```python block, the reader";
        WriteFile("lockleaf_read.py", recipe);
    }

    // Runs python3 on args in the scratch folder. password, unless empty, is handed over in LOCKLEAF_PASSWORD;
    // input goes to standard input. No terminal, so the script never asks.
    [[nodiscard]] TCliRun RunPython(const QStringList& args, const std::string& password,
                                    const std::string& input) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("LOCKLEAF_PASSWORD");
        if (!password.empty())
            env.insert("LOCKLEAF_PASSWORD", QString::fromStdString(password));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(Dir());
        process.setChildProcessModifier([] { setsid(); });
        process.start(FPython, args);
        TCliRun run;
        if (!process.waitForStarted(kPythonTimeoutMs)) {
            run.Err = FPython.toStdString() + " did not start";
            return run;
        }
        process.write(QByteArray::fromStdString(input));
        process.closeWriteChannel();
        if (!process.waitForFinished(kPythonTimeoutMs)) {
            process.kill();
            process.waitForFinished();
            run.Err = "python3 did not finish in time";
            return run;
        }
        run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Out = process.readAllStandardOutput().toStdString();
        run.Err = process.readAllStandardError().toStdString();
        return run;
    }

    [[nodiscard]] TCliRun RunRecipe(const QString& notebook, const std::string& password, const std::string& input,
                                    bool withTexts = false) const {
        QStringList args{"lockleaf_read.py", notebook};
        if (withTexts)
            args << "--texts";
        return RunPython(args, password, input);
    }

    // The notebook kv-lockleaf-cli imports from tests/data/format/jsonName under the password in passwordFile.
    void Import(const QString& jsonName, const QString& notebook, const QString& passwordFile = "pw") const {
        const TCliRun run = Run({"import", QStringLiteral(LOCKLEAF_SOURCE_DIR "/tests/data/format/") + jsonName, "-o",
                                 notebook, "--new-password-file", passwordFile});
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
    }

    static std::string TestData(const QString& name) {
        return ReadWholeFile(QStringLiteral(LOCKLEAF_SOURCE_DIR "/tests/data/format/") + name);
    }

private:
    QString FPython;
};

TEST_F(TFormatRecipeTest, PrintsTheTitlesAndTextsTheProgramWrote) {
    ASSERT_NO_FATAL_FAILURE(Import("notebook.json", "notes.lockleaf"));
    const std::string json = TestData("notebook.json");

    const TCliRun titles = RunRecipe("notes.lockleaf", CorrectPassword, {});
    ASSERT_EQ(titles.ExitCode, 0) << titles.Err;
    EXPECT_EQ(titles.Out, ExpectedOutput(json, false));
    EXPECT_EQ(titles.Err, "");
    // The same lines as the program's own listing.
    const TCliRun listed = Run({"ls", "notes.lockleaf", "--password-file", "pw"});
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
    EXPECT_EQ(titles.Out, listed.Out);

    // The password on standard input this time, as a password file would hold it.
    const TCliRun texts = RunRecipe("notes.lockleaf", {}, std::string(CorrectPassword) + "\n", true);
    ASSERT_EQ(texts.ExitCode, 0) << texts.Err;
    EXPECT_EQ(texts.Out, ExpectedOutput(json, true));
}

TEST_F(TFormatRecipeTest, TakesANonAsciiPasswordAsItsUtf8Bytes) {
    WriteFile("unicode-pw", std::string(kNonAsciiPassword) + "\r\n");
    ASSERT_NO_FATAL_FAILURE(Import("notebook.json", "notes.lockleaf", "unicode-pw"));
    const std::string expected = ExpectedOutput(TestData("notebook.json"), true);

    const TCliRun fromEnvironment = RunRecipe("notes.lockleaf", kNonAsciiPassword, {}, true);
    ASSERT_EQ(fromEnvironment.ExitCode, 0) << fromEnvironment.Err;
    EXPECT_EQ(fromEnvironment.Out, expected);
    const TCliRun fromInput = RunRecipe("notes.lockleaf", {}, std::string(kNonAsciiPassword) + "\r\n", true);
    ASSERT_EQ(fromInput.ExitCode, 0) << fromInput.Err;
    EXPECT_EQ(fromInput.Out, expected);
}

TEST_F(TFormatRecipeTest, ReadsTheArmourAfterAWindowsEditorAndAReWrap) {
    ASSERT_NO_FATAL_FAILURE(Import("notebook.json", "notes.lockleaf"));
    const std::string armour = ReadFile("notes.lockleaf");
    // CR LF line ends, a byte order mark, a line break after the end line.
    std::string windows = "\xEF\xBB\xBF";
    for (const char c : armour)
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    WriteFile("windows.lockleaf", windows + "\r\n");
    // The body in lines of 76 characters with blanks around them, the padding and the header lines gone.
    const std::string begin = "-----BEGIN-----";
    const std::size_t bodyStart = armour.find(begin) + begin.size();
    const std::size_t bodyEnd = armour.find("-----END ENCRYPTED MESSAGE-----");
    std::string digits;
    for (const char c : armour.substr(bodyStart, bodyEnd - bodyStart))
        if (c != '\n' && c != '=')
            digits += c;
    std::string rewrapped = begin + '\n';
    for (std::size_t i = 0; i < digits.size(); i += 76)
        rewrapped += ' ' + digits.substr(i, 76) + "\t\n";
    WriteFile("rewrapped.lockleaf", rewrapped + "-----END ENCRYPTED MESSAGE-----");

    const std::string expected = ExpectedOutput(TestData("notebook.json"), false);
    for (const QString& name : {QStringLiteral("windows.lockleaf"), QStringLiteral("rewrapped.lockleaf")}) {
        // The program itself takes both, as the document says a reader must.
        const TCliRun listed = Run({"ls", name, "--password-file", "pw"});
        EXPECT_EQ(listed.ExitCode, 0) << name.toStdString() << ": " << listed.Err;
        EXPECT_EQ(listed.Out, expected) << name.toStdString();
        const TCliRun read = RunRecipe(name, CorrectPassword, {});
        EXPECT_EQ(read.ExitCode, 0) << name.toStdString() << ": " << read.Err;
        EXPECT_EQ(read.Out, expected) << name.toStdString();
    }
}

// What other writers may add (attachments, attributes, a dictionary, comments, CDATA) as the document says they
// may: the program and the recipe both read the same tree from it.
TEST_F(TFormatRecipeTest, TheProgramAndTheRecipeSkipWhatTheyDoNotKnow) {
    const TCliRun sealed = Run(
        {"encrypt", "--password-file", "pw", QStringLiteral(LOCKLEAF_SOURCE_DIR "/tests/data/format/extended.xml")});
    ASSERT_EQ(sealed.ExitCode, 0) << sealed.Err;
    const std::string messageHeader = ARMOR_MESSAGE_HEADER;
    ASSERT_EQ(sealed.Out.substr(0, messageHeader.size()), messageHeader);
    WriteFile("extended.lockleaf", ARMOR_FILE_HEADER + sealed.Out.substr(messageHeader.size()));
    const std::string expected = TestData("extended.expected.txt");

    const TCliRun texts = RunRecipe("extended.lockleaf", CorrectPassword, {}, true);
    ASSERT_EQ(texts.ExitCode, 0) << texts.Err;
    EXPECT_EQ(texts.Out, expected);
    const TCliRun exported = Run({"export", "extended.lockleaf", "--password-file", "pw"});
    ASSERT_EQ(exported.ExitCode, 0) << exported.Err;
    EXPECT_EQ(ExpectedOutput(exported.Out, true), expected);
    const TCliRun titles = RunRecipe("extended.lockleaf", CorrectPassword, {});
    const TCliRun listed = Run({"ls", "extended.lockleaf", "--password-file", "pw"});
    ASSERT_EQ(listed.ExitCode, 0) << listed.Err;
    EXPECT_EQ(titles.Out, listed.Out);
}

// Attachments as the program writes them pass the recipe by, as the document says they pass any entry reader.
TEST_F(TFormatRecipeTest, ReadsEveryTextOfANotebookWithAttachments) {
    ASSERT_NO_FATAL_FAILURE(Import("notebook.json", "notes.lockleaf"));
    const TCliRun before = RunRecipe("notes.lockleaf", CorrectPassword, {}, true);
    const std::string firstTitle = Run({"ls", "notes.lockleaf", "--password-file", "pw"}).Out;
    WriteFile("scan.png", "\x89PNG\r\n\x1a\n" + std::string(5000, '\x01'));
    const TCliRun attach =
        Run({"attach", "notes.lockleaf", QString::fromStdString(firstTitle.substr(0, firstTitle.find('\n'))),
             "scan.png", "--password-file", "pw"});
    ASSERT_EQ(attach.ExitCode, 0) << attach.Err;
    ASSERT_NE(ReadFile("notes.lockleaf"), ReadFile("notes.old.lockleaf"));
    const TCliRun after = RunRecipe("notes.lockleaf", CorrectPassword, {}, true);
    ASSERT_EQ(after.ExitCode, 0) << after.Err;
    EXPECT_EQ(after.Out, before.Out);
}

TEST_F(TFormatRecipeTest, AnEmptyNotebookPrintsNothing) {
    ASSERT_NO_FATAL_FAILURE(Import("empty.json", "empty.lockleaf"));
    const TCliRun read = RunRecipe("empty.lockleaf", CorrectPassword, {}, true);
    EXPECT_EQ(read.ExitCode, 0) << read.Err;
    EXPECT_EQ(read.Out, "");
}

TEST_F(TFormatRecipeTest, AWrongPasswordOrAFileThatIsNoNotebookFailsWithAMessage) {
    ASSERT_NO_FATAL_FAILURE(Import("notebook.json", "notes.lockleaf"));
    const TCliRun wrong = RunRecipe("notes.lockleaf", "not the password", {}, true);
    EXPECT_EQ(wrong.ExitCode, 1);
    EXPECT_EQ(wrong.Out, "");
    EXPECT_NE(wrong.Err.find("wrong password"), std::string::npos) << wrong.Err;
    EXPECT_EQ(wrong.Err.find("Traceback"), std::string::npos) << wrong.Err;
    EXPECT_EQ(wrong.Err.find("not the password"), std::string::npos) << "the password was printed";

    const TCliRun wrongOnInput = RunRecipe("notes.lockleaf", {}, "not the password\n");
    EXPECT_EQ(wrongOnInput.ExitCode, 1);
    EXPECT_EQ(wrongOnInput.Out, "");

    WriteFile("plain.lockleaf", TestData("notebook.json"));
    const TCliRun plain = RunRecipe("plain.lockleaf", CorrectPassword, {});
    EXPECT_EQ(plain.ExitCode, 1);
    EXPECT_EQ(plain.Out, "");
    EXPECT_NE(plain.Err.find("not a notebook"), std::string::npos) << plain.Err;
    EXPECT_EQ(plain.Err.find("Traceback"), std::string::npos) << plain.Err;
}

} // namespace
