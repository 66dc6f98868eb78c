/*
 * Fetches the client configuration, one fetch at a time, and repeats this on a timer.
 * RefreshClientConfig stops the timer and starts the operation, OnFetchEnded stores the result and
 * restarts the timer, and Update asks for the next refresh.
 */
#include "services/game/settings/client_config_service.h"

#include "core/clock.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/service_context.h"
#include "network/settings/client_config_fetch_operations.h"

namespace Brask {

ClientConfigService::ClientConfigService(IServiceContext& services) : m_services(&services) {}

void ClientConfigService::RefreshClientConfig(Action callback) {
    m_callbacks.push_back(std::move(callback));
    // A running fetch will also run the callback just queued, so a second operation is not needed.
    if (m_fetch) return;
    DisableTimer();
    m_fetch = Make<FetchClientConfigOperation>(*m_services.Lock());
    // The weak reference makes a late ending harmless once the service is gone. Success and
    // failure share this handler, which tells them apart later.
    const auto onEnded = [self = WeakRef(this)](const auto&...) {
        if (self) self->OnFetchEnded();
    };
    m_fetch->OnSuccess(onEnded)->OnFailure(onEnded)->Start();
}

void ClientConfigService::EnableTimer() {
    // Clearing first keeps Update subscribed once, however often this is called.
    DisableTimer();
    m_timerStartedAt = Clock::Monotonic();
    m_timer.Add(m_services->GetProvider<IApplicationManager>()->OnUpdate, Bind(this, &ClientConfigService::Update));
}

void ClientConfigService::OnDispose() {
    DisableTimer();
    if (const auto fetch = std::exchange(m_fetch, nullptr)) fetch->Cancel();
    // Waiting callbacks are dropped without being run.
    m_callbacks.clear();
}

void ClientConfigService::Update() {
    // The interval is part of the configuration, so the timer can only repeat a fetch after a
    // first copy has been loaded.
    if (!BraskClientConfig::IsLoaded()) return;
    const TimeSpan elapsed = TimeSpan::FromSeconds(Clock::Monotonic() - m_timerStartedAt);
    if (elapsed > BraskClientConfig::Instance().ClientConfigDownloadInterval()) RefreshClientConfig(nullptr);
}

void ClientConfigService::OnFetchEnded() {
    // Emptying m_fetch first lets a callback below start a new fetch instead of joining the ended
    // one.
    const auto fetch = std::exchange(m_fetch, nullptr);
    if (fetch->Succeeded()) {
        m_hasValidData = true;
        BraskClientConfig::Instance().SetConfigFromServer(fetch->ClientConfigData);
    }
    // The timer starts before the callbacks because one of them may refresh again, which must
    // leave the timer off. The list is moved out so that such a callback can queue into a fresh
    // one.
    EnableTimer();
    for (const Action& callback : std::exchange(m_callbacks, {})) callback();
}

}  // namespace Brask
