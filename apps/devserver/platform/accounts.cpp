/*
 * Keeps personas, addresses, names and token digests as rows in the store, while the codes waiting
 * for a sign-in live only in memory and end with the process. Signing in takes two calls by the
 * same caller: `RequestCode` issues a code under the caller and the address, then `SignIn` checks
 * it, binds or looks up the address and answers with a new token. `PersonaOf` later turns such a
 * token back into its persona. Before any of this, the constructor carries older accounts into the
 * tables, and `KnownIn` runs the same checks on them without constructing anything.
 */
#include "devserver/platform/accounts.h"

#include <filesystem>

#include "core/clock.h"

namespace Brask::DevServer::Platform {
namespace {

// Counted in hexadecimal digits, so 64 of them spell 32 bytes.
constexpr size_t TOKEN_LENGTH = 64;
constexpr size_t MAX_EMAIL_LENGTH = 254;
// Also the window in which a caller's requests are counted against `MOST_REQUESTS_PER_CALLER`.
constexpr int CODE_LIFETIME_SECONDS = 600;
/// A code belongs to the caller that asked for it, and only that caller's wrong guesses count against it, which this
/// many void: a stranger who asks for codes or guesses takes nothing from the owner of the address.
constexpr int MOST_WRONG_GUESSES = 3;
/// Any token is a caller, so what callers make the server keep and send is bounded: the codes that one caller may ask
/// for within a code's lifetime, and the callers that have codes or asked for one within it, all together.
constexpr size_t MOST_REQUESTS_PER_CALLER = 5;
constexpr size_t MOST_CALLERS = 2'000;
/// How often what has expired is dropped, when the table is not full before.
constexpr int SWEEP_SECONDS = 60;

// Hashes the token's text, not the bytes it spells. `PersonaOf` finds a row by equality, so a
// change to the hash or to how it is written would leave the stored tokens unmatched.
std::string DigestOf(std::string_view token) {
    return ToHex(Sha256(AsBytes(token))).Str();
}

/// Control characters are refused too, since the address is printed.
std::string ReadEmail(const Call& call) {
    const std::string email = ToLower(Trim(call.Text("email"))).Str();
    const size_t at = email.find('@');
    // The bytes are taken as unsigned because, where `char` is signed, those of UTF-8 letters
    // would be negative and fail the comparison with a space.
    const bool isPrintable = std::ranges::all_of(email, [](unsigned char each) { return each > ' ' && each != 0x7F; });
    // Some text is needed on both sides of the first '@': "@x.org" and "ann@" are refused, "a@b"
    // passes.
    if (!isPrintable || email.size() > MAX_EMAIL_LENGTH || at == 0 || at == email.npos || at + 1 == email.size()) {
        throw Refusal(AccountError::InvalidEmailFormat, "That is not an e-mail address.");
    }
    return email;
}

// Folds eight random bytes into one number and keeps its last six decimal digits. The code stays
// text because leading zeros count: 42 becomes "000042".
String NewCode() {
    uint64_t number = 0;
    for (const uint8_t byte : RandomBytes(sizeof(number))) number = number << 8 | byte;
    return fmt::format("{:06}", number % 1'000'000);
}

}  // namespace

// A record in the store comes before the file, which is looked at only when there is no such
// record. A throw before the commit leaves the older accounts where they were, for the next start
// to find.
Accounts::Accounts(Store& store, const Path& file, PlatformBackend::CodeSender sendCode)
    : m_store(store), m_sendCode(std::move(sendCode)) {
    const std::string record = file.filename().string();
    if (const auto older = m_store.Get(record)) {
        Store::Transaction transaction(m_store);
        CarryOver(*older, fmt::format("The store {} holds a spoiled record \"{}\"", m_store.File().string(), record));
        // Removed in the transaction that adds the rows, so the accounts are in the record or in
        // the tables, never in both or neither.
        m_store.Remove(record);
        transaction.Commit();
    } else if (std::filesystem::exists(file)) {
        const auto content = TryParseJson(ReadTextFile(file));
        if (!content) throw StoreSpoiled(fmt::format("The older server's file {} is not JSON", file.string()));
        Store::Transaction transaction(m_store);
        CarryOver(*content, fmt::format("The older server's file {} is spoiled", file.string()));
        transaction.Commit();
        // Renamed only after the commit: a stop in between means the file is imported again, which
        // the `OR REPLACE` inserts allow, whereas renaming first could lose the accounts.
        Path imported = file;
        imported += ".imported";
        std::filesystem::rename(file, imported);
    }
}

namespace {

/// The members of the older servers' accounts, and the rows that each becomes.
constexpr std::pair<const char*, const char*> OlderTables[] = {
    {"personaByEmail", "INSERT OR REPLACE INTO platform_emails (email, persona) VALUES (?1, ?2)"},
    {"personaByToken", "INSERT OR REPLACE INTO platform_tokens (digest, persona) VALUES (?1, ?2)"},
    {"names", "INSERT OR REPLACE INTO platform_names (persona, name) VALUES (?1, ?2)"},
};

}  // namespace

void Accounts::CheckOlder(const Json& older, const std::string& source) {
    // Always throws, so the code after each check may rely on the type that was checked.
    const auto refuse = [&](const std::string& what) {
        throw StoreSpoiled(fmt::format("{}: {}; nothing was changed", source, what));
    };
    if (!older.is_object()) refuse(fmt::format("it is {}, not an object", older.type_name()));
    for (const auto& [member, insert] : OlderTables) {
        const auto found = older.find(member);
        if (found == older.end()) continue;
        if (!found->is_object()) refuse(fmt::format("its \"{}\" is {}, not an object", member, found->type_name()));
        for (const auto& [key, value] : found->items()) {
            if (!value.is_string()) refuse(fmt::format("its \"{}\" holds {} for text", member, value.type_name()));
        }
    }
}

// Checks everything before the first insert and opens no transaction, so the caller must hold one.
// Each key becomes ?1 and its text ?2. The keys of "personaByToken" go into the digest column as
// they stand, without hashing.
void Accounts::CarryOver(const Json& older, const std::string& source) {
    CheckOlder(older, source);
    for (const auto& [member, insert] : OlderTables) {
        if (!older.contains(member)) continue;
        for (const auto& [key, value] : older[member].items()) m_store.Change(insert, {key, value.get<std::string>()});
    }
}

std::optional<size_t> Accounts::KnownIn(const Path& storeFile, const Path& file) {
    // Takes the larger member, not the sum, since one persona can have both an address and a name:
    // 3 addresses and 2 names count as 3.
    const auto countOf = [](const Json& older) {
        size_t count = 0;
        for (const char* member : {"personaByEmail", "names"}) {
            if (older.contains(member)) count = std::max(count, older[member].size());
        }
        return count;
    };
    const std::string record = file.filename().string();
    std::optional<size_t> known;
    const auto tables = Store::Peek(
        storeFile,
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('platform_emails', 'platform_names')");
    if (tables && !tables->empty()) {
        for (const char* table : {"platform_emails", "platform_names"}) {
            const auto rows = Store::Peek(storeFile, fmt::format("SELECT count(*) FROM {}", table));
            known = std::max(known.value_or(0), static_cast<size_t>(std::stoull(rows->at(0).at(0))));
        }
    }
    // The first schema kept the accounts as one record.
    const auto documents =
        tables ? Store::Peek(storeFile, "SELECT name FROM sqlite_master WHERE name = 'documents'") : std::nullopt;
    if (documents && !documents->empty()) {
        const auto rows =
            Store::Peek(storeFile, fmt::format("SELECT content FROM documents WHERE name = '{}'", record));
        known = known.value_or(0);
        if (rows && !rows->empty()) {
            const auto older = TryParseJson(rows->front().front());
            const std::string source =
                fmt::format("The store {} holds a spoiled record \"{}\"", storeFile.string(), record);
            if (!older) throw StoreSpoiled(fmt::format("{}: it is not JSON; nothing was changed", source));
            CheckOlder(*older, source);
            known = *known + countOf(*older);
        }
    }
    // A store that answered but has none of these tables holds zero personas, which differs from
    // having no store at all.
    if (tables && !known) known = 0;
    if (std::filesystem::exists(file)) {
        const auto older = TryParseJson(ReadTextFile(file));
        if (!older) throw StoreSpoiled(fmt::format("The older server's file {} is not JSON", file.string()));
        CheckOlder(*older, fmt::format("The older server's file {} is spoiled", file.string()));
        known = known.value_or(0) + countOf(*older);
    }
    return known;
}

size_t Accounts::Count() const {
    // `count(*)` without grouping gives exactly one row, so both `front()` calls have something to
    // return.
    const auto count = [&](const char* sql) { return std::stoull(m_store.Select(sql, {}).front().front()); };
    return std::max(count("SELECT count(*) FROM platform_emails"), count("SELECT count(*) FROM platform_names"));
}

// A malformed token gives an empty id. A well-formed one without a row still gives a persona,
// derived from the token itself, so a caller has one before any sign-in.
String Accounts::PersonaOf(std::string_view token) const {
    if (token.size() != TOKEN_LENGTH || !FromHex(token)) return {};
    const auto rows = m_store.Select("SELECT persona FROM platform_tokens WHERE digest = ?1", {DigestOf(token)});
    return rows.empty() ? PersonaIdOfToken(token) : String(rows.front().front());
}

std::string Accounts::DisplayName(const std::string& personaId) const {
    const auto rows = m_store.Select("SELECT name FROM platform_names WHERE persona = ?1", {personaId});
    return rows.empty() ? "" : rows.front().front();
}

// One row a persona: the first name is inserted and later ones replace it. The conflict clause
// needs `persona` to be unique in the table.
void Accounts::SetDisplayName(const std::string& personaId, const std::string& name) {
    m_store.Change(
        "INSERT INTO platform_names (persona, name) VALUES (?1, ?2) "
        "ON CONFLICT (persona) DO UPDATE SET name = ?2",
        {personaId, name});
}

// Bad arguments are refused before anything is recorded, so they use up none of the caller's
// requests.
Json Accounts::RequestCode(const Call& call) {
    const std::string email = ReadEmail(call);
    const auto birthdate = DateTime::TryParse(call.Text("birthdate"));
    if (!birthdate) throw Refusal(AccountError::InvalidDateFormat, "The birth date is not a date.");
    // Someone born exactly `MINIMUM_AGE` years ago passes, as only a later date is refused.
    if (*birthdate > Clock::LocalNow().AddYears(-MINIMUM_AGE)) {
        throw Refusal(AccountError::UserUnderage, "The player is too young for an account.");
    }
    const DateTime now = Clock::UtcNow();
    // A full table is swept at each request, whatever the time, so that expired callers make room
    // before a new one is turned away.
    if (now >= m_nextSweep || m_callers.size() >= MOST_CALLERS) DropExpired(now);
    auto found = m_callers.find(call.Caller);
    if (found == m_callers.end()) {
        if (m_callers.size() >= MOST_CALLERS) throw Refusal(429, "Too many codes are waiting. Ask again later.");
        found = m_callers.emplace(call.Caller, Asker()).first;
    }
    Asker& asker = found->second;
    // The general sweep may not have run just now, so this caller's old requests are dropped here
    // before they are counted.
    DropExpired(asker, now);
    if (asker.Asked.size() >= MOST_REQUESTS_PER_CALLER) {
        throw Refusal(AccountError::TooManyAttempts, "Too many codes were asked for. Ask again later.");
    }
    // Recorded before the code is sent, so a sending that throws still counts.
    asker.Asked.push_back(now);
    // Replaces any earlier code for the address and starts its wrong guesses at zero. The limit on
    // requests bounds this: five codes of three guesses each make 15.
    const IssuedCode& issued = asker.Codes[email] = {NewCode(), now.AddSeconds(CODE_LIFETIME_SECONDS)};
    m_sendCode(email, issued.Code);
    return Json::object();
}

void Accounts::DropExpired(Asker& asker, const DateTime& now) {
    // Requests are appended in order of time, so dropping from the front is enough. One made at
    // 12:00:00 stops counting at 12:10:00, while its code still works in that instant and expires
    // just after.
    const DateTime oldest = now.AddSeconds(-CODE_LIFETIME_SECONDS);
    while (!asker.Asked.empty() && asker.Asked.front() <= oldest) asker.Asked.pop_front();
    std::erase_if(asker.Codes, [&](const auto& code) { return now > code.second.Expiry; });
}

void Accounts::DropExpired(const DateTime& now) {
    for (auto caller = m_callers.begin(); caller != m_callers.end();) {
        DropExpired(caller->second, now);
        // Erasing invalidates the iterator, so the loop goes on from the one that `erase` returns.
        caller = caller->second.Asked.empty() && caller->second.Codes.empty() ? m_callers.erase(caller) : ++caller;
    }
    m_nextSweep = now.AddSeconds(SWEEP_SECONDS);
}

Json Accounts::SignIn(const Call& call) {
    const std::string email = ReadEmail(call);
    CheckCode(call.Caller, email, Trim(call.Text("code")));

    const String token = NewToken();
    Store::Transaction transaction(m_store);
    std::string personaId;
    // A bound address decides the persona, whoever calls: if p1 signs in to an address of p2, the
    // token is for p2 and p1's own rows stay as they are.
    if (const auto bound = m_store.Select("SELECT persona FROM platform_emails WHERE email = ?1", {email});
        !bound.empty()) {
        personaId = bound.front().front();
    } else {
        // A persona belongs to one address; a second address on the same device starts afresh.
        personaId = HasAccount(call.Caller) ? PersonaIdOfToken(token).Str() : call.Caller;
        m_store.Change("INSERT INTO platform_emails (email, persona) VALUES (?1, ?2)", {email, personaId});
    }
    // In the same transaction as the address, so no address is bound without the token that its
    // first sign-in earned.
    m_store.Change("INSERT INTO platform_tokens (digest, persona) VALUES (?1, ?2)", {DigestOf(token), personaId});
    transaction.Commit();
    // A code works once, and is spent only by a sign-in that is kept: one that the store refused is tried again.
    m_callers.at(call.Caller).Codes.erase(email);
    return {{"personaId", personaId}, {"token", token}};
}

// An unknown caller, an address without a code and an expired code all get the same answer. On
// success the code is left in place for `SignIn` to erase.
void Accounts::CheckCode(const std::string& caller, const std::string& email, std::string_view code) {
    const auto asker = m_callers.find(caller);
    std::map<std::string, IssuedCode>* codes = asker != m_callers.end() ? &asker->second.Codes : nullptr;
    // Without an asker this is an empty iterator that must not be compared; the test of `codes`
    // below comes first for that reason.
    const auto found = codes ? codes->find(email) : std::map<std::string, IssuedCode>::iterator();
    if (!codes || found == codes->end() || Clock::UtcNow() > found->second.Expiry) {
        throw Refusal(AccountError::AccessDenied, "No code is waiting for that address.");
    }
    if (!SecretsEqual(found->second.Code, code)) {
        // The first two wrong guesses leave the code usable. The third erases it, after which even
        // the right code finds nothing waiting.
        if (++found->second.WrongGuesses < MOST_WRONG_GUESSES)
            throw Refusal(AccountError::AccessDenied, "The code is wrong.");
        codes->erase(found);
        throw Refusal(AccountError::TooManyAttempts, "Too many wrong codes. Ask for a new code.");
    }
}

// A persona merely derived from a token, with no row for an address or a name, is not known.
bool Accounts::IsKnown(const std::string& personaId) const {
    return HasAccount(personaId) ||
           !m_store.Select("SELECT 1 FROM platform_names WHERE persona = ?1 LIMIT 1", {personaId}).empty();
}

// `SignIn` uses this to tell whether the caller's persona is still free to take a new address.
bool Accounts::HasAccount(const std::string& personaId) const {
    return !m_store.Select("SELECT 1 FROM platform_emails WHERE persona = ?1 LIMIT 1", {personaId}).empty();
}

}  // namespace Brask::DevServer::Platform
