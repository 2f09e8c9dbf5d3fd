/*
 * Edits the lead statuses in the shared list window: the base class runs the commands, and the
 * overrides here turn each one into a change of m_statuses and its row. The status text serves as
 * both key and caption of an entry, so a rename has to move the record to a new key as well as
 * change its text.
 */
#include "frmstatus.h"

#include "keyedlist.h"
#include "messageservice.h"
#include "twerror.h"

namespace {
int g_newStatusCount = 0;
} // namespace

frmStatus::frmStatus(QWidget *parent)
    : ListEditor({QStringLiteral("frmStatus"), QStringLiteral("Status"),
                  QStringLiteral("You may set a Status for each lead in your database.") + QStringLiteral("\n")
                      + QStringLiteral("For example: Pending,In Progress,Dead, etc."),
                  QStringLiteral("New Status "), QString(), true, &g_newStatusCount},
                 parent)
{
    // Called here and not from the base constructor, where the virtual LoadEntries would not yet
    // reach this class.
    Open();
}

void frmStatus::LoadEntries()
{
    m_statuses.Load(Statuss::NotSystem, {});
    for (const auto &s : m_statuses)
        List().AddEntry(s->Statusdescription(), s->Statusdescription());
}

ListEditor::Stored frmStatus::StoreNew(const QString &name)
{
    // The list builds the status without storing it; a refused row must not stay listed.
    const auto created = m_statuses.Create(false, name);
    try {
        created->Save(QString(), true);
    } catch (const TwError &) {
        m_statuses.RemoveElement(name);
        throw;
    }
    return {created->Statusdescription(), created->Statusdescription()};
}

ListEditor::Stored frmStatus::RenameRecord(const QString &key, const QString &name)
{
    const auto s = m_statuses.Item(key);
    // Needed twice: to find the row to rewrite, and to put the object back when the save fails.
    const QString previous = s->Statusdescription();
    s->setStatusdescription(name);
    QString stored;
    try {
        // Rewrites the row of the previous text; the database carries the leads along.
        stored = s->Save(previous, false);
    } catch (const TwError &) {
        s->setStatusdescription(previous);
        throw;
    }
    if (stored.isEmpty()) {
        s->setStatusdescription(previous);
        throw TwError(TwErr::Fail, QStringLiteral("Save"), QStringLiteral("The status is no longer in the database."));
    }
    // The collection is keyed by the text: renaming "Dead" to "Lost" drops the key "Dead" and
    // files the same object under "Lost".
    m_statuses.RemoveElement(key);
    m_statuses.Add(s, stored);
    return {stored, stored};
}

void frmStatus::WithdrawNew(const QString &key)
{
    m_statuses.Remove(key);
}

void frmStatus::AfterWithdrawn()
{
    LoadList();
}

bool frmStatus::AllowDelete(const QString &key)
{
    if (m_statuses.CanDelete(key))
        return true;
    MessageService::Critical(this, QStringLiteral("Can NOT Delete Status"),
                             QStringLiteral("There are lead records that contain this Status"));
    return false;
}

void frmStatus::DeleteRecord(const QString &key)
{
    m_statuses.Remove(key);
}
