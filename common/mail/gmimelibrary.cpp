#include "gmimelibrary.h"

// Qt's "signals" keyword clashes with a GLib member name.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")
#include <mutex>

void GMimeLibrary::EnsureInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}
