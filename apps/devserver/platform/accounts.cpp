#include "devserver/platform/accounts.h"

#include "core/clock.h"

namespace Brask::DevServer::Platform {
namespace {

constexpr size_t TOKEN_LENGTH = 64;
constexpr size_t MAX_EMAIL_LENGTH = 254;
constexpr int CODE_LIFETIME_SECONDS = 600;
/// After this many wrong codes for an address, each further one makes its next sign-in wait, twice as long as the
/// one before, up to the longest wait. Asking for a new code never waits, so the owner is never locked out.
constexpr int FREE_WRONG_CODES = 4;
constexpr int FIRST_WAIT_SECONDS = 2;
constexpr int LONGEST_WAIT_SECONDS = 5 * 60;

std::string DigestOf(std::string_view token) {
    return ToHex(Sha256(AsBytes(token))).Str();
}

/// Control characters are refused too, since the address is printed.
std::string ReadEmail(const Call& call) {
    const std::string email = ToLower(Trim(call.Text("email"))).Str();
    const size_t at = email.find('@');
    const bool isPrintable = std::ranges::all_of(email, [](unsigned char each) { return each > ' ' && each != 0x7F; });
    if (!isPrintable || email.size() > MAX_EMAIL_LENGTH || at == 0 || at == email.npos || at + 1 == email.size()) {
        throw Refusal(AccountError::InvalidEmailFormat, "That is not an e-mail address.");
    }
    return email;
}

String NewCode() {
    uint64_t number = 0;
    for (const uint8_t byte : RandomBytes(sizeof(number))) number = number << 8 | byte;
    return fmt::format("{:06}", number % 1'000'000);
}

}  // namespace

Accounts::Accounts(Store& store, const Path& file, PlatformBackend::CodeSender sendCode)
    : m_state(store, file,
              {{"personaByEmail", Json::object()}, {"personaByToken", Json::object()}, {"names", Json::object()}}),
      m_sendCode(std::move(sendCode)) {}

String Accounts::PersonaOf(std::string_view token) const {
    if (token.size() != TOKEN_LENGTH || !FromHex(token)) return {};
    return m_state["personaByToken"].value(DigestOf(token), PersonaIdOfToken(token).Str());
}

std::string Accounts::DisplayName(const std::string& personaId) const {
    return m_state["names"].value(personaId, "");
}

void Accounts::SetDisplayName(const std::string& personaId, const std::string& name) {
    m_state["names"][personaId] = name;
    m_state.Save();
}

Json Accounts::RequestCode(const Call& call) {
    const std::string email = ReadEmail(call);
    const auto birthdate = DateTime::TryParse(call.Text("birthdate"));
    if (!birthdate) throw Refusal(AccountError::InvalidDateFormat, "The birth date is not a date.");
    if (*birthdate > Clock::LocalNow().AddYears(-MINIMUM_AGE)) {
        throw Refusal(AccountError::UserUnderage, "The player is too young for an account.");
    }
    const IssuedCode issued{NewCode(), Clock::UtcNow().AddSeconds(CODE_LIFETIME_SECONDS)};
    m_codes[email] = issued;
    m_sendCode(email, issued.Code);
    return Json::object();
}

Json Accounts::SignIn(const Call& call) {
    const std::string email = ReadEmail(call);
    RedeemCode(email, Trim(call.Text("code")));

    const String token = NewToken();
    Json& personaByEmail = m_state["personaByEmail"];
    if (!personaByEmail.contains(email)) {
        // A persona belongs to one address; a second address on the same device starts afresh.
        const std::string adopted = HasAccount(call.Caller) ? PersonaIdOfToken(token).Str() : call.Caller;
        personaByEmail[email] = adopted;
    }
    const Json& personaId = personaByEmail.at(email);
    m_state["personaByToken"][DigestOf(token)] = personaId;
    m_state.Save();
    return {{"personaId", personaId}, {"token", token}};
}

void Accounts::RedeemCode(const std::string& email, std::string_view code) {
    CheckNotLocked(email);
    const auto found = m_codes.find(email);
    if (found == m_codes.end() || Clock::UtcNow() > found->second.Expiry) {
        throw Refusal(AccountError::AccessDenied, "No code is waiting for that address.");
    }
    if (!SecretsEqual(found->second.Code, code)) {
        Guesses& guesses = m_guesses[email];
        const int waits = ++guesses.Wrong - FREE_WRONG_CODES;
        if (waits > 0) {
            const int64_t seconds =
                waits > 16 ? LONGEST_WAIT_SECONDS
                           : std::min<int64_t>(int64_t{FIRST_WAIT_SECONDS} << (waits - 1), LONGEST_WAIT_SECONDS);
            guesses.WaitUntil = Clock::UtcNow().AddSeconds(static_cast<double>(seconds));
        }
        throw Refusal(AccountError::AccessDenied, "The code is wrong.");
    }
    m_codes.erase(found);
    m_guesses.erase(email);
}

void Accounts::CheckNotLocked(const std::string& email) const {
    const auto found = m_guesses.find(email);
    if (found != m_guesses.end() && Clock::UtcNow() < found->second.WaitUntil) {
        const double seconds = std::ceil((found->second.WaitUntil - Clock::UtcNow()).TotalSeconds());
        throw Refusal(AccountError::TooManyAttempts,
                      fmt::format("Too many wrong codes. Try again in {} seconds.", static_cast<int64_t>(seconds)));
    }
}

bool Accounts::HasAccount(const std::string& personaId) const {
    const Json& personaByEmail = m_state["personaByEmail"];
    return std::find(personaByEmail.begin(), personaByEmail.end(), personaId) != personaByEmail.end();
}

}  // namespace Brask::DevServer::Platform
