/*
 * Loads queued messages and lists them under their id as text. Load picks the statement, and its
 * callback sends each row through Create, which is also the way to queue a new message.
 */
#include "outboundemailqueues.h"

#include "recordvalues.h"

void Outboundemailqueues::Load(LoadKind kind, const QVariantList &values)
{
    Clear();
    QString sql;
    QVariantList binds;
    // A kind other than these two leaves the statement empty, and LoadRows is still called with
    // it.
    if (kind == All) {
        sql = Outboundemailqueue::Columns().Select();
    } else if (kind == ById) {
        sql = Outboundemailqueue::Columns().Select(QStringLiteral("WHERE outboundemailid=?"));
        binds << RecordValues::FirstNumber(values);
    }
    using RecordStore::Text;
    // The status column is selected along with the others but not passed on, as the record has no
    // field for it.
    LoadRows(sql, binds, [this](const QSqlQuery &q) {
        Create(Text(q.value(QStringLiteral("body"))), RecordStore::Long(q.value(QStringLiteral("inprogress"))),
               RecordStore::Date(q.value(QStringLiteral("origdate"))),
               RecordStore::Long(q.value(QStringLiteral("outboundemailid"))), Text(q.value(QStringLiteral("sendto"))),
               Text(q.value(QStringLiteral("subject"))), false);
    });
}

std::shared_ptr<Outboundemailqueue> Outboundemailqueues::Create(const QString &body, qint64 inprogress,
                                                                const QDateTime &origdate, qint64 outboundemailid,
                                                                const QString &sendto, const QString &subject,
                                                                bool save)
{
    auto m = std::make_shared<Outboundemailqueue>();
    m->setBody(body);
    m->setInprogress(inprogress);
    m->setOrigdate(origdate);
    m->setOutboundemailid(outboundemailid);
    m->setSendto(sendto);
    m->setSubject(subject);
    if (save)
        m->Save();
    // The id is read back from the record after Save rather than taken from the parameter, so that
    // a number assigned by an insert becomes the key. An unsaved message with id 0 is listed under
    // "0".
    Add(m, QString::number(m->Outboundemailid()));
    return m;
}
