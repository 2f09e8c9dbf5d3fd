#pragma once
// The mail engine's one public object: the program hands it the database it works on and
// asks it to read the mailbox, send what was queued and move staged leads into the lead table.

#include <QString>
#include <QVariant>

#if defined(TWIMPORT_BUILDING)
#define TWIMPORT_EXPORT __attribute__((visibility("default")))
#else
#define TWIMPORT_EXPORT
#endif

class TWIMPORT_EXPORT MailUtil
{
public:
    MailUtil();
    ~MailUtil();
    MailUtil(const MailUtil &) = delete;
    MailUtil &operator=(const MailUtil &) = delete;

    // Stores the connection string of the calling thread; every MailUtil on that thread
    // works on the database it names.
    void SetServerString(const QString &conn);

    // Asks the object to stop: a merge in progress or started later does nothing more.
    QVariant Quit();

    // The installation kind of the caller; kept for callers that set it.
    void Apptype(int value);

private:
    bool m_quit = false;
    int m_appType = 0;
};
