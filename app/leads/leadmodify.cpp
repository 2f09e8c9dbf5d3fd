/*
 * Hands one picked value to the LeadBatch update that fits its kind, converting it to a number for
 * a rep and to text otherwise.
 */
#include "leadmodify.h"

#include "twerror.h"

void LeadModify::Apply(int kind, const QVariant &value, const QList<qint64> &leadIds,
                       const LeadBatch::Progress &progress)
{
    try {
        switch (kind) {
        case SalesRep: LeadBatch::UpdateRep(leadIds, value.toLongLong(), progress); break;
        case StatusCode: LeadBatch::UpdateStatus(leadIds, value.toString(), progress); break;
        case RegionCode: LeadBatch::UpdateRegion(leadIds, value.toString(), progress); break;
        default: break;
        }
    } catch (const TwError &e) {
        // The error number is kept; only the source changes.
        throw e.rethrownAs(e.number(), QStringLiteral("ModifyLeads"));
    }
}
