/*
 * Lets the user open, create, copy, change and remove maps that tell how emailed leads are found
 * and which label in the mail feeds which database field. Toolbar actions carry a two-letter key
 * to RunCommand, which runs the matching step under a guard. LoadMap carries a stored map into the
 * widgets, and FormShown reads the widgets back into a plain form that is checked first and then
 * filled into m_oMap for saving. An empty lblID marks the map as new, and m_oMap also holds the
 * campaign rules, so it has to be replaced whenever the window moves on to another map. The grid
 * keeps one empty row at its end, which the code that adds and deletes rows counts on.
 */
#include "frmimport.h"
#include "ui_frmimport.h"

#include "comboselect.h"
#include "frmimportcamp.h"
#include "frmimportnew.h"
#include "frmimportselect.h"
#include "generalinfo.h"
#include "importmap.h"
#include "importmaps.h"
#include "maildiagnostics.h"
#include "messageservice.h"
#include "modsharedobject.h"
#include "twerror.h"
#include "waitcursor.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {
// The grid's column numbers: the delegate, the row code and FormShown address cells by them, so
// their order must match the header labels set in InitGrid.
enum GridColumn { EmailField, DatabaseField };
const QString kBody = QStringLiteral("1-Lead details in body");
const QString kAttachment = QStringLiteral("2-Lead details in attachment");

// The Database Field cell: shows the field's caption, holds its column name.
class FieldDelegate : public QStyledItemDelegate
{
public:
    // The delegate keeps its own copy of the field list, so the list must be complete before the
    // delegate is made.
    FieldDelegate(const QList<EmailImportMap::DatabaseField> &fields, QObject *parent)
        : QStyledItemDelegate(parent), m_fields(fields)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        for (const auto &f : m_fields)
            combo->addItem(f.caption, f.column);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A column name that the list does not hold gives index -1, so the combo opens with
        // nothing chosen instead of showing a wrong field.
        auto *combo = static_cast<QComboBox *>(editor);
        combo->setCurrentIndex(combo->findData(index.data(Qt::UserRole)));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // With nothing chosen the cell is left as it was, so opening and closing the editor does
        // not wipe a stored column name that the list lacks.
        if (combo->currentIndex() < 0)
            return;
        // The column name goes into the user role, which KeepNewRow and FormShown read; the
        // caption beside it is only for show. Both must be set together or the cell would show one
        // field and save another.
        model->setData(index, combo->currentData(), Qt::UserRole);
        model->setData(index, combo->currentText(), Qt::DisplayRole);
    }

private:
    QList<EmailImportMap::DatabaseField> m_fields;
};

} // namespace

// Wires the commands first, then loads the lists under one guard and the mail folders under a
// second one. The window starts locked, with only Open and New usable on the toolbar, until a map
// is opened or begun.
frmImport::frmImport(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmImport>()), m_oMap(std::make_shared<Importmap>())
{
    ui->setupUi(this);
    setFixedSize(size());
    ui->tbrOP->setData(QStringLiteral("OP"));
    ui->tbrSV->setData(QStringLiteral("SV"));
    ui->tbrRM->setData(QStringLiteral("RM"));
    ui->tbrNW->setData(QStringLiteral("NW"));
    // The key stored in each action's data is what RunCommand compares, so a new command needs
    // both its key here and a branch there.
    for (QAction *a : {ui->tbrOP, ui->tbrSV, ui->tbrRM, ui->tbrNW}) {
        ui->Toolbar1->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { RunCommand(a->data().toString()); });
    }
    // The title bar's close box is not always at hand (a first-run step): a button ends the window too.
    connect(ui->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cmdCamp, &QPushButton::clicked, this, [this] {
        // This command reports only the failure's description, under the program's title.
        try {
            EditCampaignRules();
        } catch (const TwError &e) {
            MessageService::Critical(this, QStringLiteral("Tarnwick"), e.description());
        }
    });
    connect(ui->txtSearchforText, &QPlainTextEdit::textChanged, this, [this] {
        constexpr int kMax = 254;
        const QString text = ui->txtSearchforText->toPlainText();
        if (text.size() > kMax) {
            // Setting the text fires textChanged again; the second pass finds 254 characters, not
            // more, and ends there. A paste of 300 characters is thus cut to its first 254, with
            // the cursor put at the end because setPlainText moves it to the start.
            ui->txtSearchforText->setPlainText(text.left(kMax));
            ui->txtSearchforText->moveCursor(QTextCursor::End);
        }
    });

    MessageService::Guard(this, [this] {
        ui->lbl1->setText(
            QStringLiteral("If you receive leads via Email, Tarnwick can automatically search "
                           "your email server for specific leads and import them directly into your database automatically.\n"
                           "You may also indicate which Ad Campaign this lead originates from. This will help you to track its success rate.\n"
                           "Note: The structure of an emailed lead must be in (Column Name:Value) format\n"));
        LoadCampaigns();
        ui->cboSearchOnEmail->addItems({QStringLiteral("Subject:"), QStringLiteral("From:")});
        ui->cboSearchOnEmail->setCurrentIndex(-1);
        // The position is the meaning: LoadMap and FormShown treat index 1 as inactive. The
        // formats below work the same way, index 0 being saved as 1 and index 1 as 2, so entries
        // must not be reordered.
        ui->cboStatus->addItems({QStringLiteral("Active"), QStringLiteral("Inactive")});
        ui->cboStatus->setCurrentIndex(0);
        ui->cboFormat->addItems({kBody, kAttachment});
        ui->cboFormat->setCurrentIndex(0);
        SetEditMode(0);
        m_oMaps = std::make_unique<Importmaps>();
        m_oMaps->Load(Importmaps::AllMaps, {});
        InitGrid();
        const bool folders = FolderMap();
        ui->lblImport_5->setText(QStringLiteral("IMAP Folder:"));
        ui->lblImport_5->setVisible(folders);
        ui->cboFolders->setVisible(folders);
    });
    // An account that cannot be reached must not keep the editor from loading whole.
    if (FolderMap())
        MessageService::Guard(this, [this] { LoadFolders(); });
}

// Defined here, where the included ui header makes Ui::frmImport a complete type, which destroying
// it requires.
frmImport::~frmImport() = default;

// Tells whether the mail set-up in use works with folders; without any general info on hand the
// answer is no, and the folder list stays hidden.
bool frmImport::FolderMap() const
{
    const auto info = GetCurrentGeneralinfo();
    return info && info->MailSet() == 1;
}

// Runs one toolbar command by its key; an unknown key does nothing. Saving takes two steps, so a
// form that IsValidSave refuses never reaches SaveMaps and stays on screen for correction.
void frmImport::RunCommand(const QString &key)
{
    MessageService::Guard(this, [&] {
        if (key == QLatin1String("OP")) {
            WithSource(QStringLiteral("OpenMaps"), [this] { OpenMaps(); });
        } else if (key == QLatin1String("SV")) {
            bool valid = false;
            WithSource(QStringLiteral("IsValidSave"), [&] { valid = IsValidSave(); });
            if (valid)
                WithSource(QStringLiteral("SaveMaps"), [this] { SaveMaps(); });
        } else if (key == QLatin1String("RM")) {
            bool removed = false;
            try {
                WithSource(QStringLiteral("RemoveMaps"), [&] { removed = RemoveMaps(); });
            } catch (...) {
                // Locks the form before passing the failure on to the guard, so a map whose
                // removal failed cannot be edited further until it is opened again.
                SetEditMode(0);
                throw;
            }
            // A removal closes the window with an accepted result; answering No only locks the
            // form, leaving the map's values visible.
            if (removed)
                accept();
            else
                SetEditMode(0);
        } else if (key == QLatin1String("NW")) {
            Create();
        }
    });
}

// Opens a given map directly, without the picker, with the same guard and error source as the Open
// command.
void frmImport::ShowMap(qint64 mapId)
{
    MessageService::Guard(this, [&] { WithSource(QStringLiteral("OpenMaps"), [&] { LoadMap(mapId, false); }); });
}

void frmImport::InitGrid()
{
    // Fetched before the delegate is created below, which copies the list, and used again by
    // AddGridRow to turn column names into captions.
    m_fields = EmailImportMap::DatabaseFields();
    ui->SGGrid1->setColumnCount(2);
    ui->SGGrid1->setHorizontalHeaderLabels({QStringLiteral("Email Field"), QStringLiteral("Database Field")});
    ui->SGGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ui->SGGrid1->verticalHeader()->setDefaultSectionSize(ui->SGGrid1->fontMetrics().height() + 8);
    ui->SGGrid1->verticalHeader()->setFixedWidth(18);
    ui->SGGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui->SGGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->SGGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not take ownership of a delegate; the grid as its parent is what frees it.
    ui->SGGrid1->setItemDelegateForColumn(DatabaseField, new FieldDelegate(m_fields, ui->SGGrid1));
    ui->SGGrid1->installEventFilter(this);
    // Any edit may fill the last row, so each change checks whether a new empty one is due. Code
    // that builds rows itself blocks this signal.
    connect(ui->SGGrid1, &QTableWidget::itemChanged, this, [this] { KeepNewRow(); });
    ui->SGGrid1->setRowCount(0);
    KeepNewRow();
}

// Inserts a filled row above the empty last one: with two pairs and the empty row there are 3
// rows, so the new pair goes in at index 2 and the empty row moves to 3. The grid must already
// hold its empty row, as it does after KeepNewRow.
void frmImport::AddGridRow(const QString &label, const QString &column)
{
    const QSignalBlocker block(ui->SGGrid1);
    // Rows go before the empty row kept at the end for new entries.
    const int row = qMax(0, ui->SGGrid1->rowCount() - 1);
    ui->SGGrid1->insertRow(row);
    auto *labelItem = new QTableWidgetItem(label);
    auto *fieldItem = new QTableWidgetItem;
    fieldItem->setData(Qt::UserRole, column);
    // A column name that the field list does not know is shown as it is, so the pair remains
    // visible and is read back unchanged by FormShown.
    QString caption = column;
    for (const auto &f : std::as_const(m_fields)) {
        if (f.column == column)
            caption = f.caption;
    }
    fieldItem->setData(Qt::DisplayRole, caption);
    ui->SGGrid1->setItem(row, EmailField, labelItem);
    ui->SGGrid1->setItem(row, DatabaseField, fieldItem);
}

void frmImport::KeepNewRow()
{
    // The grid always ends in one empty row: typing into it adds a row.
    QTableWidget *grid = ui->SGGrid1;
    const int last = grid->rowCount() - 1;
    // A row counts as used as soon as either cell has content, so choosing a database field before
    // typing a label also brings up the next empty row.
    const auto used = [grid](int row) {
        const QTableWidgetItem *a = grid->item(row, EmailField);
        const QTableWidgetItem *b = grid->item(row, DatabaseField);
        return (a && !a->text().isEmpty()) || (b && !b->data(Qt::UserRole).toString().isEmpty());
    };
    // With no rows at all, last is -1 and the code goes on to insert row 0; that is how the
    // callers that clear the grid get their empty row back.
    if (last >= 0 && !used(last))
        return;
    // Without the block, setting the new items would fire itemChanged and call this method again
    // while the row is half built.
    const QSignalBlocker block(grid);
    grid->insertRow(last + 1);
    grid->setItem(last + 1, EmailField, new QTableWidgetItem);
    grid->setItem(last + 1, DatabaseField, new QTableWidgetItem);
}

void frmImport::DeleteGridRow()
{
    const int row = ui->SGGrid1->currentRow();
    // No current row gives -1. The last row is the empty one for new entries and is never removed,
    // so the grid needs no repair afterwards.
    if (row < 0 || row == ui->SGGrid1->rowCount() - 1)
        return;
    ui->SGGrid1->removeRow(row);
}

bool frmImport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->SGGrid1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // A key typed into a cell's editor goes to the editor, not here.
        DeleteGridRow();
        // The key is consumed even when DeleteGridRow had nothing to remove.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Shows the entry that stands for campaign rules in place of a single campaign; if the list lacks
// it, the selection stays as it is.
void frmImport::SelectCustomCampaign()
{
    const int i = ui->cboCamp->findText(EmailImportMap::CustomCampaign(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        ui->cboCamp->setCurrentIndex(i);
}

void frmImport::LoadCampaigns()
{
    FillCampaignCodes(ui->cboCamp);
}

void frmImport::LoadFolders()
{
    ui->cboFolders->clear();
    QString list;
    {
        // The wait cursor lasts only for the query to the mail account, which may take a while.
        WaitCursor wait;
        list = ListFolders();
    }
    if (list.isEmpty())
        return;
    // For example, "Inbox~Leads~" splits into three pieces, of which the empty last one is
    // dropped, leaving two folders.
    QStringList pieces = list.split(QLatin1Char('~'));
    // The list closes with "~"; the empty piece after it is no folder.
    if (pieces.last().isEmpty())
        pieces.removeLast();
    ui->cboFolders->addItems(pieces);
    ui->cboFolders->setCurrentIndex(-1);
}

// Mode 1 unlocks the form with Save and Remove, mode 0 locks them; other values are ignored. Open
// and New are left alone, as they are the ways out of the locked state.
void frmImport::SetEditMode(int mode)
{
    if (mode != 0 && mode != 1)
        return;
    m_editMode = mode;
    const bool on = mode == 1;
    ui->tbrSV->setEnabled(on);
    ui->tbrRM->setEnabled(on);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->txtDesc, ui->cboSearchOnEmail, ui->txtSearchforText,
                                                      ui->SGGrid1, ui->cboStatus, ui->cboFolders, ui->cboCamp,
                                                      ui->cboFormat, ui->cmdCamp})
        w->setEnabled(on);
}

// Empties the widgets for another map but does not touch m_oMap; LoadMap, SaveMaps and Create each
// replace that themselves.
void frmImport::ClearMapFields()
{
    ui->txtDesc->clear();
    ui->txtSearchforText->clear();
    ui->cboSearchOnEmail->setCurrentIndex(-1);
    ui->cboFolders->setCurrentIndex(-1);
    // Every map needs a format: the first is where a new map starts.
    ui->cboFormat->setCurrentIndex(0);
    ui->cboCamp->setCurrentIndex(-1);
    ui->lblID->clear();
    ui->SGGrid1->setRowCount(0);
    KeepNewRow();
    ui->txtDesc->setFocus();
}

// Fills the form from a stored map. A copy takes over the search place, status, folder, format and
// column pairs, but not the name, search text, campaign or rules, which the user has to supply for
// the new map.
void frmImport::LoadMap(qint64 mapId, bool asCopy)
{
    ClearMapFields();
    // The form is already cleared at this point, so a map that is gone leaves an empty form and
    // the error, not the previous map's values.
    m_oMaps->Load(Importmaps::OneMap, {mapId});
    if (m_oMaps->Count() == 0)
        throw TwError(TwErr::Fail, QStringLiteral("Load Map"), QStringLiteral("The import map is no longer on file."));
    // The collection counts from 1, so this is the only map loaded.
    m_oMap = m_oMaps->Item(1);

    SelectComboByText(ui->cboSearchOnEmail, m_oMap->Searchon());
    ui->cboStatus->setCurrentIndex(m_oMap->Inactive() ? 1 : 0);
    if (!asCopy) {
        ui->lblID->setText(QString::number(m_oMap->MapID()));
        ui->txtDesc->setText(m_oMap->Mapname());
        ui->txtSearchforText->setPlainText(m_oMap->Searchfortext());
        m_oMap->LoadRulesObjects();
        if (m_oMap->RulesObject().Count() > 0)
            SelectCustomCampaign();
    }

    const QString folder = m_oMap->OlFolder().trimmed();
    int at = -1;
    for (int i = 0; i < ui->cboFolders->count(); ++i) {
        if (ui->cboFolders->itemText(i) == folder)
            at = i;
    }
    // A folder the account does not list now (or could not list) is kept, not lost on save.
    if (at < 0 && FolderMap() && !folder.isEmpty()) {
        // With three folders listed and the map's own not among them, it is added at index 3 and
        // selected, so FormShown returns it again.
        ui->cboFolders->addItem(folder);
        at = ui->cboFolders->count() - 1;
    }
    ui->cboFolders->setCurrentIndex(at);

    // Four stored formats share two choices: 1 and 3 show as body, 2 and 4 as attachment. Any
    // other number selects nothing, which FormShown reports as format 0.
    switch (m_oMap->LeadFormat()) {
    case 1:
    case 3: ui->cboFormat->setCurrentIndex(0); break;
    case 2:
    case 4: ui->cboFormat->setCurrentIndex(1); break;
    default: ui->cboFormat->setCurrentIndex(-1); break;
    }
    if (!asCopy)
        SelectComboByText(ui->cboCamp, m_oMap->LeadCode());

    ui->SGGrid1->setRowCount(0);
    KeepNewRow();
    m_oMap->LoadMapColumnObjects();
    for (const auto &pair : m_oMap->MapColumnObjects())
        AddGridRow(pair->Sourcecolname(), pair->Destcolname());

    if (asCopy) {
        ui->lblID->clear();
        m_oMap->setMapID(0);
    }
    // Has to come before the check below, since it enables every field and would undo the locks
    // set there.
    SetEditMode(1);

    // Maps with these names get only part of the form unlocked. A copy does not match, because its
    // description is left empty.
    for (const QString &scripted : {QStringLiteral("Broker Forum RFQ"), QStringLiteral("IC Source")}) {
        if (ui->txtDesc->text() != scripted)
            continue;
        MessageService::Information(
            this, scripted,
            scripted + QStringLiteral(" is a script based mapping done internally by Tarnwick.\n"
                                      "You will only have the ability to modify/add the Search options, however\n"
                                      "The Data Fields can NOT be modified. Please contact support for any questions."));
        ui->SGGrid1->setEnabled(false);
        ui->cboFormat->setEnabled(false);
        ui->txtDesc->setEnabled(false);
    }
}

void frmImport::OpenMaps()
{
    m_oMaps->Load(Importmaps::EmailMaps, {});
    if (m_oMaps->Count() == 0) {
        MessageService::Information(this, QStringLiteral("No records found"),
                                    QStringLiteral("There are no Email Mappings on file"));
        return;
    }
    frmImportSelect picker(this);
    picker.LoadMaps(m_oMaps.get());
    picker.exec();
    // The picked id is read before LoadMap runs, which refills the very collection the picker was
    // given.
    if (!picker.IsCancelled())
        LoadMap(picker.SelectedMapID(), false);
}

// Replaces the grid's rows with one per label found in the pasted text. Their database fields
// start empty and are for the user to choose.
void frmImport::LoadFieldsFromText(const QString &text)
{
    ui->SGGrid1->setRowCount(0);
    KeepNewRow();
    for (const QString &label : EmailImportMap::LabelsFromText(text))
        AddGridRow(label, QString());
    MessageService::Information(this, QStringLiteral("Text Lead Import Successful!"),
                                QStringLiteral("Note: You may delete any field you do not wish to map. To do so:\n"
                                               "1.) Select the field in Email Field column of the grid.\n"
                                               "2.) Hit the delete key on your keyboard.\n"));
}

// Takes a snapshot of the widgets, used both for the check and for the save, so what was checked
// is what gets stored. A combo without a selection yields an empty text.
EmailImportMap::Form frmImport::FormShown() const
{
    EmailImportMap::Form form;
    form.description = ui->txtDesc->text();
    form.searchOn = ui->cboSearchOnEmail->currentIndex() < 0 ? QString() : ui->cboSearchOnEmail->currentText();
    form.searchText = ui->txtSearchforText->toPlainText();
    form.campaign = ui->cboCamp->currentIndex() < 0 ? QString() : ui->cboCamp->currentText();
    form.format = ui->cboFormat->currentIndex() + 1;
    form.folderMap = FolderMap();
    form.folder = ui->cboFolders->currentIndex() < 0 ? QString() : ui->cboFolders->currentText();
    form.inactive = ui->cboStatus->currentIndex() == 1;
    // Every row is passed on, the empty last one included, so that a row number in a refusal is
    // also the row number in the grid.
    for (int r = 0; r < ui->SGGrid1->rowCount(); ++r) {
        const QTableWidgetItem *label = ui->SGGrid1->item(r, EmailField);
        const QTableWidgetItem *field = ui->SGGrid1->item(r, DatabaseField);
        form.rows.append({label ? label->text() : QString(), field ? field->data(Qt::UserRole).toString() : QString()});
    }
    return form;
}

bool frmImport::IsValidSave()
{
    WaitCursor wait;
    const auto refusal = EmailImportMap::Check(FormShown());
    if (!refusal)
        return true;
    // A negative row means the refusal concerns the form as a whole and no grid line is to be
    // selected.
    if (refusal->row >= 0)
        ui->SGGrid1->setCurrentCell(refusal->row, EmailField);
    MessageService::Critical(this, refusal->title, refusal->text);
    return false;
}

void frmImport::SaveMaps()
{
    // Without a number on the form the map is new, and id 0 says so to the save.
    if (ui->lblID->text().isEmpty())
        m_oMap->setMapID(0);
    EmailImportMap::Fill(*m_oMap, FormShown());
    // If this fails, the lines after it do not run: the form and m_oMap stay as they are, and the
    // user can try again.
    m_oMap->SaveWhole();
    MessageService::Information(this, QStringLiteral("Save Successful"),
                                QStringLiteral("Mapping record saved successfully"));
    // The window goes on with a new map: a further Save must not take the stored map's rules.
    m_oMap = std::make_shared<Importmap>();
    ClearMapFields();
}

bool frmImport::RemoveMaps()
{
    if (MessageService::Show(this, {QMessageBox::Information, QStringLiteral("Confirmatio"),
                                    QStringLiteral("Are you sure you wish to remove this Email Mapping?"),
                                    QMessageBox::Yes | QMessageBox::No})
        != QMessageBox::Yes)
        return false;
    // The map's column pairs and campaign rules go with it.
    m_oMaps->Remove(ui->lblID->text());
    ClearMapFields();
    return true;
}

// Starts a new map, empty or prefilled from a stored map or pasted text. Cancelling the dialog
// still leaves an empty form open for editing.
void frmImport::Create()
{
    // Unlocked before clearing, because clearing puts the focus on the description and a disabled
    // widget cannot take it.
    SetEditMode(1);
    ClearMapFields();
    {
        frmImportNew dlg(this);
        dlg.exec();
        if (!dlg.m_IsCancelled) {
            if (dlg.ChosenOption() == frmImportNew::CopyMap)
                WithSource(QStringLiteral("Load Map"), [&] { LoadMap(dlg.SelectedMapId(), true); });
            else if (dlg.ChosenOption() == frmImportNew::CopyText)
                LoadFieldsFromText(dlg.PastedText());
        }
    }
    // Drops the object of the map copied from or opened before, so its rules do not pass to the
    // new one; the copied values live on in the widgets and reach the new object on saving.
    m_oMap = std::make_shared<Importmap>();
    ui->lblID->clear();
}

void frmImport::EditCampaignRules()
{
    frmImportCamp dlg(this);
    // The dialog gets the address of the rules inside m_oMap, not a copy, so m_oMap must not be
    // replaced while it is open, and the count afterwards reflects what was done there.
    dlg.SetRulesObject(&m_oMap->RulesObject());
    dlg.exec();
    if (m_oMap->RulesObject().Count() > 0)
        SelectCustomCampaign();
}
