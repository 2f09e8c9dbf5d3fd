#pragma once
// The mail engine's one public object: the program hands it the database it works on and
// asks it to read the mailbox, send what was queued and move staged leads into the lead table.
// Only one operation runs at a time on a thread; a call made while another is running (from
// a window event during a mailbox walk) is refused and noted in the mail log.

#include <QString>
#include <QVariant>
#include <atomic>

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

    // True when the machine is online and a mail account is set up. Failures reading the
    // settings are raised (TwError).
    bool Run();

    // Reads the mailbox through the account's mail client and applies what it recognises.
    // True when a message of a recognised kind was met; failures go to the mail log.
    bool FindLeads();

    // Asks the object to stop: a merge in progress or started later does nothing more.
    // The one member another thread may call while an operation runs.
    QVariant Quit();

    // The installation kind of the caller; kept for callers that set it.
    void Apptype(int value);

    // Adds a history note (no note type) to the lead.
    QVariant AddLeadHistory(qint64 leadId, const QString &textNotes);

    // The bodies of the messages installations send each other; empty when there is no such
    // note or lead.
    QString GetNoteTXT(qint64 noteId, const QString &leadTrackingId);
    QString GetLeadTXT(qint64 leadId, bool hasTW);

    // Moves staged leads into the lead table.
    QVariant CleanandMove();

    // Send the outbound queues; true when the queue was worked through.
    bool SendOutboundLeads();
    bool SendOutboundNotes();
    bool SendOutboundMail();
    bool SendOutboundReceipts();

private:
    // The bodies for the senders, which run inside an operation already admitted.
    QString leadText(qint64 leadId, bool hasTW);
    QString noteText(qint64 noteId, const QString &leadTrackingId);

    std::atomic<bool> m_quit = false;
    int m_appType = 0;
};
