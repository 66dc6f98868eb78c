/*
 * Checks the data providers that show client configuration, network, socket, tips and device facts
 * to screens. A test prepares the services or global instances, opens a provider, which
 * initializes it against the shared context, and then reads its models by dotted keys. Changes are
 * pushed in from outside, by loading a configuration, raising a network event, switching the
 * socket mode or stepping time, and the models must follow. What is set up before opening tests
 * the starting state, and what comes after tests the updates, so the order of the steps matters.
 */
#include "screens/profile/status_providers.h"
#include "app/application_manager.h"
#include "app/application_state.h"
#include "components/definitions/tasks.h"
#include "components/messages/client_config.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "network/connectivity/network_controller.h"
#include "network/http/user_agent_service.h"
#include "network/settings/brask_client_config.h"
#include "network/stomp/i_websocket_service.h"
#include "services/account/sdk/editor_tessel_wrapper.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "support/game/shown_keys.h"

namespace Brask {
namespace {

/// The description of a device that the test names, each value unlike the others.
class DescribedDevice final : public IUserAgentService {
public:
    // The return type needs its namespace because the method's own name hides the type inside this
    // class. Returning a reference to the member lets a test fill it after the object is made.
    const Brask::UserAgent& UserAgent() const override { return Agent; }
    Brask::UserAgent Agent;
};

class StatusProviders : public EngineFixture {
protected:
    StatusProviders() {
        ApplicationManager::InitializeOnLoadBeforeScene();
        m_services->Register<IApplicationManager>(ApplicationManager::Instance());
        // The global slot and the fixture share one controller, so events raised through m_network
        // reach the providers.
        NetworkController::Instance() = m_network = Make<NetworkController>();
        TesselUtil::SetInstance(Make<EditorTesselWrapper>());
    }
    // Providers go first, while the controller they listen to still exists. Then the global slot
    // is emptied, and only then is the controller disposed.
    ~StatusProviders() override {
        for (const auto& provider : m_providers) provider->Dispose();
        NetworkController::Instance() = nullptr;
        m_network->Dispose();
    }

    template <class T>
    Ref<T> Open() {
        // Each provider is remembered for the destructor. A test may also dispose one itself, so
        // Dispose has to bear a second call.
        auto provider = Make<T>();
        provider->Initialize(*m_services);
        m_providers.push_back(provider);
        return provider;
    }
    // The result is null when there is no such model, as the first tip check shows, so a test that
    // reads on at once relies on the key being there.
    template <class T = PrimitiveModel>
    static Ref<T> At(UIDataProviderBase& provider, std::string_view key) {
        return provider.TryGetModel<T>(*UIDataKey::CreateDataKey(key));
    }
    // Each call hands over a new record, so a switch left out of the map is gone from the
    // configuration, not carried over from the last one.
    static void LoadConfig(String message, String address, Map<String, bool> switches) {
        auto config = Make<ClientConfigData>();
        config->MessageLogin = std::move(message);
        config->UrlLoginMoreInfo = std::move(address);
        config->FeatureSwitches = std::move(switches);
        BraskClientConfig::Instance().SetConfigFromServer(config);
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<NetworkController> m_network;
    std::vector<Ref<BraskUIDataProviderBase>> m_providers;
};

TEST_F(StatusProviders, FeatureSwitchesFollowEachConfigurationAndUnknownOnesReadFalse) {
    LoadConfig("Welcome back", "https://example.org/news", {{"Chat", true}, {"Mail", true}});
    // Opened after the configuration arrived, the screen shows it without waiting for the next one.
    auto provider = Open<ClientConfigDataProvider>();
    EXPECT_EQ(At(*provider, "ClientConfig.MessageLogin")->AsString(), "Welcome back");
    EXPECT_EQ(At(*provider, "ClientConfig.MessageLoginURL")->AsString(), "https://example.org/news");
    EXPECT_TRUE(At(*provider, "ClientConfig.Feature.Chat")->AsBool());

    // No configuration has named this switch yet. Asking for it makes a model that reads false, so
    // a view can bind before the server mentions it.
    const auto early = At<BoolModel>(*provider, "ClientConfig.Feature.Alliances");
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->AsBool());
    // The second request must give the same object, or a view bound early would miss later
    // updates.
    EXPECT_EQ(At<BoolModel>(*provider, "ClientConfig.Feature.Alliances"), early);

    // Chat is left out and so must fall back to false, while Store is named but off.
    LoadConfig("", "", {{"Mail", true}, {"Alliances", true}, {"Store", false}});
    EXPECT_FALSE(At(*provider, "ClientConfig.Feature.Chat")->AsBool());
    EXPECT_TRUE(early->AsBool());
    EXPECT_TRUE(At(*provider, "ClientConfig.Feature.Mail")->AsBool());
    EXPECT_FALSE(At(*provider, "ClientConfig.Feature.Store")->AsBool());
    EXPECT_TRUE(At(*provider, "ClientConfig.MessageLoginURL")->AsString().IsNullOrEmpty());
    // Chat, Mail, Alliances and Store: a switch dropped by the server keeps its model, and the one
    // asked for early is not doubled.
    EXPECT_EQ(provider->DataModel->Features()->Count(), 4);
}

TEST_F(StatusProviders, NetworkStatusStartsFromTheCurrentStateAndFollowsChanges) {
    auto provider = Open<NetworkStatusDataProvider>();
    // The desktop reports a local network from the start.
    EXPECT_EQ(At(*provider, "Network.Status")->AsInt(), 2);
    EXPECT_TRUE(At(*provider, "Network.Available")->AsBool());
    // The provider starts at 2, so each row differs from the state before it and cannot pass on a
    // stale value: 2 to 0, 0 to 2, 2 to 1.
    for (auto [reachability, status, available] :
         {std::tuple{Engine::NetworkReachability::NotReachable, 0, false},
          {Engine::NetworkReachability::ReachableViaLocalAreaNetwork, 2, true},
          {Engine::NetworkReachability::ReachableViaCarrierDataNetwork, 1, true}}) {
        m_network->OnNetworkInfoChanged.Raise(NetworkInfo{.Reachability = reachability});
        EXPECT_EQ(At(*provider, "Network.Status")->AsInt(), status);
        EXPECT_EQ(At(*provider, "Network.Available")->AsBool(), available);
    }
}

TEST_F(StatusProviders, SocketStatusFollowsTheServiceThatComesLater) {
    auto provider = Open<SocketStatusDataProvider>();
    // Both models are fetched once, before any socket exists, and reused to the end, so the
    // updates must reach these very objects.
    const auto status = At(*provider, "Socket.Status");
    const auto available = At(*provider, "Socket.Available");
    EXPECT_EQ(status->AsInt(), 0);
    EXPECT_FALSE(available->AsBool());

    auto socket = Make<SocketStandIn>();
    // The mode is set before the socket is added, so the 1 below comes from reading the state on
    // arrival, not from a later change.
    socket->SetMode(WebSocketMode::Connecting);
    m_network->WebsocketServiceAdded(m_services->Register<IWebsocketService>(socket));
    EXPECT_EQ(status->AsInt(), 1);
    EXPECT_FALSE(available->AsBool());
    socket->SetMode(WebSocketMode::Connected);
    EXPECT_EQ(status->AsInt(), 2);
    EXPECT_TRUE(available->AsBool());

    // A screen opened during the session starts from the live state.
    auto later = Open<SocketStatusDataProvider>();
    EXPECT_TRUE(At(*later, "Socket.Available")->AsBool());

    m_network->WebsocketServiceRemoved(socket);
    EXPECT_EQ(status->AsInt(), 0);
    EXPECT_FALSE(available->AsBool());
    // The provider must have let go of the removed socket: its mode may no longer reach the
    // status.
    socket->SetMode(WebSocketMode::Connected);
    EXPECT_EQ(status->AsInt(), 0);

    // Adding the socket again picks up the mode it has now, Connected, without a further change.
    m_network->WebsocketServiceAdded(socket);
    EXPECT_EQ(status->AsInt(), 2);
    provider->Dispose();
    // After disposal the models keep their last value, so closing the socket leaves the status at
    // 2.
    socket->SetMode(WebSocketMode::Closed);
    EXPECT_EQ(status->AsInt(), 2);
}

TEST_F(StatusProviders, TipsChangeAtTheTemplatesRate) {
    // No entity manager is registered yet, so there are no tips and no model under the key.
    EXPECT_FALSE(At(*Open<TipListDataProvider>(), "Tip"));

    auto database = Make<DefinitionDatabase>();
    auto tips = Make<EntityTemplate>("tips");
    auto list = tips->AddData<TipListDefinitionData>();
    // In milliseconds, so a tip is due every 30 seconds.
    list->TipRefreshRate = 30'000;
    // With a single tip each refresh gives the same text, so the test writes a marker into the
    // model and watches for it to be overwritten.
    list->Tips = {"txt_tip_only"};
    database->AddDefinition("tips", tips);
    m_services->Register<IEntityManagerService>(Make<EntityManagerService>(Make<EntityTemplateProvider>(database)));

    auto provider = Open<TipListDataProvider>();
    const auto tip = provider->TryGetModel<StringModel>("Tip");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->AsString(), "txt_tip_only");
    EXPECT_TRUE(tip->DoesStringRequireLocalization());

    list->Tips = {"txt_tip_a", "txt_tip_b"};  // read once, at the start
    StepSeconds(29);
    // At 29 seconds the first refresh is still to come. The next two seconds pass the 30 mark and
    // must replace the marker.
    tip->SetValue("seen");
    StepSeconds(2);
    EXPECT_EQ(tip->AsString(), "txt_tip_only");
    tip->SetValue("seen");
    // 31 + 28 = 59 seconds, just short of the second refresh, so the marker stays; two more
    // seconds pass 60 and replace it.
    StepSeconds(28);
    EXPECT_EQ(tip->AsString(), "seen");
    StepSeconds(2);
    EXPECT_EQ(tip->AsString(), "txt_tip_only");

    provider->Dispose();
    tip->SetValue("after");
    // Long enough for two refreshes, so a timer still running after disposal would overwrite the
    // marker.
    StepSeconds(60);
    EXPECT_EQ(tip->AsString(), "after");
}

TEST_F(StatusProviders, AgeComplianceFollowsTheSdk) {
    auto provider = Open<ClientDataProvider>();
    EXPECT_FALSE(At(*provider, "Client.ClientCoppaCompliant")->AsBool());
    EXPECT_EQ(At(*provider, "Client.ClientCoppaMinAge")->AsInt(), TesselWrapperBase::DEFAULT_COPPA_COMPLIANCE_AGE);
    // The provider is already open, so the new age has to reach it through the wrapper that the
    // fixture installed.
    TesselUtil::Instance().SetPlayerAge(30);
    EXPECT_TRUE(At(*provider, "Client.ClientCoppaCompliant")->AsBool());
    EXPECT_EQ(At(*provider, "Client.ClientCoppaPlayerAge")->AsInt(), 30);
}

// The About menu shows the device and the client as the server hears of them, each under its own key.
TEST_F(StatusProviders, TheAboutMenuShowsEachFactOfTheDeviceUnderItsOwnKey) {
    const auto device = Make<DescribedDevice>();
    device->Agent = {.DeviceModel = "Pixel",
                     .Os = "Android",
                     .OsVersion = "14",
                     .ClientVersion = "2.3.1",
                     .NumCores = 8,
                     .ProcessorFrequenecy = 2400,
                     .TotalMemory = 7800,
                     .GraphicsDeviceName = "Adreno 740",
                     .GraphicsDeviceType = "OpenGLES3",
                     .GraphicsTotalMemory = 2048,
                     .ScreenWidth = 1080,
                     .ScreenHeight = 2340,
                     .Platform = "android",
                     .GameCenterEnabled = true,
                     .GooglePlayEnabled = false};
    // Registered before the provider is opened, so the facts are there when it initializes.
    m_services->Register<IUserAgentService>(device);
    auto provider = Open<ClientDataProvider>();
    // The keys leave out the "Client." prefix, which is passed separately below. Values are
    // compared as text, so numbers appear as digits and flags as True or False with a capital.
    const ShownKey facts[] = {
        {"ClientUserAgentOs", "Android"},
        {"ClientUserAgentOsVersion", "14"},
        {"ClientUserAgentClientVersion", "2.3.1"},
        {"ClientUserAgentOsNumCores", "8"},
        {"ClientUserAgentProcFreq", "2400"},
        {"ClientUserAgentTotalMem", "7800"},
        {"ClientUserAgentGfxDevName", "Adreno 740"},
        {"ClientUserAgentGfxDevType", "OpenGLES3"},
        {"ClientUserAgentGfxTotalMem", "2048"},
        {"ClientUserAgentScreenWidth", "1080"},
        {"ClientUserAgentScreenHeight", "2340"},
        {"ClientUserAgentPlatform", "android"},
        {"ClientUserAgentGameCenterEnabled", "True"},
        {"ClientUserAgentGooglePlayEnabled", "False"},
    };
    ExpectShown(*provider, "Client.", facts);
}

}  // namespace
}  // namespace Brask
