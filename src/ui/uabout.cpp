/*
 * Builds the fixed-size about dialog by hand: a painted picture, three centred lines for version,
 * authors and web address, and an OK button. The address line acts as a link through the dialog's
 * event filter, which opens it in the desktop's browser on a left click. Each time the program
 * shows the dialog, it is centred over its parent.
 */
#include "ui/uabout.h"

#include "lockleaf_version.h"
#include "ui/uaboutpicture.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QUrl>

namespace {

const char* const AuthorLine = "The " LOCKLEAF_PRODUCT_NAME " developers (developers@kv-lockleaf.example.org)";

// Every text line gets the same 413-pixel strip at height y, centred both ways.
QLabel* PlaceLabel(QLabel* label, const char* name, int y) {
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(8, y, 413, 20);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

// A long line is set a little smaller rather than cut off at the window's edges.
void FitToWidth(QLabel* label) {
    QFont font = label->font();
    // Shrinks half a point at a time until the text fits with 8 pixels to spare, stopping at 6
    // points.
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(label->text()) > label->width() - 8)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
}

} // namespace

TFormAbout::TFormAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ImageAbout(new QLabel(this)), Label1(PlaceLabel(new QLabel(QStringLiteral("Version"), this), "Label1", 280)),
      Label2(PlaceLabel(new QLabel(QString::fromUtf8(AuthorLine), this), "Label2", 304)),
      Label3(PlaceLabel(new QLabel(QString::fromLatin1(LockleafWebAddress), this), "Label3", 328)),
      Button1(new QPushButton(QStringLiteral("OK"), this)) {
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(429, 384);
    // The icon is the picture drawn at 64 × 64 and cut to the 48 × 64 strip starting at x = 8.
    setWindowIcon(QIcon(DrawAboutPicture(QSize(64, 64)).copy(8, 0, 48, 64)));
    ImageAbout->setObjectName(QStringLiteral("ImageAbout"));
    ImageAbout->setGeometry(8, 8, 410, 266);
    ImageAbout->setPixmap(DrawAboutPicture(QSize(410, 266)));
    Label1->setText(QStringLiteral("Version " LOCKLEAF_VERSION));
    FitToWidth(Label2);
    // The address is shown as a link and opened by our own click handler, not by the label.
    Label3->setTextFormat(Qt::PlainText);
    QFont linkFont = Label3->font();
    linkFont.setUnderline(true);
    Label3->setFont(linkFont);
    Label3->setStyleSheet(QStringLiteral("color: #1a5fb4;"));
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->installEventFilter(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(168, 352, 75, 25);
    Button1->setDefault(true);
    Button1->setFocus();
    connect(Button1, &QPushButton::clicked, this, &TFormAbout::Button1Click);
}

void TFormAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore; only shows the program
    // asks for are recentred.
    if (parentWidget() != nullptr && !event->spontaneous()) {
        QRect frame = frameGeometry();
        frame.moveCenter(parentWidget()->frameGeometry().center());
        move(frame.topLeft());
    }
}

bool TFormAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label3 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label3Click();
        // Returning true consumes the release, so the label does nothing more with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAbout::Button1Click() {
    // accept ends the modal run with the Accepted result.
    accept();
}

void TFormAbout::Label3Click() {
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(LockleafWebAddress)));
}
