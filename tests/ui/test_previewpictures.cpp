// Pictures of a note's own attachments in the preview and on printed pages: decoded on workers, bounded, cached by
// their bytes, and never a crash or a hang, whatever the bytes are.
#include "picturesamples.h"
#include "test_tools_support.h"

#include "model/udatamodel.h"
#include "session/udocumentsession.h"
#include "ui/uhtmlprint.h"
#include "ui/upreviewpane.h"
#include "ui/upreviewpictures.h"
#include "ui/uprintpictures.h"

#include <QElapsedTimer>
#include <QUrl>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <iostream>

namespace {

constexpr int kBoundMs = 20000;

class PreviewPictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestApp();
        SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang");
        LoadMessages("en");
    }

    void SetUp() override {
        Pane.resize(420, 600);
        Pane.show();
        Pane.SetSession(Session);
        Session.Model().ClearTree();
        Entry = Session.Model().AddNode(nullptr, "E")->Id();
    }

    void Attach(const std::string& name, const std::string& bytes, const std::string& type = {}) {
        ASSERT_EQ(Session.Model().AddAttachment(Entry, MakeAttachment(name, TSecretString(bytes), type)), name);
    }

    void Show(const std::string& markdown) {
        Pane.ShowMarkdown(markdown, Entry);
        Pane.RenderNow();
    }

    // What the shown document holds for each picture on the page, in order: the images it was given.
    std::vector<QImage> Shown() {
        std::vector<QImage> images;
        QTextDocument* document = Pane.document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
                if (const QTextImageFormat format = fragment.fragment().charFormat().toImageFormat(); format.isValid())
                    images.push_back(
                        document->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>());
        return images;
    }

    TDocumentSession Session{TModelTexts{"root", "entry", ""}};
    TPreviewPane Pane{nullptr};
    TEntryId Entry = kNoEntryId;
};

// Until a picture is decoded the placeholder stands in; then the picture is shown, at most as wide as the pane.
// A name the entry lacks is a broken picture at once.
TEST_F(PreviewPictures, PlaceholderThenThePictureFittedToThePane) {
    Attach("small.png", PngBytes(QSize(40, 30)));
    Attach("wide.png", PngBytes(QSize(1600, 100)));
    Show("![s](attachment:small.png)\n\n![w](attachment:wide.png)\n\n![m](attachment:missing.png)");
    EXPECT_TRUE(Pane.RenderedHtml().contains(
        QStringLiteral("<a href=\"attachment:small.png\"><img src=\"attachment:small.png\" alt=\"s\" /></a>")));
    std::vector<QImage> shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], TPreviewPictures::Placeholder());
    EXPECT_EQ(shown[1], TPreviewPictures::Placeholder());
    EXPECT_EQ(shown[2], TPreviewPictures::Broken());

    QTRY_VERIFY_WITH_TIMEOUT(Shown()[0].size() == QSize(40, 30), kBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(Shown()[1].size() != TPreviewPictures::Placeholder().size(), kBoundMs);
    shown = Shown();
    const int width = Pane.viewport()->width();
    EXPECT_LE(shown[1].width(), width);
    EXPECT_GE(shown[1].width(), width - 40);
    EXPECT_NEAR(shown[1].height(), shown[1].width() / 16, 1);
    EXPECT_EQ(shown[2], TPreviewPictures::Broken());
    EXPECT_EQ(Pane.horizontalScrollBar()->maximum(), 0) << "nothing wider than the pane";

    // A narrower pane gets the picture narrower too.
    Pane.resize(300, 600);
    QTRY_VERIFY_WITH_TIMEOUT(Shown()[1].width() <= Pane.viewport()->width(), kBoundMs);
}

// The same bytes are decoded once, under any name; a lock and a replaced tree drop what was decoded.
TEST_F(PreviewPictures, DecodedOnceByTheirBytesAndDroppedByALockOrANewTree) {
    const std::string png = PngBytes(QSize(40, 30));
    Attach("a.png", png);
    Attach("copy of a.png", png);
    Show("![a](attachment:a.png)");
    QTRY_VERIFY_WITH_TIMEOUT(Shown()[0].size() == QSize(40, 30), kBoundMs);
    Show("![again](attachment:copy%20of%20a.png)");
    EXPECT_EQ(Shown()[0].size(), QSize(40, 30)) << "no placeholder: known by its SHA-256";

    Pane.Wipe();
    EXPECT_TRUE(Pane.RenderedHtml().isEmpty());
    Show("![a](attachment:a.png)");
    EXPECT_EQ(Shown()[0], TPreviewPictures::Placeholder());
    QTRY_VERIFY_WITH_TIMEOUT(Shown()[0].size() == QSize(40, 30), kBoundMs);

    emit Session.TreeAboutToBeReplaced();
    Show("![a](attachment:a.png)");
    EXPECT_EQ(Shown()[0], TPreviewPictures::Placeholder());
    QTRY_VERIFY_WITH_TIMEOUT(Shown()[0].size() == QSize(40, 30), kBoundMs);
}

// A click on an attachment's link, or on a picture, names the entry and the file for the window to save;
// any other link does not.
TEST_F(PreviewPictures, ClickOnAnAttachmentAsksToSaveIt) {
    Attach("notes one.txt", "text", "text/plain");
    Show("[notes](attachment:notes%20one.txt) [gone](attachment:gone.txt)");
    EXPECT_TRUE(Pane.RenderedHtml().contains(QStringLiteral("<a href=\"attachment:notes%20one.txt\">notes</a> gone")));
    QSignalSpy clicked(&Pane, &TPreviewPane::AttachmentClicked);
    emit Pane.anchorClicked(QUrl(QStringLiteral("attachment:notes%20one.txt")));
    emit Pane.anchorClicked(QUrl(QStringLiteral("ftp://example.org/notes.txt")));
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].value<TEntryId>(), Entry);
    EXPECT_EQ(clicked[0][1].toString(), QStringLiteral("notes one.txt"));
}

// Damaged and hostile bytes: the preview shows the broken mark (an SVG only a link), a printed page is made,
// each within a bound, without a crash.
class HostileBytes : public PreviewPictures, public testing::WithParamInterface<THostilePicture> {};

TEST_P(HostileBytes, BrokenMarkOrLinkInTheirTime) {
    const THostilePicture& sample = GetParam();
    ASSERT_EQ(Session.Model().AddAttachment(Entry, AttachmentOf(sample)), sample.FileName);
    const std::string markdown = "![x](" + AttachmentLink(sample.FileName) + ")";
    QElapsedTimer clock;
    clock.start();
    Show(markdown);
    const bool svg = sample.FileName.ends_with(".svg");
    if (svg) {
        EXPECT_FALSE(Pane.RenderedHtml().contains(QStringLiteral("<img")));
        EXPECT_TRUE(Pane.RenderedHtml().contains(QStringLiteral("<a href=\"attachment:outside.svg\">x</a>")));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(Shown().at(0) == TPreviewPictures::Broken(), kBoundMs);
    }
    const qint64 previewMs = clock.restart();

    TEntryTreeNode root("root");
    root.AddChild(Session.Model().FindEntry(Entry)->CloneSubtree().release());
    root.GetChild(0)->Content = markdown;
    const TPrintablePage page = NotebookToPrintableHtml(root, "n");
    EXPECT_EQ(page.Pictures.size(), svg ? 0u : 1u);
    if (svg) {
        EXPECT_NE(page.Html.View().find("outside.svg ("), std::string_view::npos);
    }
    const QByteArray pdf = HtmlToPdf(page, QStringLiteral("n"));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    const qint64 printMs = clock.elapsed();
    EXPECT_LT(previewMs, kBoundMs);
    EXPECT_LT(printMs, kBoundMs);
    std::cout << sample.Name << ": preview " << previewMs << " ms, PDF " << printMs << " ms\n";
}

INSTANTIATE_TEST_SUITE_P(Samples, HostileBytes, testing::ValuesIn(HostilePictures()),
                         [](const auto& info) { return std::string(info.param.Name); });

// A printed page draws the picture: the PDF grows by about the picture's own size. The PDF writer compresses
// colour pictures its own way (as JPEG), so noise shrinks to about a third there.
TEST_F(PreviewPictures, PdfCarriesThePicture) {
    const std::string png = PngBytes(QSize(300, 200), true);
    TEntryTreeNode root("root");
    TEntryTreeNode* entry = root.AddNewChild("E", "![p](attachment:p.png)");
    const QByteArray without = HtmlToPdf(NotebookToPrintableHtml(root, "n"), QStringLiteral("n"));
    entry->Attachments.push_back(MakeAttachment("p.png", TSecretString(png)));
    const QByteArray with = HtmlToPdf(NotebookToPrintableHtml(root, "n"), QStringLiteral("n"));
    const auto growth = static_cast<double>(with.size() - without.size());
    std::cout << "PNG " << png.size() << " bytes, PDF " << without.size() << " -> " << with.size() << " bytes\n";
    EXPECT_GT(growth, 0.2 * static_cast<double>(png.size()));
    EXPECT_LT(growth, 1.5 * static_cast<double>(png.size()));
}

// A picture wider than the page is drawn at the page's width, keeping its shape and its pixels; a narrower one
// keeps its size.
TEST(PrintPictures, WidePicturesFitThePage) {
    TestApp();
    QTextDocument document;
    document.setHtml(QStringLiteral("<p><img src=\"u:wide\" /> <img src=\"u:small\" /><img src=\"u:wide\" /></p>"));
    const std::vector<std::pair<QString, QImage>> pictures = {
        {QStringLiteral("u:wide"), QImage(2000, 100, QImage::Format_RGB32)},
        {QStringLiteral("u:small"), QImage(50, 40, QImage::Format_RGB32)}};
    AddPagePictures(document, pictures, 600);
    std::vector<QSizeF> sizes;
    for (auto fragment = document.begin().begin(); !fragment.atEnd(); ++fragment)
        if (const QTextImageFormat format = fragment.fragment().charFormat().toImageFormat(); format.isValid())
            for (int i = 0; i < fragment.fragment().length(); ++i)
                sizes.emplace_back(format.width(), format.height());
    EXPECT_EQ(sizes, (std::vector<QSizeF>{{600, 30}, {0, 0}, {600, 30}}));
    EXPECT_EQ(document.resource(QTextDocument::ImageResource, QUrl(QStringLiteral("u:wide"))).value<QImage>().width(),
              2000);
}

} // namespace
