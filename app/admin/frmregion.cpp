/*
 * Plugs the region codes into the list editor: its overrides load, create, rename and delete the
 * records behind the editor's entries. The code text is both the key of a record in m_regions and
 * the text of its entry, so a rename has to move the record to a new key in both places.
 */
#include "frmregion.h"

#include "keyedlist.h"
#include "messageservice.h"
#include "twerror.h"

namespace {
int g_newRegionCount = 0;
} // namespace

frmRegion::frmRegion(QWidget *parent)
    : ListEditor({QStringLiteral("frmRegion"), QStringLiteral("Region\\Customer Types"),
                  QStringLiteral("Region Codes\\Customer Types allow you to define either geographical or other "
                                 "information used to classify prospects.")
                      + QStringLiteral("For example: Northeast,Southwest or Montgomery County,Delaware County")
                      + QStringLiteral("OR A Credit,B Credit,C Credit,D Credit"),
                  QStringLiteral("New Region "), QStringLiteral("New Region"), true, &g_newRegionCount},
                 parent)
{
    // Called from this body and not from the base constructor: there m_regions would not exist yet
    // and a virtual call would not reach the overrides below.
    Open();
}

void frmRegion::LoadEntries()
{
    m_regions.Load(Regioncodes::NotSystem, {});
    for (const auto &region : m_regions)
        List().AddEntry(region->regioncode(), region->regioncode());
}

ListEditor::Stored frmRegion::StoreNew(const QString &name)
{
    const auto region = m_regions.Create(false, name, true);
    return {region->regioncode(), region->regioncode()};
}

ListEditor::Stored frmRegion::RenameRecord(const QString &key, const QString &name)
{
    const auto region = m_regions.Item(key);
    // An update of the key: the database carries the leads and campaigns along.
    const QString stored = region->Save(false, name);
    if (stored.isEmpty())
        throw TwError(TwErr::Fail, QStringLiteral("Save"), QStringLiteral("The region code is no longer in the database."));
    // The record is filed under its new key only after the save went through; on the throw above
    // it stays under the old one.
    m_regions.RemoveElement(key);
    m_regions.Add(region, stored);
    return {stored, stored};
}

void frmRegion::WithdrawNew(const QString &key)
{
    m_regions.Remove(key);
}

bool frmRegion::AllowDelete(const QString &key)
{
    if (m_regions.CanDelete(key))
        return true;
    MessageService::Critical(this, QStringLiteral("Can NOT Remove"),
                             QStringLiteral("You can NOT remove items which have related Leads in the database"));
    return false;
}

void frmRegion::DeleteRecord(const QString &key)
{
    m_regions.Remove(key);
}
