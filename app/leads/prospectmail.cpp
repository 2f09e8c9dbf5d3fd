#include "prospectmail.h"

#include "generalinfos.h"
#include "leadnotes.h"
#include "modconnection.h"
#include "outboundemailqueue.h"
#include "transaction.h"

namespace {
// How the note of a sent prospect e-mail is typed in the lead's history.
constexpr long kMailNoteType = -1;
}

ProspectMail::Outcome ProspectMail::Queue(qint64 leadId, const QString &recipient, const QString &subject,
                                          const QString &body)
{
    Generalinfos settings;
    settings.Load(Generalinfos::All);
    if (settings.Count() == 0)
        return NoSettings;
    // A server stored as a lone blank is no server either.
    if (settings.Item(1)->Usersmtpserver().trimmed().isEmpty())
        return NoSmtpServer;

    const QDateTime now = QDateTime::currentDateTime();
    Transaction tx(GetConnection());
    Outboundemailqueue message;
    message.setBody(body);
    message.setOrigdate(now);
    message.setSubject(subject.trimmed());
    message.setSendto(recipient.trimmed());
    message.setInprogress(0);
    message.Save();
    if (leadId > 0) {
        Leadnotes notes;
        notes.Create(0, QStringLiteral("Email sent to ") + recipient + QStringLiteral("Message: ") + body.trimmed(), now,
                     leadId, kMailNoteType, true);
    }
    tx.commit();
    return Queued;
}
