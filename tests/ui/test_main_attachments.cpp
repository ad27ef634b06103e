// The window with an entry that holds pictures and files: the preview shows the pictures and saves a clicked
// file where the user says; screenshots of it in English and German.
#include "mainwindowfixture.h"
#include "picturesamples.h"

#include "core/ufileio.h"
#include "ui/upreviewpane.h"
#include "windowparts.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <sys/stat.h>

namespace {

// A small landscape, so that the screenshot shows a picture one can recognise.
std::string Landscape() {
    QImage image(360, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(0x5A, 0x9B, 0xE0));
    sky.setColorAt(1, QColor(0xCF, 0xE6, 0xF7));
    painter.fillRect(0, 0, 360, 120, sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xFF, 0xD0, 0x40));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(280, 50), 24, 24);
    painter.setBrush(QColor(0x4C, 0x8C, 0x3C));
    painter.drawPolygon(QPolygonF({QPointF(0, 130), QPointF(90, 60), QPointF(190, 130)}));
    painter.setBrush(QColor(0x3A, 0x74, 0x30));
    painter.drawPolygon(QPolygonF({QPointF(120, 130), QPointF(230, 75), QPointF(360, 130)}));
    painter.fillRect(0, 120, 360, 80, QColor(0x2F, 0x6F, 0xA8));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toStdString();
}

QSize FirstPictureShown(TPreviewPane& preview) {
    QTextDocument* document = preview.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (const QTextImageFormat format = fragment.fragment().charFormat().toImageFormat(); format.isValid())
                return document->resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>().size();
    return {};
}

class MainAttachments : public MainWindowTest {
protected:
    // The window showing an entry with a picture and a file, the preview on; the entry's id.
    TEntryId ShowHoliday(TMainForm& w, const std::string& text = "# Holiday\n\nThe lake from the hut:\n\n"
                                                                 "![The lake](attachment:lake.png)\n\n"
                                                                 "Train: [tickets](attachment:tickets.pdf)\n") {
        w.resize(1100, 700);
        w.show();
        TEntryTreeNode* entry = w.CurrentNode();
        const TEntryId id = entry->Id();
        w.Model().AddAttachment(id, MakeAttachment("lake.png", TSecretString(Landscape())));
        w.Model().AddAttachment(id, MakeAttachment("tickets.pdf", TSecretString(std::string("%PDF-1.4 tickets"))));
        entry->Content = text;
        w.SelectEntry(entry, false);
        Named<QAction>(w, "ActionPreview")->trigger();
        auto* preview = Named<TPreviewPane>(w, "FPreview");
        preview->RenderNow();
        // The pane is about as wide as the picture: it is shown at its size or fitted to the pane, in its shape.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QSize shown = FirstPictureShown(*preview);
                // Fitted to the pane as it was when the picture arrived: the window may still be settling.
                return shown.width() > 100 && shown.width() <= 360 &&
                       std::abs(shown.height() * 9 - shown.width() * 5) < 9;
            },
            20000))
            << FirstPictureShown(*preview).width() << "x" << FirstPictureShown(*preview).height();
        return id;
    }

    void Screenshot(TMainForm& w, const QString& name) {
        QApplication::processEvents();
        const QString dir = QStringLiteral(LOCKLEAF_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        EXPECT_TRUE(w.grab().save(dir + QLatin1Char('/') + name));
    }
};

TEST_F(MainAttachments, PreviewShowsThePictureAndSavesAClickedFile) {
    TMainForm& w = Open();
    ShowHoliday(w);
    Screenshot(w, QStringLiteral("attachments-preview_en.png"));

    const QString target = PathOf(QStringLiteral("saved tickets.pdf"));
    Script.SaveAnswers.push_back(target);
    emit Named<TPreviewPane>(w, "FPreview")->anchorClicked(QUrl(QStringLiteral("attachment:tickets.pdf")));
    EXPECT_EQ(ReadWholeFile(target.toStdString()), "%PDF-1.4 tickets");
    struct stat info {};
    ASSERT_EQ(stat(target.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(Script.Messages.empty());
}

// The file is looked up after the question: one removed meanwhile is said to be gone, nothing is written.
TEST_F(MainAttachments, AFileGoneWhileAskedIsNotWritten) {
    TMainForm& w = Open();
    const TEntryId id = ShowHoliday(w);
    const QString target = PathOf(QStringLiteral("t.pdf"));
    Script.SaveAnswers.push_back(target);
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    ASSERT_TRUE(w.Model().RemoveAttachment(id, "tickets.pdf").has_value());
    emit Named<TPreviewPane>(w, "FPreview")->anchorClicked(QUrl(QStringLiteral("attachment:tickets.pdf")));
    EXPECT_FALSE(QFile::exists(target));
    ASSERT_EQ(Script.Messages.size(), 1u);
    EXPECT_EQ(Script.Messages[0].Text.toStdString(), TranslateFmt("dialog.saveattachment.gone", {"tickets.pdf"}));
}

TEST_F(MainAttachments, GermanScreenshot) {
    SetLanguage("de");
    TMainForm& w = Open();
    ShowHoliday(w, "# Urlaub\n\nDer See von der H\xC3\xBCtte aus:\n\n![Der See](attachment:lake.png)\n\n"
                   "Zug: [Fahrkarten](attachment:tickets.pdf)\n");
    Screenshot(w, QStringLiteral("attachments-preview_de.png"));
}

} // namespace
