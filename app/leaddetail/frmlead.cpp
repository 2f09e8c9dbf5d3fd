/*
 * Shows one lead for editing and runs the toolbar's commands on it. setLead copies the lead into
 * the widgets, so the lists must be filled before it runs; Save goes the other way, collecting the
 * widgets into a LeadEntry::Form and passing it on with the status last loaded. Toolbar clicks
 * reach their methods through onCommand and RunCommand, which turns errors into a message box.
 * Three flags tie the parts together: m_changed decides whether leaving asks about saving,
 * m_loading mutes list signals during filling, and m_cancelled tells the opener whether something
 * was stored. The commands use m_lead unchecked, so a lead has to be set before they run.
 */
#include "frmlead.h"

#include "comboselect.h"
#include "controlscollection.h"
#include "frmdeletion.h"
#include "frmemail.h"
#include "frmfollowup.h"
#include "frmlog.h"
#include "frmnotes.h"
#include "jobrunner.h"
#include "leadcommands.h"
#include "modconnection.h"
#include "currentuser.h"
#include "lead.h"
#include "leadentry.h"
#include "leadfollowup.h"
#include "leadnotesmodel.h"
#include "leads.h"
#include "mailutil.h"
#include "messageservice.h"
#include "recordstore.h"
#include "modsharedobject.h"
#include "phonefield.h"
#include "propertypanel.h"
#include "rep.h"
#include "roles.h"
#include "systemhelpers.h"
#include "twerror.h"
#include "ui_frmlead.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSortFilterProxyModel>
#include <QStyle>

namespace {

const QString kErrorTitle = QStringLiteral("Error in Tarnwick");
const QString kRefusalTitle = QStringLiteral("Unable to add record");

// Brings two owner codes to a comparable form: " ab1 " and "AB1" both become "AB1". Two blank
// codes also come out equal.
QString sameOwner(const QString &code)
{
    return code.trimmed().toUpper();
}

} // namespace

// Wires the window once, before there is a lead. UpdateCommands at the end therefore meets a null
// m_lead and turns off the commands that need a stored one.
frmLead::frmLead(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::frmLead>())
{
    ui->setupUi(this);
    // Has to follow setupUi, which gives the window the size that is frozen here.
    setFixedSize(size());
    ui->sui1->SetEditable(true);

    const QStyle *s = style();
    ui->tlbAN->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    ui->tlbDL->setIcon(s->standardIcon(QStyle::SP_TrashIcon));
    ui->tlbSV->setIcon(s->standardIcon(QStyle::SP_DialogSaveButton));
    ui->tlbSN->setIcon(s->standardIcon(QStyle::SP_FileDialogNewFolder));
    ui->tlbFU->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    ui->tlbNT->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    ui->tlbCV->setIcon(s->standardIcon(QStyle::SP_BrowserReload));
    ui->tlbEP->setIcon(s->standardIcon(QStyle::SP_ArrowForward));
    for (QAction *action : ui->tlbSecondBar->actions()) {
        // The command key is the action's object name without its first three characters: "tlbSV"
        // gives "SV". Renaming an action in the form changes its key, and onCommand ignores a key
        // it does not know.
        const QString key = action->objectName().mid(3);
        action->setData(key);
        connect(action, &QAction::triggered, this, [this, key] { onCommand(key); });
    }
    connect(ui->cmdClose, &QPushButton::clicked, this, &frmLead::reject);

    m_notes = new LeadNotesModel(this);
    m_notesSort = new QSortFilterProxyModel(this);
    // The grid shows the proxy's rows, not the model's. A row number taken from the grid must be
    // mapped back before it is used on m_notes, as ShowNote does.
    m_notesSort->setSourceModel(m_notes);
    m_notesSort->setSortRole(LeadNotesModel::SortRole);
    ui->GridEX1->setModel(m_notesSort);
    ui->GridEX1->setColumnHidden(LeadNotesModel::ColNoteId, true);
    ui->GridEX1->verticalHeader()->setVisible(false);
    ui->GridEX1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    ui->GridEX1->horizontalHeader()->setStretchLastSection(true);
    ui->GridEX1->horizontalHeader()->setSectionResizeMode(LeadNotesModel::ColDate, QHeaderView::ResizeToContents);
    // Column -1 means no sorting, so the notes start in the model's own order until a column is
    // chosen.
    ui->GridEX1->sortByColumn(-1, Qt::AscendingOrder);
    connect(ui->GridEX1, &QAbstractItemView::clicked, this, &frmLead::ShowNote);

    // The settings row may be missing (a window opened before the start-up finished):
    // the fields then take any text.
    if (const auto settings = GetCurrentGeneralinfo()) {
        PhoneField::SetUp(ui->pvHPhone, settings->PhoneFormatOther());
        PhoneField::SetUp(ui->pvCellPhone, settings->PhoneFormatOther());
        PhoneField::SetUp(ui->pvFaxPhone, settings->PhoneFormatOther());
        PhoneField::SetUp(ui->pvWPhone, settings->PhoneFormatWork());
    }

    // textEdited fires for typing but not for setText, so filling these fields from a lead does
    // not count as a change and needs no m_loading check.
    for (QLineEdit *field : {ui->txtFName, ui->txtMI, ui->txtLName, ui->txtAddr1, ui->txtAddr2, ui->txtCity,
                             ui->txtState, ui->txtZip, ui->txtCounty, ui->txtCountry, ui->txtEmail, ui->pvHPhone,
                             ui->pvWPhone, ui->pvCellPhone, ui->pvFaxPhone})
        connect(field, &QLineEdit::textEdited, this, &frmLead::MarkChanged);
    connect(ui->sui1, &PropertyPanel::valueEdited, this, &frmLead::MarkChanged);
    for (QComboBox *list : {ui->cboRep, ui->cboRegion, ui->cboSource})
        connect(list, &QComboBox::activated, this, [this] {
            if (!m_loading)
                MarkChanged();
        });
    // Unlike textEdited, this signal also fires when code changes the selection. Without the
    // m_loading check, SelectStoredStatus would mark a lead as changed while it is being shown.
    connect(ui->lstStatus, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_loading)
            MarkChanged();
    });

    m_tracker = new ControlsCollection(this);
    m_tracker->Init(this, true);
    // Fields are tidied as the focus leaves them; Save calls Normalise itself for the field that
    // still has it.
    connect(m_tracker, &ControlsCollection::LostFocus, this, &frmLead::Normalise);

    UpdateCommands();
}

frmLead::~frmLead()
{
    // The child widgets are still alive here; the base class deletes them after this body has run.
    m_tracker->Destroy();
}

// These accessors let code outside fill and read the lists. The widgets stay the window's, so the
// pointers end with it.
QComboBox *frmLead::cboRep() const { return ui->cboRep; }
QComboBox *frmLead::cboRegion() const { return ui->cboRegion; }
QComboBox *frmLead::cboSource() const { return ui->cboSource; }
QListWidget *frmLead::lstStatus() const { return ui->lstStatus; }
PropertyPanel *frmLead::sui1() const { return ui->sui1; }

// Until EndLoad, selection changes in the lists are not taken for the user's. The flag is a plain
// bool, not a counter: setLead sets and clears it too, so a setLead between BeginLoad and EndLoad
// ends the muting early.
void frmLead::BeginLoad()
{
    m_loading = true;
}

void frmLead::EndLoad()
{
    m_loading = false;
}

// Takes a non-null lead and shows it. A lead with id 0 is new: it gets its custom lines and notes,
// while the fields, lists and title stay as they are. The lead is shared with the caller, and Save
// later works on this same object.
void frmLead::setLead(std::shared_ptr<Lead> lead)
{
    try {
        m_loading = true;
        m_lead = std::move(lead);
        if (m_lead->LeadID() != 0)
            m_lead->LoadCustomItems(false, 0);
        else
            m_lead->LoadCustomItems(true, m_lead->Leadtype());
        // Needs m_lead to be the new lead already, since its id and type decide which commands are
        // on.
        UpdateCommands();
        if (m_lead->LeadID() != 0) {
            ShowStoredFields();
            SelectStored(ui->cboRegion, m_lead->Regioncode());
            SelectStored(ui->cboSource, m_lead->LeadCode());
            SelectStoredStatus(m_lead->Statusid());
            // Reps are matched by the id kept as item data, not by the name shown; Save reads the
            // id back from the same place.
            SelectComboByItemData(ui->cboRep, qint32(m_lead->RepID()));
            // The rep of a lead that another installation owns is changed there, not here.
            const auto settings = GetCurrentGeneralinfo();
            ui->cboRep->setEnabled(settings && sameOwner(settings->AccessCode()) == sameOwner(m_lead->OwnerCode()));
            m_lead->ClearDirtyFlag();
        }
        // Runs for new leads as well, because LoadCustomItems may have supplied values for them
        // too.
        ListCustomData();
        RefreshNotes();
        m_loading = false;
    } catch (const TwError &e) {
        // Number and text are kept, but the source becomes this method's name. The outermost
        // wrapper wins: an error that ListCustomData labelled leaves here as "Set Property Lead".
        // The command methods below do the same, and RunCommand shows that source to the user.
        throw TwError(e.number(), QStringLiteral("Set Property Lead"), e.description());
    }
}

// Fills the fields from m_lead for a stored lead. setText leaves a line edit unmodified, so
// Normalise will not recase a stored text such as "McDONALD" unless the user types in it.
void frmLead::ShowStoredFields()
{
    const Lead &l = *m_lead;
    setWindowTitle(l.FullName().trimmed());
    // A stored empty text is a single blank: the fields show it empty.
    ui->txtFName->setText(l.Fname().trimmed());
    ui->txtMI->setText(l.Mi().trimmed());
    ui->txtLName->setText(l.Lname().trimmed());
    ui->txtAddr1->setText(l.Address1().trimmed());
    ui->txtAddr2->setText(l.Address2().trimmed());
    ui->txtCity->setText(l.City().trimmed());
    ui->txtState->setText(l.state().trimmed());
    ui->txtZip->setText(l.Zip().trimmed());
    ui->txtCounty->setText(l.County().trimmed());
    ui->txtCountry->setText(l.Country().trimmed());
    ui->txtEmail->setText(l.Email().trimmed());
    PhoneField::Show(ui->pvHPhone, l.Hphone().trimmed());
    PhoneField::Show(ui->pvWPhone, l.Wphone().trimmed());
    PhoneField::Show(ui->pvCellPhone, l.Cell().trimmed());
    PhoneField::Show(ui->pvFaxPhone, l.Fax().trimmed());
    // An invalid date and the store's zero date both mean that there is none; the label then stays
    // empty instead of showing a meaningless day.
    const bool dated = l.Datein().isValid() && l.Datein() != RecordStore::ZeroDate();
    ui->lblInputDate->setText(dated ? QLocale().toString(l.Datein(), QLocale::ShortFormat) : QString());
    ui->txtTracking->setText(l.TrackingID().trimmed());
}

// Tries an exact match, then one that ignores case, then falls back to showing the value without
// selecting it.
void frmLead::SelectStored(QComboBox *list, const QString &value)
{
    // The placeholder may still show the value of a lead shown earlier, so it goes before the
    // search.
    list->setPlaceholderText(QString());
    // The exact search comes first so that, in a list with both "North" and "NORTH", the lead's
    // own spelling wins.
    int found = list->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Region and campaign codes are keys that ignore case (a file's "NEW ENGLAND" is the
    // list's "New England"), so the entry that differs only by case is the lead's.
    if (found < 0)
        found = list->findText(value, Qt::MatchFixedString);
    if (found >= 0) {
        list->setCurrentIndex(found);
        return;
    }
    // A stored value the list does not offer (renamed or removed since) stays the lead's
    // until the user picks another: shown greyed, with no entry selected.
    if (!value.trimmed().isEmpty()) {
        list->setCurrentIndex(-1);
        list->setPlaceholderText(value);
    }
}

// The match respects case, unlike the one for region and campaign. If "Hold" is stored but not
// listed, no row is selected, the tooltip reads "Stored status: Hold" and m_statusAtLoad keeps
// "Hold" for the next Save.
void frmLead::SelectStoredStatus(const QString &status)
{
    const auto found = ui->lstStatus->findItems(status, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!found.isEmpty()) {
        ui->lstStatus->setCurrentItem(found.first());
    } else {
        // The current row and the selection are separate things in a list widget. Save reads the
        // selection, so dropping just the current row would not be enough.
        ui->lstStatus->setCurrentRow(-1);
        ui->lstStatus->clearSelection();
    }
    ui->lstStatus->setToolTip(found.isEmpty() && !status.isEmpty() ? QStringLiteral("Stored status: ") + status
                                                                   : QString());
    m_statusAtLoad = status;
}

// Puts each custom value on the panel line named like its column; a value without such a line is
// skipped. A line without a value keeps what it shows, which is why StartNewLead empties the panel
// first.
void frmLead::ListCustomData()
{
    try {
        const auto values = m_lead->CustomItems();
        if (!values)
            return;
        for (const auto &value : *values) {
            if (QTreeWidgetItem *item = ui->sui1->FindItem(value->ColumnName()))
                ui->sui1->SetValue(item, LeadEntry::ShownCustomValue(value->customdata()));
        }
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("ListCustomData"), e.description());
    }
}

// Reads the lead's notes again and hands them to the grid's model. The text box is emptied because
// the note it showed need not be in the new list.
void frmLead::RefreshNotes()
{
    m_lead->LoadNotes();
    m_notes->SetNotes(m_lead->NoteObject());
    ui->txtNotes->clear();
}

void frmLead::ShowNote(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // After sorting, the first row on screen may be the fifth in the model; without mapToSource
    // the text of another note would appear.
    ui->txtNotes->setPlainText(m_notes->NoteText(m_notesSort->mapToSource(index).row()));
}

// Call this whenever m_lead is replaced or may have received its id, as setLead, Save and
// StartNewLead do. A null lead counts as not stored.
void frmLead::UpdateCommands()
{
    const bool stored = m_lead && m_lead->LeadID() != 0;
    const bool convertible = stored && m_lead->Leadtype() == 1 && CurrentUser().Role() == RoleAdministrator;
    ui->tlbCV->setEnabled(convertible);
    // Remove stays offered on a new lead, where it does nothing.
    for (QAction *action : {ui->tlbFU, ui->tlbNT})
        action->setEnabled(stored);
}

// Save and StartNewLead take this back. Storing a note or follow-up does not, since what was typed
// in the window is still unsaved then.
void frmLead::MarkChanged()
{
    m_changed = true;
}

// Recases names, address lines, city, county and state; other fields are left as typed. The field
// is recognised by its object name, so renaming it in the form ends its tidying. A null control or
// one that is no line edit is ignored.
void frmLead::Normalise(QWidget *control)
{
    auto *field = qobject_cast<QLineEdit *>(control);
    // Only what the user typed: text the window put in stays as stored.
    if (!field || !field->isModified())
        return;
    const QString name = field->objectName();
    QString text = field->text();
    // Two letters are taken for an abbreviation: "ma" becomes "MA", while a longer entry goes
    // through ProperCase.
    if (name == QLatin1String("txtState"))
        text = text.size() == 2 ? text.toUpper() : ProperCase(text);
    else if (QStringList{QStringLiteral("txtFName"), QStringLiteral("txtLName"), QStringLiteral("txtMI"),
                         QStringLiteral("txtAddr1"), QStringLiteral("txtAddr2"), QStringLiteral("txtCity"),
                         QStringLiteral("txtCounty")}
                 .contains(name))
        text = ProperCase(text);
    else
        return;
    // setText also resets the field's modified mark, so a tidied text is left alone until the user
    // types again.
    if (text != field->text())
        field->setText(text);
}

void frmLead::changeEvent(QEvent *event)
{
    // Whenever the window becomes active, also on return from a dialog it opened, the focus goes
    // to the first name, provided that field is visible.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && ui->txtFName->isVisible())
        ui->txtFName->setFocus();
}

// --- saving ---

bool frmLead::IsValidForm()
{
    try {
        // One of the two names is enough, and the check applies to new leads alone: a stored lead
        // may be saved with both empty.
        if (ui->txtLName->text().isEmpty() && ui->txtFName->text().isEmpty() && m_lead->LeadID() == 0) {
            MessageService::Critical(this, kRefusalTitle, QStringLiteral("Please enter a valid First and/or Last Name"));
            return false;
        }
        // Without a selected entry, Save would read 0 as the rep's id.
        if (ui->cboRep->currentIndex() < 0) {
            MessageService::Critical(this, kRefusalTitle, QStringLiteral("Please select a valid Sales Rep"));
            return false;
        }
        return true;
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("IsValidForm"), e.description());
    }
}

// Does not check the input: callers run IsValidForm first. If storing throws, the flags below keep
// their values, so m_changed still makes closing ask about the input.
void frmLead::Save()
{
    // An entry still being edited in the panel has to be finished before Lines() is read below.
    ui->sui1->FinishEdit();
    // The toolbar takes no focus: the field still being typed in is tidied as if left.
    Normalise(focusWidget());
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor when an error leaves this method as well; otherwise the wait
    // cursor would stay over the message box.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });

    LeadEntry::Form form;
    form.lname = ui->txtLName->text();
    form.mi = ui->txtMI->text();
    form.fname = ui->txtFName->text();
    form.address1 = ui->txtAddr1->text();
    form.address2 = ui->txtAddr2->text();
    form.city = ui->txtCity->text();
    form.state = ui->txtState->text();
    form.hphone = PhoneField::Text(ui->pvHPhone);
    form.wphone = PhoneField::Text(ui->pvWPhone);
    form.cell = PhoneField::Text(ui->pvCellPhone);
    form.fax = PhoneField::Text(ui->pvFaxPhone);
    form.email = ui->txtEmail->text();
    form.country = ui->txtCountry->text();
    form.county = ui->txtCounty->text();
    form.zip = ui->txtZip->text();
    const auto status = ui->lstStatus->selectedItems();
    // No selected status is passed as empty text, and m_statusAtLoad goes along separately, so
    // LeadEntry::Save receives both the choice and what was stored.
    form.status = status.isEmpty() ? QString() : status.first()->text();
    // A stored region that the list lacks is just a placeholder here: the index is -1 and the form
    // carries empty text. The campaign follows the same rule.
    form.region = ui->cboRegion->currentIndex() >= 0 ? ui->cboRegion->currentText() : QString();
    form.campaign = ui->cboSource->currentIndex() >= 0 ? ui->cboSource->currentText() : QString();
    form.repId = ui->cboRep->currentData().toLongLong();
    for (const PropertyPanel::Line &line : ui->sui1->Lines()) {
        // Lines that hold no value, and those without a key to store it under, are left out.
        if (line.type == PropertyPanel::ValueItem && !line.key.isEmpty())
            form.customValues.append({line.key, line.value});
    }

    // When the result says a rep was assigned, the list is moved to the rep now on the lead, so
    // that the next Save does not send the earlier choice.
    const LeadEntry::Result result = LeadEntry::Save(*m_lead, form, m_statusAtLoad);
    if (result.assigned)
        SelectComboByItemData(ui->cboRep, qint32(m_lead->RepID()));
    // A second Save in the same window must start from the status just stored, not from the one
    // present at opening.
    m_statusAtLoad = result.status;
    // Set before the notes are read again: should that reading fail, the lead still counts as
    // stored and closing does not ask again.
    m_cancelled = false;
    m_saved = true;
    m_changed = false;
    // A first save gives the lead its id, which makes follow-ups and notes available.
    UpdateCommands();
    setWindowTitle(m_lead->FullName().trimmed().isEmpty() ? QStringLiteral("Lead") : m_lead->FullName().trimmed());
    ui->txtTracking->setText(m_lead->TrackingID().trimmed());
    ui->lblInputDate->setText(QLocale().toString(m_lead->Datein(), QLocale::ShortFormat));
    RefreshNotes();
}

// False means the input was refused and the user has been told; a failure while storing arrives as
// an exception instead.
bool frmLead::SaveRecord()
{
    if (!IsValidForm())
        return false;
    Save();
    return true;
}

// --- commands ---

bool frmLead::RunCommand(const std::function<void()> &command)
{
    // Commands start from Qt signals, and exceptions must not escape into Qt's event loop. TwError
    // is caught separately so that its source can be added, giving a text such as "description:
    // LoadNotes". False means that the command failed and the user has seen why.
    try {
        command();
        return true;
    } catch (const TwError &e) {
        MessageService::Critical(this, kErrorTitle, e.description() + QStringLiteral(": ") + e.source());
    } catch (const std::exception &e) {
        MessageService::Critical(this, kErrorTitle, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// RunCommand's result is dropped because the error was already shown.
void frmLead::onCommand(const QString &key)
{
    RunCommand([&] {
        if (key == QLatin1String("AN"))
            AddNew();
        else if (key == QLatin1String("SV"))
            SaveRecord();
        else if (key == QLatin1String("SN"))
            SaveAndAdd();
        else if (key == QLatin1String("FU"))
            LoadFollowup();
        else if (key == QLatin1String("NT"))
            LoadNotes();
        else if (key == QLatin1String("DL"))
            RemoveLead();
        else if (key == QLatin1String("EP"))
            EmailProspect();
        // "CV": converting a lead is not offered; the button only shows when it would be.
    });
}

// Tells the opener that something was stored even though the form itself may not have been.
// m_changed is left alone, so unsaved typing is still asked about on closing.
void frmLead::MarkStored()
{
    m_cancelled = false;
    m_saved = true;
}

// Stores the lead's note or follow-up mark as last saved; unsaved input stays in the window.
void frmLead::StoreMarks()
{
    // A result of 0 is taken to mean that the lead's record is gone, and it is raised as an error
    // so that the command stops.
    if (m_lead->Save(false) == 0)
        throw TwError(LeadEntry::LeadGone, QStringLiteral("Save"),
                      QStringLiteral("This lead was deleted while it was open."));
}

// Gives the mail object or raises error 91 under the calling command's name, so the message tells
// which command needed it. The caller gets a reference and no ownership.
MailUtil &frmLead::MailEngine(const QString &source) const
{
    if (!m_mail)
        throw TwError(91, source, QStringLiteral("Object variable or With block variable not set"));
    return *m_mail;
}

// Starts one of MailUtil's send methods as a job and returns without waiting for it. The work part
// captures the mail object and not the window, because the job may outlast the window; the mail
// object itself has to live until the job ends.
void frmLead::SendQueue(JobRunner::Job job, bool (MailUtil::*send)(), const QString &source, const QString &title)
{
    MailUtil *mail = &MailEngine(source);
    // The window may be closed before the send ends; the box then goes to its opener.
    const QPointer<frmLead> window(this);
    // Fetched now, since a closed and deleted window can no longer be asked for its parent. Both
    // QPointers turn null when their widget is deleted.
    const QPointer<QWidget> opener(parentWidget());
    const bool started = JobRunner::Instance().Start(
        job,
        [mail, send](JobContext &context) {
            // A send that stops because it was cancelled is not reported as a failure.
            if ((mail->*send)() || context.Cancelled())
                return;
            QStringList reasons = mail->Failures();
            if (reasons.isEmpty())
                reasons << QStringLiteral("The mail server did not take the message.");
            context.AddFailures(reasons);
        },
        [window, opener, title](const JobOutcome &outcome) {
            // The send writes history notes to the leads it sent.
            if (window && window->isVisible()) {
                // This runs after the command has returned, outside RunCommand, so an error has to
                // be shown here.
                try {
                    window->RefreshNotes();
                } catch (const TwError &e) {
                    MessageService::ShowError(window, e);
                }
            }
            // The queues go whenever the window closes a note or e-mail; without a mail
            // account that is no news to the user, and the mail log has it.
            QWidget *parent = window ? static_cast<QWidget *>(window.data()) : opener.data();
            // Stays silent when nothing failed, when neither window nor opener is left to carry
            // the box, or when the mail type is 0.
            if (outcome.failures.isEmpty() || (!window && !opener) || GetMailType() == 0)
                return;
            if (MessageService::Show(parent, {QMessageBox::Warning, title,
                                              LeadCommands::SendFailureText(outcome.failures),
                                              QMessageBox::Yes | QMessageBox::No})
                == QMessageBox::Yes) {
                frmLog log(parent);
                log.exec();
            }
        });
    if (!started)
        throw TwError(TwErr::Fail, source,
                      QStringLiteral("Please wait until the mail work that runs now is done; the message waits in "
                                     "its queue and goes with the next send."));
}

void frmLead::LoadFollowup()
{
    try {
        // Looks at the lead, not at the text field: a last name that was typed but not saved does
        // not count.
        if (m_lead->Lname().trimmed().isEmpty()) {
            MessageService::Critical(this, QStringLiteral("No Name for Prospect"),
                                     QStringLiteral("Please enter and save a Lead Name first!"));
            return;
        }
        auto followup = std::make_shared<Leadfollowup>();
        // A valid date with an invalid time gives midnight, so the follow-up starts and ends at
        // 00:00 today until the user changes it.
        const QDateTime today(QDate::currentDate(), QTime());
        followup->setFollowupdate(today);
        followup->setFollowupDateEnd(today);
        followup->setLeadFullName(m_lead->FullName());
        followup->setLeadID(m_lead->LeadID());
        frmFollowup dialog(this);
        dialog.SetLeadFollowupObject(followup);
        dialog.exec();
        if (dialog.IsCancelled())
            return;
        // Comes before StoreMarks: the follow-up is already stored, and the opener must learn of
        // it even if marking the lead fails.
        MarkStored();
        m_lead->setHasFollowups(true);
        StoreMarks();
        RefreshNotes();
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("LoadFollowup"), e.description());
    }
}

void frmLead::LoadNotes()
{
    try {
        {
            // The inner block destroys the note window before the send starts. The send follows
            // even when the note was cancelled.
            frmNotes dialog(this);
            dialog.setLeadID(m_lead->LeadID());
            dialog.exec();
            if (!dialog.IsCancelled()) {
                MarkStored();
                m_lead->setHasNotes(true);
                StoreMarks();
                RefreshNotes();
            }
        }
        // Notes queued for other installations go out now, also those left from before.
        SendQueue(JobRunner::Job::NoteSend, &MailUtil::SendOutboundNotes, QStringLiteral("LoadNotes"),
                  QStringLiteral("Notes"));
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("LoadNotes"), e.description());
    }
}

// Marks the lead with a reason instead of erasing it; a new lead has nothing to mark. Closing goes
// through OfferSave, so if the user wants to save and the save is refused, the window stays open
// although the mark is already stored.
void frmLead::RemoveLead()
{
    try {
        if (m_lead->LeadID() == 0)
            return;
        frmDeletion dialog(this);
        dialog.exec();
        if (dialog.IsCancelled())
            return;
        Leads leads;
        leads.MarkLeadforDeletion(true, m_lead->LeadID(), dialog.Reason());
        MarkStored();
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("RemoveLead"), e.description());
    }
    // The window closes on the marked lead; unsaved input is offered for saving first.
    reject();
}

void frmLead::EmailProspect()
{
    try {
        const auto settings = GetCurrentGeneralinfo();
        if (!settings || !settings->UseMapi()) {
            MessageService::Critical(this, QStringLiteral("No Name for Prospect"),
                                     QStringLiteral("You do NOT have Email settings in the database"));
            return;
        }
        // After No the command goes on with the unsaved lead; after Yes a refused input ends it,
        // and an error from Save leaves through the catch below.
        if (m_lead->LeadID() == 0) {
            const auto answer = MessageService::Show(
                this, {QMessageBox::Question, QStringLiteral("No History File Created"),
                       QStringLiteral("Any emails submitted will not be recorded to history unless you save the "
                                      "record first.\nDo you wish to save this record prior to sending email?"),
                       QMessageBox::Yes | QMessageBox::No});
            if (answer == QMessageBox::Yes) {
                if (!IsValidForm())
                    return;
                Save();
            }
        }
        const QString title = QStringLiteral("No Email Address for Prospect");
        // These checks read m_lead, so an address typed into the window counts once it has been
        // saved.
        if (m_lead->Email().trimmed().isEmpty()) {
            MessageService::Critical(this, title, QStringLiteral("Please enter and save an Email address first!"));
            return;
        }
        if (!m_lead->Email().contains(QLatin1Char('@'))) {
            MessageService::Critical(this, title, QStringLiteral("Please enter and save a valid Email Address!"));
            return;
        }
        if (m_lead->Lname().trimmed().isEmpty()) {
            MessageService::Critical(this, QStringLiteral("No Name for Prospect"),
                                     QStringLiteral("Please enter and save a Lead Name first!"));
            return;
        }
        bool queued = false;
        {
            frmEmail dialog(this);
            dialog.setLeadEmail(m_lead->Email().trimmed());
            dialog.setLeadFullName(m_lead->FullName());
            dialog.setLeadID(m_lead->LeadID());
            dialog.exec();
            queued = dialog.Queued();
        }
        // With id 0 there is no stored lead whose history could have changed, so the opener is
        // told nothing.
        if (queued && m_lead->LeadID() != 0)
            MarkStored();
        // The queued e-mail's note shows at once, not only when the send has ended.
        RefreshNotes();
        // Also runs when no e-mail was queued just now, so messages left from before get their
        // chance.
        SendQueue(JobRunner::Job::EmailSend, &MailUtil::SendOutboundMail, QStringLiteral("EmailProspect"),
                  QStringLiteral("Email"));
    } catch (const TwError &e) {
        throw TwError(e.number(), QStringLiteral("EmailProspect"), e.description());
    }
}

// True means that the caller may leave the lead: nothing was changed, the user declined, or the
// save worked. With a missing rep and the answer Yes, IsValidForm refuses, SaveRecord gives false,
// and so the window stays on the lead.
bool frmLead::OfferSave()
{
    if (!m_changed)
        return true;
    const auto answer = MessageService::Show(this, {QMessageBox::Information, QStringLiteral("Tarnwick"),
                                                    QStringLiteral("Do you wish to save this lead record?"),
                                                    QMessageBox::Yes | QMessageBox::No});
    if (answer != QMessageBox::Yes)
        return true;
    // Stays false if SaveRecord throws, because RunCommand swallows the exception after showing
    // it.
    bool saved = false;
    RunCommand([&] { saved = SaveRecord(); });
    return saved;
}

void frmLead::AddNew()
{
    if (!OfferSave())
        return;
    StartNewLead();
}

// Saves without asking. If Save throws, StartNewLead is not reached and the input stays in the
// window.
void frmLead::SaveAndAdd()
{
    if (!IsValidForm())
        return;
    Save();
    StartNewLead();
}

// Puts a fresh lead of type 1 into the same window. ClearForm comes first because ListCustomData
// overwrites just the lines it has values for; the earlier lead's custom values would otherwise
// remain on the others.
void frmLead::StartNewLead()
{
    ClearForm();
    auto lead = std::make_shared<Lead>();
    lead->setLeadtype(1);
    m_lead = lead;
    m_lead->LoadCustomItems(true, 1);
    ListCustomData();
    RefreshNotes();
    UpdateCommands();
    ui->vaTabPro1->setCurrentIndex(0);
    // setLead may have locked the list for a lead of another owner; that lock must not carry over.
    ui->cboRep->setEnabled(true);
    ui->cboSource->setCurrentIndex(-1);
    // Otherwise the first save of the new lead would pass the previous lead's status as the stored
    // one.
    m_statusAtLoad.clear();
    // What was typed before was saved or given up at the question.
    m_changed = false;
    setWindowTitle(QStringLiteral("Lead"));
    // The first tab was brought to the front above so that this field can take the focus.
    ui->txtFName->setFocus();
}

// Empties widgets without touching m_lead, and leaves the selections in the lists to the caller.
// clear() does not fire textEdited, so this does not mark the window as changed.
void frmLead::ClearForm()
{
    for (QLineEdit *field : {ui->txtLName, ui->txtMI, ui->txtFName, ui->txtAddr1, ui->txtAddr2, ui->txtCity,
                             ui->txtState, ui->txtEmail, ui->txtCounty, ui->txtCountry, ui->txtZip})
        field->clear();
    for (QLineEdit *field : {ui->pvHPhone, ui->pvWPhone, ui->pvCellPhone, ui->pvFaxPhone})
        PhoneField::Show(field, QString());
    m_notes->SetNotes(nullptr);
    ui->txtNotes->clear();
    ui->lblInputDate->clear();
    ui->txtTracking->clear();
    for (const PropertyPanel::Line &line : ui->sui1->Lines()) {
        // Lines that hold no value are passed over; value lines stay in the panel and lose just
        // their content.
        if (line.type == PropertyPanel::ValueItem)
            ui->sui1->SetValue(ui->sui1->FindItem(line.key), QString());
    }
    // A value shown only because a stored lead held it does not pass to the next lead.
    for (QComboBox *list : {ui->cboRegion, ui->cboSource})
        list->setPlaceholderText(QString());
    ui->lstStatus->setToolTip(QString());
}

// --- closing ---

void frmLead::reject()
{
    // The Close button, Esc and the title bar's close button all end up here, as QDialog sends
    // them through reject().
    if (!OfferSave())
        return;
    // The dialog's result is Rejected even after a successful save, so the opener has to go by
    // m_cancelled.
    QDialog::reject();
}
