#pragma once

#include <deque>
#include <map>

#include "core/date_time.h"
#include "devserver/platform/call.h"
#include "devserver/platform_backend.h"

namespace Brask::DevServer::Platform {

/// Personas, their names and their e-mail accounts, kept as rows of the store's tables (`platform_emails`,
/// `platform_tokens`, `platform_names`), so that a sign-in writes only its own.
///
/// An address's first sign-in binds it to the caller's persona; a later one, from any device, gets a token for that
/// persona. Only the digests of tokens are stored.
class Accounts {
public:
    /// The record in which older servers kept the accounts, or their JSON file `file`, is carried into the tables
    /// once. Throws `StoreSpoiled`, naming it, for one that is not what they wrote.
    Accounts(Store& store, const Path& file, PlatformBackend::CodeSender sendCode);
    /// How many personas the store file holds, read without opening it as a store: nothing when it is missing or
    /// empty. What its opening would carry over (the older record, or the JSON file `file`) is checked as the opening
    /// checks it, so that a spoiled one is refused before anything else is opened.
    static std::optional<size_t> KnownIn(const Path& storeFile, const Path& file);

    String PersonaOf(std::string_view token) const;
    /// Empty until the game server has set one.
    std::string DisplayName(const std::string& personaId) const;
    void SetDisplayName(const std::string& personaId, const std::string& name);
    /// How many personas have an e-mail account or a name.
    size_t Count() const;
    /// Whether the persona has an e-mail account or a name.
    bool IsKnown(const std::string& personaId) const;

    Json RequestCode(const Call& call);
    Json SignIn(const Call& call);

private:
    /// The code that a caller may sign in to an address with, the latest that it asked for.
    struct IssuedCode {
        String Code;
        DateTime Expiry;
        /// The caller's guesses of this code that were wrong; a few void it.
        int WrongGuesses = 0;
    };
    /// What is kept of one caller: its codes by address, and when it asked for codes within a code's lifetime.
    struct Asker {
        std::map<std::string, IssuedCode> Codes;
        std::deque<DateTime> Asked;
    };

    /// Refuses a code that is not the one waiting for the caller that asked for it, and counts it against that one.
    void CheckCode(const std::string& caller, const std::string& email, std::string_view code);
    /// Drops the codes that expired and the requests older than a code's lifetime, of one caller or of all, and the
    /// callers that are left with neither.
    static void DropExpired(Asker& asker, const DateTime& now);
    void DropExpired(const DateTime& now);
    bool HasAccount(const std::string& personaId) const;
    void CarryOver(const Json& older, const std::string& source);
    /// Throws `StoreSpoiled` for what older servers kept when it is not what they wrote.
    static void CheckOlder(const Json& older, const std::string& source);

    Store& m_store;
    PlatformBackend::CodeSender m_sendCode;
    /// By persona.
    std::map<std::string, Asker> m_callers;
    DateTime m_nextSweep;
};

}  // namespace Brask::DevServer::Platform
