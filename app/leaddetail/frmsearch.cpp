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
    MessageService::Guard(this, [&] {
        Leads leads;
        qint64 count = 0;
        const RowArray rows = leads.Search(count, first, last, tracking, ui->chkDead->isChecked());
        QTableWidget *grid = ui->SGGrid1;
        grid->setRowCount(0);
        grid->setRowCount(int(count));
        const auto text = [&rows](const char *column, int row) {
            return rows.Value(QString::fromLatin1(column), row).toString();
        };
        for (int r = 0; r < int(count); ++r) {
            const QString address = text("address1", r) + QLatin1Char(' ') + text("city", r) + QLatin1Char(' ')
                + text("state", r) + QLatin1Char(' ') + text("zip", r);
            const QStringList cells{text("regioncode", r), text("lname", r), text("fname", r), address,
                                    text("leadid", r)};
            for (int c = 0; c < cells.size(); ++c)
                grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        if (count > 0)
            grid->setCurrentCell(0, ColLastName);
    });
}

void frmSearch::onRowActivated()
{
    QTableWidget *grid = ui->SGGrid1;
    if (grid->rowCount() == 0 || grid->currentRow() < 0)
        return;
    m_selectedLeadId = grid->item(grid->currentRow(), ColLeadId)->text().toLongLong();
    m_cancelled = false;
    accept();
}
