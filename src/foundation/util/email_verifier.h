#pragma once

#include <string_view>

namespace Brask::EmailVerifier {

/// The check of the sign-in screens. It ignores case, and tests an international domain in its ASCII form.
bool IsValidEmail(std::string_view address);
/// A looser check: a lower-case address somewhere in a text without white space.
bool IsValidEmailOld(std::string_view address);

}  // namespace Brask::EmailVerifier
