/*
 * Creates a lead source and, when asked, saves it before it is listed.
 */
#include "leadsources.h"

std::shared_ptr<Leadsource> Leadsources::Create(bool isSystemtype, const QString &sourcename, bool save)
{
    return CreateNamed(isSystemtype, sourcename, [save](Leadsource &s) {
        if (save)
            s.Save();
    });
}
