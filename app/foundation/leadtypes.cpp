/*
 * Creates a lead type, saving it first when asked, because the list key is the number and a new
 * one gets it from Save.
 */
#include "leadtypes.h"

std::shared_ptr<Leadtype> Leadtypes::Create(qint64 leadtype, const QString &leadtypename, bool save)
{
    auto item = std::make_shared<Leadtype>();
    item->setLeadtype(leadtype);
    item->setLeadtypename(leadtypename);
    if (save)
        item->Save();
    Add(item, QString::number(item->leadtype()));
    return item;
}
