#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace velmorquin {

// Data files gathered into one herd table: graph 1 of each file a row, graph 2 another
// when it is on; the file's base name is the herd.
struct TableRequest
{
    QString out;
    QStringList files;
};

// Writes the rows of every data file it can; a file or row left out is named on `err`
// with its reason. Returns the process exit status: 0 when every file gave its rows.
int runBatchTable(const TableRequest &request, QTextStream &err);

} // namespace velmorquin
