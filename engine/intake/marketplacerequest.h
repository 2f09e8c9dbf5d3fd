#pragma once
// Requests for quotation from the component marketplaces do not come as "Label: value"
// lines: the requester and the part wanted stand at fixed distances after two marker lines.
// This rewrites such a body into label lines and stages it as a web lead.

#include <QString>

namespace Engine {

// The body rewritten into "First:", "Last:", "Company:", "Phone:", "Fax:", "Email:",
// "Part Needed:", "Qty:" and "Mfr:" lines. A marker line without the lines the layout needs
// after it fails (subscript out of range) before anything is staged.
QString BrokerForumLines(const QString &body);

// Stages the rewritten request through the map's pairs under the campaign "Broker Forum";
// false when no field of it could be read (nothing staged); failures are raised.
bool ParseBrokerForumRFQ(const QString &body, long mapId, const QString &ownerEmail);

} // namespace Engine
