// The about box: created once at start-up and shown modally on demand.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Where the about box's link leads.
inline constexpr const char* LockleafWebAddress = "https://kv-lockleaf.example.org/";

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Controls; each has its field's name as object name, by which tests find it.
    QLabel* ImageAbout;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1;

    void Button1Click();
    void Label3Click();
};
