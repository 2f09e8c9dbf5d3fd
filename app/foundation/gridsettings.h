#pragma once
// The per-user choice of the column that groups the lead grid: three "Grid Settings" keys
// ("Region", "Rep", "Status", each "1" or "0") under the installation kind's settings name.

#include <QString>

class GridSettings
{
public:
    enum Grouping { NoGrouping, ByRegion, ByRep, ByStatus };

    // "TWNAGENTS" for a sales installation, "TWNAGENT" for a manager one.
    static QString Application();
    // The grid's rule: the first key holding "1" in the order Region, Rep, Status.
    static Grouping Stored();
    // The grouping dialog's rule: the last key holding "1" in that order.
    static Grouping Chosen();
    // "1" for the chosen key, "0" for the other two.
    static void Save(Grouping grouping);
};
