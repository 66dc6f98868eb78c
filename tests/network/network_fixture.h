/*
 * Gives network tests a working client stack in one process: a development server on loopback, the
 * network controller, the request service and the error handler, joined by one service context.
 * Construction starts the server and points the server settings at it, then fills the context,
 * sets a session, initializes the controller from that context and enters the recording state. A
 * test then adds routes, runs frames until a condition holds and reads the errors that were
 * collected. Teardown stops the server first and clears the context last.
 */
#pragma once

#include "app/application_manager.h"
#include "app/application_state.h"
#include "app/engine_application.h"
#include "components/messages/client_config.h"
#include "core/clock.h"
#include "devserver/http_server.h"
#include "foundation/device/game_version_manager.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "foundation/time/universe_time_provider.h"
#include "network/connectivity/network_controller.h"
#include "network/errors/error_handler_service.h"
#include "network/http/http_request_service.h"
#include "network/http/user_agent_service.h"
#include "network/settings/brask_client_config.h"
#include "network/settings/brask_server_settings.h"
#include "states/state_event.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "support/pump.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {

/// A root state that notes the errors and restarts that reach it.
class ErrorRecordingState final : public State {
public:
    explicit ErrorRecordingState(Ref<IServiceContext> services) : State(std::move(services)) {}

    std::vector<Ref<ErrorInfo>> Errors;
    int Restarts = 0;

private:
    // An error is noted and still answered with false, while a Restart gives true. After one error
    // and one Restart, Errors holds one entry and Restarts is 1.
    bool OnEvent(const Ref<StateEvent>& event) override {
        if (const auto error = event.As<ErrorEvent>()) Errors.push_back(error->ErrorInfo);
        if (event.Is<Restart>()) ++Restarts;
        return event.Is<Restart>();
    }
};

/// The network controller, the request service and the error handler, with a session, against a server on loopback
/// that answers pings and accepts this client's version.
class NetworkFixture : public EngineFixture {
protected:
    static constexpr const char* VersionHeader = "client.version.minimum.android";

    NetworkFixture() {
        StartServer();
        const auto config = Make<ClientConfigData>();
        config->ViewServiceTimeoutSec = 600;
        config->NetworkAvailabilityTimeoutSec = 15;
        BraskClientConfig::Instance().SetConfigFromServer(config);

        ApplicationManager::InitializeOnLoadBeforeScene();
        NetworkController::Instance() = m_network = Make<NetworkController>();
        RegisterServices();
        m_auth->SetCurrentSession(Session("token"));
        m_network->InitializeDependencies(*m_services);
        m_state->Enter();
    }

    ~NetworkFixture() override {
        // The response filter reads m_minimumVersion through this, and that member is destroyed
        // before m_server, so the server stops while both exist. A derived fixture whose handlers
        // use its own members has to stop the server in its own destructor, because those members
        // are gone when this body runs.
        m_server.Stop();
        // The loop finds the services through the context, so the context is cleared only after
        // they and the controller are disposed.
        for (const auto& service : m_services->RegisteredProviders().Values()) {
            if (const auto disposable = service.As<IDisposable>()) disposable->Dispose();
        }
        m_network->Dispose();
        m_services->ClearServiceProviders();
    }

    static Ref<SessionData> Session(const char* id) {
        auto session = Make<SessionData>();
        session->Id = id;
        session->PlayerId = "p1";
        session->Locale = "en_US";
        return session;
    }

    // The lambda holds the pattern and the handler by reference, so this relies on Invoke having
    // run it before returning.
    void Route(const char* pattern, DevServer::Router::Handler handler) {
        m_server.Invoke([&] { m_server.Routes().Add("*", pattern, handler); });
    }
    /// Runs frames without moving the clock, so that no time-out depends on how busy the machine is.
    [[nodiscard]] bool Await(const std::function<bool()>& condition) {
        // The condition is tested after a frame has run, so it sees what that frame did.
        return PumpUntil([&] {
            StepFrames(1, 0);
            return condition();
        });
    }
    // This is the live list, not a copy: it grows as errors arrive, so a test that compares before
    // and after must keep the size.
    const std::vector<Ref<ErrorInfo>>& Errors() const { return m_state->Errors; }

    DevServer::HttpServer m_server;
    /// The minimum version of every answer; change it inside `m_server.Invoke`.
    std::string m_minimumVersion = "0.0.0";
    // Declared before m_state, whose initializer reads it.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<ErrorRecordingState> m_state = Make<ErrorRecordingState>(m_services);
    Ref<IAuthService> m_auth = Make<SessionOnlyAuthService>();
    Ref<RecordingTransitions> m_transitions = Make<RecordingTransitions>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<NetworkController> m_network;
    Ref<IHTTPRequestService> m_http;

private:
    void StartServer() {
        // The server's clock is ours, so that an answer arriving late moves no timer.
        Route("/ping/sessionV2", [](const auto&) {
            // Doubled braces are the format library's escape for single ones, so only the last
            // pair is replaced, by the milliseconds.
            return DevServer::Response::Json(
                fmt::format(R"({{"Available": true, "ServerUTCTime": {}}})", Clock::UtcNow().ToUnixMilliseconds()));
        });
        // The text of m_minimumVersion picks one of three answers: "1.2.3" adds the Android
        // header, "ios:1.2.3" adds the iOS header with "1.2.3", and an empty text adds neither.
        m_server.Routes().AddFilter([this](const auto&, DevServer::Response& response) {
            // "ios:" followed by a version gives only the other platform's header.
            const bool isOtherPlatform = m_minimumVersion.starts_with("ios:");
            if (isOtherPlatform)
                response.Headers.emplace_back("client.version.minimum.ios", m_minimumVersion.substr(4));
            if (!m_minimumVersion.empty() && !isOtherPlatform)
                response.Headers.emplace_back(VersionHeader, m_minimumVersion);
        });
        m_server.Start();
        // The server speaks plain HTTP, so the addresses built from these settings must start with
        // http and ws.
        BraskServerSettings::Instance().SetUseSecureRequests(false);
        BraskServerSettings::Instance().SetCurrentServerAddress(m_server.Address());
    }

    void RegisterServices() {
        IServiceContext& services = *m_services;
        services.Register<IApplicationManager>(ApplicationManager::Instance());
        services.Register<IEventDispatcherService>(Make<EventDispatcherService>());
        services.Register<IUserAgentService>(Make<UserAgentService>());
        services.Register<IHttpRequestSerializer>(Make<JsonHttpRequestSerializer>());
        services.Register<IEntityManagerService>(Make<EntityManagerService>(nullptr));
        services.Register<ITimeProvider, IUniverseTimeProvider>(
            Make<UniverseTimeProvider>(*ApplicationManager::Instance()));
        services.Register<ILocalizationService>(Make<BraskLocalizationManager>(services));
        services.Register<IGameVersionManager>(Make<GameVersionManagerWrapper>());
        services.Register<IEngineApplication>(Make<EngineApplication>());
        services.Register<IAuthService>(m_auth);
        services.Register<ITransitionCoordinatorService>(m_transitions);
        services.Register<IUIPopupService>(m_popups);
        // The error handler gets the recording state, which is how reported errors come to be in
        // Errors().
        services.Register<IErrorHandlerService>(Make<ErrorHandlerService>(*m_state, services, ErrorReporting{}));
        services.Register<IWebsocketErrorHandlerService>(Make<WebsocketErrorHandlerService>(services));
        m_http = services.Register<IHTTPRequestService>(Make<HTTPRequestService>(services));
    }
};

}  // namespace Brask
