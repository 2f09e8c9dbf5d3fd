/*
 * Names the table and columns that CurrState's store and delete calls use.
 */
#include "currstate.h"

const LookupTable &CurrState::Table()
{
    static const LookupTable t{.table = QStringLiteral("state"), .key = QStringLiteral("statename"),
                               .other = QStringLiteral("issystemtype")};
    return t;
}
