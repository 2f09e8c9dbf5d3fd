/*
 * Puts an error's number, source and description into one text, in a single arg call so that a
 * "%1" inside them stays as written.
 */
#include "modstatic.h"

#include "twerror.h"

QString FormatErrorText(const TwError &error)
{
    return QStringLiteral("The following error number occurred: %1\r\nIn routine: %2\r\n%3")
        .arg(QString::number(error.number()), error.source(), error.description());
}
