#pragma once
// The read-only panel that shows, for each user the signed-in user may see, how many of
// that user's leads are in each status. Rebuilt from the database at every refresh.

#include "propertypanel.h"

#include <memory>

class Reps;

class RepStatsPanel : public PropertyPanel
{
    Q_OBJECT
public:
    explicit RepStatsPanel(QWidget *parent = nullptr);
    ~RepStatsPanel() override;

    // The window's user collection, which the refresh reloads with the role's users so
    // the commands find them there. Without one the panel uses its own.
    void SetReps(Reps *reps);

    // One heading per user of the role ("HDR" + rep id), then a line per status
    // ("S" + rep id + "~" + status) with the count, or a red "No leads found". Raises
    // its errors with the source "RefreshRepStats".
    void RefreshRepStats();
    // RefreshRepStats showing an error in the standard error box; false when it failed.
    bool TryRefreshRepStats();
    // One heading "My Stats" over all leads.
    void RefreshMyStats();
    void Clear() { RemoveAll(); }

    // The caption of a status line whose leads name no known status.
    static QString NoStatusCaption();

private:
    // The status lines of rows [from, to) of stats, whose status and count columns start
    // at firstColumn.
    void addStatusLines(const QString &keyPrefix, const class RowArray &stats, int firstColumn, int from, int to);

    std::unique_ptr<Reps> m_ownReps;
    Reps *m_reps = nullptr;
};
