/*
 * Answers the shared list editor's hooks for lead stages by reading and writing one CurrStates
 * collection. A stage's name serves as both its list key and its shown text, so a rename changes
 * the key as well, and storing or renaming hands back the pair the list should now hold.
 */
#include "frmdept.h"

#include "keyedlist.h"
#include "twerror.h"

namespace {
int g_newStageCount = 0;
} // namespace

frmDept::frmDept(QWidget *parent)
    : ListEditor({QStringLiteral("frmDept"), QStringLiteral("Stage/Department"),
                  QStringLiteral("A Stage represents positions or locations within your organization that takes "
                                 "responsibility of a particular lead and its progress.")
                      + QStringLiteral("\n") + QStringLiteral("For example: Accounting,Underwriting,Appraisals, etc."),
                  QStringLiteral("New Stage "), QString(), false, &g_newStageCount},
                 parent)
{
    Open();
}

void frmDept::LoadEntries()
{
    m_stages.Load(CurrStates::NotSystem, {});
    for (const auto &stage : m_stages)
        List().AddEntry(stage->StateName(), stage->StateName());
}

ListEditor::Stored frmDept::StoreNew(const QString &name)
{
    const auto stage = m_stages.Create(false, name, true);
    return {stage->StateName(), stage->StateName()};
}

ListEditor::Stored frmDept::RenameRecord(const QString &key, const QString &name)
{
    const auto stage = m_stages.Item(key);
    const QString stored = stage->Rename(name);
    if (stored.isEmpty())
        throw TwError(TwErr::Fail, QStringLiteral("Save"), QStringLiteral("The stage is no longer in the database."));
    // The collection is keyed by name, so the renamed object is taken out under its old key and
    // put back under the name Rename returned. The check above comes first, so a failed rename
    // leaves the collection as it was.
    m_stages.RemoveElement(key);
    m_stages.Add(stage, stored);
    return {stored, stored};
}

void frmDept::WithdrawNew(const QString &key)
{
    // Not reached: a stage keeps its default name when its naming is cancelled.
    m_stages.Remove(key);
}

void frmDept::DeleteRecord(const QString &key)
{
    m_stages.Remove(key);
}
