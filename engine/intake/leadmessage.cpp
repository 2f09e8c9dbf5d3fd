#include "leadmessage.h"

#include "intakelimits.h"
#include "messagelines.h"
#include "systemhelpers.h"

#include <QSet>

namespace Engine {

namespace {

// The lead's own data, the only columns a message may set: its identity, its rep and its
// state (sold, deleted, archived, dates of this installation's work) stay this
// installation's.
const QStringList &dataColumns()
{
    static const QStringList columns{
        QStringLiteral("fname"),     QStringLiteral("lname"),     QStringLiteral("mi"),
        QStringLiteral("dob"),       QStringLiteral("social"),    QStringLiteral("address1"),
        QStringLiteral("address2"),  QStringLiteral("city"),      QStringLiteral("state"),
        QStringLiteral("zip"),       QStringLiteral("hphone"),    QStringLiteral("wphone"),
        QStringLiteral("fax"),       QStringLiteral("cell"),      QStringLiteral("email"),
        QStringLiteral("ownercode"), QStringLiteral("regioncode"), QStringLiteral("leadcode"),
        QStringLiteral("county"),    QStringLiteral("country"),   QStringLiteral("owneremail")};
    return columns;
}

QString dataColumn(const QString &key)
{
    for (const QString &c : dataColumns()) {
        if (c.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    }
    return {};
}

// Adds a name to a list of names asked for, each once and up to the limit.
void addName(QStringList &names, const QString &name, qsizetype &dropped)
{
    if (name.isEmpty() || names.contains(name))
        return;
    if (names.size() >= MaxNewEntries)
        ++dropped;
    else
        names << name;
}
} // namespace

LeadMessage LeadMessage::Read(const QString &body, const QStringList &leadColumns)
{
    LeadMessage m;
    bool tracked = false;
    const MessageLines lines(body);
    for (const MessageLines::Line &l : lines.lines()) {
        if (!l.keyed)
            continue;
        // A bare CR or LF, or another line break, inside a line is part of its value, which
        // is stored as one line.
        const QString value = MessageLines::SingleLine(l.value);
        if (!tracked && (l.key == QLatin1String("trackingid") || l.key == QLatin1String("Tracking ID"))) {
            m.trackingId = value;
            tracked = true;
        }
        if (l.key == QLatin1String("Region Code")) {
            addName(m.regionCodes, value, m.dropped);
        } else if (l.key == QLatin1String("statusid")) {
            addName(m.statuses, value, m.dropped);
        } else if (l.key == QLatin1String("Last Name")) {
            m.values[QStringLiteral("lname")] = NonEmpty(value);
        } else if (l.key == QLatin1String("First Name")) {
            m.values[QStringLiteral("fname")] = NonEmpty(value);
        } else if (const QString column = dataColumn(l.key); !column.isEmpty()) {
            m.values[column] = NonEmpty(value);
        } else if (leadColumns.contains(l.key) && l.key != QLatin1String("trackingid") && !m.ignored.contains(l.key)) {
            // A peer never sends these: the receiver names them in the mail log.
            m.ignored << l.key;
        }
        // Every key that is not one of the lead's columns as the table spells it is a custom
        // field, labels of the readable layout included.
        if (leadColumns.contains(l.key))
            continue;
        if (m.custom.size() >= MaxCustomValues)
            ++m.dropped;
        else
            m.custom.append({l.key, NonEmpty(value.left(CustomValueLength).trimmed())});
    }
    return m;
}

LeadOwner LeadMessage::Owner() const
{
    return {.code = values.value(QStringLiteral("ownercode")), .email = values.value(QStringLiteral("owneremail"))};
}

} // namespace Engine
