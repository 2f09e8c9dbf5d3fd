#pragma once
// What the engine tells the user and the support desk: rows of the mail log, and, when the
// per-user "Debug" switch is on, lines of DebugLog.txt in the installation's data folder.

#include <QString>
#include <QStringList>

namespace Engine {

// Appends a maillog row; never fails. A row the database refuses (held by another
// process) is written, with its own time, before the next row or by WriteHeldRows.
void LogMail(const QString &text, bool isError);
// Writes the rows the database refused so far, as far as it takes them now; every engine
// call ends with it.
void WriteHeldRows();

// The error texts logged on this thread since the last ClearFailures, also those whose
// maillog row could not be written: the caller reports them whatever became of the log.
QStringList Failures();
void ClearFailures();

// Appends a maillog row unless one with exactly this text is there already: for a message
// that stays in the mailbox and is met again at every receive. Never fails.
void LogMailOnce(const QString &text, bool isError);

// Reads "TWAGENT"/"Settings"/"Debug" once per engine call; a value that is not a whole
// number fails.
bool IsDebugOn();

// Appends "date time source:message" and CR LF when the switch is on.
void DebugLog(const QString &source, const QString &message);

// The file a mail session writes its protocol dialogue to, in the "Reports" folder of the
// data folder (made when missing). Empty, after one debug-log line saying why, when the
// file cannot be opened; the session then keeps no log.
QString ProtocolLogFile(const QString &fileName);

} // namespace Engine
