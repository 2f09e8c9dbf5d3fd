#pragma once
// The mail engine's one public object: the program hands it the database it works on and
// asks it to read the mailbox, send what was queued and move staged leads into the lead table.
// Only one operation runs at a time on a thread; a call made while another is running (from
// a window event during a mailbox walk) is refused and noted in the mail log.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <functional>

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

    // Asks the object to stop for good: the operation running on it ends at its next step
    // (a mailbox walk after its message, a merge after its run, a send after its message),
    // as on Stop(true), and every later call on it is refused. Other engine objects go on.
    // May be called from another thread while an operation runs.
    QVariant Quit();

    // Asks the running operation (and those started while the request holds) to stop at
    // its next step (a mailbox walk after its message, a merge after its run, a send after
    // its message) without ending the object; false lets operations run
    // again. May be called from another thread while an operation runs.
    void Stop(bool stop);

    // Tells `progress` how far the mailbox walks of this thread's calls are: between
    // messages, the messages done of those the folder listed. Empty tells nothing.
    void SetProgress(std::function<void(int done, int total)> progress);

    // The error texts of this thread's last operation, also those the mail log could not
    // take (its table locked or its file full): what the window reports.
    QStringList Failures() const;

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

    // Send the outbound queues (leads forwarded to reps, note forwards, finished e-mails,
    // receipts); true when every message claimed went out. What was not sent stays queued.
    bool SendOutboundLeads();
    bool SendOutboundNotes();
    bool SendOutboundMail();
    bool SendOutboundReceipts();

private:
    // A returned receipt settles the lead rows queued under its transaction id; no receiver
    // hands one over yet.
    void ProcessReceipt(const QString &subject);

    // The bodies for the senders, which run inside an operation already admitted.
    QString leadText(qint64 leadId, bool hasTW);
    QString noteText(qint64 noteId, const QString &leadTrackingId);

    std::atomic<bool> m_quit = false;
    int m_appType = 0;
};
