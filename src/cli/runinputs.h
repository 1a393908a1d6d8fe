#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>

#include <utility>
#include <vector>

class QIODevice;
class QTextStream;

namespace velmorquin {

// The files one run reads (its data files and the target file --targets named) as the
// system knows them, by device and inode, so that ./a.dat, a.dat, a hard link and a
// symlink to it are all the same file.
class RunInputs
{
public:
    explicit RunInputs(const QStringList &files, const QString &targetsFile = {});

    // True when writing `output` would write over one of the inputs. For "-" that is
    // where standard output points (`>> a.dat`); a name that does not exist yet is none.
    bool holds(const QString &output) const;

private:
    std::vector<std::pair<dev_t, ino_t>> m_files;
};

// For a run with one output (the report, the table): true, with the sentence on `err`,
// when `out` is one of the run's `inputs`.
bool refusedAsInput(const QString &out, const RunInputs &inputs, QTextStream &err);

// Writes that one output whole (or to standard output for "-"), and gives the run's exit
// status: 1 when it could not be written or `complete` is false, else 0.
int writeRunOutput(const QString &out, const QByteArray &bytes, bool complete, QTextStream &err);

// The same for an output made as it is written: `produce` writes it into the device and
// gives false to abandon it. When it runs out of memory (std::bad_alloc), nothing of it
// is kept and the run says so, naming `out`.
int writeRunOutput(
    const QString &out, const std::function<bool(QIODevice &)> &produce, bool complete, QTextStream &err);

} // namespace velmorquin
