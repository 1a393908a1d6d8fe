#pragma once

#include <QString>

class QCoreApplication;

namespace velmorquin {

// Loads Qt's own Japanese texts (file, print and preview dialogs, standard buttons) into
// `app`, whatever the locale, since every text of the program itself is Japanese. False
// when the translation is not installed; Qt's texts then stay English.
bool loadQtTranslation(QCoreApplication &app);

// Keeps Qt's own debug output and warnings (a missing runtime folder, fonts) off
// standard error, where scripts would take them for a failure; critical and fatal
// messages still pass, after the last few warnings held back. Call before the
// application object is made, which already warns.
void silenceQtWarnings();

// Writes one line of the program's own to standard error, never through Qt's logging,
// so that it is not dropped with Qt's warnings.
void writeToStandardError(const QString &line);

} // namespace velmorquin
