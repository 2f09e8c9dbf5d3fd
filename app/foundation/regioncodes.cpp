/*
 * Creates region codes, optionally storing them, and checks for leads that carry one.
 */
#include "regioncodes.h"

std::shared_ptr<Regioncode> Regioncodes::Create(bool isSystemtype, const QString &code, bool save)
{
    return CreateNamed(isSystemtype, code, [save](Regioncode &c) {
        // The empty text makes Save store the record's own code.
        if (save)
            c.Save(true, QString());
    });
}

bool Regioncodes::CanDelete(const QString &code) const
{
    return NoRowRefersTo(QStringLiteral("Lead"), QStringLiteral("regioncode"), code);
}
