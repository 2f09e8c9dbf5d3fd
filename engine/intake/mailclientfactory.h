#pragma once
// Makes the mail client the settings row asks for, a new one for every operation.

#include "imail.h"

#include <memory>

namespace Engine {

// The client of the settings' mail type, or none when no mail account is set up. Reading
// the settings row may fail; the failure goes to the caller.
std::unique_ptr<IMail> CreateMailClient();

} // namespace Engine
