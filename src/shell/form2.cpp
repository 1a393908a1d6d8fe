/*
 * Shows a borderless splash window around one picture. The constructor fixes its size and place,
 * showAndPaint puts it on the screen without waiting for the main event loop, and unload comes
 * last, since it holds and then closes the window.
 */
#include "form2.h"

#include "items/twips.h"
#include "programicon.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace velmorquin {

namespace {

constexpr double kHimetricPerInch = 2540.0;

int splashSide(int pixels, double logicalDpi)
{
    // Rounding to whole HIMETRIC comes first: 100 pixels at 96 dpi are 2645.83, kept as 2646.
    const double himetric = std::round(pixels * kHimetricPerInch / logicalDpi);
    return twipsToPx(himetricToTwips(himetric), logicalDpi);
}

} // namespace

QSize splashWindowSize(QSize picture, double logicalDpi)
{
    return QSize(splashSide(picture.width(), logicalDpi), splashSide(picture.height(), logicalDpi));
}

Form2::Form2(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , m_picture(splashPicture())
{
    setObjectName(QStringLiteral("Form2"));
    setWindowIcon(programIcon());
    setFocusPolicy(Qt::NoFocus);
    // Where the picture does not reach, the system's window colour shows.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : kDefaultDpi;
    // Size before place: the move below centres by rect(), which this call sets.
    setFixedSize(splashWindowSize(m_picture.size(), dpi));
    if (screen)
        move(screen->geometry().center() - rect().center());
}

void Form2::showAndPaint()
{
    show();
    repaint();
    // Lets the window system map and expose the window; clicks and keys wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The first repaint may come before the window is exposed, so the picture is drawn again.
    repaint();
}

void Form2::unload(HoldClock &clock)
{
    holdSplash(clock);
    close();
}

void Form2::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

} // namespace velmorquin
