#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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

// How a program run by runProgram() ended.
enum class Ending { Exited, Crashed, DidNotFinish, DidNotStart };

// What a program run by runProgram() did.
struct ProgramRun
{
    Ending ending = Ending::DidNotStart;
    int exitCode = -1; // the program's own only when it exited, so that no expected code matches otherwise
    QByteArray output; // standard output as sent; empty when it went to a file
    QString out; // the same read as UTF-8
    QString err; // standard error read as UTF-8

    bool succeeded() const { return ending == Ending::Exited && exitCode == 0; }
};

// What else runProgram() gives the program besides its arguments.
struct ProgramSetup
{
    QMap<QString, QString> environment; // set on top of this process's own
    QStringList unset; // taken out of it
    QString workingDirectory; // empty: this process's
    QByteArray input; // its standard input, closed after
    QString outputFile; // its standard output goes here instead (appended) when not empty
};

// Long enough for a sanitizer build on a busy machine; a test that means a hang passes its own.
constexpr int kChildTimeLimitMs = 60000;

// Runs `program` to its end, or for at most `timeLimitMs`, after which it is killed.
inline ProgramRun runProgram(const QString &program, const QStringList &arguments,
    const ProgramSetup &setup = {}, int timeLimitMs = kChildTimeLimitMs)
{
    QProcess p;
    if (!setup.environment.isEmpty() || !setup.unset.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : setup.unset)
            env.remove(name);
        for (auto it = setup.environment.cbegin(); it != setup.environment.cend(); ++it)
            env.insert(it.key(), it.value());
        p.setProcessEnvironment(env);
    }
    p.setWorkingDirectory(setup.workingDirectory);
    if (!setup.outputFile.isEmpty())
        p.setStandardOutputFile(setup.outputFile, QIODevice::Append);
    p.start(program, arguments);
    ProgramRun run;
    if (!p.waitForStarted(timeLimitMs))
        return run;
    if (!setup.input.isEmpty())
        p.write(setup.input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeLimitMs)) {
        p.kill();
        p.waitForFinished();
        run.ending = Ending::DidNotFinish;
        return run;
    }
    run.ending = p.exitStatus() == QProcess::NormalExit ? Ending::Exited : Ending::Crashed;
    if (run.ending == Ending::Exited)
        run.exitCode = p.exitCode();
    run.output = p.readAllStandardOutput();
    run.out = QString::fromUtf8(run.output);
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace velmorquin
