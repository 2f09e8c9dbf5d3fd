#include "modsharedobject.h"

std::shared_ptr<Generalinfo> CurrentGeneralinfo;

std::shared_ptr<Generalinfo> GetCurrentGeneralinfo()
{
    return CurrentGeneralinfo;
}

void ReleaseCurrentGeneralinfo()
{
    CurrentGeneralinfo.reset();
}
