/*
 * Builds the one settings object in layers: the asset's fields, then `Initialize`, then the values
 * of `ClientSettingsOverride`, with the saved galaxy choice loaded in between. Galaxy lists and
 * choices share one dictionary, keyed by server address plus a suffix, so a lookup depends on the
 * current address. A new choice goes into that dictionary, which is written to disk from the main
 * thread's queue.
 */
#include "network/settings/brask_server_settings.h"

#include "core/engine_log.h"
#include "core/global.h"
#include "engine/assets/resources.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/logging/game_state_logger.h"
#include "foundation/persistence/persistent_data.h"
#include "foundation/threading/main_thread_dispatcher.h"
#include "network/settings/client_settings_override.h"

namespace Brask {

BraskServerSettings& BraskServerSettings::Instance() {
    auto& instance = Global<Ref<BraskServerSettings>>::Get();
    if (instance) return *instance;

    EngineLog::Info("Initializing BraskServerSettings");
    instance = Engine::Resources::LoadSettings<BraskServerSettings>("brask_server_settings");
    instance->Initialize();
    const auto& local = ClientSettingsOverride::Instance();
    // The address must be in place before `LoadGalaxyConfig`, which looks the galaxy up under it.
    if (!local.ServerUrl.IsNullOrEmpty()) instance->SetCurrentServerAddress(local.ServerUrl);
    instance->LoadGalaxyConfig();
    // Tests whether a value is given, not its truth, so an explicit false still turns TLS off.
    if (local.UseSecureRequests) instance->SetUseSecureRequests(*local.UseSecureRequests);
    return *instance;
}

void BraskServerSettings::Describe(Fields<BraskServerSettings>& fields) {
    fields.Add("ServerAddress", &BraskServerSettings::ServerAddress)
        .Add("AddressList", &BraskServerSettings::AddressList)
        .Add("GalaxyId", &BraskServerSettings::GalaxyId)
        .Add("UseSecureRequestsValue", &BraskServerSettings::m_useSecureRequestsValue)
        .Add("EnableWebsocketCompression", &BraskServerSettings::EnableWebsocketCompression)
        .Add("DoAutoRefresh", &BraskServerSettings::DoAutoRefresh)
        .Add("AdditionalDebugDownloadTime", &BraskServerSettings::AdditionalDebugDownloadTime);
}

void BraskServerSettings::Initialize() {
    AddressList.push_back(ALPHA_SERVER);
    DefaultGalaxyDictionary.Set(String(ALPHA_SERVER) + GALAXY_LIST_KEY, {NO_PREF_GALAXY_ID, "alpha-1", "alpha-2"});
    // Sets the flag to its own value for the sake of the two protocol prefixes, which `Describe`
    // does not list and which would stay empty.
    SetUseSecureRequests(m_useSecureRequestsValue);
}

void BraskServerSettings::SetCurrentServerAddress(String address) {
    ServerAddress = std::move(address);
    GameStateLogger::SetKeyValue("current_server_address", ServerAddress);
}

void BraskServerSettings::SetUseSecureRequests(bool useSecureRequests) {
    m_useSecureRequestsValue = useSecureRequests;
    WebsocketProtocol = useSecureRequests ? "wss://" : "ws://";
    HTTPProtocol = useSecureRequests ? "https://" : "http://";
}

void BraskServerSettings::SetCurrentGalaxyId(String galaxyId) {
    GalaxyId = std::move(galaxyId);
    GameStateLogger::SetKeyValue("current_galaxy", GalaxyId);
    // Before the application manager is initialized, the choice changes `GalaxyId` but is not
    // saved.
    if (!IApplicationManager::IsInitialized()) return;
    GalaxyDictionary.Set(CurrentServerAddress() + GALAXY_DEFAULT_KEY, {GalaxyId});
    SaveGalaxyData();
}

std::vector<String> BraskServerSettings::CurrentGalaxyIdList() const {
    return GalaxyDictionary.GetOrDefault(CurrentServerAddress() + GALAXY_LIST_KEY, {NO_PREF_GALAXY_ID});
}

void BraskServerSettings::LoadGalaxyConfig() {
    PersistentData::Load(GALAXY_CONFIG_FILE, GalaxyDictionary);
    if (GalaxyDictionary.IsEmpty()) GalaxyDictionary = DefaultGalaxyDictionary;
    // The choice is a list of one, as `SetCurrentGalaxyId` stores it:
    // "alpha.brask.example.default" may hold {"alpha-1"}. The built-in dictionary has no such key,
    // so a first start has no preference.
    const auto chosen = GalaxyDictionary.GetOrDefault(CurrentServerAddress() + GALAXY_DEFAULT_KEY);
    GalaxyId = chosen.empty() ? NO_PREF_GALAXY_ID : chosen.front();
}

void BraskServerSettings::SaveGalaxyData() {
    // The captured `Ref` keeps the settings alive until the work runs, and the dictionary is read
    // then, so changes made in between are written too.
    MainThreadDispatcher::QueueOnMainThread(
        [self = Ref(this)] { PersistentData::Write(GALAXY_CONFIG_FILE, self->GalaxyDictionary); });
}

}  // namespace Brask
