#pragma once
// The values a configuration record's load kind compares with.

#include "twerror.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace RecordValues {

// Element 0 of a load's values; an empty list is the caller's fault.
inline QVariant First(const QVariantList &values)
{
    if (values.isEmpty())
        throw TwError(TwErr::SubscriptOutOfRange, QStringLiteral("Load"),
                      QStringLiteral("Subscript out of range"));
    return values.at(0);
}

// Element 0 as a key number; anything that is not a whole number is refused rather than
// handed to the query.
inline qint64 FirstNumber(const QVariantList &values)
{
    const QVariant v = First(values);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok)
        throw TwError(TwErr::InvalidCall, QStringLiteral("Load"),
                      QStringLiteral("The value '%1' is not a whole number.").arg(v.toString()));
    return n;
}

} // namespace RecordValues
