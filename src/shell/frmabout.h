#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmorquin {

// "ﾊﾞｰｼﾞｮﾝ 1.2": the major and minor version in plain form.
QString versionText();

// The about box. It keeps nothing between showings: showModal() builds a new one each time.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);

    // Shows a fresh about box and returns when it is closed.
    static void showModal(QWidget *parent);

    QLabel *picIcon;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *Label1;
    QLabel *lblDescription;
    QLabel *lblDisclaimer;
    QPushButton *cmdOK;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void centreOnScreen();
};

} // namespace velmorquin
