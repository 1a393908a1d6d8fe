#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <utility>
#include <vector>

namespace velmorquin {

// The data files of one run as the system knows them, by device and inode, so that
// ./a.dat, a.dat, a hard link and a symlink to it are all the same file.
class RunInputs
{
public:
    explicit RunInputs(const QStringList &files);

    // True when writing `output` would write over one of the inputs. Standard output
    // ("-") and a name that does not exist yet are none of them.
    bool holds(const QString &output) const;

private:
    std::vector<std::pair<dev_t, ino_t>> m_files;
};

} // namespace velmorquin
