#pragma once

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdlib>

// What a fuzz target that draws text needs before its first input: an application object
// for the fonts, and the leak checker told about fontconfig. Included by exactly one file
// of each such target, which it gives libFuzzer's start and the leak checker's list.

// fontconfig keeps the patterns of the fallback faces it looked up for a new character
// until the process ends, and holds them where the leak checker cannot see it does.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    // The fonts need an application object; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char *args[] = { (*argv)[0], nullptr };
    static QGuiApplication *app = new QGuiApplication(argc, args);
    // Ended before the leak check at exit, so that the platform's font caches go with it.
    std::atexit([] { delete app; });
    return 0;
}
