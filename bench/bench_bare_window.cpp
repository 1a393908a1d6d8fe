// The yardstick for the program's start-up: a plain Qt window with as many widgets of
// each kind as the main window, in the same face. It has no splash, no settings file
// and no chart code; bench_startup ends it once it has been painted.

#include "chart/chartfont.h"
#include "items/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace {

// What the main window holds, kind by kind.
constexpr int kLineEdits = 27;
constexpr int kLabels = 15;
constexpr int kRadioButtons = 4;
constexpr int kLines = 4;
constexpr int kFileActions = 10;
constexpr int kFileSeparators = 3;
constexpr int kHelpActions = 2;
// The main window's client area and its square picture, in twips.
constexpr int kClientWidth = 3945;
constexpr int kClientHeight = 7440;
constexpr int kPictureSide = 7000;

// The picture box keeps an image of its own size and paints from it.
class ImageBox final : public QWidget
{
public:
    ImageBox(QSize size, QWidget *parent)
        : QWidget(parent)
        , m_image(size, QImage::Format_RGB32)
    {
        m_image.fill(Qt::white);
        resize(size);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).drawImage(0, 0, m_image); }

private:
    QImage m_image;
};

} // namespace

int main(int argc, char *argv[])
{
    using namespace velmorquin;
    QApplication app(argc, argv);
    const double dpi = kDefaultDpi;

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setFont(programFont(9, false, dpi));
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    for (int i = 0; i < kFileActions; ++i) {
        file->addAction(QStringLiteral("項目 %1").arg(i));
        if (i < kFileSeparators)
            file->addSeparator();
    }
    QMenu *help = window.menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    for (int i = 0; i < kHelpActions; ++i)
        help->addAction(QStringLiteral("項目 %1").arg(i));

    auto *client = new QWidget(&window);
    window.setCentralWidget(client);
    auto *frame1 = new QGroupBox(client);
    frame1->setGeometry(8, 8, 247, 400);
    auto *frame2 = new QGroupBox(frame1);
    frame2->setGeometry(8, 300, 230, 90);
    auto *frame3 = new QWidget(frame2);
    frame3->setGeometry(8, 40, 200, 20);
    auto *frame4 = new QWidget(frame2);
    frame4->setGeometry(8, 64, 200, 20);

    const QFont valueFont = programFont(12, false, dpi);
    for (int i = 0; i < kLineEdits; ++i) {
        auto *box = new QLineEdit(QStringLiteral("160"), frame1);
        box->setFont(valueFont);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setGeometry(120 + 48 * (i / 9), 30 + 30 * (i % 9), 33, 25);
    }
    for (int i = 0; i < kLabels; ++i) {
        auto *label = new QLabel(QStringLiteral("平均搾乳日数："), frame1);
        label->move(8, 30 + 18 * i);
        label->adjustSize();
    }
    auto *check = new QCheckBox(QStringLiteral("グラフを2本描く"), frame1);
    check->move(130, 290);
    for (int i = 0; i < kRadioButtons; ++i) {
        auto *option = new QRadioButton(QStringLiteral("表示"), i < 2 ? frame3 : frame4);
        option->move(80 + 60 * (i % 2), 0);
    }
    auto *button = new QPushButton(QStringLiteral("次へ >>"), client);
    button->setGeometry(184, 470, 65, 25);
    button->setToolTip(QStringLiteral("グラフを描画する"));
    const int side = twipsToPx(kPictureSide, dpi);
    auto *picture = new ImageBox(QSize(side, side), client);
    picture->move(270, 8);
    for (int i = 0; i < kLines; ++i) {
        auto *line = new QFrame(client);
        line->setAutoFillBackground(true);
        line->setGeometry(0, i, 800, 1);
    }

    window.setFixedSize(
        twipsToPx(kClientWidth, dpi), window.menuBar()->sizeHint().height() + twipsToPx(kClientHeight, dpi));
    window.show();
    return app.exec();
}
