#include "form1.h"

#include "app/appinfo.h"
#include "files/settingsfile.h"
#include "form2.h"
#include "items/twips.h"
#include "primaryscreen.h"
#include "programicon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace velmorquin {

namespace {

WindowPosition framePositionTwips(const QWidget &window, double dpi)
{
    // A window stands on whole pixels, so whole twips lose nothing at any scale.
    const QPoint pos = window.pos();
    return { float(std::round(pxToTwips(pos.x(), dpi))), float(std::round(pxToTwips(pos.y(), dpi))) };
}

} // namespace

void Form1::Form_Load(const QString &programFolder, HoldClock &splashClock)
{
    auto splash = std::make_unique<Form2>();
    // The splash is not the program: closing it must not end the run before the main
    // window is up.
    splash->setAttribute(Qt::WA_QuitOnClose, false);
    splash->showAndPaint();

    const QIcon icon = programIcon();
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
    setWindowTitle(applicationTitle() + QStringLiteral("(年間管理情報)"));
    startupLayout();

    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    strIniFile = settingsFilePath(folder);
    // A file that cannot be read as a position leaves the window where the system puts it.
    if (const std::optional<WindowPosition> stored = loadWindowPosition(settingsLocations(folder))) {
        move(twipsToPx(stored->left, m_dpi), y());
        move(x(), twipsToPx(stored->top, m_dpi));
        const WindowPosition actual = framePositionTwips(*this, m_dpi);
        const WindowPosition checked = checkedPosition(actual, primaryScreenTwips());
        if (checked.top != actual.top)
            move(x(), twipsToPx(checked.top, m_dpi));
        if (checked.left != actual.left)
            move(twipsToPx(checked.left, m_dpi), y());
    }

    buildItemHeaderList();

    splash->unload(splashClock);
    splash.reset();

    // Logging off closes the window like its close box, so the position is kept then too.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &QWidget::close);

    show();
    mnuSeparateLabels->setChecked(readSeparateLabels(targetChoiceFile()));
    restoreTargetSet();
}

void Form1::buildItemHeaderList()
{
    vntItem = buildItemHeaders();
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (isMinimized())
        showNormal();
    // A window that never started has no settings file to keep.
    if (!strIniFile.isEmpty())
        saveWindowPosition(settingsLocations(QFileInfo(strIniFile).path()), framePositionTwips(*this, m_dpi));
    event->accept();
}

void Form1::mnuExit_Click()
{
    close();
    QCoreApplication::exit(0);
}

} // namespace velmorquin
