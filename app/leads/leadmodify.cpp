#include "leadmodify.h"

#include "leads.h"
#include "modconnection.h"
#include "transaction.h"
#include "twerror.h"

void LeadModify::Apply(int kind, const QVariant &value, const QList<qint64> &leadIds)
{
    try {
        Transaction tx(GetConnection());
        Leads leads;
        for (qint64 leadId : leadIds) {
            switch (kind) {
            case SalesRep: leads.UpdateRep(value.toLongLong(), leadId); break;
            case StatusCode: leads.UpdateStatus(value.toString(), leadId); break;
            case RegionCode: leads.UpdateRegion(value.toString(), leadId); break;
            default: break;
            }
        }
        tx.commit();
    } catch (const TwError &e) {
        throw e.rethrownAs(e.number(), QStringLiteral("ModifyLeads"));
    }
}
