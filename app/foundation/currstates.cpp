/*
 * Builds a stage through CreateNamed, with a callback that inserts on request.
 */
#include "currstates.h"

std::shared_ptr<CurrState> CurrStates::Create(bool isSystemtype, const QString &stateName, bool save)
{
    return CreateNamed(isSystemtype, stateName, [save](CurrState &s) {
        if (save)
            s.Save(true);
    });
}
