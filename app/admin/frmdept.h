#pragma once
// The stage (department) editor. A new stage stays under its default name when its naming
// is cancelled, and stages are deleted whatever leads carry them.

#include "currstates.h"
#include "listeditor.h"

class frmDept : public ListEditor
{
    Q_OBJECT
public:
    explicit frmDept(QWidget *parent = nullptr);

protected:
    void LoadEntries() override;
    Stored StoreNew(const QString &name) override;
    Stored RenameRecord(const QString &key, const QString &name) override;
    void WithdrawNew(const QString &key) override;
    void DeleteRecord(const QString &key) override;

private:
    CurrStates m_stages;
};
