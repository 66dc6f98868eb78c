#pragma once

namespace Brask {

/// Lets content list the mail processor, and the toast service make mail toasts.
void RegisterAccountTypes();

}  // namespace Brask
