/*
 * Joins the three version macros with dots, major number first.
 */
#include "programversion.h"

QString ProgramVersion()
{
    return QStringLiteral("%1.%2.%3").arg(TW_VERSION_MAJOR).arg(TW_VERSION_MINOR).arg(TW_VERSION_PATCH);
}
