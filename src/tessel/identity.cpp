// The identity service: the anonymous persona, and the sign-in with an e-mail address and a one-time code.

#include "tessel/entry_table.h"
#include "tessel/platform_client.h"
#include "tessel/profile.h"

namespace Brask::Tessel {

using namespace Entries;

namespace {

constexpr ErrorDomain ERRORS{"KeymarkError", /*SERVICE_NOT_READY*/ 100, /*INVALID_SERVER_REQUEST*/ 101};

enum class Status : int32_t { Unavailable = 0, Ready = 3 };
enum class AccountState : int32_t { LoggedIn, LoggedOut };

using AccountReply = Reply<Text, Handle>;

/// Reports the identity's status. It needs no server to be ready, and never meets an account conflict.
class Identity {
public:
    explicit Identity(Runtime& runtime) : m_runtime(runtime), m_listeners(runtime) {}

    Failure Initialize() {
        try {
            m_runtime.Get<Profile>();
            m_status = Status::Ready;
            m_failure = nullptr;
        } catch (const std::exception& error) {
            m_failure = Fail(SdkError::Unexpected, error.what());
        }
        Announce(false);
        return m_failure;
    }

    StatusInfoImpl CurrentStatus(bool hasPersonaIdChanged = false) const {
        return {static_cast<int32_t>(m_status), false, hasPersonaIdChanged, Publish(m_failure)};
    }

    Listeners<StatusInfoImpl>& StatusListeners() { return m_listeners; }

    void RequestCode(const String& email, const String& birthdate, const AccountReply& reply) {
        m_runtime.Get<PlatformClient>().Call(
            "account/requestCode", {{"email", email.Str()}, {"birthdate", birthdate.Str()}}, ERRORS,
            [reply](const Json&, const Failure& failure) { reply("{}", Publish(failure)); });
    }

    void SignIn(const String& email, const String& code, const AccountReply& reply) {
        m_runtime.Get<PlatformClient>().Call("account/signIn", {{"email", email.Str()}, {"code", code.Str()}}, ERRORS,
                                             [this, email, reply](const Json& answer, const Failure& failure) {
                                                 reply("{}", Publish(failure ? failure : KeepSignIn(email, answer)));
                                             });
    }

    void SignOut() {
        if (m_runtime.Get<Profile>().IsSignedIn()) ChangeAccount({});
    }

private:
    Failure KeepSignIn(const String& email, const Json& answer) {
        try {
            ChangeAccount({email, answer.at("personaId").get<String>(), answer.at("token").get<String>()});
            return nullptr;
        } catch (const std::exception& error) {
            return Fail(SdkError::Unexpected, error.what());
        }
    }

    void ChangeAccount(Profile::Account account) {
        auto& profile = m_runtime.Get<Profile>();
        const String before = profile.PersonaId();
        profile.SetAccount(std::move(account));
        Announce(profile.PersonaId() != before);
    }

    void Announce(bool hasPersonaIdChanged) {
        m_runtime.Post([this, hasPersonaIdChanged] {
            for (const auto& listener : m_listeners.All()) listener(CurrentStatus(hasPersonaIdChanged));
        });
    }

    Runtime& m_runtime;
    Listeners<StatusInfoImpl> m_listeners;
    Status m_status = Status::Unavailable;
    Failure m_failure;
};

UnmanagedKeymarkPersona CopyPersona(const Profile& profile) {
    UnmanagedKeymarkPersona persona{};
    persona.personaId = CopyText(profile.PersonaId());
    persona.pidId = CopyText(profile.PersonaId());
    persona.isVisible = true;
    persona.status = CopyText("ACTIVE");
    persona.personaProperties = CopyText("");
    return persona;
}

TextArray CopyAuthenticators(const Profile& profile) {
    std::vector<String> names{"anonymous"};
    if (profile.IsSignedIn()) names.push_back("HUBLINE");
    return CopyTexts(names);
}

void AddAccountEntries(EntryTable& table) {
    table.AddFor<Profile>(TesselBridge_KeymarkKivoAccount_getState, [](Profile& profile) {
        return profile.IsSignedIn() ? AccountState::LoggedIn : AccountState::LoggedOut;
    });
    table.AddFor<Identity>(TesselBridge_KeymarkKivoAccount_registerEmail,
                           [](Identity& identity, Text email, Text birthdate, Text, Text, TextFn done,
                              CallbackData data) { identity.RequestCode(email, birthdate, {done, data}); });
    table.AddFor<Identity>(TesselBridge_KeymarkKivoAccount_loginWithCodeEmail,
                           [](Identity& identity, Text email, Text code, TextFn done, CallbackData data) {
                               identity.SignIn(email, code, {done, data});
                           });
    table.AddFor<Identity>(TesselBridge_KeymarkKivoAccount_logout, [](Identity& identity) { identity.SignOut(); });
}

}  // namespace

void AddIdentityEntries(EntryTable& table) {
    table.AddFor<Identity>(TesselBridge_KeymarkRefAuthService_initialize,
                           [](Identity& identity, Text, HandleFn, CallbackData onConflict) {
                               const HeldData neverCalled(onConflict);
                               return identity.Initialize();
                           });
    table.AddFor<Identity>(TesselBridge_KeymarkService_addStatusUpdateListener,
                           [](Identity& identity, auto listener, CallbackData data) {
                               return identity.StatusListeners().Add({listener, data});
                           });
    table.AddEnding<Identity>(TesselBridge_KeymarkService_removeStatusUpdateListener,
                              [](Identity& identity, Handle listener) { identity.StatusListeners().Remove(listener); });
    table.AddFor<Identity>(TesselBridge_KeymarkService_getStatusInfo,
                           [](Identity& identity) { return identity.CurrentStatus(); });
    table.AddFor<Profile>(TesselBridge_KeymarkService_getLoggedInAuthenticators,
                          [](Profile& profile) { return CopyAuthenticators(profile); });
    table.AddFor<Profile>(TesselBridge_KeymarkService_getAccessToken, [](Profile& profile) { return profile.Token(); });
    table.AddFor<Profile>(TesselBridge_KeymarkService_getPersona,
                          [](Profile& profile) { return CopyPersona(profile); });
    AddAccountEntries(table);
}

}  // namespace Brask::Tessel
