#pragma once
// The lead window: one lead's contact fields, custom fields, status, region, campaign and
// rep, its notes and history, and the commands on it. The main window opens it modally
// (BeginLoad, fill the lists and the sheet, setLead, setMailUtilObject, exec, IsCancelled,
// EndLoad); what is stored goes through LeadEntry below the window.

#include "jobrunner.h"
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class frmLead;
}
class ControlsCollection;
class Lead;
class LeadNotesModel;
class MailUtil;
class PropertyPanel;
class QComboBox;
class QListWidget;
class QSortFilterProxyModel;

class frmLead : public QDialog
{
    Q_OBJECT
public:
    explicit frmLead(QWidget *parent = nullptr);
    ~frmLead() override;

    // While loading, list selections made by the opener do not count as the user's.
    void BeginLoad();
    void EndLoad();
    // Puts the lead into the window (LeadID 0: a new lead). Errors are raised with the
    // source "Set Property Lead".
    void setLead(std::shared_ptr<Lead> lead);
    std::shared_ptr<Lead> lead() const { return m_lead; }
    // The main window's mail engine, which sends the queued notes and prospect mail; the
    // window never owns it. Null when the engine could not be set up.
    void setMailUtilObject(MailUtil *mail) { m_mail = mail; }
    // False once the window stored anything (the lead, a note, a follow-up, a deletion
    // mark), however it was closed: the opener then reloads its lead list.
    bool IsCancelled() const { return m_cancelled; }
    // Something was typed or picked since the last save.
    bool IsChanged() const { return m_changed; }

    // The lists and the sheet the opener fills.
    QComboBox *cboRep() const;
    QComboBox *cboRegion() const;
    QComboBox *cboSource() const;
    QListWidget *lstStatus() const;
    PropertyPanel *sui1() const;

    // The entry checks; shows its own message and returns false when an entry is missing.
    bool IsValidForm();
    // Stores the lead, its history notes and custom values (IsValidForm first).
    void Save();
    // IsValidForm, then Save; true when the lead was stored.
    bool SaveRecord();
    // Empties the fields, the note text and the sheet's values; the lists keep their picks.
    void ClearForm();

protected:
    // The Close button, Esc and the close box all end here: unsaved input is offered for
    // saving first, and a save that does not go through keeps the window open.
    void reject() override;
    void changeEvent(QEvent *event) override;

private:
    void onCommand(const QString &key);
    // Runs a toolbar command; an error is shown as its description and source.
    bool RunCommand(const std::function<void()> &command);
    // Asks whether to save unsaved input; true when the caller may go on (No, or saved).
    bool OfferSave();
    void AddNew();
    void SaveAndAdd();
    void StartNewLead();
    void LoadFollowup();
    void LoadNotes();
    void RemoveLead();
    void EmailProspect();
    // Something was stored while the window was open: the opener's list is out of date.
    void MarkStored();
    void StoreMarks();
    MailUtil &MailEngine(const QString &source) const;
    // Sends one of the engine's queues as a job of the runner and returns at once; the end
    // is handled here on the window's thread: the notes list refreshed, a failure reported
    // with its reasons and the offer of the mail log.
    void SendQueue(JobRunner::Job job, bool (MailUtil::*send)(), const QString &source, const QString &title);
    void ListCustomData();
    void RefreshNotes();
    void ShowStoredFields();
    void UpdateCommands();
    void ShowNote(const QModelIndex &index);
    void Normalise(QWidget *control);
    void MarkChanged();
    void SelectStored(QComboBox *list, const QString &value);
    void SelectStoredStatus(const QString &status);

    std::unique_ptr<Ui::frmLead> ui;
    std::shared_ptr<Lead> m_lead;
    MailUtil *m_mail = nullptr;
    ControlsCollection *m_tracker = nullptr;
    LeadNotesModel *m_notes = nullptr;
    QSortFilterProxyModel *m_notesSort = nullptr;
    QString m_statusAtLoad;
    bool m_loading = false;
    bool m_changed = false;
    bool m_saved = false;
    bool m_cancelled = true;
};
