/*
 * Scans a request for two marker texts and copies the lines at fixed distances after each into
 * label lines, which ProcessWebLead then reads like an ordinary web lead.
 */
#include "marketplacerequest.h"

#include "twerror.h"
#include "webleadparser.h"

#include <QStringList>

namespace Engine {

namespace {
const QString kCrLf = QStringLiteral("\r\n");

const QString &lineAt(const QStringList &lines, qsizetype index)
{
    if (index >= lines.size())
        throw TwError(TwErr::SubscriptOutOfRange, QStringLiteral("ParseBrokerForumRFQ"),
                      QStringLiteral("Subscript out of range"));
    return lines.at(index);
}
} // namespace

QString BrokerForumLines(const QString &body)
{
    const QStringList lines = body.split(kCrLf);
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.contains(QLatin1String("RFQ From:"))) {
            // The values stand on alternate lines: with the marker at index 10, the company is
            // read from 11, phone from 13, fax from 15 and e-mail from 17. The name is a fixed
            // placeholder.
            out += QStringLiteral("First:Unknown") + kCrLf + QStringLiteral("Last:Contact") + kCrLf;
            out += QStringLiteral("Company:") + lineAt(lines, i + 1) + kCrLf;
            out += QStringLiteral("Phone:") + lineAt(lines, i + 3) + kCrLf;
            out += QStringLiteral("Fax:") + lineAt(lines, i + 5) + kCrLf;
            out += QStringLiteral("Email:") + lineAt(lines, i + 7) + kCrLf;
        }
        // Not an else branch: a line holding both markers yields both blocks, and a repeated
        // marker appends a further block.
        if (line.contains(QLatin1String("They Need:"))) {
            out += QStringLiteral("Part Needed:") + lineAt(lines, i + 1) + kCrLf;
            out += QStringLiteral("Qty:") + lineAt(lines, i + 2) + kCrLf;
            out += QStringLiteral("Mfr:") + lineAt(lines, i + 3) + kCrLf;
        }
    }
    return out;
}

bool ParseBrokerForumRFQ(const QString &body, long mapId, const QString &ownerEmail)
{
    return ProcessWebLead(BrokerForumLines(body), mapId, QStringLiteral("Broker Forum"), ownerEmail);
}

} // namespace Engine
