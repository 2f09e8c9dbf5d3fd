#pragma once
// The ordered list of outgoing messages a queue reader hands its sender.

#include "emailmessage.h"
#include "keyedcollection.h"

class EmailMessages : public KeyedCollection<EmailMessage>
{
public:
    // Body first, subject second (the reverse of SendMail).
    std::shared_ptr<EmailMessage> Add(const QString &body, const QString &subject, const QString &sendTo,
                                      long leadId, const QString &key = QString())
    {
        auto m = std::make_shared<EmailMessage>();
        m->setBody(body);
        m->setSubject(subject);
        m->setSendTo(sendTo);
        m->setOriginalID(leadId);
        KeyedCollection<EmailMessage>::Add(m, key);
        return m;
    }
    void Remove(int position) { RemoveElement(position); }
    void Remove(const QString &key) { RemoveElement(key); }
};
