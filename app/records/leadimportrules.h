#pragma once
// The campaign import rules of one map (or one rule, for the rule editor), in the order the
// database returns them, which is the order the intake tries them. Items carry no key.

#include "leadimportrule.h"
#include "recordcollection.h"

#include <QVariant>
#include <QVariantList>

class LeadImportRules : public RecordCollection<LeadImportRule>
{
public:
    enum LoadKind { AllRules = 1, OneRule = 2, RulesOfMap = 3 };

    void Load(LoadKind kind, const QVariantList &values);

    // True when a rule carries exactly this code (letter case counts).
    bool HasCode(const QString &code) const;

    // A Null condition text is held as a blank.
    Ptr Create(const QString &leadCode, qint64 mapId, const QVariant &field1, const QVariant &val1,
               const QVariant &field2, const QVariant &val2, const QVariant &field3,
               const QVariant &val3, const QVariant &operator1, const QVariant &operator2,
               qint64 id, bool save);
};
