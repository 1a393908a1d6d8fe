#include "frmabout.h"

#include "app/appinfo.h"
#include "chart/chartfont.h"
#include "items/numbertext.h"
#include "items/palette.h"
#include "items/twips.h"
#include "programicon.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace velmorquin {

namespace {

constexpr int kClientWidth = 4020;
constexpr int kClientHeight = 1785;
constexpr int kIconPixels = 32;

QPoint twipsPoint(int left, int top)
{
    return QPoint(twipsToPx(left), twipsToPx(top));
}

// A label that sizes itself to its text, like every label of the box.
QLabel *label(QWidget *parent, const char *name, const QString &text, int left, int top, quint32 colour)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, palette::toQColor(colour));
    label->setPalette(pal);
    label->move(twipsPoint(left, top));
    label->adjustSize();
    return label;
}

} // namespace

QString versionText()
{
    return QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + plainForm(kVersionMajor) + QLatin1Char('.')
        + plainForm(kVersionMinor);
}

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    setWindowIcon(programIcon());
    setFont(programFont(9, false));
    setFixedSize(twipsToPx(kClientWidth), twipsToPx(kClientHeight));

    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(2);
    picIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picIcon->setAutoFillBackground(true);
    QPalette iconPalette = picIcon->palette();
    iconPalette.setColor(QPalette::Window, palette::toQColor(palette::kWindowBackground));
    picIcon->setPalette(iconPalette);
    picIcon->setPixmap(programIcon().pixmap(kIconPixels, kIconPixels));
    picIcon->move(twipsPoint(240, 240));
    // Sized to its picture, border included.
    const int border = 2 * picIcon->frameWidth();
    picIcon->resize(kIconPixels + border, kIconPixels + border);

    lblTitle = label(this, "lblTitle", applicationTitle(), 1080, 240, palette::kBlue);
    lblVersion = label(this, "lblVersion", versionText(), 2040, 240, palette::kBlue);
    // A face wider than the design's would run the title into the version: the version
    // then moves along to keep one blank between them.
    const int blank = lblTitle->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    if (lblTitle->geometry().right() + blank >= lblVersion->x())
        lblVersion->move(lblTitle->geometry().right() + 1 + blank, lblVersion->y());
    Label1 = label(this, "Label1", QStringLiteral("- 年間管理情報 -"), 1560, 480, palette::kBlue);
    lblDescription = label(
        this, "lblDescription", QStringLiteral("© 2026 Velmorquin 開発チーム"), 1050, 720, palette::kBlack);
    lblDescription->setAutoFillBackground(true);
    lblDisclaimer = label(
        this, "lblDisclaimer", QStringLiteral("監修 酪農指導室・制作 開発室"), 1320, 960, palette::kBlack);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(QRect(twipsPoint(1320, 1320), QSize(twipsToPx(1380), twipsToPx(345))));
    // Enter presses the default button; Esc and the close box reject the dialog.
    cmdOK->setDefault(true);
    cmdOK->setFocus();
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    centreOnScreen();
}

// Centred on the screen, not over the main window: QDialog leaves a window that has
// been moved where it is.
void frmAbout::centreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = frameGeometry();
    move(screen->geometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
}

// Once the window exists its frame is known, and the box is centred again with it.
void frmAbout::showEvent(QShowEvent *event)
{
    centreOnScreen();
    QDialog::showEvent(event);
}

void frmAbout::showModal(QWidget *parent)
{
    frmAbout box(parent);
    box.exec();
}

} // namespace velmorquin
