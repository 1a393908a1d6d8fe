// Saves one file over and over until it is killed, for the killed-save test. Usage:
// savechild <kind number> <target>. The first complete save is announced with a line on
// standard output, so the parent knows the earlier file is whole before it kills.

#include "savevariants.h"

#include <cstdio>
#include <cstdlib>

using namespace velmorquin;

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const auto kind = savevariants::Kind(std::atoi(argv[1]));
    const QString target = QString::fromLocal8Bit(argv[2]);
    if (!savevariants::save(kind, target, 0).ok)
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    for (int variant = 1;; variant ^= 1) {
        if (!savevariants::save(kind, target, variant).ok)
            return 1;
    }
}
