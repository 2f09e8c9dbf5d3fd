#pragma once
// The value that every load kind but All compares with: element 0 of the caller's values. An
// empty array is the same error a missing element has anywhere, before any query runs.

#include "twerror.h"

#include <QVariant>
#include <QVariantList>

inline QVariant FirstLoadValue(const QVariantList &values)
{
    if (values.isEmpty())
        throw TwError(TwErr::SubscriptOutOfRange, QStringLiteral("Load"),
                      QStringLiteral("Subscript out of range"));
    return values.first();
}
