/*
 * Keeps a run from writing its output over a file it reads, then writes that output and turns the
 * result into an exit status. A RunInputs is built from the input names first, and refusedAsInput
 * checks the output name against it. That check is separate: writeRunOutput does not repeat it, so
 * a caller has to make it before writing. Both forms of writeRunOutput go through writeFile with
 * the same options and normally end in finishRunOutput.
 */
#include "runinputs.h"

#include "app/standarderror.h"
#include "cli/messages.h"
#include "files/filewriter.h"

#include <QTextStream>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <optional>

namespace velmorquin {

namespace {

// Follows symlinks: a link to an input is replaced through its target. "-" is what
// standard output is open on.
std::optional<std::pair<dev_t, ino_t>> identityOf(const QString &path)
{
    struct stat st = {};
    const int got = path == QLatin1String("-") ? ::fstat(STDOUT_FILENO, &st)
                                               : ::stat(QFile::encodeName(path).constData(), &st);
    if (got != 0)
        return std::nullopt;
    return std::pair{ st.st_dev, st.st_ino };
}

} // namespace

// Identities are taken once, here. An input that cannot be looked up at this moment is left out,
// so holds will not recognise it later.
RunInputs::RunInputs(const QStringList &files, const QString &targetsFile)
{
    // A data file named "-" is a file of that name, not standard output.
    const auto add = [this](const QString &file) {
        if (file.isEmpty())
            return;
        // The "./" keeps identityOf from taking the name for standard output.
        if (const auto identity = identityOf(file == QLatin1String("-") ? QStringLiteral("./-") : file))
            m_files.push_back(*identity);
    };
    for (const QString &file : files)
        add(file);
    add(targetsFile);
}

bool RunInputs::holds(const QString &output) const
{
    const auto identity = identityOf(output);
    return identity && std::find(m_files.begin(), m_files.end(), *identity) != m_files.end();
}

bool refusedAsInput(const QString &out, const RunInputs &inputs, QTextStream &err)
{
    if (!inputs.holds(out))
        return false;
    writeErrorLine(err, outputIsInputMessage(out));
    err.flush();
    return true;
}

namespace {

int finishRunOutput(const WriteResult &saved, bool complete, QTextStream &err)
{
    if (!saved.ok())
        writeErrorLine(err, saved.lineText());
    err.flush();
    // A write that succeeds with `complete` false still gives 1, and no line is written here for
    // it.
    return saved.ok() && complete ? 0 : 1;
}

WriteOptions runOutputOptions()
{
    WriteOptions options;
    options.dashIsStdout = true;
    return options;
}

} // namespace

int writeRunOutput(const QString &out, const QByteArray &bytes, bool complete, QTextStream &err)
{
    return finishRunOutput(writeFile(out, bytes, runOutputOptions()), complete, err);
}

int writeRunOutput(
    const QString &out, const std::function<bool(QIODevice &)> &produce, bool complete, QTextStream &err)
{
    bool outOfMemory = false;
    // Caught here, for the writer to take its unfinished file away.
    const WriteResult saved = writeFile(
        out,
        [&](QIODevice &device) {
            try {
                return produce(device);
            } catch (const std::bad_alloc &) {
                // writeFile sees just the false, so the flag carries the reason out of the lambda.
                outOfMemory = true;
                return false;
            }
        },
        runOutputOptions());
    // Tested before `saved` is looked at, so that running out of memory gives one error line, not
    // a second from the writer's result.
    if (outOfMemory) {
        writeErrorLine(err, fileProblem(out, outOfMemoryMessage()));
        err.flush();
        return 1;
    }
    return finishRunOutput(saved, complete, err);
}

} // namespace velmorquin
