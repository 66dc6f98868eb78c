#pragma once

#include "network/network_fixture.h"
#include "services/account/auth/auth_service.h"
#include "services/account/auth/login_service.h"
#include "services/account/local_push_notification_service.h"
#include "services/account/logging/client_logger_service.h"
#include "services/account/sdk/editor_tessel_wrapper.h"
#include "services/game/player/local_player_service.h"
#include "services/game/preferences/persistent_data_service.h"
#include "services/game/preferences/user_preference_service.h"

namespace Brask {

/// The canned identity, which a test can sign in, whose identity service it can make speak, and which notes the
/// e-mail registrations that it answers with `RegisterError`.
class SignInTessel final : public EditorTesselWrapper {
public:
    Set<String> GetLoggedInAuthenticators() override { return Authenticators; }
    StatusInfo GetKeymarkStatus() override {
        auto info = EditorTesselWrapper::GetKeymarkStatus();
        info.status = KeymarkStatus;
        return info;
    }
    Ref<StatusUpdateListener> AddStatusUpdateListener(const Keymark::StatusUpdateCallback& callback) override {
        auto listener = EditorTesselWrapper::AddStatusUpdateListener(callback);
        m_listeners.Add(listener, callback);
        return listener;
    }
    void RemoveStatusUpdateListener(const Ref<StatusUpdateListener>& listener) override {
        m_listeners.Remove(listener);
        EditorTesselWrapper::RemoveStatusUpdateListener(listener);
    }
    Ref<TesselBridge_Error> Initialize(const String& secret, const ResolverCallback& callback) override {
        m_onConflict = callback;
        return EditorTesselWrapper::Initialize(secret, callback);
    }
    /// As the identity service tells of an account conflict that comes with its resolver.
    void Conflict(const Ref<TesselBridge_KeymarkRefAuthResolver>& resolver) { m_onConflict(resolver); }
    /// As the identity service tells of a change.
    void Tell(const StatusInfo& info) {
        for (const auto& listener : m_listeners.Keys()) m_listeners.GetOrDefault(listener)(info);
    }
    void RegisterEmail(const String& email, const String&, const String&, const String&,
                       const Accounts::RequestCallback& callback) override {
        RegisteredEmails.push_back(email);
        callback(Json(), RegisterError);
    }

    Set<String> Authenticators;
    StatusInfo::Status KeymarkStatus = StatusInfo::Status::READY;
    Ref<TesselBridge_Error> RegisterError;
    StringList RegisteredEmails;

private:
    Map<Ref<StatusUpdateListener>, Keymark::StatusUpdateCallback> m_listeners;
    ResolverCallback m_onConflict;
};

/// The real account services for an adult player, on top of the network layer and a scripted server.
class AccountFixture : public NetworkFixture {
protected:
    AccountFixture() {
        TesselUtil::SetInstance(m_tessel);
        m_tessel->SetPlayerAge(30);
        m_services->Register<IPersistentDataService>(Make<PersistentDataService>());
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services));
        m_services->Register<ILocalPushNotificationService>(Make<LocalPushNotificationService>());
        m_services->Register<IUserPreferenceService>(Make<UserPreferenceService>(*m_services));
        m_services->Register<IClientLoggerService>(Make<ClientLoggerService>(*m_services));
        StartAccounts("alpha");
    }

    /// As at a start of the game.
    void StartAccounts(const char* server) {
        if (m_accounts) m_accounts->Dispose();
        m_accounts = m_services->Register<IAuthService>(Make<AuthService>(*m_services, m_tessel, server, "secret"));
        m_login = m_services->Register<ILoginService>(Make<LoginService>(*m_services, PlayerRequests::getInstance()));
        m_tessel->LateInit();
    }

    /// Makes the server note the requests for a path, and answer them with `Answer`.
    void Listen(const char* pattern) {
        Route(pattern, [this](const DevServer::Request& request) {
            m_requests.push_back(request);
            return m_answer;
        });
    }
    void Answer(int status, const std::string& json = "{}") {
        m_server.Invoke([&] {
            m_answer = DevServer::Response::Json(json);
            m_answer.Status = status;
        });
    }
    std::vector<DevServer::Request> Requests() {
        std::vector<DevServer::Request> requests;
        m_server.Invoke([&] { requests = m_requests; });
        return requests;
    }
    [[nodiscard]] bool AwaitAnswers() {
        StepFrames(3, 0);
        return Await([] { return Engine::HttpClient::Instance().PendingCount() == 0; });
    }
    void TearDown() override { m_server.Stop(); }

    const Ref<SignInTessel> m_tessel = Make<SignInTessel>();
    Ref<AuthService> m_accounts;
    Ref<LoginService> m_login;

private:
    std::vector<DevServer::Request> m_requests;
    DevServer::Response m_answer = DevServer::Response::Json("{}");
};

}  // namespace Brask
