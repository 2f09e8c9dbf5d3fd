#include "frmdept.h"

#include "keyedlist.h"
#include "modconnection.h"
#include "transaction.h"
#include "twerror.h"

namespace {
int g_newCount = 0;
} // namespace

frmDept::frmDept(QWidget *parent)
    : ListEditor({QStringLiteral("frmDept"), QStringLiteral("Stage/Department"),
                  QStringLiteral("A Stage represents positions or locations within your organization that takes "
                                 "responsibility of a particular lead and its progress.")
                      + QStringLiteral("\n") + QStringLiteral("For example: Accounting,Underwriting,Appraisals, etc."),
                  QStringLiteral("New Stage "), QString(), false, &g_newCount},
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
    // The stage's save finds its row by the name it holds, so a rename deletes the row of
    // the previous name and stores the stage under the new one, both or neither (deleting
    // first lets a change of letter case through).
    CurrState renamed;
    renamed.setStateName(name);
    renamed.setIs_systemtype(stage->Is_systemtype());
    Transaction change(GetConnection());
    stage->Delete();
    const QString stored = renamed.Save(true);
    change.commit();
    stage->setStateName(stored);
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
