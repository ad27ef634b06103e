// The program entry: the main window, the hidden about box and the event loop.
#include "ui/uabout.h"
#include "ui/umain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QStringLiteral("KV-Lockleaf"));
    QApplication app(argc, argv);
    TMainForm mainForm(QApplication::arguments().mid(1));
    TFormAbout formAbout(&mainForm);
    mainForm.SetAboutBox(&formAbout);
    mainForm.show();
    return QApplication::exec();
}
