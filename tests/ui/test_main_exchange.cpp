// File > Export, Import and Print through the real window with scripted answers; every export read back.
#include "mainwindowfixture.h"

#include "core/ufileio.h"
#include "model/ujsonexchange.h"
#include "model/umarkdownexchange.h"
#include "tools/umodeltexts.h"
#include "windowparts.h"

#include <QFile>
#include <QRegularExpression>

#include <functional>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include <pugixml.hpp>

namespace {

class Exchange : public MainWindowTest {
protected:
    // Two top-level entries, the first with a child; titles and texts that need escaping.
    TMainForm& OpenNotebook() {
        TDataModel model{CatalogueModelTexts()};
        model.SetPassword("pw");
        model.ClearTree();
        TEntryTreeNode* first = model.AddNode(nullptr, "First <&>");
        model.SetNodeContent(first, "# Heading\n\n**bold** <script>x</script>");
        model.SetNodeContent(model.AddNode(first, "Child"), "child text");
        model.SetNodeContent(model.AddNode(nullptr, "Second"), "second text");
        model.SaveToFile(PathOf(QStringLiteral("notes.lockleaf")).toStdString());
        Script.PasswordAnswers.push_back({true, "pw"});
        TMainForm& w = Open({PathOf(QStringLiteral("notes.lockleaf"))});
        w.SelectEntry(w.Model().RootNode()->GetChild(0), false);
        return w;
    }

    // Export queues two scripted answers: the export dialog accepted with this format and the
    // selected-only flag, then the save path. It then triggers the menu action and returns the
    // path in the form ReadWholeFile and the importers take.
    std::string Export(TExportFormat format, bool selectedOnly, const QString& name) {
        Script.ExportAnswers.push_back({true, {format, selectedOnly}});
        Script.SaveAnswers.push_back(PathOf(name));
        Named<QAction>(Window, "ActionExport")->trigger();
        return PathOf(name).toStdString();
    }

    // Gives one line per descendant: two spaces per depth level, then "Title|Content". Top-level
    // entries sit at depth 1, so the notebook gives "  First <&>|# Heading\n\n**bold** ...\n
    // Child|child text\n  Second|second text\n". Newlines inside a content stay as they are, so
    // the string is only for comparing whole trees.
    static std::string Outline(const TEntryTreeNode& root) {
        std::string out;
        ForEachDescendant(root, [&out](const TEntryTreeNode& entry, int depth) {
            out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + entry.Title + "|" + entry.Content + "\n";
        });
        return out;
    }

    // Latin-1 maps every byte to one character, so the regex can run over binary PDF data. The
    // "[^s]" skips the "/Type /Pages" tree node and counts only page objects.
    static int PdfPages(const std::string& pdf) {
        const QString text = QString::fromLatin1(pdf.data(), static_cast<qsizetype>(pdf.size()));
        return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    }

    // The title in the document's properties, as the writer stores it (UTF-16 with its byte order mark).
    static bool PdfTitled(const std::string& pdf, const std::string& title) {
        // Builds big-endian UTF-16 for ASCII titles only: the FE FF mark, then a zero byte before
        // each character, so "notes" becomes FE FF 00 'n' 00 'o' and so on. std::string("\0", 1)
        // is needed because a bare "\0" would convert to an empty string.
        std::string utf16 = "\xFE\xFF";
        for (const char c : title)
            utf16 += std::string("\0", 1) + c;
        return pdf.find("/Title (" + title + ")") != std::string::npos ||
               pdf.find("/Title (" + utf16 + ")") != std::string::npos;
    }

    // Checks only the group and other read/write bits. Owner bits and execute bits don't affect
    // the result.
    static bool OwnerOnly(const std::string& path) {
        return (QFile::permissions(QString::fromStdString(path)) &
                (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                 QFileDevice::WriteOther)) == QFileDevice::Permissions();
    }
};

TEST_F(Exchange, EachFormatIsReadBack) {
    TMainForm& w = OpenNotebook();
    const std::string expected = Outline(*w.Model().RootNode());

    const std::string html = ReadWholeFile(Export(TExportFormat::Html, false, "n.html"));
    EXPECT_NE(html.find(">First &lt;&amp;&gt;</h2>"), std::string::npos);
    // Second comes third in tree order, after First and Child, so its contents link targets
    // entry-3.
    EXPECT_NE(html.find("<a href=\"#entry-3\">Second</a>"), std::string::npos);
    // The raw script tag from First's content must not come through into the page.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    pugi::xml_document page;
    // pugixml parses XML, so the doctype before <html> is cut off. The HTML void element <meta
    // charset="utf-8"> (22 characters) is then made self-closing.
    std::string xml = html.substr(html.find("<html>"));
    xml.replace(xml.find("<meta charset=\"utf-8\">"), 22, "<meta charset=\"utf-8\"/>");
    EXPECT_TRUE(page.load_string(xml.c_str()));

    const std::string pdf = ReadWholeFile(Export(TExportFormat::Pdf, false, "n.pdf"));
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    // The title and contents, then each top-level entry on a page of its own.
    EXPECT_EQ(PdfPages(pdf), 3);
    // The PDF title is the notebook's file name without its extension.
    EXPECT_TRUE(PdfTitled(pdf, "notes"));

    // ClearTree leaves only the imported entries, so the outline can equal the window's exactly.
    TDataModel back{CatalogueModelTexts()};
    back.ClearTree();
    EntriesFromJson(ReadWholeFile(Export(TExportFormat::Json, false, "n.json")), back);
    EXPECT_EQ(Outline(*back.RootNode()), expected);

    TDataModel folder{CatalogueModelTexts()};
    folder.ClearTree();
    ImportMarkdownFolder(Export(TExportFormat::MarkdownFolder, false, "md"), folder);
    EXPECT_EQ(Outline(*folder.RootNode()), expected);

    // The Markdown export is a folder and is left out of the permission check.
    for (const char* name : {"n.html", "n.pdf", "n.json"})
        EXPECT_TRUE(OwnerOnly(PathOf(name).toStdString())) << name;
}

// Records the thread of every file write the program makes while it lives.
class TWriteThreads {
public:
    // SetFileWriter returns the writer it replaces. That writer is kept and put back by the
    // destructor. Copying is deleted so that the restore happens exactly once.
    TWriteThreads() : FBefore(SetFileWriter(&Write)) { Threads().clear(); }
    ~TWriteThreads() { SetFileWriter(FBefore); }
    TWriteThreads(const TWriteThreads&) = delete;
    TWriteThreads& operator=(const TWriteThreads&) = delete;

    // Hands over the recorded ids and empties the list under the lock, so each call sees only the
    // writes made since the last one.
    static std::vector<std::thread::id> Take() {
        const std::lock_guard lock(Mutex());
        return std::exchange(Threads(), {});
    }

private:
    // The lock is held across the write itself, so recorded writes never overlap each other.
    static long long Write(int fd, const char* data, std::size_t size) {
        const std::lock_guard lock(Mutex());
        Threads().push_back(std::this_thread::get_id());
        return ::write(fd, data, size);
    }
    // The list and the mutex are function-local statics. They are shared by every instance and by
    // the plain function pointer passed to SetFileWriter.
    static std::vector<std::thread::id>& Threads() {
        static std::vector<std::thread::id> threads;
        return threads;
    }
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    TFileWriter FBefore;
};

// Serialising and writing an export grow with the notebook: none of it may hold up the window's thread.
TEST_F(Exchange, EveryExportIsWrittenOffTheWindowsThread) {
    OpenNotebook();
    // Installed after OpenNotebook, so the notebook's own save is not recorded.
    const TWriteThreads writes;
    const struct {
        TExportFormat Format;
        const char* Name;
    } exports[] = {{TExportFormat::Html, "t.html"},
                   {TExportFormat::Pdf, "t.pdf"},
                   {TExportFormat::Json, "t.json"},
                   {TExportFormat::MarkdownFolder, "t-md"}};
    // Every format is exported once whole and once selected-only, eight exports in all. The "-sel"
    // suffix keeps their targets apart.
    for (const auto& format : exports) {
        for (const bool selectedOnly : {false, true}) {
            const std::string path =
                Export(format.Format, selectedOnly, QString::fromLatin1(format.Name) + (selectedOnly ? "-sel" : ""));
            const std::vector<std::thread::id> threads = TWriteThreads::Take();
            // An empty list would mean the export bypassed the writer, which would leave the
            // thread check with nothing to check.
            EXPECT_FALSE(threads.empty()) << path;
            for (const std::thread::id thread : threads)
                EXPECT_NE(thread, std::this_thread::get_id()) << path;
        }
    }
}

TEST_F(Exchange, SelectedEntryExportsWithItsSubtreeOnly) {
    OpenNotebook();
    TDataModel back{CatalogueModelTexts()};
    back.ClearTree();
    // Only First, which OpenNotebook selected, and its child come back. First lands at top level
    // in the new model.
    EntriesFromJson(ReadWholeFile(Export(TExportFormat::Json, true, "sel.json")), back);
    EXPECT_EQ(Outline(*back.RootNode()),
              "  First <&>|# Heading\n\n**bold** <script>x</script>\n    Child|child text\n");
}

TEST_F(Exchange, TextFilesImportBelowTheSelectedEntry) {
    TMainForm& w = OpenNotebook();
    // a.md begins with a UTF-8 byte order mark. The expected content "# A" shows that the mark is
    // dropped, and the title "a" is the file name without its extension.
    WriteFileAtomic(PathOf("a.md").toStdString(), "\xEF\xBB\xBF# A");
    WriteFileAtomic(PathOf("b.txt").toStdString(), "bee");
    Script.ImportAnswers.push_back({true, {TImportSource::TextFiles, true}});
    Script.OpenManyAnswers.push_back({PathOf("a.md"), PathOf("b.txt")});
    Named<QAction>(w, "ActionImport")->trigger();
    const TEntryTreeNode* first = w.Model().RootNode()->GetChild(0);
    // The two files are added after First's existing child, at indexes 1 and 2.
    ASSERT_EQ(first->ChildCount(), 3);
    EXPECT_EQ(first->GetChild(1)->Title, "a");
    EXPECT_EQ(first->GetChild(1)->Content, "# A");
    EXPECT_EQ(first->GetChild(2)->Content, "bee");
    EXPECT_TRUE(w.IsModified());
}

// Reading and parsing what is imported grows with it: it runs on a worker while the window waits, as a save does.
TEST_F(Exchange, EveryImportIsReadOnAWorker) {
    TMainForm& w = OpenNotebook();
    int waits = 0;
    // Counts each wait and spins on the predicate, so waits ends up equal to the number of worker
    // runs the window waited for.
    w.Session().SetWaiter([&waits](const std::function<bool()>& done) {
        ++waits;
        while (!done())
            std::this_thread::yield();
    });
    WriteFileAtomic(PathOf("a.md").toStdString(), "# A");
    Export(TExportFormat::Json, false, "all.json");
    Export(TExportFormat::MarkdownFolder, false, "all-md");
    // The exports that produce the import sources may wait too, so the count starts from zero only
    // here.
    waits = 0;
    Script.ImportAnswers.push_back({true, {TImportSource::TextFiles, false}});
    Script.OpenManyAnswers.push_back({PathOf("a.md")});
    Named<QAction>(w, "ActionImport")->trigger();
    EXPECT_EQ(waits, 1);
    Script.ImportAnswers.push_back({true, {TImportSource::Json, false}});
    Script.OpenAnswers.push_back(PathOf("all.json"));
    Named<QAction>(w, "ActionImport")->trigger();
    EXPECT_EQ(waits, 2);
    Script.ImportAnswers.push_back({true, {TImportSource::MarkdownFolder, false}});
    Script.FolderAnswers.push_back(PathOf("all-md"));
    Named<QAction>(w, "ActionImport")->trigger();
    EXPECT_EQ(waits, 3);
    // The text file, and the notebook's two top-level entries twice more.
    EXPECT_EQ(w.Model().RootNode()->ChildCount(), 2 + 1 + 2 + 2);
}

TEST_F(Exchange, ImportErrorsNameTheFileAndChangeNothing) {
    TMainForm& w = OpenNotebook();
    const std::string before = Outline(*w.Model().RootNode());
    WriteFileAtomic(PathOf("good.md").toStdString(), "fine");
    // Byte E9 alone is not valid UTF-8. Although good.md is fine, the test expects the whole
    // import to be refused.
    WriteFileAtomic(PathOf("latin.md").toStdString(), "caf\xE9");
    // A JSON array cut off before its end.
    WriteFileAtomic(PathOf("broken.json").toStdString(), "{\"entries\": [");
    Script.ImportAnswers.push_back({true, {TImportSource::TextFiles, false}});
    Script.OpenManyAnswers.push_back({PathOf("good.md"), PathOf("latin.md")});
    // Dismisses the error message this import shows. The next import queues its own.
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    Named<QAction>(w, "ActionImport")->trigger();
    Script.ImportAnswers.push_back({true, {TImportSource::Json, false}});
    Script.OpenAnswers.push_back(PathOf("broken.json"));
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    Named<QAction>(w, "ActionImport")->trigger();
    ASSERT_EQ(Script.Messages.size(), 2u);
    EXPECT_TRUE(Script.Messages[0].Text.contains(QStringLiteral("latin.md")));
    EXPECT_TRUE(Script.Messages[1].Text.contains(QStringLiteral("broken.json")));
    EXPECT_EQ(Outline(*w.Model().RootNode()), before);
    EXPECT_FALSE(w.IsModified());
}

TEST_F(Exchange, PrintWritesTheSelectedEntry) {
    TMainForm& w = OpenNotebook();
    Script.PrinterAnswers.push_back(PathOf("printed.pdf"));
    Named<QAction>(w, "ActionPrint")->trigger();
    const std::string pdf = ReadWholeFile(PathOf("printed.pdf").toStdString());
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    // The selected entry First has a child, and the output has two pages; the next test prints a
    // childless entry on one page.
    EXPECT_EQ(PdfPages(pdf), 2);
    // An empty printer answer. The test only requires the second print to return.
    Script.PrinterAnswers.push_back(QString());
    Named<QAction>(w, "ActionPrint")->trigger();
}

// One entry prints on its own page without contents, into a file only its owner can read, named after the
// notebook.
TEST_F(Exchange, PrintOfOneEntryHasNoContentsAndIsOwnerOnly) {
    TMainForm& w = OpenNotebook();
    // Second has no children.
    w.SelectEntry(w.Model().RootNode()->GetChild(1), false);
    Script.PrinterAnswers.push_back(PathOf("one.pdf"));
    Named<QAction>(w, "ActionPrint")->trigger();
    const std::string pdf = ReadWholeFile(PathOf("one.pdf").toStdString());
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_TRUE(PdfTitled(pdf, "notes"));
    EXPECT_TRUE(OwnerOnly(PathOf("one.pdf").toStdString()));
}

} // namespace
