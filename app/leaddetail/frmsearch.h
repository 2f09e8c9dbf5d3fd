#pragma once
// Finds leads by last-name prefix, first-name prefix or exact tracking number, among the
// leads the signed-in user may see, and lets the user pick one to open. Deleted and
// archived leads are found only with "Include Inactive Leads" ticked.
//
// Use: frmSearch dlg(this); dlg.exec(); if (!dlg.IsCancelled()) open dlg.SelectedLeadID();

#include <QDialog>
#include <QTimer>
#include <QVariant>
#include <memory>

namespace Ui {
class frmSearch;
}
class QTableWidget;
class RowArray;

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

    // A search shows its first rows at once and adds the rest a page at a time while the
    // window goes on answering; true once every match of the last search is listed.
    bool IsComplete() const { return !m_more.isActive() && !m_pending; }
    static constexpr int kFirstRows = 100;
    static constexpr int kPageRows = 1000;

private:
    void onSearch();
    void onMore();
    // The next rows of the current search, and their adding to the grid, which returns
    // false when the search has no more.
    RowArray fetch(int limit);
    bool append(const RowArray &rows, int limit);
    void onRowActivated();

    std::unique_ptr<Ui::frmSearch> ui;
    bool m_cancelled = true;
    qint64 m_selectedLeadId = 0;

    // The search being listed and where its next page starts.
    struct Criteria
    {
        QString first, last, tracking;
        bool includeInactive = false;
    } m_criteria;
    QVariant m_afterLastName;
    qint64 m_afterLeadId = 0;
    bool m_pending = false;
    QTimer m_more;
};
