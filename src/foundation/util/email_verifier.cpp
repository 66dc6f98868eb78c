/*
 * Checks the form of email addresses with two patterns built from one template.
 */
#include "foundation/util/email_verifier.h"

#include "core/idna.h"
#include "core/pattern.h"

namespace Brask::EmailVerifier {
namespace {

constexpr std::string_view Atom = "[a-z0-9!#$%&'*+/=?^_`{|}~-]";
constexpr std::string_view Label = "[a-z0-9](?:[a-z0-9-]*[a-z0-9])?";

std::string AddressStartingWith(std::string_view first) {
    return fmt::format(R"({0}{1}*(?:\.{1}+)*@(?:{2}\.)+{2})", first, Atom, Label);
}

}  // namespace

bool IsValidEmail(std::string_view address) {
    static const Pattern pattern(AddressStartingWith("[a-z0-9]"), /*ignoreCase=*/true);
    const size_t at = address.find('@');
    if (at == std::string_view::npos) return false;
    const auto domain = DomainToAscii(address.substr(at + 1));
    // Only the part after the first "@" is converted; the local part is matched as typed.
    return domain && pattern.IsFullMatch(String(address.substr(0, at + 1)) + *domain);
}

bool IsValidEmailOld(std::string_view address) {
    static const Pattern pattern(AddressStartingWith(Atom));
    return pattern.IsMatch(address) && address.find_first_of(WhiteSpace) == std::string_view::npos;
}

}  // namespace Brask::EmailVerifier
