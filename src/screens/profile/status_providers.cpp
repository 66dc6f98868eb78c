/*
 * Feeds small status models with facts about the client, its configuration, the network, the
 * sign-in, the socket and the loading tips. The providers share one pattern: Initialize creates
 * the model, subscribes to a source where there is one, and then reads the current state, because
 * a signal only brings later changes. Several sources are optional, and without them the models
 * keep their initial or default values.
 */
#include "screens/profile/status_providers.h"

#include "components/definitions/tasks.h"
#include "core/clock.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "network/connectivity/network_controller.h"
#include "network/http/user_agent_service.h"
#include "network/settings/brask_client_config.h"
#include "network/stomp/i_websocket_service.h"
#include "services/account/sdk/tessel_wrapper_base.h"

namespace Brask {

// The Tessel values can change while the model lives, hence the subscription; the user agent's
// values are read only when RefreshData runs.
ClientDataModel::ClientDataModel(String name, IServiceContext& services)
    : ModelBase(std::move(name)), m_tesselWrapper(&TesselUtil::Instance()) {
    m_subscriptions.Add(m_tesselWrapper->OnCoppaStatusUpdated, Bind(this, &ClientDataModel::RefreshTesselData));
    RefreshData(services);
}

void ClientDataModel::RefreshData(IServiceContext& services) {
    RefreshTesselData();
    const auto userAgentService = services.TryGetServiceProvider<IUserAgentService>();
    // Without the service the device fields stay unset, but the age and COPPA values above have
    // already been filled.
    if (!userAgentService) return;
    const UserAgent& agent = userAgentService->UserAgent();
    m_OS->SetValue(agent.Os);
    m_OSVersion->SetValue(agent.OsVersion);
    m_ClientVersion->SetValue(agent.ClientVersion);
    m_NumCores->SetValue(agent.NumCores);
    m_ProcFreq->SetValue(agent.ProcessorFrequenecy);
    m_TotalMem->SetValue(agent.TotalMemory);
    m_GfxDevName->SetValue(agent.GraphicsDeviceName);
    m_GfxDevType->SetValue(agent.GraphicsDeviceType);
    m_GfxTotalMem->SetValue(agent.GraphicsTotalMemory);
    m_ScreenWidth->SetValue(agent.ScreenWidth);
    m_ScreenHeight->SetValue(agent.ScreenHeight);
    m_Platform->SetValue(agent.Platform);
    m_GameCenterEnabled->SetValue(agent.GameCenterEnabled);
    m_GooglePlayEnabled->SetValue(agent.GooglePlayEnabled);
}

void ClientDataModel::RefreshTesselData() {
    m_CoppaCompliant->SetValue(m_tesselWrapper->IsCoppaCompliant());
    m_PlayerAge->SetValue(m_tesselWrapper->GetPlayerAge());
    m_MinAge->SetValue(m_tesselWrapper->GetMinAge());
}

// Unsubscribes first, so that a COPPA update cannot write into a model that is being disposed.
void ClientDataModel::OnDispose() {
    m_subscriptions.Clear();
    ModelBase::OnDispose();
}

void ClientDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    DataModel = AddModel(Make<ClientDataModel>("Client", services));
}

// Creates a feature switch the first time something looks it up, with the value false. A binding
// made before the configuration arrives thus gets a real model, and UpdateDynamicModels later
// changes that same object.
Ref<ModelBase> ClientConfigFeaturesModel::FindModel(const UIDataKey& key, const ModelQuery& query) {
    if (auto found = NamedModelCollection::FindModel(key, query)) return found;
    // If a model with this name exists, the base lookup failed further down the key, and adding
    // another would duplicate the name. Indexed and empty keys cannot name a switch.
    if (key.Index || key.Name.IsNullOrEmpty() || TryGetNamedModel(key.Name)) return nullptr;
    return AddModel(BoolModel::Create(key.Name, false))->FindBelow(key, query);
}

void ClientConfigModel::UpdateData() {
    if (!BraskClientConfig::IsLoaded()) return;
    const auto& config = BraskClientConfig::Instance();
    m_loginMessage->SetValue(config.MessageLogin());
    const auto address = config.UrlLoginMoreInfo();
    // The address is optional, and clearing the text also removes one left from an earlier
    // configuration.
    m_loginMessageURL->SetValue(address ? address->ToString() : String());
    m_DominionDisabled->SetValue(config.DisableDominion());
    m_CommonwealthDisabled->SetValue(config.DisableCommonwealth());
    UpdateDynamicModels(config.FeatureSwitches());
}

// Merges the configured switches into the existing models without replacing any, so bindings stay
// valid. With models A and B and a configuration of B = true, C = true, A becomes false, B becomes
// true, and C is left in `remaining` and added at the end.
void ClientConfigModel::UpdateDynamicModels(const Map<String, bool>& switches) {
    Map<String, bool> remaining = switches;
    for (const auto& model : m_FeatureSwitches->GetAllModels(false)) {
        const ModelBase& each = *model;
        // Compares the exact type, so models derived from BoolModel are skipped too. The
        // static_cast below relies on this check.
        if (typeid(each) != typeid(BoolModel)) continue;
        auto& flag = static_cast<BoolModel&>(*model);
        if (const bool* value = remaining.Find(flag.Name())) {
            flag.SetValue(*value);
            remaining.Remove(flag.Name());
        } else {
            // A switch that the configuration no longer mentions is turned off, not removed.
            flag.SetValue(false);
        }
    }
    for (const auto& [name, value] : remaining) m_FeatureSwitches->AddModel(BoolModel::Create(name, value));
}

void ClientConfigDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_subscriptions.Add(BraskClientConfig::Instance().OnConfigUpdate,
                        Bind(this, &ClientConfigDataProvider::OnClientConfigUpdated));
    DataModel = Add<ClientConfigModel>("ClientConfig");
    // A screen that opens after the configuration arrived shows it at once, not only after the next update.
    DataModel->UpdateData();
}

void ClientConfigDataProvider::OnClientConfigUpdated() {
    DataModel->UpdateData();
}

void NetworkStatusDataModel::UpdateData(const NetworkInfo& networkInfo) {
    const int reachability = static_cast<int>(networkInfo.Reachability);
    m_statusValue->SetValue(reachability);
    // Reachability 0 means no network; any other value counts as available, whatever the kind of
    // connection.
    m_Available->SetValue(reachability != 0);
}

void NetworkStatusDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    DataModel = Add<NetworkStatusDataModel>("Network");
    const auto& controller = NetworkController::Instance();
    if (!controller) return;
    m_subscriptions.Add(controller->OnNetworkInfoChanged, Bind(this, &NetworkStatusDataProvider::UpdateModel));
    UpdateModel(controller->CurrentNetworkInfo());
}

void NetworkStatusDataProvider::UpdateModel(NetworkInfo info) {
    DataModel->UpdateData(info);
}

void HublineStatusDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    SignedIn = Add<BoolModel>("HublineSignedIn");
    // Like the other facts of the loading screen, it may open before the service is there: nobody is signed in then.
    m_authService = services.TryGetServiceProvider<IAuthService>();
    if (!m_authService) return;
    m_statusListener = m_authService->AddKeymarkStatusUpdateListener(
        [self = WeakRef(this)](const TesselBridge_KeymarkService::StatusInfo&) {
            if (self) self->SignedIn->SetValue(self->m_authService->IsLoggedIntoHubline());
        });
    SignedIn->SetValue(m_authService->IsLoggedIntoHubline());
}

void HublineStatusDataProvider::OnDispose() {
    // A listener exists only if m_authService was found, so no second check is needed. The
    // exchange empties the member, so a repeated call does not remove it twice.
    if (m_statusListener) m_authService->RemoveKeymarkStatusUpdateListener(std::exchange(m_statusListener, nullptr));
    BraskUIDataProviderBase::OnDispose();
}

void SocketStatusDataModel::UpdateData(const WebSocketStatus& socketInfo) {
    m_statusValue->SetValue(static_cast<int>(socketInfo.Mode));
    // Only Connected counts as available; the other modes can still be told apart by the status
    // value.
    m_Available->SetValue(socketInfo.Mode == WebSocketMode::Connected);
}

void SocketStatusDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    DataModel = Add<SocketStatusDataModel>("Socket");
    if (const auto& controller = NetworkController::Instance()) {
        // Subscribed before the lookup below, so that a socket service that is added later is
        // followed as well.
        m_subscriptions.Add(controller->OnWebsocketServiceAdded, Bind(this, &SocketStatusDataProvider::Follow));
        m_subscriptions.Add(controller->OnWebsocketServiceRemoved,
                            Bind(this, &SocketStatusDataProvider::OnWebsocketServiceRemoved));
    }
    if (const auto service = services.TryGetServiceProvider<IWebsocketService>()) {
        Follow(service);
    } else {
        UpdateModel({});
    }
}

// Keeps the provider attached to at most one service: it leaves the old one, joins the new one and
// shows its status at once. Null means none and shows the default status. The early return keeps a
// service that is announced twice from being subscribed twice.
void SocketStatusDataProvider::Follow(const Ref<IWebsocketService>& service) {
    if (service == WebsocketService) return;
    if (WebsocketService) {
        // Removal relies on a new Bind of the same object and method matching the one that was
        // added.
        WebsocketService->OnSocketStatusChanged -= Bind(this, &SocketStatusDataProvider::UpdateModel);
    }
    WebsocketService = service;
    if (!service) return UpdateModel({});
    service->OnSocketStatusChanged += Bind(this, &SocketStatusDataProvider::UpdateModel);
    UpdateModel(service->SocketStatus());
}

void SocketStatusDataProvider::OnWebsocketServiceRemoved(const Ref<IWebsocketService>& service) {
    // The removal of a service other than the followed one is ignored.
    if (service == WebsocketService) Follow(nullptr);
}

void SocketStatusDataProvider::UpdateModel(WebSocketStatus status) {
    DataModel->UpdateData(status);
}

void SocketStatusDataProvider::OnDispose() {
    BraskUIDataProviderBase::OnDispose();
    // This handler was added directly and not through m_subscriptions, so it has to be detached by
    // hand.
    if (WebsocketService) WebsocketService->OnSocketStatusChanged -= Bind(this, &SocketStatusDataProvider::UpdateModel);
    WebsocketService = nullptr;
}

void TipListDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    // Outside a game session there may be no entity store, and so no tips.
    const auto entities = services.TryGetServiceProvider<IEntityManagerService>();
    const auto manager = entities ? entities->EntityManager() : nullptr;
    const Ref<IEntityTemplateProvider> templates = manager ? manager->EntityTemplateProvider() : nullptr;
    const auto tipTemplate = templates ? templates->GetTemplate(TIP_TEMPLATE) : nullptr;
    const auto tipList = tipTemplate ? tipTemplate->Current<TipListDefinitionData>() : nullptr;
    if (!tipList) return;
    m_tips = tipList->Tips;
    m_tipModel = Add<StringModel>("Tip", DrawTip(), true);
    // With no tips or no positive period the text stays as first drawn, and no per-frame callback
    // is installed.
    if (m_tips.empty() || tipList->TipRefreshRate <= 0) return;
    // The rate is in milliseconds and the clock in seconds; dividing by 1000.0 keeps fractions, so
    // 2500 gives 2.5.
    m_period = tipList->TipRefreshRate / 1000.0;
    m_nextTipAt = Clock::Monotonic() + m_period;
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnUpdate,
                        Bind(this, &TipListDataProvider::OnTipTimeElapsed));
}

void TipListDataProvider::OnTipTimeElapsed() {
    const double now = Clock::Monotonic();
    if (now < m_nextTipAt) return;
    // Counting from the due time, not from now, keeps the rhythm steady. With a period of 8 and a
    // tip due at 100, a frame at 101 sets the next to 108. A frame at 130 finds 108 already past
    // and sets 138.
    m_nextTipAt += m_period;
    // A long stall shows one new tip, not a burst of them.
    if (m_nextTipAt <= now) m_nextTipAt = now + m_period;
    m_tipModel->SetValue(DrawTip());
}

String TipListDataProvider::DrawTip() {
    // Also protects the range below: on an empty list, size() - 1 would wrap around to a huge
    // index.
    if (m_tips.empty()) return "";
    // Both ends of the range are included. Draws are independent, so the same tip can come twice
    // in a row.
    return m_tips[std::uniform_int_distribution<size_t>(0, m_tips.size() - 1)(m_random)];
}

void TipListDataProvider::OnDispose() {
    // Stops the frame updates before the base class disposes of the rest, so no tip is drawn into
    // a closed screen.
    m_subscriptions.Clear();
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
