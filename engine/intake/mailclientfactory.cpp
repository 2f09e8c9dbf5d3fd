/*
 * Picks the client by the configured mail type; a type other than 1 or 2 gives null, which callers
 * must check.
 */
#include "mailclientfactory.h"

#include "enginesettings.h"
#include "inetmail.h"
#include "olmail.h"

namespace Engine {

std::unique_ptr<IMail> CreateMailClient()
{
    switch (GetMailType()) {
    case 1:
        return std::make_unique<OLMail>();
    case 2:
        return std::make_unique<INetMail>();
    default:
        return nullptr;
    }
}

} // namespace Engine
