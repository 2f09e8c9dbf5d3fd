#include "mailclientfactory.h"

#include "enginesettings.h"
#include "twerror.h"

namespace Engine {

std::unique_ptr<IMail> CreateMailClient()
{
    switch (GetMailType()) {
    case 1:
    case 2:
        // The account's mail client is not part of the engine yet: say so instead of
        // pretending the mailbox was read or the mail sent.
        throw TwError(TwErr::Fail, QStringLiteral("CreateMailClient"),
                      QStringLiteral("Mail access through this account is not available yet."));
    default:
        return nullptr;
    }
}

} // namespace Engine
