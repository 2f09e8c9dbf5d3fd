#pragma once
// The custom lead fields editor: names the fields a lead may carry beyond its own, and
// refuses a name that a lead column or a listed field already has.

#include "leadcustomcolumnss.h"
#include "listeditor.h"

class frmCustomColumn : public ListEditor
{
    Q_OBJECT
public:
    explicit frmCustomColumn(QWidget *parent = nullptr);

protected:
    void LoadEntries() override;
    Stored StoreNew(const QString &name) override;
    Stored RenameRecord(const QString &key, const QString &name) override;
    void WithdrawNew(const QString &key) override;
    bool AllowDelete(const QString &key) override;
    void DeleteRecord(const QString &key) override;
    bool CheckName(const QString &name) override;
    void CreateFailed(const TwError &error) override;
    bool RenameFailed(const TwError &error, bool firstNaming) override;
    void AfterPrompt() override;

private:
    // The built-in lead captions and the custom field names as stored now.
    void RefreshFieldList();
    bool IsListedField(const QString &name) const;
    static qint64 IdOf(const QString &key);
    static QString KeyOf(qint64 id);
    Leadcustomcolumnss::Ptr Field(qint64 id) const;
    void ShowDuplicateField();

    Leadcustomcolumnss m_fields;
};
