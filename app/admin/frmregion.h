#pragma once
// The region code (customer type) editor; leads and campaigns carry the code as text and
// follow a rename.

#include "listeditor.h"
#include "regioncodes.h"

class frmRegion : public ListEditor
{
    Q_OBJECT
public:
    explicit frmRegion(QWidget *parent = nullptr);

protected:
    void LoadEntries() override;
    Stored StoreNew(const QString &name) override;
    Stored RenameRecord(const QString &key, const QString &name) override;
    void WithdrawNew(const QString &key) override;
    bool AllowDelete(const QString &key) override;
    void DeleteRecord(const QString &key) override;

private:
    Regioncodes m_regions;
};
