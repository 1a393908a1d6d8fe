#pragma once

#include <QString>

class QPrinter;

namespace velmorquin {

// Hands the finished PDF at `path` to the print queue `printer` names, as one job titled
// `title`, with the choices made in its print dialog: paper, copies, collation, sides,
// orientation, colour and the queue's own options. False when the queue refused it.
bool submitPdfToQueue(const QPrinter &printer, const QString &path, const QString &title);

} // namespace velmorquin
