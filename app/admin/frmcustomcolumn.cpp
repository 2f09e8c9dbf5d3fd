/*
 * Lets the user add, rename and delete the custom lead fields, supplying the record handling
 * behind the general ListEditor. The editor knows entries by text keys, which IdOf and KeyOf
 * translate to and from record ids, while m_fields holds the loaded records. A second list shows
 * the standard lead fields together with the stored custom ones, and CheckName searches it for
 * names already taken. That list therefore has to be refreshed after changes, which AfterPrompt
 * does.
 */
#include "frmcustomcolumn.h"

#include "keyedlist.h"
#include "messageservice.h"
#include "twerror.h"
#include "ui_listeditor.h"

namespace {
// Lives outside the window and is handed over by pointer, so the count carries on when the window
// is opened again.
int g_newColumnCount = 0;
constexpr qint64 LeadTypeLead = 1;
} // namespace

frmCustomColumn::frmCustomColumn(QWidget *parent)
    : ListEditor({QStringLiteral("frmCustomColumn"), QStringLiteral("Custom Fields"),
                  QStringLiteral("Custom Lead Fields are User Defined fields added to a contact record.")
                      + QStringLiteral(" For example: Industry") + QStringLiteral("\n")
                      + QStringLiteral("Note: Column lengths are limited to 255 characters"),
                  QStringLiteral("New Column "), QStringLiteral("New Column"), true, &g_newColumnCount},
                 parent)
{
    Form().Label1->show();
    Form().lstFields->show();
    // Called here and not left to the base constructor, from which virtual calls would not reach
    // this class's overrides.
    Open();
    RefreshFieldList();
}

qint64 frmCustomColumn::IdOf(const QString &key)
{
    // Reverses KeyOf: id 42 has the key "I42", and removing the letter gives 42 again. A key
    // without a number would give 0.
    return QString(key).remove(QLatin1Char('I')).toLongLong();
}

QString frmCustomColumn::KeyOf(qint64 id)
{
    return QLatin1Char('I') + QString::number(id);
}

Leadcustomcolumnss::Ptr frmCustomColumn::Field(qint64 id) const
{
    for (const auto &field : m_fields) {
        if (field->Leadcustomid() == id)
            return field;
    }
    // Throws instead of returning null, so RenameRecord can use the result unchecked.
    throw TwError(TwErr::InvalidCall, QStringLiteral("Custom Fields"),
                  QStringLiteral("The custom field is no longer in the list."));
}

void frmCustomColumn::LoadEntries()
{
    m_fields.Load(Leadcustomcolumnss::ByLeadType, {LeadTypeLead});
    for (const auto &field : m_fields)
        List().AddEntry(KeyOf(field->Leadcustomid()), field->ColumnName());
}

ListEditor::Stored frmCustomColumn::StoreNew(const QString &name)
{
    const auto field = m_fields.Create(name, QStringLiteral("1"), 0, LeadTypeLead, true);
    // The name is taken from the created record, so the list shows what the record holds.
    return {KeyOf(field->Leadcustomid()), field->ColumnName()};
}

ListEditor::Stored frmCustomColumn::RenameRecord(const QString &key, const QString &name)
{
    const auto field = Field(IdOf(key));
    const QString previous = field->ColumnName();
    field->setColumnName(name);
    try {
        field->Save();
    } catch (const TwError &) {
        // The record in m_fields is the one being edited. Without putting the old name back, a
        // failed save would leave it differing from the database.
        field->setColumnName(previous);
        throw;
    }
    return {key, field->ColumnName()};
}

void frmCustomColumn::WithdrawNew(const QString &key)
{
    m_fields.Remove(IdOf(key));
}

bool frmCustomColumn::AllowDelete(const QString &key)
{
    if (m_fields.CanDelete(IdOf(key)))
        return true;
    MessageService::Critical(this, QStringLiteral("Can NOT Remove"),
                             QStringLiteral("You can NOT remove items which have related Leads in the database"));
    return false;
}

void frmCustomColumn::DeleteRecord(const QString &key)
{
    m_fields.Remove(IdOf(key));
}

bool frmCustomColumn::CheckName(const QString &name)
{
    // Both checks are needed: the first asks about existing columns, the second covers captions in
    // the shown list, such as "Home Phone". The second compares exactly, including case.
    if (!Leadcustomcolumns::ColumnExists(name) && !IsListedField(name))
        return true;
    MessageService::Information(this, QStringLiteral("Column Duplication NOT Allowed"),
                                QStringLiteral("This column already exists in the database"));
    return false;
}

void frmCustomColumn::ShowDuplicateField()
{
    MessageService::Information(this, QStringLiteral("Duplicate Custom Columns NOT Allowed"),
                                QStringLiteral("This Custom Field already exists in the database already"));
}

void frmCustomColumn::CreateFailed(const TwError &error)
{
    // A SaveDelete error is taken as a name clash and gets its own message; other errors keep the
    // editor's general handling.
    if (error.number() == TwErr::SaveDelete)
        ShowDuplicateField();
    else
        ListEditor::CreateFailed(error);
}

bool frmCustomColumn::RenameFailed(const TwError &error, bool firstNaming)
{
    if (error.number() != TwErr::SaveDelete)
        return ListEditor::RenameFailed(error, firstNaming);
    if (firstNaming) {
        ShowDuplicateField();
        return true;
    }
    MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Tarnwick"),
                                QStringLiteral("There is a custom column that exists with this name already"),
                                QMessageBox::Ok});
    return false;
}

void frmCustomColumn::AfterPrompt()
{
    RefreshFieldList();
}

void frmCustomColumn::RefreshFieldList()
{
    QListWidget *names = Form().lstFields;
    names->clear();
    names->addItems({QStringLiteral("First Name"), QStringLiteral("Last Name"), QStringLiteral("Address1"),
                     QStringLiteral("Address2"), QStringLiteral("City"), QStringLiteral("State"),
                     QStringLiteral("Zip"), QStringLiteral("Home Phone"), QStringLiteral("Work Phone"),
                     QStringLiteral("Fax"), QStringLiteral("Email"), QStringLiteral("Cell"),
                     QStringLiteral("County"), QStringLiteral("Country"), QStringLiteral("Region Code"),
                     QStringLiteral("Current State")});
    // Uses a collection of its own, so refreshing the shown names leaves the records in m_fields
    // untouched.
    Leadcustomcolumnss stored;
    stored.Load(Leadcustomcolumnss::ByLeadType, {LeadTypeLead});
    for (const auto &field : stored)
        names->addItem(field->ColumnName());
}

bool frmCustomColumn::IsListedField(const QString &name) const
{
    const QListWidget *names = Form().lstFields;
    for (int i = 0; i < names->count(); ++i) {
        if (names->item(i)->text() == name)
            return true;
    }
    return false;
}
