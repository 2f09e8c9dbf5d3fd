#pragma once
// Finds leads by last-name prefix, first-name prefix or exact tracking number, among the
// leads the signed-in user may see, and lets the user pick one to open. Deleted and
// archived leads are found only with "Include Inactive Leads" ticked.
//
// Use: frmSearch dlg(this); dlg.exec(); if (!dlg.IsCancelled()) open dlg.SelectedLeadID();

#include <QDialog>
#include <memory>

namespace Ui {
class frmSearch;
}
class QTableWidget;

class frmSearch : public QDialog
{
    Q_OBJECT
public:
    explicit frmSearch(QWidget *parent = nullptr);
    ~frmSearch() override;

    bool IsCancelled() const { return m_cancelled; }
    qint64 SelectedLeadID() const { return m_selectedLeadId; }
    QTableWidget *SGGrid1() const;

    // The result grid's columns.
    enum Column { ColRegion, ColLastName, ColFirstName, ColAddress, ColLeadId };

private:
    void onSearch();
    void onRowActivated();

    std::unique_ptr<Ui::frmSearch> ui;
    bool m_cancelled = true;
    qint64 m_selectedLeadId = 0;
};
