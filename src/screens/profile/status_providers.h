#pragma once

#include <random>

#include "contracts/services/i_auth_service.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"

// Facts about the client itself, rather than about the game world: the device and build, the server's configuration,
// the network and the push channel, and a rotating gameplay tip. Each provider publishes one model under one key.

namespace Brask {

class IWebsocketService;
class TesselWrapperBase;
struct NetworkInfo;
struct WebSocketStatus;

/// The device and build facts of the user agent, and the player's age-compliance state.
class ClientDataModel final : public ModelBase {
public:
    ClientDataModel(String name, IServiceContext& services);

    void RefreshData(IServiceContext& services);
    void RefreshTesselData();

private:
    void OnDispose() override;

    Ref<StringModel> m_OS = Add<StringModel>("ClientUserAgentOs");
    Ref<StringModel> m_OSVersion = Add<StringModel>("ClientUserAgentOsVersion");
    Ref<StringModel> m_ClientVersion = Add<StringModel>("ClientUserAgentClientVersion");
    Ref<IntModel> m_NumCores = Add<IntModel>("ClientUserAgentOsNumCores");
    Ref<IntModel> m_ProcFreq = Add<IntModel>("ClientUserAgentProcFreq");
    Ref<IntModel> m_TotalMem = Add<IntModel>("ClientUserAgentTotalMem");
    Ref<StringModel> m_GfxDevName = Add<StringModel>("ClientUserAgentGfxDevName");
    Ref<StringModel> m_GfxDevType = Add<StringModel>("ClientUserAgentGfxDevType");
    Ref<IntModel> m_GfxTotalMem = Add<IntModel>("ClientUserAgentGfxTotalMem");
    Ref<IntModel> m_ScreenWidth = Add<IntModel>("ClientUserAgentScreenWidth");
    Ref<IntModel> m_ScreenHeight = Add<IntModel>("ClientUserAgentScreenHeight");
    Ref<StringModel> m_Platform = Add<StringModel>("ClientUserAgentPlatform");
    Ref<BoolModel> m_GameCenterEnabled = Add<BoolModel>("ClientUserAgentGameCenterEnabled");
    Ref<BoolModel> m_GooglePlayEnabled = Add<BoolModel>("ClientUserAgentGooglePlayEnabled");
    Ref<BoolModel> m_CoppaCompliant = Add<BoolModel>("ClientCoppaCompliant");
    Ref<IntModel> m_PlayerAge = Add<IntModel>("ClientCoppaPlayerAge");
    Ref<IntModel> m_MinAge = Add<IntModel>("ClientCoppaMinAge");
    Ref<TesselWrapperBase> m_tesselWrapper;
};

/// Publishes "Client".
class ClientDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    Ref<ClientDataModel> DataModel;
};

/// One switch for each feature of the server's configuration. A panel may name any switch, even one that the
/// configuration has not named yet: it reads false until it does.
class ClientConfigFeaturesModel final : public NamedModelCollection {
public:
    using NamedModelCollection::NamedModelCollection;

    Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery& query) override;
};

/// The login message and the switches of the server-sent client configuration.
class ClientConfigModel final : public ModelBase {
public:
    using ModelBase::ModelBase;

    /// Rewrites every key from the configuration that arrived last.
    void UpdateData();
    const Ref<ClientConfigFeaturesModel>& Features() const { return m_FeatureSwitches; }

private:
    void UpdateDynamicModels(const Map<String, bool>& switches);

    Ref<StringModel> m_loginMessage = Add<StringModel>("MessageLogin");
    Ref<StringModel> m_loginMessageURL = Add<StringModel>("MessageLoginURL");
    Ref<BoolModel> m_DominionDisabled = Add<BoolModel>("DisableDominion");
    Ref<BoolModel> m_CommonwealthDisabled = Add<BoolModel>("DisableCommonwealth");
    Ref<ClientConfigFeaturesModel> m_FeatureSwitches = Add<ClientConfigFeaturesModel>("Feature");
};

/// Publishes "ClientConfig", filled from the configuration at hand and again at every update.
class ClientConfigDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    Ref<ClientConfigModel> DataModel;

private:
    void OnClientConfigUpdated();
};

/// The device's reachability: 0 none, 1 mobile data, 2 local area network.
class NetworkStatusDataModel final : public ModelBase {
public:
    using ModelBase::ModelBase;

    void UpdateData(const NetworkInfo& networkInfo);

private:
    Ref<IntModel> m_statusValue = Add<IntModel>("Status");
    Ref<BoolModel> m_Available = Add<BoolModel>("Available", true);
};

/// Publishes "Network", from the network controller's current state and each change to it.
class NetworkStatusDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    Ref<NetworkStatusDataModel> DataModel;

private:
    void UpdateModel(NetworkInfo info);
};

/// The push channel: "Status" is 0 closed, 1 connecting, 2 connected.
class SocketStatusDataModel final : public ModelBase {
public:
    using ModelBase::ModelBase;

    void UpdateData(const WebSocketStatus& socketInfo);

private:
    Ref<IntModel> m_statusValue = Add<IntModel>("Status");
    Ref<IntModel> m_RetryCount = Add<IntModel>("RetryCount");
    Ref<BoolModel> m_Available = Add<BoolModel>("Available", true);
};

/// Publishes "HublineSignedIn": whether the player is signed in to the e-mail account, from the account service's
/// status and each change to it, so that a screen before any game screen can show only what applies.
class HublineStatusDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    Ref<BoolModel> SignedIn;

private:
    void OnDispose() override;

    Ref<IAuthService> m_authService;
    Ref<IAuthService::StatusUpdateListener> m_statusListener;
};

/// Publishes "Socket". The push channel exists only during a game session, so the provider follows the service as the
/// network controller reports it coming and going, and shows it closed while there is none.
class SocketStatusDataProvider final : public BraskUIDataProviderBase {
public:
    void Initialize(IServiceContext& services) override;

    Ref<SocketStatusDataModel> DataModel;
    /// The service that is followed; null while there is none.
    Ref<IWebsocketService> WebsocketService;

private:
    void OnDispose() override;
    void Follow(const Ref<IWebsocketService>& service);
    void OnWebsocketServiceRemoved(const Ref<IWebsocketService>& service);
    void UpdateModel(WebSocketStatus status);
};

/// Publishes "Tip": a gameplay tip from the definition template "tips", drawn again at the template's rate.
class TipListDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* TIP_TEMPLATE = "tips";

    void Initialize(IServiceContext& services) override;

private:
    void OnDispose() override;
    void OnTipTimeElapsed();
    String DrawTip();

    std::vector<String> m_tips;
    /// Seconds between two tips, and when the next is due, on the monotonic clock.
    double m_period = 0;
    double m_nextTipAt = 0;
    std::mt19937 m_random{std::random_device()()};
    Ref<StringModel> m_tipModel;
};

}  // namespace Brask
