/*
 * Searches leads and lists the matches page by page without blocking the window. onSearch checks
 * the input, resets the position and shows the first rows; while a page comes back full, a timer
 * calls onMore for the next one. fetch reads from the position held in m_afterLastName and
 * m_afterLeadId, and append moves that position on, so the two have to alternate. Activating a row
 * stores its lead id and closes the dialog.
 */
#include "frmsearch.h"
#include "ui_frmsearch.h"

#include "leads.h"
#include "messageservice.h"

#include <QHeaderView>

frmSearch::frmSearch(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ui(std::make_unique<Ui::frmSearch>())
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    QHeaderView *header = ui->SGGrid1->horizontalHeader();
    header->resizeSection(ColRegion, 90);
    header->resizeSection(ColLastName, 110);
    header->resizeSection(ColFirstName, 100);
    header->resizeSection(ColAddress, 240);
    connect(ui->cmdSearch, &QPushButton::clicked, this, &frmSearch::onSearch);
    // A single shot with no delay runs once the waiting events are handled, so clicks and repaints
    // get their turn between pages; each full page starts it again.
    m_more.setSingleShot(true);
    m_more.setInterval(0);
    connect(&m_more, &QTimer::timeout, this, &frmSearch::onMore);
    // A closed window reads no more rows.
    connect(this, &QDialog::finished, &m_more, &QTimer::stop);
    // A double-click or Enter on a row picks it.
    connect(ui->SGGrid1, &QTableWidget::activated, this, &frmSearch::onRowActivated);
}

frmSearch::~frmSearch() = default;

QTableWidget *frmSearch::SGGrid1() const
{
    return ui->SGGrid1;
}

void frmSearch::onSearch()
{
    const QString last = ui->txtLName->text();
    const QString first = ui->txtFName->text();
    const QString tracking = ui->txtTracking->text();
    if (last.isEmpty() && first.isEmpty() && tracking.isEmpty()) {
        MessageService::Critical(this, QStringLiteral("Can NOT perform search"),
                                 QStringLiteral("Please enter valid search criteria"));
        return;
    }
    // The previous listing has to stop before the criteria and position change, or a waiting
    // onMore would add rows of the new search below the old ones.
    m_more.stop();
    m_pending = false;
    m_criteria = {first, last, tracking, ui->chkDead->isChecked()};
    m_afterLastName = QVariant();
    m_afterLeadId = 0;
    MessageService::Guard(this, [&] {
        // A search that fails leaves the grid as it was.
        const RowArray rows = fetch(kFirstRows);
        ui->SGGrid1->setRowCount(0);
        m_pending = append(rows, kFirstRows);
        if (ui->SGGrid1->rowCount() > 0)
            ui->SGGrid1->setCurrentCell(0, ColLastName);
        if (m_pending)
            m_more.start();
    });
}

void frmSearch::onMore()
{
    m_pending = false;
    MessageService::Guard(this, [&] {
        m_pending = append(fetch(kPageRows), kPageRows);
        if (m_pending)
            m_more.start();
    });
}

RowArray frmSearch::fetch(int limit)
{
    Leads leads;
    qint64 count = 0;
    return leads.Search(count, m_criteria.first, m_criteria.last, m_criteria.tracking, m_criteria.includeInactive,
                        limit, m_afterLastName, m_afterLeadId);
}

bool frmSearch::append(const RowArray &rows, int limit)
{
    const int count = rows.RowCount();
    QTableWidget *grid = ui->SGGrid1;
    const int start = grid->rowCount();
    grid->setRowCount(start + int(count));
    const auto text = [&rows](const char *column, int row) {
        return rows.Value(QString::fromLatin1(column), row).toString();
    };
    for (int r = 0; r < int(count); ++r) {
        const QString address = text("address1", r) + QLatin1Char(' ') + text("city", r) + QLatin1Char(' ')
            + text("state", r) + QLatin1Char(' ') + text("zip", r);
        const QStringList cells{text("regioncode", r), text("lname", r), text("fname", r), address,
                                text("leadid", r)};
        for (int c = 0; c < cells.size(); ++c)
            grid->setItem(start + r, c, new QTableWidgetItem(cells[c]));
    }
    // A short page means the end. With 250 matches the first page brings 100 of 100 and goes on;
    // the next brings 150 of 1000 and stops. With exactly 100 matches, a further, empty page ends
    // the listing.
    if (count < limit)
        return false;
    // Several leads can share a last name, so the lead id is kept with it to mark the exact row
    // where this page ended.
    m_afterLastName = rows.Value(QStringLiteral("lname"), int(count) - 1);
    m_afterLeadId = rows.Value(QStringLiteral("leadid"), int(count) - 1).toLongLong();
    return true;
}

void frmSearch::onRowActivated()
{
    QTableWidget *grid = ui->SGGrid1;
    if (grid->rowCount() == 0 || grid->currentRow() < 0)
        return;
    // The id is read back from the text of its grid cell, so append must keep its cells in the
    // order of the Column enum.
    m_selectedLeadId = grid->item(grid->currentRow(), ColLeadId)->text().toLongLong();
    m_cancelled = false;
    accept();
}
