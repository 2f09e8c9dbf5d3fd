#pragma once
// The lead status editor; leads carry the status text and follow a rename.

#include "listeditor.h"
#include "statuss.h"

class frmStatus : public ListEditor
{
    Q_OBJECT
public:
    explicit frmStatus(QWidget *parent = nullptr);

protected:
    void LoadEntries() override;
    Stored StoreNew(const QString &name) override;
    Stored RenameRecord(const QString &key, const QString &name) override;
    void WithdrawNew(const QString &key) override;
    void AfterWithdrawn() override;
    bool AllowDelete(const QString &key) override;
    void DeleteRecord(const QString &key) override;

private:
    Statuss m_statuses;
};
