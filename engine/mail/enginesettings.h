#pragma once
// Single values the engine reads on its own connection: the settings row's mail account
// and the installation values it shares with the program.

#include <QString>

namespace Engine {

QString GetUserFromAddress();
bool GetSmtpAuth();
QString GetPopServer();
QString GetPopUserName();
QString GetPopPassword();   // in clear, ready for the mail session
QString GetSmtpServer();
QString GetSmtpUserName();
QString GetSmtpPassword();  // in clear, ready for the mail session

QString GetOwnerCode();
// The phone formats the program shows numbers in: the work phone's, and the others'.
QString GetPhoneFormatWork();
QString GetPhoneFormatOther();
long GetMailType();
qint64 GetSystemRepId();

} // namespace Engine
