#pragma once
// The grid's folder lists read in parts, for a grid that fetches only the rows it shows:
// the folder's ordered lead ids with the values it groups by as codes, the rows of given
// leads, and one column of every lead. Same rows and order as Leads::LoadArrayA, M and S.

#include "rowarray.h"

#include <QList>
#include <QStringList>
#include <vector>

namespace LeadFolderPages {

// A folder as browsing needs it: the lead ids in the folder list's order and, per lead,
// codes of status, region code and rep name, each an index into its list of texts.
struct FolderIndex
{
    std::vector<qint64> ids;
    std::vector<qint32> status, region, rep;
    QStringList statusTexts, regionTexts, repNames;
};

// Read from the index without visiting the lead rows. Refused and raised as the role's
// folder list (LoadArrayA, M or S) would be.
FolderIndex LoadIndex(long role, int folder);
// The folder list's 13 columns of the given leads, in no particular order; a lead gone
// meanwhile is missing.
RowArray LoadRows(const QList<qint64> &leadIds);
// Lead id and one folder list column (by position) of every lead of the folder.
RowArray LoadColumn(long role, int folder, int column);

} // namespace LeadFolderPages
