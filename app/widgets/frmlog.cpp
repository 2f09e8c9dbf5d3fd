/*
 * Shows the mail log in a grid that is filled once, when the dialog is built. MailLog::Load hands
 * each entry to a callback that appends a row, so the grid keeps the order of the load. Clearing
 * asks first, empties the log and closes the window, so the grid needs no reload.
 */
#include "frmlog.h"

#include "maillog.h"
#include "messageservice.h"
#include "twerror.h"
#include "ui_frmlog.h"

#include <QHeaderView>
#include <QLocale>
#include <QShortcut>

namespace {
// The numbers are the grid's column positions, shared by the header set-up and LoadLog; a change
// of order must match the form's headings.
enum Column { ColMark = 0, ColEvent = 1, ColDate = 2, ColActivity = 3 };

QTableWidgetItem *Cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Leaving out ItemIsEditable makes the cell read-only while it can still be selected.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}
} // namespace

frmLog::frmLog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::frmLog>())
{
    ui->setupUi(this);
    QHeaderView *header = ui->SGGrid1->horizontalHeader();
    header->setSectionResizeMode(ColMark, QHeaderView::Fixed);
    header->resizeSection(ColMark, 12);
    header->setSectionResizeMode(ColEvent, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColDate, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColActivity, QHeaderView::Stretch);
    ui->SGGrid1->verticalHeader()->hide();
    // Follows the dialog's font, so larger text still fits; the rows LoadLog inserts take this
    // height.
    ui->SGGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    ui->SGGrid1->setWordWrap(false);

    // onClear has no handler of its own, unlike LoadLog, so it runs inside Guard.
    connect(ui->cmdClear, &QPushButton::clicked, this, [this] { MessageService::Guard(this, [&] { onClear(); }); });
    connect(ui->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Esc closes the window from any control, the grid included.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QDialog::reject);

    LoadLog();
}

frmLog::~frmLog() = default;

void frmLog::LoadLog()
{
    const QLocale locale;
    QTableWidget *grid = ui->SGGrid1;
    // Emptied first, so that a repeated load would not double the rows.
    grid->setRowCount(0);
    try {
        MailLog::Load([&](const MailLog::Entry &entry) {
            // The count before the insert is the new row's index: with 3 rows present, the entry
            // goes to row 3.
            const int row = grid->rowCount();
            grid->insertRow(row);
            grid->setItem(row, ColMark, Cell(QString()));
            grid->setItem(row, ColEvent, Cell(entry.iserr ? QStringLiteral("Error") : QStringLiteral("Status")));
            grid->setItem(row, ColDate,
                          Cell(locale.toString(entry.actiondate.date(), QLocale::ShortFormat) + QLatin1Char(' ')
                               + entry.actiondate.time().toString(QStringLiteral("HH:mm:ss"))));
            QTableWidgetItem *activity = Cell(entry.action);
            // A long error text is cut at the column's edge; the tip shows it whole.
            activity->setToolTip(entry.action);
            grid->setItem(row, ColActivity, activity);
        });
    } catch (const TwError &e) {
        // The rows read before the failure stay in the grid.
        MessageService::Critical(this, QStringLiteral("Tarnwick"), e.description());
    }
}

void frmLog::onClear()
{
    if (MessageService::Show(this, {QMessageBox::Information, QStringLiteral("Confirmation"),
                                    QStringLiteral("Are you sure you wish to Clear the Email Log?"),
                                    QMessageBox::Yes | QMessageBox::No})
        != QMessageBox::Yes)
        return;
    // Should Clear throw, accept is skipped and the window stays open with its rows.
    MailLog::Clear();
    accept();
}
