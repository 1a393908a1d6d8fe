#pragma once

#include "chart/levelwarning.h"
#include "report/round.h"

#include <QString>

// Every text on a report page other than its table's column captions, and the report
// document's title. A new one goes here.
namespace velmorquin {

// Under the table, one line for each mark that appears: the mark, then what it means.
// With `higher`, for a set with a higher-is-better item: the marks read both ways.
QString markNote(ItemMark mark, bool higher = false);
// Under the heading when the page is measured against a set other than 標準.
QString targetSetLine(const QString &name);
// Over one data set's warnings; `graph` counts from 1.
QString warningHeading(int graph);
// 「今期（2025）の警告」, or 「前期（…）の警告」 for the period before.
QString periodWarningHeading(bool latest, const QString &period);
// 良化, 悪化, 変化なし; empty for no change to tell.
QString changeWord(RoundChange change);
// The lines under the heading; the date is written out in full, 2026年4月1日.
QString dataFileLine(const QString &fileName);
QString creationDateLine(const QString &date);
QString fullDate(int year, int month, int day);
// The PDF's title, after the program's.
QString reportTitle(const QString &applicationTitle);

// The round over a herd table: its cover, the periods a herd's page compares, the
// history page's heading and the PDF's title.
QString roundHeading();
QString herdCountLine(qsizetype herds);
QString coverNote(bool higher = false);
QString newestRowLeftOutNotice(const QString &herd, const QString &period, int line, const QString &latest);
QString noUsableRowNotice(const QString &herd);
// The latest period's note on a herd's first page: 備考（2025）：….
QString noteLine(const QString &period, const QString &note);
QString latestPeriodLine(const QString &period);
QString previousPeriodPart(const QString &period);
QString historyHeading(const QString &herd);
QString roundTitle(const QString &applicationTitle);

} // namespace velmorquin
