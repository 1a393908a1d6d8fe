// What loading Qt's Japanese translation adds to start-up: the first load in a fresh
// process (file opened and mapped, as at every start), then the median of repeated
// loads and installs, each removed again.

#include "app/qtsetup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QElapsedTimer timer;
    timer.start();
    const bool loaded = velmorquin::loadQtTranslation(app);
    const qint64 first = timer.nsecsElapsed();
    if (!loaded) {
        std::fprintf(stderr, "qtbase_ja is not installed\n");
        return 1;
    }

    std::vector<qint64> times;
    for (int i = 0; i < 200; ++i) {
        timer.restart();
        velmorquin::loadQtTranslation(app);
        times.push_back(timer.nsecsElapsed());
        // Each load installs a translator of its own, owned by the application.
        for (QTranslator *translator : app.findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("first load %.3f ms, median of %zu more %.3f ms\n", double(first) / 1e6, times.size(),
        double(times[times.size() / 2]) / 1e6);
    return 0;
}
