/*
 * Runs a wizard that matches the columns of a text file to lead fields, then stores the match as a
 * map or imports the lines with it. OpenTextFile leads to ReadTextFile, which fills m_headings,
 * the preview grid and m_rows; ShowMatchingRows draws m_rows as combo boxes, and MatchingRowsShown
 * reads the user's picks back. An empty m_headings means no file was read, and the matching is
 * then locked. m_lMapID is 0 for a new map. Finish hands copies of picks and settings to a job on
 * another thread, whose end is told by ImportEnded.
 */
#include "frmimporttext.h"
#include "ui_frmimporttext.h"

#include "comboselect.h"
#include "delimitedreader.h"
#include "importmap.h"
#include "importmapcolumns.h"
#include "importmaps.h"
#include "jobrunner.h"
#include "messageservice.h"
#include "panelmgr.h"
#include "systemhelpers.h"
#include "twerror.h"
#include "waitcursor.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>

namespace {
const QString kCreateEntry = QStringLiteral(" Create New Map ......");
const QString kImportTextTitle = QStringLiteral("Tarnwick");
constexpr int kPreviewLines = 200;

// The order of the columns in SGGrid1; the grid is made with five columns to fit, and the last
// three carry data without being shown.
enum MatchColumn { FileColumn, Caption, Destination, CustomFlag, CustomId };

// The wait pointer for the length of a scope.
} // namespace

frmImportText::frmImportText(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmImportText>())
{
    ui->setupUi(this);
    m_oWiz = new PanelMgr(this);
    ui->cboDelimiter->addItems({QStringLiteral("Tab"), QStringLiteral("Comma")});
    ui->cboDelimiter->setCurrentIndex(0);
    // BeforeNext and AfterNext test panel numbers, so a change to this list has to be carried over
    // to them.
    for (QWidget *panel : {ui->fraBegin, ui->fraExportImport, ui->fraDirectory, ui->fraMap})
        m_oWiz->AddPanel(panel);
    m_oWiz->setCancelButton(ui->cmdCancel);
    m_oWiz->setFinishButton(ui->cmdFinish);
    m_oWiz->setNextButton(ui->cmdNext);
    m_oWiz->setPrevButton(ui->cmdBack);
    m_oWiz->setFinishEnabledOnAllPanels(false);
    m_oWiz->StartWizard();

    ui->SGGrid1->setColumnCount(5);
    ui->SGGrid1->setHorizontalHeaderLabels({QStringLiteral("File Column"), QStringLiteral("Field"),
                                            QStringLiteral("Destination"), QStringLiteral("Custom"),
                                            QStringLiteral("Id")});
    for (int c : {Destination, CustomFlag, CustomId})
        ui->SGGrid1->setColumnHidden(c, true);
    ui->SGGrid1->horizontalHeader()->setSectionResizeMode(FileColumn, QHeaderView::Stretch);
    ui->SGGrid1->horizontalHeader()->setSectionResizeMode(Caption, QHeaderView::Stretch);
    ui->SGGrid1->verticalHeader()->hide();
    ui->SGGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_mapMenu = new QMenu(this);
    QAction *remove = m_mapMenu->addAction(QStringLiteral("Delete"));
    remove->setObjectName(QStringLiteral("mnuDeleteMap"));
    connect(remove, &QAction::triggered, this, [this] { MessageService::Guard(this, [this] { DeleteMap(); }); });
    connect(ui->lstMaps, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QListWidgetItem *item = ui->lstMaps->currentItem();
        if (item && item->text() != kCreateEntry)
            m_mapMenu->popup(ui->lstMaps->viewport()->mapToGlobal(pos));
    });

    // A failure in the checks on leaving a panel is told, and the move goes ahead.
    connect(m_oWiz, &PanelMgr::BeforeNext, this, [this](int panel, bool &cancel) {
        ShowFailure(QMessageBox::Information, [&] { BeforeNext(panel, cancel); });
    });
    connect(m_oWiz, &PanelMgr::AfterNext, this, [this](int panel) {
        ShowFailure(QMessageBox::Critical, [&] { AfterNext(panel); });
    });
    connect(ui->cmdGetFile, &QPushButton::clicked, this,
            [this] { ShowFailure(QMessageBox::Information, [this] { ChooseTextFile(); }); });
    connect(ui->cmdFinish, &QPushButton::clicked, this, &frmImportText::Finish);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmImportText::AskToCancel);
    // activated comes from the user's choice alone, not from setCurrentIndex, so filling the box
    // does not raise the copy question. The delimiter box below relies on the same: setting it
    // from code does not read the file again.
    connect(ui->cboMaps, &QComboBox::activated, this, [this](int index) {
        MessageService::Guard(this, [&] { CopyMap(index); });
    });
    connect(ui->cboDelimiter, &QComboBox::activated, this, [this] {
        ShowFailure(QMessageBox::Information, [this] { DelimiterChanged(); });
    });

    MessageService::Guard(this, [this] {
        LoadCampaigns();
        LoadMapList();
    });
}

frmImportText::~frmImportText()
{
    // The import reports to this window: it is stopped and rolled back before the window goes.
    if (m_running) {
        // Set before the cancel, so that progress and end calls still on their way leave the
        // widgets alone.
        m_ending = true;
        JobRunner::Instance().Cancel();
        JobRunner::Instance().WaitForStop();
    }
}

void frmImportText::ShowFailure(QMessageBox::Icon icon, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const TwError &e) {
        MessageService::Show(this, {icon, kImportTextTitle, e.description(), QMessageBox::Ok});
    }
}

void frmImportText::reject()
{
    // The title bar's close discards everything without asking; an import running is only
    // given up when the user confirms it.
    if (m_running)
        AskToCancel();
    else
        QDialog::reject();
}

void frmImportText::AskToCancel()
{
    // One question at a time (Cancel and the close box both ask).
    if (m_asking || (m_running && m_stopAsked))
        return;
    const bool during = m_running;
    // The import waits at its next line while the user thinks: a Yes finds it unfinished.
    if (during)
        JobRunner::Instance().Hold();
    // The question runs its own event loop, so the import's end can arrive while it is open.
    // m_asking makes the end handler park the result in m_ended instead of showing a second box.
    m_asking = true;
    const bool yes = MessageService::Show(this, {QMessageBox::Information, QStringLiteral("Confirmation"),
                                                 QStringLiteral("Are you sure you wish to cancel?"),
                                                 QMessageBox::Yes | QMessageBox::No})
                     == QMessageBox::Yes;
    m_asking = false;
    if (!during) {
        if (yes)
            QDialog::reject();
        return;
    }
    if (m_running) {
        // Kept for the end handler, which closes the window if the answer was yes. It also holds
        // back a second question while the stop is under way.
        m_stopAsked = yes;
        JobRunner::Instance().Release(yes);
        return;
    }
    // The import ended while the question was open (it was past its last line, or Stop
    // ended it): its end is told now, answering the question.
    JobRunner::Instance().Release(false);
    // m_ended is set here: the handler that cleared m_running saw m_asking and stored the end in
    // the same call. It is copied out because the member is emptied before the end is told.
    const EndedImport ended = *m_ended;
    m_ended.reset();
    ImportEnded(ended, yes);
}

void frmImportText::LoadCampaigns()
{
    FillCampaignCodes(ui->cboCamp);
}

void frmImportText::LoadMapList()
{
    Importmaps maps;
    maps.Load(Importmaps::TextFileMaps, {3});
    ui->cboMaps->clear();
    ui->lstMaps->clear();
    ui->lstMaps->addItem(kCreateEntry);
    for (const auto &m : maps) {
        auto *item = new QListWidgetItem(m->Mapname());
        item->setData(Qt::UserRole, m->MapID());
        ui->lstMaps->addItem(item);
        ui->cboMaps->addItem(m->Mapname(), m->MapID());
    }
    ui->cboMaps->setCurrentIndex(-1);
    ui->lstMaps->setCurrentRow(0);
    ClearFileFields();
}

// Puts the fields back to no file and no map. Emptying m_headings matters most: the map box, the
// combo boxes and the fileRead setting in Finish go by it. The delimiter and m_lMapID are left
// alone.
void frmImportText::ClearFileFields()
{
    ui->SGGrid1->setRowCount(0);
    ui->SGGrid2->setRowCount(0);
    ui->SGGrid2->setColumnCount(0);
    m_headings.clear();
    m_rows.clear();
    ui->txtDirectory->clear();
    m_folder.clear();
    ui->txtDesc->clear();
    ui->chkAuto->setChecked(false);
    ui->chkInactive->setChecked(false);
    ui->cboCamp->setCurrentIndex(-1);
}

void frmImportText::DeleteMap()
{
    const QListWidgetItem *item = ui->lstMaps->currentItem();
    if (!item || item->text() == kCreateEntry)
        return;
    if (MessageService::Show(this, {QMessageBox::NoIcon, kImportTextTitle,
                                    QStringLiteral("Are you sure you wish to Delete this Mapping?"),
                                    QMessageBox::Yes | QMessageBox::No}) != QMessageBox::Yes)
        return;
    Importmaps().DeleteMaps(item->data(Qt::UserRole).toLongLong());
    LoadMapList();
}

QChar frmImportText::Delimiter() const
{
    return ui->cboDelimiter->currentText() == QLatin1String("Comma") ? QLatin1Char(',') : QLatin1Char('\t');
}

void frmImportText::ChooseTextFile()
{
    // Each entry is named by its pattern; the comma entry goes once the delimiter is chosen.
    const QString filter = m_nDelimiterKind == 0 ? QStringLiteral("(*.txt);;(*.csv);;(*.*)")
                                                 : QStringLiteral("(*.txt);;(*.*)");
    const QString path = MessageService::GetOpenFileName(this, QStringLiteral("Text File Import"), filter);
    if (path.isEmpty()) {
        // Leaving the file dialog without a file drops the path, so the check on leaving the panel
        // refuses until one is chosen. A preview already read stays.
        ui->txtDirectory->clear();
        m_folder.clear();
        return;
    }
    OpenTextFile(path);
}

void frmImportText::OpenTextFile(const QString &path)
{
    ui->txtDirectory->setText(path);
    m_folder = QFileInfo(path).absolutePath() + QLatin1Char('/');
    // A chosen file brings its own delimiter.
    ui->cboDelimiter->setCurrentIndex(TextLeadImport::FileDelimiter(path) == QLatin1Char(',') ? 1 : 0);
    // Comes after the delimiter box is set, because ReadTextFile splits by what the box shows.
    ReadTextFile(path);
}

void frmImportText::DelimiterChanged()
{
    // Another delimiter splits the file anew.
    const QString path = ui->txtDirectory->text();
    if (!TrimBlanks(path).isEmpty() && QFileInfo::exists(path))
        ReadTextFile(path);
}

// A malformed file or a failed open is told here and leaves the former headings, preview and
// matches in place; other errors go to the caller. A good read replaces all three, so picks made
// for an earlier file or delimiter are lost.
void frmImportText::ReadTextFile(const QString &path)
{
    WaitCursor wait;
    TextLeadImport::FilePreview preview;
    try {
        preview = TextLeadImport::ReadPreview(path, Delimiter(), kPreviewLines);
    } catch (const TwError &e) {
        if (e.number() == DelimitedReader::MalformedFile) {
            MessageService::Critical(this, kImportTextTitle, e.description());
            return;
        }
        if (e.number() != TwErr::Fail)
            throw;
        MessageService::Critical(this, kImportTextTitle, QStringLiteral("The file was not found"));
        return;
    }
    // With the wrong delimiter a line such as First,Last comes out as one heading; fewer than two
    // leaves everything as it was.
    if (preview.headings.size() < 2)
        return;
    m_headings = preview.headings;
    ui->SGGrid2->clear();
    ui->SGGrid2->setColumnCount(int(m_headings.size()));
    ui->SGGrid2->setHorizontalHeaderLabels(m_headings);
    ui->SGGrid2->setRowCount(int(preview.rows.size()));
    for (int r = 0; r < preview.rows.size(); ++r) {
        const QStringList &fields = preview.rows.at(r);
        // Bounded on both sides: with five headings, a line of three fields leaves two cells
        // empty, and a line of seven loses its last two in the preview.
        for (int c = 0; c < m_headings.size() && c < fields.size(); ++c)
            ui->SGGrid2->setItem(r, c, new QTableWidgetItem(fields.at(c)));
    }
    m_rows = TextLeadImport::MatchingRows();
    ShowMatchingRows();
}

// Rebuilds the grid from m_rows, so picks not yet copied back with MatchingRowsShown are lost.
void frmImportText::ShowMatchingRows()
{
    QStringList choices{TextLeadImport::NoColumn()};
    choices << m_headings;
    ui->SGGrid1->setUpdatesEnabled(false);
    ui->SGGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const auto &row = m_rows.at(r);
        auto *combo = new QComboBox(ui->SGGrid1);
        combo->setObjectName(QStringLiteral("cboFileColumn%1").arg(r));
        combo->addItems(choices);
        // A stored heading that the file lacks still shows, so a map keeps its pairs.
        if (!choices.contains(row.fileColumn))
            combo->addItem(row.fileColumn);
        // A box that cannot be edited ignores a text it does not list, which is why the missing
        // heading is added first.
        combo->setCurrentText(row.fileColumn);
        // Without a file there is nothing to match against: the stored pairs show as kept.
        combo->setEnabled(!m_headings.isEmpty());
        // The table takes ownership of the box and discards the one that stood in the cell before.
        ui->SGGrid1->setCellWidget(r, FileColumn, combo);
        ui->SGGrid1->setItem(r, Caption, new QTableWidgetItem(row.caption));
        ui->SGGrid1->setItem(r, Destination, new QTableWidgetItem(row.destination));
        ui->SGGrid1->setItem(r, CustomFlag, new QTableWidgetItem(row.custom ? QStringLiteral("1") : QString()));
        ui->SGGrid1->setItem(r, CustomId, new QTableWidgetItem(row.custom ? QString::number(row.customId) : QString()));
    }
    ui->SGGrid1->setUpdatesEnabled(true);
    ui->cboMaps->setEnabled(!m_headings.isEmpty() && !m_running);
}

// The combo boxes hold the user's picks, m_rows what was last drawn. Rows beyond the grid keep
// their stored value, so with an undrawn grid this returns m_rows unchanged.
QList<TextLeadImport::FieldRow> frmImportText::MatchingRowsShown() const
{
    QList<TextLeadImport::FieldRow> rows = m_rows;
    for (int r = 0; r < rows.size() && r < ui->SGGrid1->rowCount(); ++r) {
        if (const auto *combo = qobject_cast<const QComboBox *>(ui->SGGrid1->cellWidget(r, FileColumn)))
            rows[r].fileColumn = combo->currentText();
    }
    return rows;
}

void frmImportText::ApplyMap(qint64 mapId)
{
    Importmaps maps;
    maps.Load(Importmaps::OneMap, {mapId});
    if (maps.Count() == 0)
        return;
    Importmap &map = *maps.Item(1);
    map.LoadMapColumnObjects();
    QList<std::pair<QString, QString>> pairs;
    for (const auto &pair : map.MapColumnObjects())
        pairs.append({pair->Sourcecolname(), pair->Destcolname()});
    // The picks on screen are taken over first, since ShowMatchingRows below redraws from m_rows
    // and would lose them.
    m_rows = MatchingRowsShown();
    if (m_rows.isEmpty())
        m_rows = TextLeadImport::MatchingRows();
    TextLeadImport::ApplyMapColumns(m_rows, pairs, m_headings);
    ShowMatchingRows();
}

void frmImportText::CopyMap(int index)
{
    if (index < 0)
        return;
    if (MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("Copy?"),
                                    QStringLiteral("Are you sure you want to Copy the Columns from this Mapping?"),
                                    QMessageBox::Yes | QMessageBox::No}) != QMessageBox::Yes)
        return;
    // Takes over the column pairs alone; m_lMapID, description and campaign stay those of the map
    // being edited.
    ApplyMap(ui->cboMaps->itemData(index).toLongLong());
    ui->SGGrid1->setFocus();
}

void frmImportText::BeforeNext(int panel, bool &cancel)
{
    if (panel == 2) {
        const QListWidgetItem *item = ui->lstMaps->currentItem();
        if (!item || item->text() == kCreateEntry) {
            // A new map starts from empty fields, also when the user went back after a stored map
            // had been loaded.
            ClearFileFields();
            m_lMapID = 0;
        } else {
            m_lMapID = item->data(Qt::UserRole).toLongLong();
        }
        return;
    }
    if (panel != 3)
        return;
    // 0 until this panel is first left, then 1 for comma and 2 for tab. ChooseTextFile drops its
    // comma pattern once it is not 0, and Finish reads it for the map's tab setting.
    m_nDelimiterKind = ui->cboDelimiter->currentText() == QLatin1String("Comma") ? 1 : 2;
    // Refusing does not end the checks, so a panel with nothing filled in brings up one box after
    // another; a single refusal is enough to stop the move.
    auto refuse = [&](const QString &text, const QString &title, QMessageBox::Icon icon = QMessageBox::NoIcon) {
        MessageService::Show(this, {icon, title, text, QMessageBox::Ok});
        cancel = true;
    };
    const QString required = QStringLiteral("Description Required");
    if (TrimBlanks(ui->txtDesc->text()).isEmpty())
        refuse(QStringLiteral("Please enter a description for this Mapping"), required);
    if (ui->cboCamp->currentIndex() < 0)
        refuse(QStringLiteral("Please select an Ad Campaign for this Mapping"), required);
    if (TrimBlanks(ui->txtDirectory->text()).isEmpty())
        refuse(QStringLiteral("Please enter the full Path of the File"), required);
    // A map with id 12 and no file lines gets a note and goes on, so its matches can be saved;
    // with id 0 there is nothing stored to keep, and the move is refused.
    const bool noData = ui->SGGrid2->rowCount() == 0;
    if (noData && m_lMapID > 0)
        MessageService::Show(this, {QMessageBox::NoIcon, QStringLiteral("No File Found"),
                                    QStringLiteral("Please note: \r\nAlthough the listed file was not found your Mappings will be stored"),
                                    QMessageBox::Ok});
    if (noData && m_lMapID == 0)
        refuse(QStringLiteral("No file found"), QStringLiteral("Can NOT Import"), QMessageBox::Critical);
}

void frmImportText::AfterNext(int panel)
{
    if (panel != 3 || m_lMapID <= 0)
        return;
    WaitCursor wait;
    Importmaps maps;
    maps.Load(Importmaps::OneMap, {m_lMapID});
    ClearFileFields();
    if (maps.Count() == 0)
        return;
    const Importmap &map = *maps.Item(1);
    // Set before ReadTextFile, which splits the file by this box. Any stored value other than TAB
    // shows as comma.
    ui->cboDelimiter->setCurrentIndex(map.Searchon() == QLatin1String("TAB") ? 0 : 1);
    SelectComboByText(ui->cboCamp, map.LeadCode());
    ui->chkInactive->setChecked(map.Inactive());
    ui->chkAuto->setChecked(map.Autosearch());
    ui->txtDesc->setText(map.Mapname());
    const QString path = TrimBlanks(map.Lasttextfilename());
    ui->txtDirectory->setText(path);
    m_folder = map.Searchfortext();
    // A stored "C:/leads/;" becomes "C:/leads/", the form OpenTextFile gives m_folder.
    if (m_folder.endsWith(QLatin1Char(';')))
        m_folder.chop(1);
    // A file that is gone is told; a file that cannot be read is told as when chosen, and
    // the map's pairs show all the same.
    ShowFailure(QMessageBox::Information, [&] { ReadTextFile(path); });
    // Without its file the map still shows its pairs, and Finish keeps them as stored.
    if (m_rows.isEmpty())
        m_rows = TextLeadImport::MatchingRows();
    // Runs after the read, because a good read replaces m_rows with fresh matches that would wipe
    // the stored pairs.
    ApplyMap(m_lMapID);
}

void frmImportText::SetRunning(bool running)
{
    m_running = running;
    // Finish and Cancel are not in the list: Finish has already turned its button off and
    // ImportEnded turns it on again after a failure or stop, while Cancel has to stay live to stop
    // the import.
    for (QWidget *w : {static_cast<QWidget *>(ui->cmdBack), static_cast<QWidget *>(ui->cboMaps),
                       static_cast<QWidget *>(ui->SGGrid1),
                       static_cast<QWidget *>(ui->chkJustMap)})
        w->setEnabled(!running);
    // Comes after the loop, which would otherwise open the map box even when no file was read.
    ui->cboMaps->setEnabled(!running && !m_headings.isEmpty());
}

void frmImportText::Finish()
{
    // Every way out that does not start the job has to turn the button on again.
    ui->cmdFinish->setEnabled(false);
    // Read here, on the window's thread: the job gets copies, as widgets must not be touched from
    // another thread.
    const QList<TextLeadImport::FieldRow> rows = MatchingRowsShown();
    const QString none = TextLeadImport::NoColumn();
    // The first two matching rows are the first and last name; both need a file column.
    if (rows.size() < 2 || rows.at(0).fileColumn == none || rows.at(1).fileColumn == none) {
        MessageService::Critical(this, QStringLiteral("Can NOT Import leads without Names"),
                                 QStringLiteral("All Leads must have at least a First and Last Name"));
        ui->cmdFinish->setEnabled(true);
        return;
    }
    // A stored map whose file is gone, or whose file holds no data line, is saved, not
    // imported: nothing would be imported, and saying so would report a failure as success.
    const bool justMap = ui->chkJustMap->isChecked() || ui->SGGrid2->rowCount() == 0;
    // The question is whether to send: the imported leads are assigned either way, as every
    // new lead is, and Yes also queues each lead a rule gave to a rep for him.
    bool send = false;
    if (!justMap)
        send = MessageService::Show(this, {QMessageBox::Information, QStringLiteral("Assign and Send"),
                                           QStringLiteral("If you have Lead Assignmnents set, would you like to send these leads to sales reps?"),
                                           QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
    TextLeadImport::MapSettings map;
    map.mapId = m_lMapID;
    map.description = ui->txtDesc->text();
    map.path = ui->txtDirectory->text();
    map.folder = m_folder;
    map.tab = m_nDelimiterKind != 1;
    map.campaign = ui->cboCamp->currentText();
    map.autoScan = ui->chkAuto->isChecked();
    map.inactive = ui->chkInactive->isChecked();
    map.fileRead = !m_headings.isEmpty();

    // The import runs on the job runner's thread with its own connection, in one
    // transaction; the wizard stays live and shows the progress it posts.
    auto outcome = std::make_shared<TextLeadImport::Outcome>();
    const bool started = JobRunner::Instance().Start(
        JobRunner::Job::TextImport,
        [this, rows, delimiter = Delimiter(), map, justMap, send, outcome](JobContext &job) {
            // Waits until the window has shown the start, so a stop asked for meanwhile is
            // seen before the first line.
            job.Progress(0, 100);
            *outcome = TextLeadImport::Finish(
                rows, delimiter, map, justMap, true,
                [this, &job](const QString &label, qint64 done, qint64 total) {
                    // 50 done of 200 gives 250 here, so the window's bar moves to 250 and the
                    // runner is told 25 of 100. A total of 0 gives 0 instead of a division by
                    // zero.
                    const int permille = total > 0 ? int(done * 1000 / total) : 0;
                    // Told from inside the transaction: posted, never waited for.
                    job.PostProgress(permille / 10, 100);
                    // The job's thread may not touch the label or the bar, so the update is queued
                    // to the window's thread.
                    QMetaObject::invokeMethod(this, [this, label, permille] {
                        if (m_ending)
                            return;
                        ui->lblProg->setText(label);
                        ui->prgImport->setValue(permille);
                    }, Qt::QueuedConnection);
                },
                {.stop = [&job] { return job.Cancelled(); },
                 .holdAsked = [&job] { return job.HoldAsked(); },
                 .held = [&job] { return job.Held(); }},
                send);
        },
        [this, outcome, justMap](const JobOutcome &result) {
            if (m_ending)
                return;
            // Cleared before the end is told: AskToCancel reads m_running to see whether the
            // import ended under its question.
            SetRunning(false);
            const EndedImport ended{*outcome, result.failure, justMap};
            // No box on top of the open question: its answer tells the end.
            if (m_asking)
                m_ended = ended;
            else
                ImportEnded(ended, m_stopAsked);
        });
    if (!started) {
        ui->cmdFinish->setEnabled(true);
        MessageService::Information(this, kImportTextTitle,
                                    QStringLiteral("Please wait until the work that runs now is done, then try again."));
        return;
    }
    m_stopAsked = false;
    SetRunning(true);
}

// closing is the user's yes to the cancel question. A failed or stopped import leaves the wizard
// open for another try unless closing is set; a finished one accepts the dialog either way,
// because its work is kept.
void frmImportText::ImportEnded(const EndedImport &ended, bool closing)
{
    const TextLeadImport::Outcome &outcome = ended.outcome;
    const QString &failure = ended.failure;
    m_stopAsked = false;
    if (!failure.isEmpty() || outcome.stopped) {
        ui->lblProg->clear();
        ui->prgImport->setValue(0);
        ui->cmdFinish->setEnabled(true);
        MessageService::Information(this, kImportTextTitle,
                                    failure.isEmpty() ? QStringLiteral("The import was stopped. No lead was imported.")
                                                      : failure);
        if (closing)
            QDialog::reject();
        return;
    }
    // An import that finished before the user chose to cancel is kept, and told as such.
    m_leadsToSend = outcome.send && outcome.sending.ToSend();
    // A yes that came too late is answered with a text of its own; without one, a map saved
    // without importing ends with no box.
    if (closing)
        MessageService::Information(this, QStringLiteral("Tarnwick Text Import Function"),
                                    TextLeadImport::TooLateText(outcome, ended.justMap));
    else if (!ended.justMap)
        MessageService::Information(this, QStringLiteral("Tarnwick Text Import Function"),
                                    TextLeadImport::ResultText(outcome));
    accept();
}
