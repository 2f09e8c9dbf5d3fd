#pragma once
// The custom field values of a lead, keyed by column name (case does not count).

#include "customdata.h"
#include "recordcollection.h"

#include <QVariantList>

class Customdatas : public RecordCollection<Customdata>
{
public:
    enum LoadKind { All = 1, ById = 2, OfLead = 3, OfLeadType = 4 };
    // All: all values; ById: one value by id; OfLead: the values of one lead; OfLeadType:
    // the values of the custom columns of one lead type. Values whose column definition is
    // gone are left out.
    void Load(LoadKind kind, const QVariantList &values = {});
    // A value whose column name is already held is returned but not added: the held one stays.
    Ptr Create(const QString &value, qint64 customdataId, qint64 leadcustomId, qint64 leadId,
               const QString &columnName, bool save);
};
