#pragma once

#include <QString>

// Every sentence the items layer gives: the rules of a target set and of its name. A new
// one goes here. `item` is an item's caption without its colon.
namespace velmorquin {

// The words for a target set's three levels: in the dialog, the target file's header, the
// chart's legend and the reports' columns.
QString goalWord(); // 目標
QString interventionWord(); // 要注意
QString lowerWord(); // 下限

// One item's targets.
QString goalNotPositiveMessage(const QString &item);
QString interventionNotNumberMessage(const QString &item);
QString interventionNotAboveMessage(const QString &item);
QString interventionNotBelowMessage(const QString &item);
QString lowerOnHigherMessage(const QString &item);
QString lowerNotNumberMessage(const QString &item);
QString lowerNotBelowMessage(const QString &item);
// A level beyond the range of single precision.
QString goalTooLargeMessage(const QString &item);
QString interventionTooLargeMessage(const QString &item);
QString lowerTooLargeMessage(const QString &item);

// A user's name for a target set.
QString setNameEmptyMessage();
QString setNameTooLongMessage(qsizetype longest);
QString setNameTooManyBytesMessage(qsizetype longestBytes);
QString setNameSlashMessage();
QString setNameControlMessage();
QString setNameUnwritableMessage();
QString setNameDotMessage();
QString setNameBuiltInMessage(const QString &name);

} // namespace velmorquin
