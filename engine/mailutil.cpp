#include "mailutil.h"

#include "engineconnection.h"

MailUtil::MailUtil() = default;
MailUtil::~MailUtil() = default;

void MailUtil::SetServerString(const QString &conn)
{
    EngineConnection::SetServerString(conn);
}

QVariant MailUtil::Quit()
{
    m_quit = true;
    return {};
}

void MailUtil::Apptype(int value)
{
    m_appType = value;
}
