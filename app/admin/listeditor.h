#pragma once
// The shared window of the lookup-list editors (custom fields, region codes, statuses,
// stages): one list of entries and the commands Create, Delete, Rename and Close, every
// change going to the database at once through the list's record classes. Each editor
// derives from it and says how its records are loaded, stored, renamed and deleted.

#include <QDialog>
#include <memory>

namespace Ui {
class ListEditor;
}
class KeyedList;
class TwError;

class ListEditor : public QDialog
{
    Q_OBJECT
public:
    ~ListEditor() override;

    KeyedList *sui1() const;

    // Closes unless the close guard refuses (Close, Esc and the close box all come here).
    void reject() override;

protected:
    struct Settings
    {
        QString objectName;   // the window's name, as openers and tests know it
        QString caption;
        QString explanation;  // the text of lbl1
        QString newPrefix;    // default name of a new entry, before its number
        QString closeGuardWord; // empty: the window closes at any time
        bool newEntryState = true; // a cancelled first naming withdraws the new entry
        int *counter = nullptr;    // new-entry numbers, kept for the program's run
    };
    // What the store gave back for a name: the entry's key and the name as stored.
    struct Stored
    {
        QString key;
        QString name;
    };

    ListEditor(const Settings &settings, QWidget *parent);
    // Fills the list; derived constructors call it (through Open) once they are complete.
    void Open();

    // Loads the window's records (not system rows) and adds one entry per record.
    virtual void LoadEntries() = 0;
    // Stores a new record under the name; a failure leaves nothing stored.
    virtual Stored StoreNew(const QString &name) = 0;
    // Gives the record of the key the new name in the database.
    virtual Stored RenameRecord(const QString &key, const QString &name) = 0;
    // Deletes a record that Create stored but the user did not name.
    virtual void WithdrawNew(const QString &key) = 0;
    // The in-use guard: shows the window's refusal and returns false while the record is used.
    virtual bool AllowDelete(const QString &key) { Q_UNUSED(key); return true; }
    virtual void DeleteRecord(const QString &key) = 0;

    // The window's own checks on a name; shows its refusal and returns false.
    virtual bool CheckName(const QString &name) { Q_UNUSED(name); return true; }
    // Reports a refused Create; the new entry is withdrawn after.
    virtual void CreateFailed(const TwError &error);
    // Reports a refused rename; true withdraws the entry being named for the first time.
    virtual bool RenameFailed(const TwError &error, bool firstNaming);
    // Runs when a naming prompt has ended, whatever its outcome.
    virtual void AfterPrompt() {}
    // Runs after a new entry was withdrawn.
    virtual void AfterWithdrawn() {}

    // Asks for a name starting from current; false when the user cancelled.
    virtual bool AskName(const QString &current, QString *answer);

    KeyedList &List() const;
    void LoadList();

private:
    void onCreate();
    void onDelete();
    void onRename();
    void RenameSelected();
    void Withdraw(int position);
    bool HasUnnamedEntries() const;

    std::unique_ptr<Ui::ListEditor> ui;
    Settings m_settings;
    bool m_newEntry = false;

protected:
    Ui::ListEditor &Form() const { return *ui; }
};
