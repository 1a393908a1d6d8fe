#pragma once

#include <QByteArray>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace velmorquin {

// How a forked child ended and what it sent back.
struct ChildRun
{
    bool started = false; // false when no pipe or no child could be made
    int status = 0; // as waitpid() gives it
    QByteArray output;
};

// Runs `work` in a forked child, for what must not touch this process (giving up root,
// a signal's default, a resource limit). What `work` returns comes back through a pipe;
// the child then ends with status 0, unless `work` ended it first.
inline ChildRun runInChild(const std::function<QByteArray()> &work)
{
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        const QByteArray text = work();
        [[maybe_unused]] const ssize_t n = ::write(fds[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    if (child < 0) {
        ::close(fds[0]);
        return run;
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, n);
    ::close(fds[0]);
    run.started = ::waitpid(child, &run.status, 0) == child;
    return run;
}

} // namespace velmorquin
