// Attachments through the real main window: Node > Attach File with scripted answers, files dropped on a tree row
// and into the editor, a pasted screenshot, the strip's Open, Save As, Rename, Remove and Undo Remove, the limit
// of the settings, and screenshots of the strip in both languages.
#include "mainwindowfixture.h"

#include "editor/usourceeditor.h"
#include "model/uattachment.h"
#include "tools/umodeltexts.h"
#include "tools/uprintedattachments.h"
#include "ui/uattachmentstrip.h"
#include "ui/udesktopopen.h"
#include "ui/ulockpanel.h"
#include "windowparts.h"

#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <sys/stat.h>

namespace {

// Encodes a plain image of one colour as PNG in memory. The tests write these bytes to a file,
// attach it, and compare what the entry keeps with them byte for byte.
QByteArray PngBytes(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small landscape for the screenshots: sky, sun, hills.
QByteArray LandscapePng() {
    // The two hill ellipses have their centres below the 300-pixel bottom edge, so only their
    // upper arcs show, as hills.
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(0x4A, 0x90, 0xD9));
    sky.setColorAt(1, QColor(0xBF, 0xE3, 0xF7));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xD3, 0x4E));
    painter.drawEllipse(QPointF(370, 80), 38, 38);
    painter.setBrush(QColor(0x5C, 0x9E, 0x3A));
    painter.drawEllipse(QPointF(120, 330), 260, 130);
    painter.setBrush(QColor(0x3E, 0x7D, 0x2A));
    painter.drawEllipse(QPointF(400, 350), 230, 120);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::string Bytes(const TAttachment& attachment) {
    // Copied into a std::string so gtest can compare and print it.
    return std::string(attachment.View());
}

QString ScreenshotPath(const QString& name) {
    // LOCKLEAF_BINARY_DIR must be a string literal, joined to the folder name at compile time.
    // mkpath creates the folder if needed and also succeeds when it already exists.
    const QString dir = QStringLiteral(LOCKLEAF_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

} // namespace

class MainAttachmentsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The temporary folder becomes XDG_RUNTIME_DIR, overwriting any value; the Open test
        // expects the private copies' folder directly inside it.
        ASSERT_TRUE(Runtime.isValid());
        setenv("XDG_RUNTIME_DIR", Runtime.path().toLocal8Bit().constData(), 1);
        // Replaces the desktop opener with one that records each URL and reports success, so
        // nothing is really opened. The old opener is kept for TearDown.
        OpenerBefore = SetDesktopOpener([this](const QUrl& url) {
            Opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        SetDesktopOpener(OpenerBefore);
        // Clears the clipboard so a picture pasted here cannot reach a later test.
        QApplication::clipboard()->clear();
        MainWindowTest::TearDown();
    }

    QString MakeFile(const QString& name, const QByteArray& bytes) {
        const QString path = PathOf(name);
        QFile file(path);
        // The file is closed when QFile goes out of scope, before the caller reads the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The window shown, with the first entry selected and its text set.
    TEntryTreeNode* ShowWith(const QString& text) {
        TMainForm& w = Open();
        w.show();
        // Waiting for the window to be exposed gives the tree and editor their real geometry,
        // which the drop tests' coordinates depend on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        TEntryTreeNode* entry = w.CurrentNode();
        // Taken before the text is set; the tests then expect the entry's Content to follow the
        // editor.
        Editor()->setText(text);
        return entry;
    }

    // Attaches files through Node > Attach File.
    void AttachThroughMenu(const QStringList& files) {
        // The scripted answer must be queued before the action runs, because the file dialog takes
        // the next one at once.
        Script.OpenManyAnswers.push_back(files);
        Named<QAction>(Window, "ActionAttachFile")->trigger();
    }

    [[nodiscard]] TSourceEditor* Editor() const { return Named<TSourceEditor>(Window, "FEditor"); }
    [[nodiscard]] TAttachmentStrip* Strip() const { return Named<TAttachmentStrip>(Window, "FAttachmentStrip"); }
    void Click(const char* button) { Named<QToolButton>(Strip(), button)->click(); }
    bool WaitForThumbnails() {
        // Thumbnails are made asynchronously; this waits up to five seconds for the strip to
        // report none pending.
        return QTest::qWaitFor([this] { return !Strip()->ThumbnailsPending(); }, 5000);
    }

    // Drops the files (as URLs) at point of widget.
    static bool Drop(QWidget* widget, QPoint point, const QList<QUrl>& urls) {
        // Sends a drag enter and then a drop synchronously, offering copy and link. The result is
        // whether the enter was accepted, which is how a refused drop shows.
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &enter);
        const bool accepted = enter.isAccepted();
        QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &drop);
        // The files are taken once the drop has been answered.
        QApplication::processEvents();
        return accepted;
    }

    // Removed with the fixture, taking any private copies left in it.
    QTemporaryDir Runtime;
    TDesktopOpener OpenerBefore;
    std::vector<QUrl> Opened;
};

TEST_F(MainAttachmentsTest, AttachFileKeepsTheFilesAndReferencesAPictureAtTheCaret) {
    TEntryTreeNode* entry = ShowWith(QStringLiteral("Before after"));
    EXPECT_TRUE(Strip()->isHidden()) << "an entry without attachments shows no strip";
    // Column 7 of "Before after" lies between the blank and "after", which is where the reference
    // is expected.
    Editor()->setCursorPosition(0, 7);
    const QByteArray png = PngBytes(QSize(40, 30), Qt::red);
    AttachThroughMenu({MakeFile(QStringLiteral("photo.png"), png),
                       MakeFile(QStringLiteral("notes.txt"), QByteArrayLiteral("plain notes"))});

    ASSERT_EQ(entry->Attachments.size(), 2u);
    EXPECT_EQ(entry->Attachments[0].Name, "photo.png");
    EXPECT_EQ(entry->Attachments[0].MediaType, "image/png");
    EXPECT_EQ(Bytes(entry->Attachments[0]), png.toStdString());
    EXPECT_EQ(entry->Attachments[1].Name, "notes.txt");
    EXPECT_EQ(Bytes(entry->Attachments[1]), "plain notes");
    // Only the picture is referenced, where the caret was; the entry holds what the editor shows.
    EXPECT_EQ(Editor()->text(), QStringLiteral("Before ![photo.png](attachment:photo.png)after"));
    EXPECT_EQ(entry->Content, "Before ![photo.png](attachment:photo.png)after");
    EXPECT_TRUE(Window->IsModified());

    EXPECT_FALSE(Strip()->isHidden());
    EXPECT_EQ(Strip()->Names(), QStringList({QStringLiteral("photo.png"), QStringLiteral("notes.txt")}));
    // The last file attached becomes the current one.
    EXPECT_EQ(Strip()->CurrentName(), QStringLiteral("notes.txt"));
    ASSERT_TRUE(WaitForThumbnails());
    // Only the PNG gets a thumbnail.
    EXPECT_EQ(Strip()->ThumbnailCount(), 1u);
    const QString shownText = Named<QListWidget>(Strip(), "ListAttachments")->item(1)->text();
    // 11 is the byte length of "plain notes".
    EXPECT_TRUE(shownText.contains(QString::fromStdString(AttachmentSizeText(11)))) << shownText.toStdString();

    // Saved and read back, the attachments are in the file.
    Script.SaveAnswers.push_back(PathOf(QStringLiteral("attached.lockleaf")));
    // A first save asks for a file and a new password, both answered from the script; a fresh data
    // model then reads the file with that password.
    Script.NewPasswordAnswers.push_back({true, "pw"});
    Named<QAction>(Window, "ActionSave")->trigger();
    EXPECT_FALSE(Window->IsModified());
    TDataModel back{CatalogueModelTexts()};
    back.SetPassword("pw");
    back.LoadFromFile(PathOf(QStringLiteral("attached.lockleaf")).toStdString());
    ASSERT_EQ(back.RootNode()->Children[0]->Attachments.size(), 2u);
    EXPECT_EQ(Bytes(back.RootNode()->Children[0]->Attachments[0]), png.toStdString());

    // Another entry has no strip; coming back shows it again.
    TEntryTreeNode* other = AddWith(Named<QAction>(Window, "ActionAddSibling"), QStringLiteral("Other"));
    // With another entry shown the strip hides, and selecting the first entry brings its two
    // attachments back.
    EXPECT_TRUE(Strip()->isHidden());
    Window->SelectEntry(entry, false);
    EXPECT_EQ(Strip()->Names().size(), 2);
    (void)other;
}

TEST_F(MainAttachmentsTest, AFileLargerThanTheSettingIsRefusedWithAMessageNamingTheLimit) {
    // A limit of 1 MiB, so the big file below, 1024 * 1024 + 1 bytes, is one byte over.
    SetIntSetting("attachment.max.mib", 1);
    TEntryTreeNode* entry = ShowWith(QStringLiteral("text"));
    const QString big = MakeFile(QStringLiteral("big.bin"), QByteArray(1024 * 1024 + 1, 'x'));
    const QString small = MakeFile(QStringLiteral("small.txt"), QByteArrayLiteral("fits"));
    // One answer for each failing file: the big one is refused and the missing one cannot be read,
    // in that order.
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    AttachThroughMenu({big, PathOf(QStringLiteral("missing.txt")), small});

    ASSERT_EQ(Script.Messages.size(), 2u);
    EXPECT_EQ(Script.Messages[0].Text,
              Text("attachments.error.toolarge").replace("{0}", "big.bin").replace("{1}", "1"));
    EXPECT_TRUE(Script.Messages[0].Text.contains(QStringLiteral("1 MiB")));
    // Only the part of the read-error text before "{1}" is compared, since the rest is filled with
    // a reason.
    EXPECT_TRUE(Script.Messages[1].Text.startsWith(
        Text("attachments.error.read").replace("{0}", "missing.txt").section(QStringLiteral("{1}"), 0, 0)));
    // The one that fits is attached all the same.
    ASSERT_EQ(entry->Attachments.size(), 1u);
    EXPECT_EQ(entry->Attachments[0].Name, "small.txt");
    // Put back for the tests that follow.
    SetIntSetting("attachment.max.mib", DefaultAttachmentMiB);
}

TEST_F(MainAttachmentsTest, FilesDroppedOnATreeRowGoToThatRowsEntry) {
    TEntryTreeNode* first = ShowWith(QStringLiteral("first text"));
    TEntryTreeNode* other = AddWith(Named<QAction>(Window, "ActionAddSibling"), QStringLiteral("Other"));
    Window->SelectEntry(first, false);
    const QString file = MakeFile(QStringLiteral("scan.png"), PngBytes(QSize(8, 8), Qt::blue));
    // The point lies on the other row, not on the selected first entry.
    const QPoint onOther = Tree()->visualRect(ItemOf(other)).center();

    // Nothing but local files: an address of the web is never fetched.
    EXPECT_FALSE(Drop(Tree()->viewport(), onOther, {QUrl(QStringLiteral("https://example.org/x.png"))}));
    EXPECT_TRUE(other->Attachments.empty());

    // The file goes to the entry under the drop, not to the one selected before.
    EXPECT_TRUE(Drop(Tree()->viewport(), onOther, {QUrl::fromLocalFile(file)}));
    ASSERT_EQ(other->Attachments.size(), 1u);
    EXPECT_EQ(other->Attachments[0].Name, "scan.png");
    EXPECT_TRUE(first->Attachments.empty());
    // A row drop names no place in the text: the entry gets no reference, and is shown with its attachment.
    EXPECT_EQ(other->Content, "");
    EXPECT_EQ(Window->CurrentNode(), other);
    EXPECT_EQ(Strip()->Names(), QStringList{QStringLiteral("scan.png")});
    EXPECT_TRUE(Window->IsModified());
    // Dropped again: a name of its own.
    Drop(Tree()->viewport(), Tree()->visualRect(ItemOf(other)).center(), {QUrl::fromLocalFile(file)});
    ASSERT_EQ(other->Attachments.size(), 2u);
    EXPECT_EQ(other->Attachments[1].Name, "scan (2).png");
}

TEST_F(MainAttachmentsTest, APictureDroppedOnTheEditorIsReferencedWhereItFell) {
    TEntryTreeNode* entry = ShowWith(QStringLiteral("line one\nline two\n"));
    const QString picture = MakeFile(QStringLiteral("pic.png"), PngBytes(QSize(8, 8), Qt::green));
    const QString document = MakeFile(QStringLiteral("doc.pdf"), QByteArrayLiteral("%PDF-1.4 not really"));
    // The position where line two starts; its x and the line's top y from Scintilla, plus 3 pixels
    // down, place the drop inside line two.
    const long lineTwo = Editor()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1UL);
    const QPoint point(
        static_cast<int>(Editor()->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, lineTwo)),
        static_cast<int>(Editor()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, lineTwo)) + 3);
    EXPECT_TRUE(Drop(Editor()->viewport(), point, {QUrl::fromLocalFile(picture), QUrl::fromLocalFile(document)}));
    ASSERT_EQ(entry->Attachments.size(), 2u);
    EXPECT_EQ(entry->Attachments[1].MediaType, "application/pdf");
    // Only the picture is referenced, at the start of line two, while the PDF is attached without
    // a reference.
    EXPECT_EQ(entry->Content, "line one\n![pic.png](attachment:pic.png)line two\n");
    EXPECT_EQ(Editor()->text(), QString::fromStdString(entry->Content));
    // One step for Undo takes the reference back; the attachments stay.
    Editor()->undo();
    EXPECT_EQ(entry->Content, "line one\nline two\n");
    EXPECT_EQ(entry->Attachments.size(), 2u);
}

TEST_F(MainAttachmentsTest, APastedScreenshotBecomesAPngAttachmentReferencedAtTheCaret) {
    TEntryTreeNode* entry = ShowWith(QStringLiteral("See: "));
    Editor()->setFocus();
    // Column 5 is the end of "See: ".
    Editor()->setCursorPosition(0, 5);
    QImage screenshot(40, 30, QImage::Format_RGB32);
    screenshot.fill(QColor(0x12, 0x34, 0x56));
    QApplication::clipboard()->setImage(screenshot);
    QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);

    ASSERT_EQ(entry->Attachments.size(), 1u);
    const TAttachment& pasted = entry->Attachments[0];
    const QString name = QString::fromStdString(pasted.Name);
    // The stem is the translated name's text before "{0}". The rest must be a date and time with
    // dots between hours, minutes and seconds, ending in ".png".
    const QString stem = Text("attachments.pasted.name").section(QStringLiteral("{0}"), 0, 0);
    EXPECT_TRUE(name.startsWith(stem) && name.endsWith(QStringLiteral(".png"))) << pasted.Name;
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.png$)")).match(name).hasMatch())
        << pasted.Name;
    EXPECT_EQ(pasted.MediaType, "image/png");
    QImage back;
    ASSERT_TRUE(back.loadFromData(QByteArray::fromStdString(Bytes(pasted)), "PNG"));
    EXPECT_EQ(back.size(), QSize(40, 30));
    // PNG keeps RGB32 pixels exactly, so the colour survives the round trip.
    EXPECT_EQ(back.pixelColor(3, 3), QColor(0x12, 0x34, 0x56));
    // The link is formed with AttachmentLink, the helper the rename test also uses for a name with
    // a blank.
    EXPECT_EQ(entry->Content, "See: ![" + pasted.Name + "](" + AttachmentLink(pasted.Name) + ")");
    EXPECT_TRUE(Window->IsModified());

    // A large one is encoded on a worker and arrives the same way, under a name of its own.
    QImage large(1400, 1000, QImage::Format_ARGB32);
    large.fill(QColor(0x80, 0x20, 0x20));
    QApplication::clipboard()->setImage(large);
    QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(entry->Attachments.size(), 2u);
    ASSERT_TRUE(back.loadFromData(QByteArray::fromStdString(Bytes(entry->Attachments[1])), "PNG"));
    // The size is unchanged, so the large picture is not scaled down.
    EXPECT_EQ(back.size(), QSize(1400, 1000));

    // Text is pasted as text, as always.
    QApplication::clipboard()->setText(QStringLiteral(" plain words"));
    const std::string before = entry->Content;
    QTest::keyClick(Editor(), Qt::Key_V, Qt::ControlModifier);
    // The caret sits after the inserted references, so the text lands at the end.
    EXPECT_EQ(entry->Content, before + " plain words");
    EXPECT_EQ(entry->Attachments.size(), 2u);

    // Edit > Paste takes the same way.
    QApplication::clipboard()->setImage(screenshot);
    Named<QAction>(Window, "ActionPaste")->trigger();
    EXPECT_EQ(entry->Attachments.size(), 3u);
}

TEST_F(MainAttachmentsTest, RemoveCanBeUndoneUntilTheNextSave) {
    TEntryTreeNode* entry = ShowWith(QStringLiteral("text"));
    AttachThroughMenu({MakeFile(QStringLiteral("a.txt"), "aaa"), MakeFile(QStringLiteral("b.txt"), "bbb")});
    auto* undo = Named<QAction>(Strip(), "ActionAttachmentUndoRemove");
    // Nothing has been removed yet, so there is nothing to undo.
    EXPECT_FALSE(undo->isEnabled());

    Strip()->SelectName(QStringLiteral("a.txt"));
    std::uint64_t changes = Window->Session().ChangeCount();
    Click("ButtonAttachmentRemove");
    ASSERT_EQ(entry->Attachments.size(), 1u);
    EXPECT_EQ(entry->Attachments[0].Name, "b.txt");
    EXPECT_GT(Window->Session().ChangeCount(), changes) << "a removal is a change";
    EXPECT_TRUE(undo->isEnabled());
    changes = Window->Session().ChangeCount();
    Click("ButtonAttachmentUndoRemove");
    EXPECT_GT(Window->Session().ChangeCount(), changes) << "so is putting it back";
    ASSERT_EQ(entry->Attachments.size(), 2u);
    // Undo Remove puts the attachment back at its old index 0.
    EXPECT_EQ(entry->Attachments[0].Name, "a.txt") << "put back in its place";
    EXPECT_EQ(Bytes(entry->Attachments[0]), "aaa");
    EXPECT_FALSE(undo->isEnabled());

    // The last one removed leaves the strip shown, for Undo Remove; Edit > Undo does it while the strip has the
    // focus, and the editor's text is left alone.
    Strip()->SelectName(QStringLiteral("a.txt"));
    Click("ButtonAttachmentRemove");
    Strip()->SelectName(QStringLiteral("b.txt"));
    Click("ButtonAttachmentRemove");
    EXPECT_TRUE(entry->Attachments.empty());
    // Even with no attachments left, the strip stays visible so Undo Remove can still be reached.
    EXPECT_FALSE(Strip()->isHidden());
    Named<QListWidget>(Strip(), "ListAttachments")->setFocus();
    ASSERT_TRUE(Strip()->HasFocusWithin());
    // With the focus in the strip, Edit > Undo restores only b.txt, the one removed last, and
    // leaves the editor's text as it was.
    Named<QAction>(Window, "ActionUndo")->trigger();
    ASSERT_EQ(entry->Attachments.size(), 1u);
    EXPECT_EQ(entry->Attachments[0].Name, "b.txt");
    EXPECT_EQ(entry->Content, "text");

    // A save forgets what was removed.
    Strip()->SelectName(QStringLiteral("b.txt"));
    Click("ButtonAttachmentRemove");
    EXPECT_TRUE(undo->isEnabled());
    Script.SaveAnswers.push_back(PathOf(QStringLiteral("removed.lockleaf")));
    Script.NewPasswordAnswers.push_back({true, "pw"});
    Named<QAction>(Window, "ActionSave")->trigger();
    EXPECT_FALSE(Window->IsModified());
    // After the save, Undo Remove is disabled and the strip hides, as the entry has no
    // attachments.
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(Strip()->isHidden());
    Named<QAction>(Window, "ActionUndo")->trigger();
    EXPECT_TRUE(entry->Attachments.empty()) << "a removed attachment is gone after the save";
}

TEST_F(MainAttachmentsTest, RenameRefusesBadAndTakenNamesAndTheReferencesFollow) {
    // Empty text with the caret at 0, so the entry's text becomes only the picture's reference.
    TEntryTreeNode* entry = ShowWith(QString());
    AttachThroughMenu({MakeFile(QStringLiteral("pic.png"), PngBytes(QSize(4, 4), Qt::gray)),
                       MakeFile(QStringLiteral("other.txt"), "x")});
    ASSERT_EQ(entry->Content, "![pic.png](attachment:pic.png)");
    Strip()->SelectName(QStringLiteral("pic.png"));

    // A name with a slash is refused, then the name of the entry's other attachment. Each refusal
    // shows one message, answered Ok, and the name stays as it was.
    Script.InputAnswers.push_back({true, QStringLiteral("bad/name.png")});
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    Click("ButtonAttachmentRename");
    EXPECT_EQ(Script.Messages.back().Text, Text("attachments.rename.invalid").replace("{0}", "bad/name.png"));
    Script.InputAnswers.push_back({true, QStringLiteral("other.txt")});
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    Click("ButtonAttachmentRename");
    EXPECT_EQ(Script.Messages.back().Text, Text("attachments.rename.taken").replace("{0}", "other.txt"));
    EXPECT_EQ(entry->Attachments[0].Name, "pic.png");
    // Cancelled: no message is queued for this, and nothing changes.
    Script.InputAnswers.push_back({false, QString()});
    Click("ButtonAttachmentRename");
    EXPECT_EQ(entry->Attachments[0].Name, "pic.png");

    const std::uint64_t changes = Window->Session().ChangeCount();
    Script.InputAnswers.push_back({true, QStringLiteral("holiday view.png")});
    Click("ButtonAttachmentRename");
    EXPECT_EQ(entry->Attachments[0].Name, "holiday view.png");
    EXPECT_GT(Window->Session().ChangeCount(), changes);
    EXPECT_EQ(Strip()->CurrentName(), QStringLiteral("holiday view.png"));
    // The link follows the new name, while the text in brackets keeps the old one.
    EXPECT_EQ(entry->Content, "![pic.png](" + AttachmentLink("holiday view.png") + ")");
}

TEST_F(MainAttachmentsTest, OpenHandsAPrivateCopyToTheDesktopAndCloseWipesIt) {
    ShowWith(QStringLiteral("text"));
    AttachThroughMenu({MakeFile(QStringLiteral("letter.pdf"), "%PDF-1.4 dear reader"),
                       MakeFile(QStringLiteral("stamp.png"), PngBytes(QSize(16, 16), Qt::yellow))});
    ASSERT_TRUE(WaitForThumbnails());
    EXPECT_EQ(Strip()->ThumbnailCount(), 1u);
    Strip()->SelectName(QStringLiteral("letter.pdf"));
    Click("ButtonAttachmentOpen");
    ASSERT_EQ(Opened.size(), 1u);
    ASSERT_TRUE(Opened[0].isLocalFile());
    const QString copy = Opened[0].toLocalFile();
    const QString folder = QFileInfo(copy).absolutePath();
    // The copy's folder lies directly in the runtime folder, under a name starting "kv-lockleaf-".
    // The copy keeps the attachment's name.
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(Runtime.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("kv-lockleaf-")));
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("letter.pdf"));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArrayLiteral("%PDF-1.4 dear reader"));
    struct stat st {};
    ASSERT_EQ(::stat(copy.toLocal8Bit().constData(), &st), 0);
    // The copy is readable by its owner only (0600), and its folder is open to its owner only
    // (0700).
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A lock wipes the copies; opened again after the unlock, a new one is made, which the close wipes.
    Script.NewPasswordAnswers.push_back({true, "pw"});
    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(Strip()->isHidden());
    EXPECT_EQ(Strip()->ThumbnailCount(), 0u);
    Named<QLineEdit>(Named<TLockPanel>(Window, "LockPanel"), "EditPassword")->setText(QStringLiteral("pw"));
    Named<QPushButton>(Named<TLockPanel>(Window, "LockPanel"), "ButtonUnlock")->click();
    ASSERT_FALSE(Window->IsLocked());
    // The first entry is selected again after the unlock before its attachment is opened a second
    // time.
    Window->SelectEntry(Root()->Children[0].get(), false);
    Strip()->SelectName(QStringLiteral("letter.pdf"));
    Click("ButtonAttachmentOpen");
    ASSERT_EQ(Opened.size(), 2u);
    const QString second = Opened[1].toLocalFile();
    EXPECT_TRUE(QFileInfo::exists(second));
    // The close asks whether to keep the unsaved document; No lets it go, and the runtime folder
    // must then be empty.
    Script.MessageAnswers.push_back(TMsgAnswer::No); // the unsaved document is not kept
    EXPECT_TRUE(Window->close());
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_TRUE(QDir(Runtime.path()).isEmpty());
}

TEST_F(MainAttachmentsTest, SaveAsWritesTheBytesReadableByTheOwnerOnly) {
    ShowWith(QStringLiteral("text"));
    // The length 9 is given so the leading zero byte is kept: three control bytes plus " bytes".
    AttachThroughMenu({MakeFile(QStringLiteral("data.bin"), QByteArray("\x00\x01\x02 bytes", 9))});
    Strip()->SelectName(QStringLiteral("data.bin"));
    const QString target = PathOf(QStringLiteral("out/saved.bin"));
    QDir().mkpath(PathOf(QStringLiteral("out")));
    Script.SaveAnswers.push_back(target);
    Click("ButtonAttachmentSaveAs");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\x00\x01\x02 bytes", 9));
    struct stat st {};
    ASSERT_EQ(::stat(target.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Cancelled: nothing is written.
    Script.SaveAnswers.push_back(QString());
    Click("ButtonAttachmentSaveAs");
}

TEST_F(MainAttachmentsTest, TheContextMenuOffersTheCommandsOfTheAttachmentUnderTheMouse) {
    TEntryTreeNode* entry = ShowWith(QStringLiteral("text"));
    AttachThroughMenu({MakeFile(QStringLiteral("one.txt"), "1"), MakeFile(QStringLiteral("two.txt"), "2")});
    auto* list = Named<QListWidget>(Strip(), "ListAttachments");
    // Asked at the centre of the first item: the strip makes that item current and shows its menu.
    emit list->customContextMenuRequested(list->visualItemRect(list->item(0)).center());
    // The menu is open once the signal returns, found as the active popup. Separators appear as
    // "-" in the list of names.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList names;
    for (QAction* action : menu->actions())
        names.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(names, QStringList({"ActionAttachmentOpen", "ActionAttachmentSaveAs", "ActionAttachmentRename", "-",
                                  "ActionAttachmentRemove", "ActionAttachmentUndoRemove"}));
    EXPECT_EQ(menu->actions()[0]->text(), Text("attachments.open"));
    EXPECT_EQ(Strip()->CurrentName(), QStringLiteral("one.txt"));
    menu->close();
    // Delete on the strip removes the selected attachment.
    list->setFocus();
    // The Delete key removes the current attachment, one.txt.
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(entry->Attachments.size(), 1u);
    EXPECT_EQ(entry->Attachments[0].Name, "two.txt");
}

// The strip never widens the editor's column: captions that do not fit go into its tool bar's extension menu, so
// the preview beside it keeps its width.
TEST_F(MainAttachmentsTest, TheStripAsksForLittleWidthInEitherLanguage) {
    for (const char* language : {"en", "de"}) {
        SCOPED_TRACE(language);
        SetLanguage(language);
        ShowWith(QStringLiteral("text"));
        AttachThroughMenu({MakeFile(QStringLiteral("a.txt"), "a")});
        ASSERT_FALSE(Strip()->isHidden());
        EXPECT_LT(Strip()->minimumSizeHint().width(), 260);
        // Each language gets a fresh window: the close is answered No, and Window is reset so the
        // next Open builds a new one.
        Script.MessageAnswers.push_back(TMsgAnswer::No);
        Window->close();
        Window.reset();
    }
    // Put back for the tests that follow.
    SetLanguage("en");
}

// Pictures of the strip for a reviewer: an entry with a picture and two other files, in English and German.
class AttachmentScreenshotTest : public MainAttachmentsTest {
protected:
    void WriteScreenshot(const QString& name, const char* title, const char* text) {
        TMainForm& w = Open();
        TEntryTreeNode* entry = w.CurrentNode();
        Script.InputAnswers.push_back({true, QString::fromUtf8(title)});
        // The entry is renamed through the scripted input box, then selected again so the editor
        // shows it.
        Named<QAction>(w, "ActionRename")->trigger();
        w.SelectEntry(entry, false);
        Editor()->setText(QString::fromUtf8(text));
        Editor()->setCursorPosition(3, 0);
        QByteArray pdf("%PDF-1.4\n");
        // The PDF's header plus 184 KiB, and the sheet of 23 KiB plus 300 bytes, give the strip
        // believable sizes.
        pdf.append(QByteArray(184 * 1024, 'p'));
        QByteArray sheet(23 * 1024 + 300, 's');
        AttachThroughMenu({MakeFile(QStringLiteral("Garden view.png"), LandscapePng()),
                           MakeFile(QStringLiteral("Quarterly report.pdf"), pdf),
                           MakeFile(QStringLiteral("Budget 2027.ods"), sheet)});
        Strip()->SelectName(QStringLiteral("Quarterly report.pdf"));
        // Parks the mouse pointer in the window's corner, away from the strip, before the window
        // is shown.
        QCursor::setPos(w.mapToGlobal(QPoint(w.width() - 5, w.height() - 5)));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(WaitForThumbnails());
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(ScreenshotPath(name)));
        // The close asks about the unsaved document; No lets it go.
        Script.MessageAnswers.push_back(TMsgAnswer::No);
        w.close();
    }
};

TEST_F(AttachmentScreenshotTest, WritesTheStripInEnglish) {
    WriteScreenshot(
        QStringLiteral("attachments-strip_en.png"), "Garden plans",
        "# Garden plans\n\nThe view from the terrace:\n\n\nThe report and the budget are attached below.\n");
}

TEST_F(AttachmentScreenshotTest, WritesTheStripInGerman) {
    SetLanguage("de");
    WriteScreenshot(QStringLiteral("attachments-strip_de.png"), "Gartenpläne",
                    "# Gartenpläne\n\nDer Blick von der Terrasse:\n\n\nBericht und Budget hängen unten an.\n");
}
