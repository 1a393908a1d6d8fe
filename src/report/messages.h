#pragma once

#include <QString>

// Every text on a report page other than its table's column captions, and the report
// document's title. A new one goes here.
namespace velmorquin {

// Under the table when an item is marked: the mark, then what it means.
QString beyondTwiceNote(const QString &mark);
// Over one data set's warnings; `graph` counts from 1.
QString warningHeading(int graph);
// The lines under the heading; the date is written out in full, 2026年4月1日.
QString dataFileLine(const QString &fileName);
QString creationDateLine(const QString &date);
QString fullDate(int year, int month, int day);
// The PDF's title, after the program's.
QString reportTitle(const QString &applicationTitle);

} // namespace velmorquin
