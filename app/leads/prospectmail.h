#pragma once
// A plain e-mail to a lead's prospect: queued for the mail engine together with the note
// that records it on the lead.

#include <QString>

class ProspectMail
{
public:
    enum Outcome { Queued, NoSettings, NoSmtpServer };

    // Checks that the settings row names an SMTP server, then stores the queue row and,
    // for a lead id above 0, the note "Email sent to <recipient>Message: <body>" in one
    // transaction. The queued body is kept as typed; subject and recipient are trimmed.
    static Outcome Queue(qint64 leadId, const QString &recipient, const QString &subject, const QString &body);
};
