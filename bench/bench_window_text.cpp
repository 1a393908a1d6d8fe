// The cost of long texts in the window's boxes: each box lays out its whole text, so
// this is what sets the longest text the window takes from a file. Prints the time and
// the growth of the peak resident memory of the window's load of a file with every
// text box at the longest length it takes (and of a short one), then of seventeen bare
// line edits, as many as the file fills, taking a text of each given length.
//
//   bench_window_text [LENGTH...]   (default: 32767 65536 131072 262144)

#include "files/cp932.h"
#include "files/datafile.h"
#include "shell/form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace velmorquin;

namespace {

long peakKilobytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

DataFileContent herdWithTexts(qsizetype length, bool everyBox)
{
    DataFileContent c;
    if (!everyBox) {
        c = herdWithTexts(3, true);
        c.title = QString(length, u'ア');
        return c;
    }
    c.dataSets[1].on = true;
    c.title = QString(length, u'ア');
    c.dataSets[0].legend = QString(length, u'イ');
    c.dataSets[1].legend = QString(length, u'ウ');
    for (int i = 0; i < kItemCount; ++i) {
        c.dataSets[0].values[i] = QString(length, u'7');
        c.dataSets[1].values[i] = QString(length, u'8');
    }
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QList<qsizetype> lengths;
    for (int i = 1; i < argc; ++i)
        lengths.append(QByteArray(argv[i]).toLongLong());
    if (lengths.isEmpty())
        lengths = { 32767, 65536, 131072, 262144 };

    // One process a measurement would be cleaner for the peak; the lengths go up, so
    // each peak is the measurement's own.
    QTemporaryDir dir;
    Form1 form;
    form.startupLayout();
    form.show();
    const auto load = [&](qsizetype length, bool everyBox) {
        const QString path = dir.filePath(QStringLiteral("herd%1-%2.dat").arg(length).arg(everyBox));
        if (!saveDataFile(path, herdWithTexts(length, everyBox)).ok())
            return;
        const long before = peakKilobytes();
        QElapsedTimer timer;
        timer.start();
        const bool loaded = form.loadFile(path);
        app.processEvents();
        std::printf("window load, %6lld characters %s: %s in %7.1f ms, peak memory +%ld KB\n",
            static_cast<long long>(length), everyBox ? "in every box" : "in the title",
            loaded ? "loaded" : "refused", timer.nsecsElapsed() / 1e6, peakKilobytes() - before);
    };
    load(10, true);
    load(65536, false);
    load(65536, true);

    QWidget window;
    QList<QLineEdit *> boxes;
    for (int i = 0; i < 17; ++i)
        boxes.append(new QLineEdit(&window));
    window.show();
    app.processEvents();
    for (const qsizetype length : lengths) {
        const QString text(length, u'ア');
        const long before = peakKilobytes();
        QElapsedTimer timer;
        timer.start();
        for (QLineEdit *box : boxes) {
            box->setMaxLength(int(length));
            box->setText(text);
        }
        app.processEvents();
        std::printf("17 line edits, %7lld characters each: %7.1f ms, peak memory +%ld KB\n",
            static_cast<long long>(length), timer.nsecsElapsed() / 1e6, peakKilobytes() - before);
        std::fflush(stdout);
    }
    return 0;
}
