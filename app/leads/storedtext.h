#pragma once
// A text bound to a statement: an empty text is stored as the empty text, never as Null,
// since most text columns of these tables refuse Null.

#include <QString>

inline QString StoredText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}
