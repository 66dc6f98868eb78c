/*
 * Runs the game's UI services against small scenes written in YAML and checks panels, popups,
 * scrims, navigation states and loading screens from the outside. The main fixture packs those
 * scenes into bundles, registers the services, loads the Root scene and only then connects the
 * layers, providers and navigation found in it. A test makes a request, steps frames until
 * transitions have ended, and reads the scene objects or the service's answers; panels and popups
 * share one layer service, which also carries scrims and the back key. At the end the fixture
 * requires an error log without entries, so a test that provokes a logged error has to take it out
 * first. The caches and the switching of world components by full-screen panels are tested further
 * down without these services.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "app/register_types.h"
#include "boot/content/asset_bundle_manager.h"
#include "boot/content/asset_manifest_instance.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/operations/load_scene_operation.h"
#include "components/definitions/constants.h"
#include "components/definitions/loot.h"
#include "components/definitions/shared.h"
#include "components/definitions/ui_display_data_extension.h"
#include "components/messages/session.h"
#include "core/files.h"
#include "core/json.h"
#include "definitions/definition_database.h"
#include "engine/assets/asset_bundle.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/platform/screen.h"
#include "engine/render/i_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_document.h"
#include "engine/scene/time.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_template.h"
#include "foundation/persistence/player_prefs_util.h"
#include "foundation/service_context.h"
#include "navigation/brask_navigation_manager.h"
#include "navigation/ui_navigation_state.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "network/settings/brask_client_config.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/platform/scheduling_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/transitions/i_camera_wipe_service.h"
#include "services/game/transitions/transition_coordinator_service.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "support/log_capture.h"
#include "support/packed_content.h"
#include "support/ui_driver.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/layers/scrims.h"
#include "ui/presentation/layers/ui_layer.h"
#include "ui/presentation/layers/ui_layer_manager.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/presentation/panels/brask_panel_cache_manager.h"
#include "ui/presentation/panels/brask_panel_group.h"
#include "ui/presentation/panels/full_screen_panel_component_manager.h"
#include "ui/presentation/panels/named_ui_element_cache.h"
#include "ui/presentation/panels/panel_providers.h"
#include "ui/presentation/panels/panel_service.h"
#include "ui/presentation/popups/input_dialogs.h"
#include "ui/presentation/popups/login_reminder_popup.h"
#include "ui/presentation/popups/message_boxes.h"
#include "ui/presentation/popups/notice_popups.h"
#include "ui/presentation/popups/popup_providers.h"
#include "ui/presentation/popups/popup_service.h"

namespace Brask {
namespace {

using namespace Engine;
using testing::ElementsAre;
using testing::IsEmpty;

// Documents are separated by "---" and packed as one bundle named "test". Tests refer to these
// objects and transitions by name ("open", "open_stuck", "Hint/Body", "MainLayer"), so a rename
// here has to be carried through them. Fleet and Stuck are both full-screen panels and switch
// World's CanvasGroup off. Stuck is the panel whose outro does not end by itself, which the
// timeout tests rely on.
constexpr const char* TestScenes = R"(
scene: Root
objects:
  - {name: Events, EventSystem: {}}
  - {name: World, CanvasGroup: {}, FullScreenPanelComponentManager: {ManagedBehaviours: ["@.:CanvasGroup"]}}
  - use: ui_canvas
    name: Canvas
    children:
      - {use: ui_fill, name: Sky, CanvasImage: {Color: "#4a6a90"}}
      - {use: ui_layer, name: HudLayer}
      - {use: ui_layer, name: MainLayer}
      - {use: ui_layer, name: GlobalPopupLayer}
      - use: ui_scrim_provider
      - {name: Popups, BraskPopupProvider: {PoolContainer: "@."}}
  - name: Navigation
    BraskNavigationBehaviour: {BaseStateMachine: "@Base", GloballyAccessibleStateMachine: "@Global", WipesStateMachine: "@Wipes"}
    children:
      - name: Base
        StatelyStateMachine:
          DefaultState: "@Idle"
          Transitions: [{TransitionName: open, Target: "@Screen"}, {TransitionName: close, Target: "@Idle"},
                        {TransitionName: open_stuck, Target: "@StuckScreen"}]
        children:
          - {name: Idle, StatelyState: {}}
          - {name: StuckScreen, StatelyState: {}, UINavigationState: {Panels: [Stuck]}}
          - name: Screen
            StatelyState: {}
            UINavigationState:
              Panels: [Fleet]
              DataProviders: [CountedProvider]
              AndroidBackButtonResponse: NavigationAction
              BackButtonAction: close
      - {name: Global, StatelyStateMachine: {DefaultState: "@None"}, children: [{name: None, StatelyState: {}}]}
      - {name: Wipes, StatelyStateMachine: {DefaultState: "@None"}, children: [{name: None, StatelyState: {}}]}
---
scene: NameAccount
objects:
  - use: ui_popup
    name: NameAccount
    closable: true
    CreateAccountDialog:
      use: ui_popup_fields
      CloseButton: "@Close"
      NameInputField: "@Input"
      CreateButton: "@Create"
    children:
      - {use: ui_input, name: Input, InputField: {OnValueChanged: [{Target: "@..", Method: OnInputFieldUpdated}]}}
      - {use: ui_button, name: Create, ButtonControl: false, Button: {OnClick: [{Target: "@..", Method: OnCreateButtonPressed}]}}
---
scene: MailNote
objects:
  - use: ui_popup
    name: MailNote
    CustomMailMessagePopup: {use: ui_popup_fields}
    children:
      - {use: ui_label, name: Subject, LabelBinder: {DataKey: "*.Subject"}}
---
scene: Fleet
objects:
  - name: Fleet
    RectTransform: {SizeDelta: [900, 500]}
    CanvasImage: {Color: $ui_field}
    CanvasGroup: {}
    BraskPanel: {ScrimType: SemiTransparentScrim, ScrimIntroDuration: 0.1, ScrimOutroDuration: 0.1, FullScreen: true}
---
image: crystal
svg: <svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"><circle cx="16" cy="16" r="15" fill="gold"/></svg>
---
scene: Stuck
objects:
  - {name: Stuck, Animator: {}, BraskPanel: {TransitionAnimator: "@.", FullScreen: true}}
---
# A hint over the HUD, which takes the back key, through the group of its body.
scene: Hint
objects:
  - name: Hint
    BraskPanel: {Layer: HudLayer, CanvasGroup: "@Body", AndroidBackButtonResponse: Block}
    children: [{name: Body, RectTransform: {SizeDelta: [300, 80]}, CanvasImage: {}, CanvasGroup: {}}]
---
# A notice at the top of the screen, on the popups' layer, which takes the back key.
scene: Notice
objects:
  - name: Notice
    RectTransform: {AnchorMin: [0.5, 1], AnchorMax: [0.5, 1], Pivot: [0.5, 1], SizeDelta: [260, 36]}
    CanvasImage: {}
    BraskPanel: {Layer: GlobalPopupLayer, AndroidBackButtonResponse: Block}
---
scene: GeneralLoading
objects:
  - {name: GeneralLoading, BraskPanel: {}}
---
scene: LoginDownloadingMenu
objects:
  - {name: LoginDownloadingMenu, BraskPanel: {}}
)";

// Adds nothing to its base: tests look only at how many providers exist and, through a WeakRef, at
// whether this one is still alive.
class CountedProvider final : public BraskUIDataProviderBase {};

/// Notes each step of its life, and takes the property "Sector".
class NotingProvider : public BraskUIDataProviderBase {
public:
    // Binds the field to the property name, so that a group with a property block holding "Sector"
    // fills it in. The value has to be there before Initialize, which writes it to the journal.
    static void Describe(Fields<NotingProvider>& fields) { fields.Inject("Sector", &NotingProvider::Sector); }
    // The derived provider writes here too, because the list is keyed by this class. That puts the
    // steps of both providers in one sequence, and their relative order can be checked.
    static std::vector<String>& Journal() { return Global<std::vector<String>, NotingProvider>::Get(); }

    void Initialize(IServiceContext& services) override {
        BraskUIDataProviderBase::Initialize(services);
        Journal().push_back(Name() + " initialized in " + Sector);
    }
    // Looks for itself in the service's list and notes the list's length. The length shows whether
    // providers start one at a time: the first of two has to see 1 and the second 2, whereas a
    // group that registered both before post-initializing would give 2 twice.
    void PostInitialize() override {
        const auto data = Services().GetProvider<IUIDataProvidingService>();
        const bool registered =
            std::ranges::any_of(data->AllProviders(), [&](const auto& provider) { return provider == this; });
        Journal().push_back(Name() + (registered ? " registered among " : " unregistered among ") +
                            std::to_string(data->AllProviders().size()));
    }
    void OnDispose() override {
        Journal().push_back(Name() + " disposed");
        BraskUIDataProviderBase::OnDispose();
    }

    virtual String Name() const { return "first"; }
    String Sector;
};

class SecondNotingProvider final : public NotingProvider {
public:
    // Takes over the base's description, without which "Sector" would not be injected here and the
    // journal line "second initialized in Vela" would lack its last word.
    static void Describe(Fields<SecondNotingProvider>& fields) { fields.Base<NotingProvider>(); }
    String Name() const override { return "second"; }
};

/// The UI services over the real bundle manager, with the game's own popups.
/// Keeps the description of each error handed to it.
class RecordedErrors final : public IErrorHandlerService {
public:
    void GenerateErrorTelemetry(const Ref<ErrorInfo>&) override {}
    void HandleError(ClientLoggerRequestData::LogLevelEnum, const Ref<ErrorInfo>& info) override {
        Handled.push_back(info->Description);
        // Latches to false at the first error that is not a DlcErrorInfo and does not recover. It
        // is also true when nothing was handled, so a test has to establish first that errors came
        // in.
        AllDlc = AllDlc && info.As<DlcErrorInfo>();
    }
    bool BootflowRestart() override { return false; }
    void HandleSystemCapacity(const Ref<ErrorInfo>&) override {}
    void Withdraw(const Ref<ErrorInfo>&) override {}

    std::vector<String> Handled;
    bool AllDlc = true;
};

// Holds the service context, the services under test and the packed content for one test. The
// panel and popup services are made in RegisterServices rather than with the other members, since
// they need the application that is registered there.
class Presentation : public EngineFixture {
protected:
    // Types and provider factories come first, because the scenes name components, and the states
    // and groups name data providers, by string. Content is packed next, then the services that
    // read it, and the root scene last, as its components register themselves with those services.
    explicit Presentation(RuntimeOptions options = {.Display = DisplayMode::None}) : EngineFixture(options) {
        RegisterTypes(ContentTypes());
        DataProviderFactories::Add<CountedProvider>();
        DataProviderFactories::Add<NotingProvider>();
        DataProviderFactories::Add<SecondNotingProvider>();
        // The folder below "bundles" gives the bundle its name: "test", "popups" and "audio" are
        // the three that RegisterServices installs. The popups, their English texts and the sounds
        // are the game's own files, so expected titles such as "Leave the game?" change with those
        // files.
        Map<String, String> files{{"bundles/test/scenes.yaml", TestScenes}};
        // The popups' buttons click with the game's own sound.
        for (const char* file : {"bundles/popups/popups.yaml", "texts/en-US/bootstrap_popups.yaml",
                                 "bundles/audio/sounds.yaml", "bundles/audio/bundle.yaml"}) {
            files.Add(file, PackedContent::GameFile(file));
        }
        m_content = PackedContent::FromFiles(files);
        RegisterServices();
        SetUpRootScene();
    }

    ~Presentation() override {
        // Popups and panels are disposed before the bundle manager that their scenes are loaded
        // through. Dispose on the popup service has to bear a second call, since one test disposes
        // it in its own body.
        m_popups->Dispose();
        m_panels->Dispose();
        m_bundles->Dispose();
        EXPECT_THAT(m_log.Errors(), IsEmpty());
    }

    void RegisterServices() {
        // Creates the instance that the next line reads, so the two lines cannot be swapped.
        ApplicationManager::InitializeOnLoadBeforeScene();
        const auto application = m_services->Register<IApplicationManager>(ApplicationManager::Instance());
        // Puts the bundles where the bundle manager looks for downloaded content. copy_file
        // without options throws when the target exists, so the folder must not already hold
        // bundles of these names when a test starts.
        for (const char* bundle : {"test", "popups", "audio"}) {
            const Path file = m_content->BundleFile(bundle);
            std::filesystem::copy_file(file, DlcUtility::DlcFolder() / file.filename());
        }
        auto listed = FromJson<AssetManifest>(m_content->Manifest());
        // Listed, but missing from the bundle that is to hold it, as in a bundle that shipped without it: its load
        // fails.
        const auto root = std::ranges::find(listed.AssetListings, String("Root"), &AssetListing::AssetName);
        // Borrows the bundle name of Root, so that the listing points at a bundle that exists and
        // the failure comes from the asset itself. The name is copied into the new listing before
        // push_back can move the elements; the iterator must not be used after this line. Root has
        // to be listed, as the iterator is dereferenced without a check.
        listed.AssetListings.push_back({.AssetBundleName = root->AssetBundleName, .AssetName = "Missing"});
        const auto manifest = Make<AssetManifestInstance>(std::move(listed), std::vector<String>(), "");
        manifest->ResolveDependencies();
        // Takes the recording handler directly, so that load failures reach it; the next line
        // registers the same object for whoever asks the context.
        m_bundles->Initialize(application, nullptr, "", manifest, m_errors);
        m_services->Register<IErrorHandlerService>(m_errors);

        // The binders read their context from this static place, so it is set again for the
        // context of each test.
        BraskBinderUtils::SetUiServiceContext(m_services);
        m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        m_services->Register<IEventSystemService>(Make<EventSystemService>());
        // Receives the same layer service as the popups below. That is what lets a full-screen
        // panel, a hint and a message box compete for one back key and share scrims.
        m_panels = m_services->Register<IUIPanelService>(Make<PanelService>(m_layers, *application));
        m_popups = m_services->Register<IUIPopupService>(Make<PopupService>(m_layers, m_data, *application));
        const auto texts = m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services));
        texts->SetCurrentLanguage(Language::English);
        // Texts load over several frames. Without this wait a box opened early in a test could be
        // read before its translations are there.
        EXPECT_TRUE(StepUntil([&] { return texts->IsReady(); }));
    }

    // Loads Root and connects what it holds: the scrim provider, the layers, the popup provider, a
    // panel provider and the navigation. Loading takes frames, so the lookups below have to come
    // after the wait.
    void SetUpRootScene() {
        m_bundles->LoadScene("Root", {});
        EXPECT_TRUE(StepUntil([] { return Scenes::Find("Root") != nullptr; }));
        m_layers->SetScrimProvider(Scenes::FindComponent<ScrimProvider>());
        for (const auto& layer : Scenes::FindComponents<UILayer>()) m_layers->RegisterLayer(layer);
        Scenes::FindComponent<BraskPopupProvider>()->RegisterWithServices(*m_services);
        // MainLayer is the default parent handed to the panel provider. A panel fetched but no
        // longer wanted is parked under it, which the test of the parked panel looks for.
        m_panels->RegisterPanelProvider(Make<BraskPanelProvider>(*m_services, UiDriver::Find("MainLayer")));
        Scenes::FindComponent<BraskNavigationBehaviour>()->RegisterWithServices(*m_services);
        // Subscribed after Root has arrived, so the count starts at 0 and a test that opens Fleet
        // for the first time expects 1. The counter is captured as a shared pointer, which keeps
        // it valid for as long as the handler exists.
        Scenes::SceneLoaded() += [loads = m_sceneLoads](const Ref<Scene>&, LoadSceneMode) { ++*loads; };
    }

    // Brings pending requests to rest. The six frames come first because requests are resolved in
    // a late frame: straight after a request nothing is in transition yet, and the wait below
    // would end before the work had begun. The last 0.3 seconds let what follows a transition run
    // out. A failed wait leaves this function only, not the test that called it.
    void Settle() {
        StepFrames(6);
        ASSERT_TRUE(
            StepUntil([&] { return !m_panels->AreAnyPanelsInTransition() && !m_popups->AreAnyPopupsInTransition(); }));
        StepSeconds(0.3, 0.05);
    }

    // Opens a message box with a single OK and returns its instance id, which a test needs to
    // withdraw it. OK is also what the back key runs, so a press of back calls onOk as a tap on
    // "Option0" does.
    int ShowBox(const char* title, PopupPosition position = PopupPosition::Active, Action onOk = nullptr) {
        return m_popups->ActivateGenericMessageBox(
            {.Title = PopupText::Plain(title), .Options = {GenericMessageBoxOption::Ok(onOk)}, .Position = position});
    }

    /// The title of the popup on screen, or "".
    String PopupTitle() {
        // Settles by itself, so a caller can act and compare the title in the next line. The first
        // text found on the layer counts as the title, which holds as long as a popup's title
        // precedes its other texts and a panel on this layer, such as Notice, has none.
        Settle();
        const auto layer = UiDriver::Find("GlobalPopupLayer");
        const auto title = layer->GetComponentInChildren<CanvasText>();
        return title ? title->Text() : "";
    }

    // True when something on a layer took the key. The navigation state is asked separately
    // through DispatchStateEvent, so false here is the expected answer over Fleet, whose closing
    // belongs to the state.
    bool PressBack() { return m_layers->DispatchLayerEvent(static_cast<int>(UILayerEventId::BackButtonPressed)); }
    // Scrims back in their pool are not counted, so 0 means that none is in use, not that none was
    // made.
    static int ScrimCount() { return CountOf(Scenes::FindComponents<ImageScrim>()); }
    // Reads the component at index 1, the CanvasGroup that World's manager switches. Another
    // component listed before it in the scene would shift the index and make this answer for the
    // wrong one.
    static bool IsWorldOn() { return UiDriver::Find("World")->Components().at(1)->Enabled(); }

    // First among the members, so it is already capturing while the members below are built and is
    // destroyed after them.
    LogCapture m_log;
    std::unique_ptr<PackedContent> m_content;
    // Has to stand above the bundle manager, layer service and data service, whose initializers
    // register with it; members are initialized in the order of their declaration.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<RecordedErrors> m_errors = Make<RecordedErrors>();
    Ref<AssetBundleManager> m_bundles = m_services->Register<IAssetBundleManager>(Make<AssetBundleManager>());
    Ref<UILayerService> m_layers = m_services->Register<IUILayerService>(Make<UILayerService>());
    Ref<UIDataProvidingService> m_data = m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    Ref<PanelService> m_panels;
    Ref<PopupService> m_popups;
    std::shared_ptr<int> m_sceneLoads = std::make_shared<int>(0);
    // Is given the fixture's own frame step, so that taps and typing move the same run on.
    UiDriver m_ui{[this] { StepFrames(); }};
};

TEST_F(Presentation, AStateShowsItsPanelAndLeavesNothingBehind) {
    const auto navigation = m_services->GetProvider<INavigationService>();
    size_t objectCount = 0;
    // A hundred rounds turn a small leak per opening into a visible difference. In each round the
    // panel, its scrim and its provider have to come, and the scrim and the provider have to go
    // again.
    for (int round = 0; round < 100; ++round) {
        navigation->HandleNavigationRequest(String("open"));
        Settle();
        ASSERT_TRUE(m_panels->IsPanelDisplayedAndNotAnimating("Fleet"));
        ASSERT_EQ(ScrimCount(), 1);
        ASSERT_FALSE(IsWorldOn());
        // A weak reference, so that the check itself does not keep the provider alive after the
        // state has closed.
        const WeakRef provider = m_data->GetDataProvider<CountedProvider>();
        ASSERT_TRUE(provider);

        // Fleet names no response of its own, so the layers let the key pass. The Screen state
        // then answers it with its action "close" in the next line.
        ASSERT_FALSE(PressBack());
        ASSERT_TRUE(navigation->DispatchStateEvent(static_cast<int>(NavigationStateEventId::BackButtonPressed)));
        Settle();
        ASSERT_FALSE(provider);
        ASSERT_EQ(ScrimCount(), 0);
        ASSERT_TRUE(IsWorldOn());
        // The baseline is taken after the first round and not before it, because that round leaves
        // a cached panel and a pooled scrim behind on purpose. From then on the number of
        // components, inactive ones included, has to stay the same.
        if (round == 0) objectCount = Scenes::FindComponents<Component>(Include::Inactive).size();
    }
    EXPECT_EQ(Scenes::FindComponents<Component>(Include::Inactive).size(), objectCount);
    EXPECT_EQ(UiDriver::Find<UILayer>("MainLayer")->ActiveContentCount, 0);
    // One load for a hundred openings: from the second on, the panel comes from the cache.
    EXPECT_EQ(*m_sceneLoads, 1);
}

TEST_F(Presentation, AScreenClosedWhileItsPanelPreparesStillDisposesItsProviders) {
    const auto navigation = m_services->GetProvider<INavigationService>();
    bool delivered = false;
    const Action unsubscribe = m_panels->OnPanelActivated.Subscribe([&](const Ref<PanelBase>&) { delivered = true; });
    navigation->HandleNavigationRequest(String("open"));
    // Stops in the narrow span in which the panel has been handed over but is not on screen yet.
    // Closing before it or after it would take other paths, which other tests cover.
    ASSERT_TRUE(StepUntil([&] { return delivered; }));
    ASSERT_FALSE(m_panels->IsPanelDisplayed("Fleet"));
    const WeakRef provider = m_data->GetDataProvider<CountedProvider>();
    ASSERT_TRUE(provider);

    navigation->HandleNavigationRequest(String("close"));
    Settle();
    EXPECT_FALSE(provider);
    EXPECT_FALSE(m_panels->IsPanelDisplayedOrPreparingForDisplay("Fleet"));
    unsubscribe();
}

TEST_F(Presentation, TheLastRequesterDecidesAndReopeningSharesTheRunningLoad) {
    // Direct activation and deactivation are followed at once by a request, while the scene is
    // still loading. The request joins that load, which is why the count at the end is still 1.
    m_panels->ActivatePanel({"Fleet"});
    m_panels->DeactivatePanel("Fleet");
    m_panels->RequestPanelActivation(1, "Fleet");
    Settle();
    EXPECT_TRUE(m_panels->IsPanelDisplayed("Fleet"));

    m_panels->RequestPanelSuspension(2, "Fleet", false);
    // Requester 1 asks again after requester 2 has suspended the panel, and yet the panel goes.
    // Asking again does not move 1 behind 2, and the direct activation that follows is not heard
    // while requests exist.
    m_panels->RequestPanelActivation(1, "Fleet");
    m_panels->ActivatePanel({"Fleet"});
    Settle();
    EXPECT_FALSE(m_panels->IsPanelDisplayed("Fleet"));

    // With requester 2 gone, the standing activation of requester 1 decides again. The last
    // argument asks for this at once, so the check needs no frame in between.
    m_panels->UnregisterPanelRequest(2, "Fleet", true);
    EXPECT_TRUE(m_panels->IsPanelDisplayedOrPreparingForDisplay("Fleet"));
    EXPECT_EQ(*m_sceneLoads, 1);
}

TEST_F(Presentation, ARequesterBeforeTheLastChangesNothingAndASuspensionAloneTakesThePanelOutOfDirectHands) {
    m_panels->RequestPanelActivation(1, "Fleet");
    m_panels->RequestPanelActivation(2, "Fleet");
    Settle();
    // Requester 1 comes before requester 2 and so does not decide, even though it asks for an
    // immediate suspension.
    m_panels->RequestPanelSuspension(1, "Fleet", true);
    Settle();
    EXPECT_TRUE(m_panels->IsPanelDisplayed("Fleet")) << "the second requester is last";

    // A suspension with no activation behind it: there is nothing to hide, but the panel now
    // belongs to the requests, and the direct activation below has no effect.
    m_panels->RequestPanelSuspension(3, "GeneralLoading", false);
    Settle();
    EXPECT_FALSE(m_panels->IsPanelDisplayedOrPreparingForDisplay("GeneralLoading"));
    m_panels->ActivatePanel({"GeneralLoading"});
    Settle();
    EXPECT_FALSE(m_panels->IsPanelDisplayedOrPreparingForDisplay("GeneralLoading"))
        << "asked for by requests only from now on";
}

// The deciding requester takes the panel away at once when it says so, else in the late frame; one that lets go leaves
// the panel to the request before it.
TEST_F(Presentation, TheDecidingRequesterSuspendsOrLetsGoAtOnceOrInTheLateFrame) {
    // The same requester asks twice within one frame for different layers. The second request
    // replaces the first, so Fleet appears once, on MainLayer.
    m_panels->RequestPanelActivation(1, {"Fleet", "HudLayer"});
    m_panels->RequestPanelActivation(1, {"Fleet", "MainLayer"});
    Settle();
    ASSERT_TRUE(m_panels->IsPanelDisplayed("Fleet"));
    EXPECT_TRUE(UiDriver::Find("MainLayer")->FindChild("Fleet")) << "on the layer that it was asked for last";
    // The last argument chooses the moment: true takes the panel away inside this call, false
    // leaves it to the late frame. The same pair is tried below for letting go with
    // UnregisterPanelRequest.
    m_panels->RequestPanelSuspension(1, "Fleet", true);
    EXPECT_FALSE(m_panels->IsPanelDisplayedOrPreparingForDisplay("Fleet")) << "at once, without its outro";

    m_panels->RequestPanelActivation(1, "Fleet");
    Settle();
    m_panels->RequestPanelSuspension(1, "Fleet", false);
    EXPECT_TRUE(m_panels->IsPanelDisplayedAndNotAnimatingOut("Fleet")) << "not before the late frame";
    Settle();
    EXPECT_FALSE(m_panels->IsPanelDisplayedOrPreparingForDisplay("Fleet"));

    // The first requester's suspension stands behind the second's wish, and decides once the second lets go.
    m_panels->RequestPanelActivation(2, "Fleet");
    Settle();
    ASSERT_TRUE(m_panels->IsPanelDisplayed("Fleet"));
    m_panels->UnregisterPanelRequest(2, "Fleet", false);
    EXPECT_TRUE(m_panels->IsPanelDisplayedAndNotAnimatingOut("Fleet")) << "not before the late frame";
    Settle();
    EXPECT_FALSE(m_panels->IsPanelDisplayedOrPreparingForDisplay("Fleet"));

    m_panels->RequestPanelActivation(2, "Fleet");
    Settle();
    m_panels->UnregisterPanelRequest(2, "Fleet", true);
    EXPECT_FALSE(m_panels->IsPanelDisplayedOrPreparingForDisplay("Fleet")) << "at once";
}

TEST_F(Presentation, APanelLetGoOfWhileItLoadsIsParkedHiddenAndTheNextFetchTakesItWithoutALoad) {
    // Both calls fall into one frame, so the scene arrives when nobody wants the panel any more.
    // It is kept, inactive, instead of being thrown away, and the later activation finds it
    // without a second load.
    m_panels->ActivatePanel({"Fleet"});
    m_panels->DeactivatePanel("Fleet");
    Settle();
    EXPECT_FALSE(m_panels->IsPanelDisplayedOrPreparingForDisplay("Fleet"));
    const auto parked = UiDriver::Find("MainLayer")->FindChild("Fleet");
    ASSERT_TRUE(parked) << "under the default parent";
    EXPECT_FALSE(parked->ActiveSelf());
    EXPECT_EQ(*m_sceneLoads, 1);

    m_panels->ActivatePanel({"Fleet"});
    Settle();
    EXPECT_TRUE(m_panels->IsPanelDisplayed("Fleet"));
    EXPECT_EQ(*m_sceneLoads, 1) << "taken from the cache";
}

// The boot flow's manifest answers at once: with the panel that its scene holds under that name, or with none.
TEST_F(Presentation, TheBootManifestHandsOutItsOwnPanelsAtOnceAndNothingForAnotherName) {
    const auto boot = SceneObject::Create("Boot");
    // Kept inactive until the fields are set, so that the manifest starts up with its panels and
    // services in place. Activating the object earlier would start it with both empty.
    boot->SetActive(false);
    const auto panel = SceneObject::Create("LoginPanel", boot)->AddComponent<BraskPanel>();
    const auto manifest = boot->AddComponent<PanelManifest>();
    manifest->LoadedPanels = {panel};
    manifest->Services = m_services;
    boot->SetActive(true);
    std::vector<std::pair<String, Ref<PanelBase>>> answers;
    const auto record = [&](const String& id, const Ref<PanelBase>& given) {
        answers.emplace_back(id, given);
        return true;
    };
    manifest->FetchPanel("LoginPanel", record);
    manifest->FetchPanel("Elsewhere", record);
    // No frame has been stepped since the two calls, so two answers prove that the callbacks ran
    // inside FetchPanel. The unknown name has to be answered too, with null, or whoever asked
    // would go on waiting.
    ASSERT_EQ(answers.size(), 2u) << "both at once";
    EXPECT_EQ(answers[0].second, panel);
    EXPECT_EQ(panel->PanelId, "LoginPanel") << "named after its object";
    EXPECT_EQ(answers[1].second, nullptr);
}

// A group that lets go of a panel that another requester keeps shown, as a screen lets go of the HUD's chat that it
// expanded, has nothing left to wait for: the panel stays, and the group counts as hidden at once.
TEST_F(Presentation, AGroupLettingGoOfAPanelThatAnotherKeepsShownIsHiddenAtOnce) {
    m_panels->RequestPanelActivation(1, "Fleet");
    // Uses id 2, so the group stands behind requester 1 in the order of requests. When it lets go,
    // the activation of requester 1 becomes the deciding one again and the panel has no reason to
    // leave.
    const auto group = Make<PanelGroup>(2, m_panels, std::vector<String>{"Fleet"});
    group->Show();
    Settle();
    ASSERT_TRUE(m_panels->IsPanelDisplayed("Fleet"));
    EXPECT_FALSE(group->AreAllPanelsHidden()) << "shown for the group too";
    group->Hide(false);
    // Two frames are enough for the late frame to resolve the request, and fewer than an outro
    // takes. A group that waited for the panel would still count as shown here.
    StepFrames(2);
    EXPECT_TRUE(group->AreAllPanelsHidden());
    EXPECT_TRUE(m_panels->IsPanelDisplayed("Fleet")) << "the first requester still has it";

    // Alone, it waits for the panel to go.
    m_panels->UnregisterPanelRequest(1, "Fleet", true);
    Settle();
    group->Show();
    Settle();
    group->Hide(false);
    EXPECT_FALSE(group->AreAllPanelsHidden());
    Settle();
    EXPECT_TRUE(group->AreAllPanelsHidden());
    EXPECT_FALSE(m_panels->IsPanelDisplayed("Fleet"));
}

TEST_F(Presentation, AnOutroThatNeverEndsIsForcedOnceAndLeavesTheFullScreenCountAlone) {
    std::vector<String> deactivated;
    m_panels->ActivatePanel({"Fleet"});
    m_panels->ActivatePanel({"Stuck"});
    // Waits for Stuck and for World to be off, so that both full-screen panels are counted before
    // one of them leaves.
    ASSERT_TRUE(StepUntil([&] { return m_panels->IsPanelDisplayed("Stuck") && !IsWorldOn(); }));
    const Action unsubscribe =
        m_panels->PanelDeactivationComplete.Subscribe([&](const String& id) { deactivated.push_back(id); });

    m_panels->DeactivatePanel("Stuck");
    // The panel is still waited for at 3.5 seconds and has been forced out by 4.5. Exactly one
    // entry in the list shows that the forced end is reported once.
    StepSeconds(3.5, 0.25);
    EXPECT_THAT(deactivated, IsEmpty());
    StepSeconds(1, 0.25);
    EXPECT_THAT(deactivated, ElementsAre("Stuck"));
    // Two full-screen panels were up and one has gone, which leaves a count of 1 and the world
    // off. Were the forced panel subtracted twice, the count would reach 0 and the world would
    // come back behind Fleet.
    EXPECT_FALSE(IsWorldOn());
    unsubscribe();
}

// A panel that never finishes hiding is let go after twice its outro, within a second and five.
TEST_F(Presentation, AStuckOutroIsForcedAfterTwiceItsLengthWithinASecondAndFive) {
    // Pairs of outro length and expected timeout. 0.3 s doubled is 0.6 and is raised to 1; 1.5 s
    // doubled is 3 and lies between the limits; 4 s doubled is 8 and is cut to 5. Each case is
    // checked a quarter of a second before and after its limit.
    const std::pair<float, double> cases[] = {{0.3f, 1.0}, {1.5f, 3.0}, {4.0f, 5.0}};
    for (const auto& [outro, timeout] : cases) {
        std::vector<String> deactivated;
        m_panels->ActivatePanel({"Stuck"});
        ASSERT_TRUE(StepUntil([&] { return m_panels->IsPanelDisplayed("Stuck"); })) << outro;
        // Set on the live panel between showing and hiding, since the timeout is worked out from
        // it when the panel is told to go. It is written anew for each case, as the panel may be
        // the same object as before.
        UiDriver::Find<BraskPanel>("Stuck")->ScrimOutroDuration = outro;
        const Action unsubscribe =
            m_panels->PanelDeactivationComplete.Subscribe([&](const String& id) { deactivated.push_back(id); });
        m_panels->DeactivatePanel("Stuck");
        StepSeconds(timeout - 0.25, 0.05);
        EXPECT_THAT(deactivated, IsEmpty()) << outro;
        StepSeconds(0.5, 0.05);
        EXPECT_THAT(deactivated, ElementsAre("Stuck")) << outro;
        unsubscribe();
    }
}

/// A screen state that shows no group of panels.
class GrouplessScreen final : public UINavigationStateBase<BraskPanelGroup> {
    float UnloadTimeout() const override { return 5; }
};

// A screen whose panel never finishes hiding is left after five seconds of real time, whatever the game's time
// scale, and its next leaving waits as long again; a screen without a group of panels is left at once.
TEST_F(Presentation, AScreenWhosePanelNeverHidesIsLeftAfterFiveRealSecondsAndOneWithoutPanelsAtOnce) {
    const auto navigation = m_services->GetProvider<INavigationService>();
    const auto base = SceneObject::Find("Base")->GetComponent<StatelyStateMachine>();
    const auto in = [&] { return String(base->Active()->GetSceneObject()->Name()); };
    // At a quarter of normal speed a timeout counted in game time would need 20 seconds. Leaving
    // after 4.75 to 5.25 stepped seconds shows that real time is counted.
    Time::SetScale(0.25f);
    // The second visit shows that the clock starts again. Time carried over from the first leaving
    // would let the second one go too early.
    for (int visit = 0; visit < 2; ++visit) {
        navigation->HandleNavigationRequest(String("open_stuck"));
        ASSERT_TRUE(StepUntil([&] { return m_panels->IsPanelDisplayed("Stuck"); })) << visit;
        StepFrames(3);
        ASSERT_EQ(in(), "StuckScreen");
        navigation->HandleNavigationRequest(String("close"));
        StepSeconds(4.75, 0.05);
        EXPECT_EQ(in(), "StuckScreen") << visit << ": still waiting for its panel";
        StepSeconds(0.5, 0.05);
        EXPECT_EQ(in(), "Idle") << visit;
    }
    // The scale belongs to the engine's global time and has to be put back before the code below
    // runs.
    Time::SetScale(1);

    const auto groupless = SceneObject::Create("Groupless")->AddComponent<GrouplessScreen>();
    groupless->OnStateStartUnloading();
    EXPECT_TRUE(groupless->IsDoneUnloading());
}

// At quit the panels go at once, and the service resolves no request after it.
TEST_F(Presentation, AtQuitThePanelsGoAndNoLaterRequestIsResolved) {
    m_panels->ActivatePanel({"Fleet"});
    Settle();
    ASSERT_TRUE(m_panels->IsPanelDisplayed("Fleet"));
    ApplicationManager::Instance()->OnQuit.Raise();
    // Checked without stepping a frame: quitting does not leave time for an outro.
    EXPECT_FALSE(m_panels->IsPanelDisplayed("Fleet"));
    m_panels->RequestPanelActivation(1, "Hint");
    StepFrames(10);
    EXPECT_FALSE(m_panels->IsPanelDisplayedOrPreparingForDisplay("Hint"));
}

// The back key reaches a panel only while the player can see it: not while its body is hidden, nor under a full
// screen, whose own state takes the key instead.
TEST_F(Presentation, TheBackKeyLeavesAPanelThatIsHiddenOrCovered) {
    m_panels->ActivatePanel({"Hint"});
    // Hint lies on HudLayer and answers with Block, so a true result means that it took the key.
    Settle();
    EXPECT_TRUE(PressBack()) << "the hint in view takes the key";
    const auto body = UiDriver::Find("Hint/Body");
    // The panel's own object stays active; only the body, which carries its CanvasGroup, is
    // switched off. The panel has to judge by that group and not by itself.
    body->SetActive(false);
    EXPECT_FALSE(PressBack()) << "the hint's body is hidden";
    body->SetActive(true);

    m_panels->ActivatePanel({"Fleet"});
    Settle();
    // Fleet does not take the key itself, so false means that nobody did: Hint is still displayed,
    // but not reachable beneath a full-screen panel.
    EXPECT_FALSE(PressBack()) << "a full screen covers the hint";
    m_panels->DeactivatePanel("Fleet");
    Settle();
    EXPECT_TRUE(PressBack()) << "the full screen has gone";
}

TEST_F(Presentation, APanelWithoutAContextShowsAndHidesWithoutScrimAndStillAnswersTheBackKey) {
    const auto object = SceneObject::Create("Loose", UiDriver::Find("MainLayer"));
    object->AddComponent<CanvasGroup>();
    // Added by hand and not fetched by a provider, so the panel has no service context. It asks
    // for a scrim below, but without a layer service to ask, the scrim count stays 0, and showing
    // and hiding must still come to an end.
    const auto panel = object->AddComponent<BraskPanel>();
    panel->PanelId = "Loose";
    panel->ScrimType = ScrimTypeId::SemiTransparentScrim;
    panel->ScrimIntroDuration = panel->ScrimOutroDuration = 0.1f;
    bool ready = false;
    panel->ReadyForDisplay += [&](const Ref<PanelBase>&) { ready = true; };

    // Getting ready takes frames, and ReadyForDisplay tells when it is done. The handler is
    // attached before this call so that the signal cannot be missed.
    panel->PrepareForDisplay();
    ASSERT_TRUE(StepUntil([&] { return ready; })) << "ready on the run's frame loop";
    panel->Show();
    Settle();
    EXPECT_EQ(panel->CurrentAnimationState(), UIAnimationStateBasic::Shown);
    EXPECT_EQ(panel->CanvasGroup->Alpha(), 1);
    EXPECT_EQ(ScrimCount(), 0);

    const int back = static_cast<int>(UILayerEventId::BackButtonPressed);
    EXPECT_FALSE(panel->HandleLayerEvent(back, {})) << "None lets the key through";
    panel->AndroidBackButtonResponse = AndroidBackButtonPanelResponse::Block;
    EXPECT_TRUE(panel->HandleLayerEvent(back, {}));
    // With the run's registry, an action is carried out through it.
    IServiceContext::Instance() = m_services;
    int raised = 0;
    const Action unsubscribe = m_services->GetProvider<IUIActionRegistry>()->Subscribe("LooseBack", [&] { ++raised; });
    panel->AndroidBackButtonResponse = AndroidBackButtonPanelResponse::Action;
    panel->BackButtonAction = "LooseBack";
    EXPECT_TRUE(panel->HandleLayerEvent(back, {}));
    EXPECT_EQ(raised, 1);
    unsubscribe();
    IServiceContext::Instance() = nullptr;

    panel->Hide();
    Settle();
    EXPECT_EQ(panel->CurrentAnimationState(), UIAnimationStateBasic::Hidden);
    EXPECT_EQ(ScrimCount(), 0);
}

TEST_F(Presentation, ALateScrimProviderServesOnlyTheRequestsThatAreStillOpen) {
    m_layers->SetScrimProvider(nullptr);
    const int wanted = static_cast<int>(ScrimTypeId::DefaultScrim);
    const int withdrawn = static_cast<int>(ScrimTypeId::TransparentScrim);
    // Without a provider the layer can only note the requests. DefaultScrim is asked for twice and
    // withdrawn once, which leaves 1; TransparentScrim is asked for once and withdrawn once, which
    // leaves 0. The provider set afterwards must therefore produce one scrim, of the first type.
    for (const int type : {wanted, wanted, withdrawn}) m_layers->RegisterForScrim("MainLayer", type, 0);
    for (const int type : {wanted, withdrawn}) m_layers->UnregisterForScrim("MainLayer", type, 0);
    m_layers->SetScrimProvider(Scenes::FindComponent<ScrimProvider>());
    ASSERT_EQ(ScrimCount(), 1);
    EXPECT_EQ(Scenes::FindComponent<ImageScrim>()->GetIntId(), wanted);
}

// No layer is the default until one is registered as such; a second layer of a registered name leaves the first in
// its place, and may still make that name the default.
TEST_F(Presentation, ALayerRegisteredAgainUnderItsNameKeepsTheFirstAndMayMakeItTheDefault) {
    const auto content = SceneObject::Create("Content")->AddComponent<LayerContent>();
    // Refused, because the fixture registers its layers without marking one as the default.
    EXPECT_FALSE(m_layers->SetContentToDefaultLayer(content));
    const auto first = UiDriver::Find("MainLayer");
    // This second MainLayer is not taken in place of the first, yet its flag still makes the name
    // the default. The content therefore has to end up under the first object, both as a child and
    // by ContainingLayer.
    m_layers->RegisterLayer(SceneObject::Create("MainLayer")->AddComponent<UILayer>(), true);
    ASSERT_TRUE(m_layers->SetContentToDefaultLayer(content));
    EXPECT_EQ(content->GetSceneObject()->Parent(), first);
    EXPECT_EQ(content->ContainingLayer()->GetSceneObject(), first);
}

// Content on one layer that asks for the same kind of scrim shares one, which stays while any of it is shown, comes
// back when asked again while it fades out, and goes at once when the last lets go of it without a fade, even while
// it fades out.
TEST_F(Presentation, ContentOnALayerSharesOneScrimOfAKindUntilTheLastLetsGo) {
    using enum UIAnimationStateBasic;
    const int dim = static_cast<int>(ScrimTypeId::DefaultScrim);
    // Two registrations stand for two pieces of content. The layer counts them per type: the first
    // brings the scrim, and the second only raises the count.
    m_layers->RegisterForScrim("MainLayer", dim, 0.2f);
    m_layers->RegisterForScrim("MainLayer", dim, 0.2f);
    ASSERT_EQ(ScrimCount(), 1);
    const auto scrim = Scenes::FindComponent<ImageScrim>();
    EXPECT_EQ(scrim->GetSceneObject()->Parent(), UiDriver::Find("MainLayer"));
    EXPECT_EQ(scrim->GetSceneObject()->SiblingIndex(), 0) << "behind the layer's content";
    // The fade is 0.2 s, so 0.4 s is well past its end, while the steps of 0.1 s further down stop
    // in the middle of it.
    StepSeconds(0.4, 0.02);
    EXPECT_EQ(scrim->CurrentAnimationState(), Shown);

    m_layers->UnregisterForScrim("MainLayer", dim, 0.2f);
    StepSeconds(0.4, 0.02);
    EXPECT_EQ(scrim->CurrentAnimationState(), Shown) << "the other still wants it";
    m_layers->UnregisterForScrim("MainLayer", dim, 0.2f);
    StepSeconds(0.1, 0.02);
    ASSERT_EQ(scrim->CurrentAnimationState(), AnimatingOut);
    // Asked for again halfway through the fade out. The same scrim turns round on the next frame;
    // fetching another would show two for a moment, and waiting for the fade to end would make the
    // screen flicker.
    m_layers->RegisterForScrim("MainLayer", dim, 0.2f);
    StepFrames(1);
    EXPECT_EQ(scrim->CurrentAnimationState(), AnimatingIn) << "at once, not after its fade";
    StepSeconds(0.6, 0.02);
    EXPECT_EQ(scrim->CurrentAnimationState(), Shown) << "asked for again while it faded out";
    EXPECT_EQ(ScrimCount(), 1);
    EXPECT_EQ(Scenes::FindComponent<ImageScrim>(), scrim);

    // One user is left at this point, and it lets go with a duration of 0. There is no fade to
    // wait for, so the scrim is back in its pool within two frames.
    m_layers->UnregisterForScrim("MainLayer", dim, 0);
    StepFrames(2);
    EXPECT_EQ(scrim->CurrentAnimationState(), Hidden) << "no fade";
    EXPECT_EQ(ScrimCount(), 0) << "back in its pool";

    m_layers->RegisterForScrim("MainLayer", dim, 0.2f);
    StepSeconds(0.4, 0.02);
    const auto again = Scenes::FindComponent<ImageScrim>();
    m_layers->UnregisterForScrim("MainLayer", dim, 0.2f);
    StepSeconds(0.1, 0.02);
    ASSERT_EQ(again->CurrentAnimationState(), AnimatingOut);
    // The count is already at nothing and the scrim is only finishing its fade. This call still
    // has an effect: it cuts the fade short, sets the alpha to 0 and hides the scrim inside the
    // call.
    m_layers->UnregisterForScrim("MainLayer", dim, 0);
    EXPECT_EQ(again->CurrentAnimationState(), Hidden) << "let go without a fade while it fades: its fade ends now";
    EXPECT_EQ(again->ScrimImage->GetColor().A, 0);
}

// A scrim is handed out under its type and fades by its own durations; one given back while it fades out goes back to
// its pool only once that fade has ended.
TEST_F(Presentation, AScrimIsHandedOutByItsTypeAndGoesBackToItsPoolOnceItHasFadedOut) {
    using enum UIAnimationStateBasic;
    const auto provider = Scenes::FindComponent<ScrimProvider>();
    // A type without a template gives null instead of a substitute, so a caller has to be ready to
    // go without a scrim.
    EXPECT_FALSE(provider->FetchScrim(static_cast<int>(ScrimTypeId::UnitTrainingScrim))) << "a type without template";
    const int dim = static_cast<int>(ScrimTypeId::DefaultScrim);
    const auto scrim = provider->FetchScrim(dim).As<ImageScrim>();
    ASSERT_TRUE(scrim);
    EXPECT_EQ(scrim->GetIntId(), dim);
    const auto alpha = [&] { return scrim->ScrimImage->GetColor().A; };

    // Follows the fade in over 0.2 s: at 0.1 s the alpha lies between 0 and MaxAlpha, and at 0.22
    // s it has reached MaxAlpha and the state is Shown.
    scrim->ShowOver(ScrimBase::DefaultDuration);
    StepSeconds(0.1, 0.02);
    EXPECT_GT(alpha(), 0);
    EXPECT_LT(alpha(), scrim->MaxAlpha);
    StepSeconds(0.12, 0.02);
    EXPECT_EQ(scrim->CurrentAnimationState(), Shown) << "in 0.2 s";
    EXPECT_FLOAT_EQ(alpha(), scrim->MaxAlpha);

    // Hiding waits 0.06 s and then fades for 0.1 s, 0.16 s together. The checks fall at 0.04 s
    // (still opaque), at 0.14 s (still on its way out) and at 0.18 s (hidden). If releasing the
    // scrim at 0.04 s began the hide anew, it would not be hidden yet at 0.18 s.
    scrim->Hide();
    StepSeconds(0.04, 0.02);
    EXPECT_FLOAT_EQ(alpha(), scrim->MaxAlpha) << "the fade out waits 0.06 s";
    provider->ReleaseScrim(scrim);
    EXPECT_EQ(scrim->CurrentAnimationState(), AnimatingOut);
    // The released scrim is still fading, so the provider has to hand out another one. If it gave
    // out the fading scrim, its new user would see it vanish.
    const auto other = provider->FetchScrim(dim);
    EXPECT_NE(other, scrim) << "not back before its fade has ended";
    StepSeconds(0.1, 0.02);
    EXPECT_EQ(scrim->CurrentAnimationState(), AnimatingOut) << "its hide was not begun again";
    StepSeconds(0.04, 0.02);
    EXPECT_EQ(scrim->CurrentAnimationState(), Hidden) << "in 0.06 + 0.1 s";
    // With the fade over, the first scrim lies in the pool, and the next fetch gets that same
    // object.
    EXPECT_EQ(provider->FetchScrim(dim), scrim);

    scrim->ShowOver(0);
    EXPECT_EQ(scrim->CurrentAnimationState(), Shown) << "asked for no time, it shows at once";
    EXPECT_FLOAT_EQ(alpha(), scrim->MaxAlpha);
}

TEST_F(Presentation, TheRememberToggleReportsOnlyThePlayersChangesToTheCurrentBox) {
    std::vector<bool> changes;
    for (int showing = 0; showing < 2; ++showing) {
        // The toggle starts switched on in both rounds, and one tap switches it off, which gives
        // false twice. The second box reuses the first one's objects, so setting its toggle back
        // to on must not be reported, nor may the first round's callback be called again.
        m_popups->ActivateRememberPrefMessageBox(
            {}, {.DefaultState = true, .StateChangedCallback = [&](bool isOn) { changes.push_back(isOn); }});
        Settle();
        m_ui.Tap("Remember");
        m_ui.Tap("FirstButton/btn_TextButton_pfb");
    }
    EXPECT_THAT(changes, ElementsAre(false, false));
}

TEST_F(Presentation, MissingPanelsAndPopupsBlockNothing) {
    // This panel is in no manifest. The group must neither wait for it nor hold its provider for
    // good; hiding the group at the end has to leave no provider behind.
    const auto group = BraskPanelGroup::Create(*m_services, {"Nowhere"});
    group->AddDataProviders({"CountedProvider"});
    group->Show();
    m_popups->ActivatePopup("Nothing", UILayerId::GlobalPopupLayer, Make<BraskPopupInitializationDetails>());
    ShowBox("Next", PopupPosition::NextInLine);
    EXPECT_EQ(PopupTitle(), "Next");
    // Both names are logged, but not as errors: the only error taken below is the one about the
    // banned popup.
    EXPECT_TRUE(m_log.Contains("Nowhere") && m_log.Contains("Nothing"));
    group->Hide();
    EXPECT_THAT(m_data->AllProviders(), IsEmpty());

    // Nor does a popup that cannot be set up from what it was given: it is closed, and the next one shows.
    m_ui.Tap("Option0");
    // This popup is handed the plain base details instead of the data it needs, so setting it up
    // fails after its scene has loaded.
    m_popups->ActivatePopup("BannedPlayerPopup", UILayerId::GlobalPopupLayer, Make<BraskPopupInitializationDetails>());
    ShowBox("After", PopupPosition::NextInLine);
    EXPECT_EQ(PopupTitle(), "After");
    // Taking the errors also empties the log, without which the fixture's destructor would fail
    // the test.
    const auto errors = m_log.TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].Contains("BannedPlayerPopup")) << "the popup that failed is named";
}

// A panel or popup whose scene fails to load goes to the error handler, saying which; nothing waits for it, so the
// next box shows.
TEST_F(Presentation, APanelOrPopupWhoseSceneFailsToLoadIsAnErrorAndBlocksNothing) {
    const auto handled = [&](const char* description) { return Contains(m_errors->Handled, description); };
    // "Missing" is listed in the manifest but absent from its bundle, so the load starts and then
    // fails. An unlisted name, as in the test before, is turned away without a load.
    const auto group = BraskPanelGroup::Create(*m_services, {"Missing"});
    group->Show();
    ASSERT_TRUE(StepUntil([&] { return handled("Failed to load panel scene"); }));
    Settle();
    EXPECT_FALSE(m_panels->IsPanelDisplayedOrPreparingForDisplay("Missing"));
    // A failed load must not leave the panel marked as in transition, or Settle and whatever else
    // waits for panels would not come to an end.
    EXPECT_FALSE(m_panels->AreAnyPanelsInTransition());
    group->Hide();

    m_popups->ActivatePopup("Missing", UILayerId::GlobalPopupLayer, Make<BraskPopupInitializationDetails>());
    ShowBox("Next", PopupPosition::NextInLine);
    ASSERT_TRUE(StepUntil([&] { return handled("Failed to load popup scene"); }));
    EXPECT_EQ(PopupTitle(), "Next");
    EXPECT_TRUE(m_errors->AllDlc) << "each a content error";
}

// A group shown again while its panels leave keeps the providers it had; one without panels lets go of them at once.
TEST_F(Presentation, AGroupShownAgainWhileItsPanelsLeaveKeepsItsProviders) {
    const auto group = BraskPanelGroup::Create(*m_services, {"Fleet"});
    group->AddDataProviders({"CountedProvider", "CountedProvider"});
    group->Show();
    Settle();
    ASSERT_EQ(m_data->AllProviders().size(), 1u) << "a class listed twice is made once";
    const WeakRef provider = m_data->GetDataProvider<CountedProvider>();
    // Showing a shown group again changes nothing: one Hide afterwards is enough to send the panel
    // away.
    group->Show();
    group->Hide();
    // Two frames let the late frame start the outro, and Fleet's scrim, which takes 0.1 s to
    // leave, keeps the panel in transition. The group is shown again within that span, where its
    // providers are due to go but have not gone.
    StepFrames(2);
    ASSERT_TRUE(m_panels->AreAnyPanelsInTransition()) << "the panel is on its way out";
    EXPECT_FALSE(m_panels->IsPanelDisplayedAndNotAnimatingOut("Fleet"));
    group->Show();
    Settle();
    EXPECT_TRUE(m_panels->IsPanelDisplayed("Fleet"));
    EXPECT_TRUE(m_panels->IsPanelDisplayedAndNotAnimatingOut("Fleet"));
    EXPECT_EQ(m_data->AllProviders().size(), 1u);
    // The same object as before, not a new one of the same class: a rebuilt provider would have
    // lost what it held.
    EXPECT_EQ(m_data->GetDataProvider<CountedProvider>(), provider.Lock());
    group->Hide();
    Settle();
    EXPECT_FALSE(provider);

    // With no panel to wait for, Hide finishes inside the call: the completion event has run once
    // and the provider is gone before a frame is stepped.
    const auto bare = BraskPanelGroup::Create(*m_services, {});
    bare->AddDataProviders({"CountedProvider"});
    bare->Show();
    int out = 0;
    bare->AnimateOutComplete.Add([&] { ++out; });
    bare->Hide();
    EXPECT_EQ(out, 1);
    EXPECT_THAT(m_data->AllProviders(), IsEmpty());

    // With an id in front, the list names data providers; without one, as above, it names panels.
    // The two forms of Create are easy to mix up, since both take plain strings.
    const auto providersAlone = BraskPanelGroup::Create(7, *m_services, {"CountedProvider", "CountedProvider"});
    EXPECT_THAT(providersAlone->PanelPlacements(), IsEmpty());
    providersAlone->Show();
    ASSERT_EQ(m_data->AllProviders().size(), 1u) << "made with its providers, each class once";
    EXPECT_TRUE(m_data->GetDataProvider<CountedProvider>());
    providersAlone->Hide();
    EXPECT_THAT(m_data->AllProviders(), IsEmpty());
}

// A navigation state's group takes the state's instance id, which counts up from 1; a group made from panel ids alone
// takes an id of its own, so that hiding it never withdraws a state's request for the same panel.
TEST_F(Presentation, AGroupMadeFromItsPanelsNeverSharesItsIdWithANavigationStatesGroup) {
    const auto first = BraskPanelGroup::Create(*m_services, {"Fleet"});
    const auto second = BraskPanelGroup::Create(*m_services, {"Fleet"});
    // The ids 1 and 2 are the first that navigation states get. A group made from panels that drew
    // its id from the same count would match one of them, and its Hide would then withdraw the
    // state's request and take Fleet away.
    for (const int stateId : {1, 2}) {
        const auto state = Make<BraskPanelGroup>(stateId, *m_services, std::vector<String>{"Fleet"});
        state->Show();
        for (const auto& group : {first, second}) {
            group->Show();
            Settle();
            group->Hide();
            Settle();
            EXPECT_TRUE(m_panels->IsPanelDisplayed("Fleet")) << "the state of id " << stateId << " still asks for it";
        }
        state->Hide();
        Settle();
        EXPECT_FALSE(m_panels->IsPanelDisplayed("Fleet"));
    }
}

// A group's panels, the panels it puts away and its providers change only while it is hidden.
TEST_F(Presentation, AGroupIsEditedOnlyWhileItIsHidden) {
    const auto hint = BraskPanelGroup::Create(*m_services, {"Hint"});
    hint->Show();
    Settle();
    const auto group = BraskPanelGroup::Create(*m_services, {"Fleet"});
    group->AddDataProviders({"CountedProvider"});
    // Showing the group also suspends Hint. The group asks later than the group that shows Hint,
    // so its wish decides; hiding it withdraws the suspension, and Hint returns without being
    // asked for again.
    group->AddSuspendedPanels({"Hint"});
    group->Show();
    // Four edits on a group that is shown, one for each kind of removal. They have to be ignored:
    // taken literally, they would leave the group unable to withdraw on Hide what it asked for on
    // Show.
    group->RemovePanels(std::vector<String>{"Fleet"});
    group->RemovePanels(std::vector<PanelPlacement>{{"Fleet"}});
    group->RemoveDataProviders({"CountedProvider"});
    group->RemoveSuspendedPanels({"Hint"});
    Settle();
    EXPECT_TRUE(m_panels->IsPanelDisplayed("Fleet"));
    EXPECT_FALSE(m_panels->IsPanelDisplayed("Hint")) << "put away while the group shows";
    EXPECT_TRUE(m_data->GetDataProvider<CountedProvider>());
    group->Hide();
    Settle();
    ASSERT_TRUE(m_panels->IsPanelDisplayed("Hint"));

    group->RemovePanels(std::vector<PanelPlacement>{{"Fleet"}});
    EXPECT_THAT(group->PanelPlacements(), IsEmpty());
    group->AddPanels(std::vector<String>{"Fleet"});
    // A name that the group does not hold is passed over, and the rest of the list is still
    // removed.
    group->RemovePanels(std::vector<String>{"Nowhere", "Fleet"});
    EXPECT_THAT(group->PanelPlacements(), IsEmpty());
    group->RemoveSuspendedPanels({"Hint"});
    group->Show();
    Settle();
    EXPECT_TRUE(m_panels->IsPanelDisplayed("Hint")) << "no longer put away";
    EXPECT_FALSE(m_panels->IsPanelDisplayed("Fleet"));
    EXPECT_TRUE(m_data->GetDataProvider<CountedProvider>()) << "kept while the group showed";
    group->Hide();
    group->RemoveDataProviders({"CountedProvider"});
    group->Show();
    EXPECT_THAT(m_data->AllProviders(), IsEmpty());
    group->Hide();
    hint->Hide();
    Settle();
}

// Each provider is injected, initialized, registered and post-initialized before the next is made; the group needs
// entering again only once a property that one of them takes has changed.
TEST_F(Presentation, AGroupStartsItsProvidersOneAfterTheOtherAndAChangedPropertyAsksForThemAnew) {
    auto block = Make<PropertyBlock>();
    block->SetProperty("Sector", String("Vela"));
    const auto group = BraskPanelGroup::Create(*m_services, {});
    // Set before Show, since the providers are made and injected there.
    group->PropertyBlock = block;
    group->AddDataProviders({"NotingProvider", "SecondNotingProvider"});
    group->Show();
    group->Hide();
    // The group has no panels, so making and disposing both happen inside Show and Hide. The whole
    // life of the first provider up to its post-initialization stands before the second one's
    // first line, and disposal follows the order in which they were made.
    EXPECT_THAT(NotingProvider::Journal(),
                ElementsAre("first initialized in Vela", "first registered among 1", "second initialized in Vela",
                            "second registered among 2", "first disposed", "second disposed"));

    group->Show();
    // Compared by the values that the providers took: the same "Vela" needs nothing, while "Lyra"
    // in the other block asks for the group to be entered again.
    EXPECT_FALSE(group->IsInjectedPropertyDifferent(block));
    auto other = Make<PropertyBlock>();
    other->SetProperty("Sector", String("Lyra"));
    EXPECT_TRUE(group->IsInjectedPropertyDifferent(other));
    group->Hide();
}

TEST_F(Presentation, ASecondBoxOfAKindComesFromThePoolOfTheFirstsLoad) {
    ShowBox("First");
    EXPECT_EQ(PopupTitle(), "First");
    // Read after the first box is up, so its own load is already in the number, and the second box
    // must not raise it.
    const int loads = *m_sceneLoads;
    EXPECT_TRUE(PressBack());
    EXPECT_EQ(PopupTitle(), "");
    ShowBox("Second");
    EXPECT_EQ(PopupTitle(), "Second");
    EXPECT_EQ(*m_sceneLoads, loads) << "no scene loaded for it";
}

TEST_F(Presentation, PopupsComeBackInOrder) {
    // A is shown, then B pushes it aside and A waits first in line. "Last" goes to the end, and
    // "Next" goes in front of A. "Withdrawn" asks for the front but is taken back in the same
    // line, before it was seen, so B keeps the screen. The order that remains is B, Next, A, Last.
    ShowBox("A");
    Settle();
    ShowBox("B");
    Settle();
    ShowBox("Last", PopupPosition::LastInLine);
    ShowBox("Next", PopupPosition::NextInLine);
    EXPECT_TRUE(m_popups->DeactivatePopup(UILayerId::GlobalPopupLayer, ShowBox("Withdrawn")));
    for (const char* title : {"B", "Next", "A", "Last"}) {
        EXPECT_EQ(PopupTitle(), title);
        // One scrim whatever the number of boxes waiting, because only the box on screen asks for
        // it.
        EXPECT_EQ(ScrimCount(), 1);
        EXPECT_TRUE(PressBack());
    }
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_EQ(ScrimCount(), 0);
}

// A box pushed aside by one that is then withdrawn comes back at once; one waiting for its first showing is not yet
// active; and instance ids count up across layers, a refused request using none.
TEST_F(Presentation, ABoxPushedAsideByAWithdrawnOneComesBackAndIdsCountUpAcrossLayers) {
    const int first = ShowBox("A");
    Settle();
    const auto shown = UiDriver::Find("GlobalPopupLayer")->GetComponentInChildren<PopupBase>();
    ASSERT_TRUE(shown);
    std::vector<UIAnimationStateBasic> states;
    // Records the states from here on, so A's first showing is not in the list. The four states
    // expected below are one leaving and one return of the same object.
    shown->AnimationStateChanged.Add([&states](auto&, auto, auto to) { states.push_back(to); });
    const int second = ShowBox("B");
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(m_popups->IsPopupActive(first));
    EXPECT_FALSE(m_popups->IsPopupActive(second)) << "waiting for its first showing";
    // Long enough for B's request to begin moving A out, and too short for B to have been shown.
    StepFrames(2);
    ASSERT_TRUE(m_popups->DeactivatePopup(UILayerId::GlobalPopupLayer, second));
    EXPECT_EQ(PopupTitle(), "A");
    EXPECT_TRUE(m_popups->IsPopupDisplayed(first));
    using enum UIAnimationStateBasic;
    EXPECT_THAT(states, ElementsAre(AnimatingOut, Hidden, AnimatingIn, Shown)) << "the same box, never let go of";

    // Named with its base class to reach the form that takes the layer as a plain string. An
    // unknown layer gives INVALID_ID, and the next box gets second + 1, which shows that the
    // refused call used up no number.
    EXPECT_EQ(m_popups->PopupManager::ActivatePopup("GenericMessageBox", "NoSuchLayer", nullptr, PopupPosition::Active),
              PopupManager::INVALID_ID);
    EXPECT_EQ(ShowBox("C", PopupPosition::NextInLine), second + 1);
    // Also asked to be next in line, D goes in front of C, which asked earlier. After A the boxes
    // therefore come as D and then C.
    ShowBox("D", PopupPosition::NextInLine);
    for (const char* title : {"A", "D", "C"}) {
        EXPECT_EQ(PopupTitle(), title);
        EXPECT_TRUE(PressBack());
    }
    EXPECT_FALSE(m_popups->DeactivatePopup(UILayerId::GlobalPopupLayer, first)) << "gone";
}

// A panel that comes to the layer of a box on screen, as the notice that the server is gone may come after the box that
// says so, goes in beneath the box: the box stays drawn over it and takes the back key, and the panel has it after.
TEST_F(Presentation, APanelThatComesToTheLayerOfABoxOnScreenGoesInBeneathIt) {
    bool answered = false;
    ShowBox("Outage", PopupPosition::Active, [&answered] { answered = true; });
    ASSERT_EQ(PopupTitle(), "Outage");
    m_panels->ActivatePanel({"Notice"});
    Settle();
    ASSERT_TRUE(m_panels->IsPanelDisplayedAndNotAnimating("Notice"));
    const auto layer = UiDriver::Find("GlobalPopupLayer");
    const auto box = layer->GetComponentInChildren<PopupBase>()->GetSceneObject();
    // A higher sibling index is drawn later and so on top. The notice came after the box but must
    // have the lower index.
    EXPECT_LT(UiDriver::Find("Notice")->SiblingIndex(), box->SiblingIndex()) << "the box is drawn over the notice";
    EXPECT_TRUE(PressBack());
    EXPECT_TRUE(answered) << "the back key is the box's OK";
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_TRUE(PressBack()) << "the notice takes the key once the box has gone";

    // A box that comes after the notice goes on top of it, as before.
    ShowBox("Next");
    ASSERT_EQ(PopupTitle(), "Next");
    EXPECT_LT(UiDriver::Find("Notice")->SiblingIndex(),
              layer->GetComponentInChildren<PopupBase>()->GetSceneObject()->SiblingIndex());
    EXPECT_TRUE(PressBack());
    EXPECT_EQ(PopupTitle(), "");
}

TEST_F(Presentation, ABoxWhoseButtonOpensAnotherDoesNotComeBack) {
    // The button's action opens the second box while the first is still closing. The first is
    // finished by its answer and must not be put in line behind the second as a box that was
    // pushed aside would be.
    ShowBox("First", PopupPosition::Active, [&] { ShowBox("Second"); });
    for (const char* title : {"First", "Second"}) {
        ASSERT_EQ(PopupTitle(), title);
        m_ui.Tap("Option0");
    }
    EXPECT_EQ(PopupTitle(), "");
}

TEST_F(Presentation, APopupClosedDuringItsFetchGoesBackToThePool) {
    // Opened and withdrawn in one expression, while its scene still has to load. When the load
    // arrives, the box must not appear on the layer or show its texts in the pool's container.
    m_popups->DeactivatePopup(UILayerId::GlobalPopupLayer, ShowBox("Gone"));
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_EQ(UiDriver::Find("Popups")->GetComponentInChildren<CanvasText>(), nullptr);
}

TEST_F(Presentation, AServiceDisposedWhileABoxLoadsLetsGoOfWhatItsButtonsHold) {
    // What a button's action holds, such as the service that asked for the box.
    struct Asker final : Object {};
    auto asker = Make<Asker>();
    const WeakRef<Asker> watched = asker;
    // Each action holds its own copy of the reference. Once the local one is dropped, the boxes
    // are the only owners, so the object lives exactly as long as the popup service keeps them,
    // the loading one as well as the waiting one.
    ShowBox("Pending", PopupPosition::Active, [asker] {});
    ShowBox("Queued", PopupPosition::NextInLine, [asker] {});
    asker = nullptr;
    ASSERT_TRUE(watched.Lock()) << "the boxes hold it while the first one's scene loads";
    // Must let go at once and not when the load ends: the weak reference is checked before another
    // frame runs.
    m_popups->Dispose();
    EXPECT_FALSE(watched.Lock());
    StepFrames(30);  // the load ends with nobody waiting
    EXPECT_EQ(UiDriver::Find("Popups")->GetComponentInChildren<CanvasText>(), nullptr);
}

// A box lays its options on its buttons as far as they go, and the back key runs the first option marked default; a
// box without options offers one "OK" that only closes it.
TEST_F(Presentation, AMessageBoxFillsItsSlotsInOrderAndTheFirstDefaultAnswersTheBackKey) {
    String pressed;
    const auto option = [&](const char* label, bool isDefault) {
        // The label pointer is copied and the result string is referenced, so the action can run
        // after this helper has returned. Appending, instead of assigning, would reveal a second
        // action that ran as well.
        return GenericMessageBoxOption{PopupText::Plain(label), [&pressed, label] { pressed += label; }, isDefault};
    };
    // Four options meet three buttons, so D has no place. B and C are both marked default, and the
    // back key has to run B alone.
    m_popups->ActivateGenericMessageBox(
        {.Title = PopupText::Plain("Four"),
         .Options = {option("A", false), option("B", true), option("C", true), option("D", false)}});
    ASSERT_EQ(PopupTitle(), "Four");
    for (const auto& [slot, label] : {std::pair{"Option0", "A"}, {"Option1", "B"}, {"Option2", "C"}}) {
        EXPECT_EQ(UiDriver::Find<CanvasText>(fmt::format("{}/Label", slot))->Text(), label);
    }
    EXPECT_TRUE(PressBack());
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_EQ(pressed, "B");

    int closes = 0;
    m_popups->ActivateGenericMessageBox({.Title = PopupText::Plain("None"), .CloseAction = [&] { ++closes; }});
    ASSERT_EQ(PopupTitle(), "None");
    EXPECT_EQ(UiDriver::Find<CanvasText>("Option0/Label")->Text(), "OK");
    // With one option the second button's container is switched off, so a box reused from the pool
    // must not still show the buttons of the box with four options.
    EXPECT_FALSE(Scenes::FindComponent<GenericMessageBox>()->OptionButtons.at(1).Container->ActiveSelf());
    m_ui.Tap("Option0");
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_EQ(closes, 1);
}

// Completing the show of a box that types its message in stops the typing where it stands.
TEST_F(Presentation, ABoxCompletedWhileItTypesItsMessageKeepsWhatItHadWritten) {
    const String message(std::string(100, 'x'));
    m_popups->ActivateGenericMessageBox(
        {.Title = PopupText::Plain("Typed"), .Message = PopupText::Plain(message), .TypeInText = true});
    // Catches the box during its intro. Settle would be too late, as the typing would have run on
    // or ended by then.
    ASSERT_TRUE(StepUntil([] {
        const auto box = Scenes::FindComponent<GenericMessageBox>();
        return box && box->CurrentAnimationState() == UIAnimationStateBasic::AnimatingIn;
    }));
    const auto box = Scenes::FindComponent<GenericMessageBox>();
    StepFrames(4);
    // The argument completes the showing at once instead of letting it run. After four frames a
    // part of the 100 letters is written, and four more seconds must add none.
    box->Show(true);
    EXPECT_EQ(box->CurrentAnimationState(), UIAnimationStateBasic::Shown);
    const String written = box->TextOnlyMessageLabel->Text();
    StepSeconds(4, 0.05);
    EXPECT_EQ(box->TextOnlyMessageLabel->Text(), written);
    EXPECT_GT(written.Size(), 0);
    EXPECT_LT(written.Size(), message.Size());
}

// A box with an image shows its message beside the image, in place of the text alone; a message typed in is the
// translation of its id.
TEST_F(Presentation, ABoxWithAnImageShowsItsMessageBesideItAndATypedIdTypesItsTranslation) {
    const auto sprite = Make<Engine::Sprite>();
    // The message is given as a text id. Typing out the id itself would end in "txt_btn_yes", and
    // the label has to end up with its translation, "Yes".
    m_popups->ActivateGenericMessageBox({.Title = PopupText::Plain("Pictured"),
                                         .Message = PopupText("txt_btn_yes"),
                                         .ImageSprite = sprite,
                                         .TypeInText = true});
    ASSERT_EQ(PopupTitle(), "Pictured");
    const auto box = Scenes::FindComponent<GenericMessageBox>();
    box->Show(true);
    StepSeconds(1, 0.05);
    EXPECT_TRUE(box->TextWithImageContainer->ActiveSelf());
    EXPECT_FALSE(box->TextOnlyContainer->ActiveSelf());
    EXPECT_EQ(box->TextWithImageImage->GetSprite(), sprite);
    EXPECT_EQ(box->TextWithImageMessageLabel->Text(), "Yes");
}

TEST_F(Presentation, TheTextDialogRefusesAndThenAccepts) {
    String result;
    m_popups->ActivateGenericTextInputDialog({
        .Title = PopupText::Plain("Name"),
        .MinNumCharacters = 3,
        .ValidationMethod = [](const String& text) { return text != "bad"; },
        .ValidationFailTitle = PopupText::Plain("Refused"),
        .CompleteCallback = [&](const String& text) { result = text; },
    });
    // Returns the title after the attempt, which tells the three outcomes apart: the dialog's own
    // title when nothing happened, the refusal's title when a box came over it, and an empty
    // string when the dialog closed.
    const auto submit = [&](const char* text) {
        Settle();
        m_ui.Type("Input", text);
        m_ui.Tap("Complete");
        return PopupTitle();
    };
    // "ab" has two characters and falls short of three, so Complete does nothing. "bad" is long
    // enough but is refused by the method, which opens a box; its OK leads back to the dialog.
    // "good" passes both and reaches the callback.
    EXPECT_EQ(submit("ab"), "Name");
    EXPECT_EQ(submit("bad"), "Refused");
    m_ui.Tap("Option0");
    EXPECT_EQ(submit("good"), "");
    EXPECT_EQ(result, "good");

    m_popups->ActivateGenericTextInputDialog({.Title = PopupText::Plain("Any"),
                                              .ValidationMethod = [](const String&) { return true; },
                                              .CompleteCallback = [&](const String& text) { result = text; }});
    Settle();
    const auto complete = UiDriver::Find<Button>("Complete");
    // An empty text would satisfy a shortest length of nothing and the method would accept it, so
    // this rule has to be kept separately: the button wakes with the first change.
    EXPECT_FALSE(complete->Interactable()) << "with no shortest length, still not before the first change";
    m_ui.Type("Input", "x");
    EXPECT_TRUE(complete->Interactable());
    m_ui.Tap("Complete");
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_EQ(result, "x");
}

// The account's name takes three letters or more, and is refused with the word that names are kept from in any case;
// without its close button the back key asks whether to quit.
TEST_F(Presentation, TheAccountNameDialogTakesThreeLettersAndRefusesTheKeptWordInAnyCase) {
    String created;
    m_popups->ActivatePopup(
        "NameAccount", UILayerId::GlobalPopupLayer,
        Make<CreateAccountDialogInitData>(false, [&](const String& name) { created = name; }, nullptr));
    Settle();
    EXPECT_FALSE(Scenes::FindComponent<CreateAccountDialog>()->CloseButton->GetSceneObject()->ActiveSelf());
    const auto create = UiDriver::Find<Button>("Create");
    EXPECT_FALSE(create->Interactable());
    m_ui.Type("Input", "Al");
    EXPECT_FALSE(create->Interactable());
    // Long enough, so the button is enabled; the word inside is looked for only when the button is
    // pressed. Its capitals and the letters around it must not get it through.
    m_ui.Type("Input", "xXGRUBNIKXx");
    EXPECT_TRUE(create->Interactable());
    m_ui.Tap("Create");
    EXPECT_EQ(PopupTitle(), "That name isn't acceptable.");
    m_ui.Tap("Option0");
    Settle();
    EXPECT_TRUE(PressBack());
    EXPECT_EQ(PopupTitle(), "Leave the game?");
    // The first option of the quit question cancels it, and the name dialog comes back in its
    // place. The typing below goes into that same dialog and replaces what stood there.
    m_ui.Tap("Option0");
    Settle();
    m_ui.Type("Input", "Ada");
    m_ui.Tap("Create");
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_EQ(created, "Ada");
}

// A mail's popup binds its texts under the mail it shows.
TEST_F(Presentation, AMailsOwnPopupBindsUnderItsMessage) {
    const auto provider = Make<UIDataProviderBase>();
    const auto mail = provider->Add<ModelBase>("Mail");
    // Two mails under "Mail" give two subjects. The label's key is "*.Subject", so it takes its
    // text from whichever mail the popup is bound to: with "m2" that is "Orders", and a popup that
    // ignored the id could not pass by luck.
    for (const auto& [id, subject] : {std::pair("m1", "Supplies"), {"m2", "Orders"}}) {
        mail->Add<ModelBase>(id)->Add<StringModel>("Subject", subject);
    }
    m_data->AddDataProvider(provider);
    auto details = Make<CustomMailPopupInitializationData>();
    details->MessageId = "m2";
    m_popups->ActivatePopup("MailNote", UILayerId::GlobalPopupLayer, details);
    Settle();
    EXPECT_EQ(UiDriver::Find<CanvasText>("Subject")->Text(), "Orders");
    // The test added this provider itself and so has to remove and dispose it; no group does it
    // here.
    m_data->RemoveDataProvider(provider);
    provider->Dispose();
}

// A popup fades in from transparent and answers the back key as its showing asks.
TEST_F(Presentation, APopupFadesInAndAnswersTheBackKeyAsItsShowingAsks) {
    using enum AndroidBackButtonPopupResponse;
    const auto provider = Make<UIDataProviderBase>();
    provider->Add<ModelBase>("Mail")->Add<ModelBase>("m1")->Add<StringModel>("Subject", "Supplies");
    m_data->AddDataProvider(provider);
    const struct {
        AndroidBackButtonPopupResponse Response;
        bool Handled;
        bool StaysOpen;
    } cases[] = {
        {CloseWithDefaultAction, true, false}, {None, false, true}, {Suspend, true, true}, {Block, true, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(static_cast<int>(each.Response));
        int defaults = 0;
        auto details = Make<CustomMailPopupInitializationData>();
        details->MessageId = "m1";
        // Makes the response given with this showing replace the one set on the popup itself.
        details->OverrideAndroidBackButtonHandling = true;
        details->AndroidBackButtonHandling = each.Response;
        details->DefaultAction = [&] { ++defaults; };
        const int id = m_popups->ActivatePopup("MailNote", UILayerId::GlobalPopupLayer, details);
        // Waits for the intro, as the alpha has to be read while it is still below 1.
        ASSERT_TRUE(StepUntil([] {
            const auto popup = Scenes::FindComponent<CustomMailMessagePopup>();
            return popup && popup->CurrentAnimationState() == UIAnimationStateBasic::AnimatingIn;
        }));
        const auto popup = Scenes::FindComponent<CustomMailMessagePopup>();
        const auto group = popup->GetComponent<CanvasGroup>();
        EXPECT_LT(group->Alpha(), 1) << "from transparent";
        Settle();
        EXPECT_EQ(group->Alpha(), 1);

        EXPECT_EQ(PressBack(), each.Handled);
        if (each.Response == Suspend) {
            EXPECT_EQ(PopupTitle(), "Leave the game?");
            // Cancels the quit question, after which the suspended mail has to come back by
            // itself.
            m_ui.Tap("Option0");
        }
        Settle();
        EXPECT_EQ(popup->CurrentAnimationState() == UIAnimationStateBasic::Shown, each.StaysOpen);
        EXPECT_EQ(defaults, each.StaysOpen ? 0 : 1);
        // Clears what is still open for the next row. After the first row the popup is already
        // gone, and the call then just returns false.
        m_popups->DeactivatePopup(UILayerId::GlobalPopupLayer, id);
        Settle();
    }
    m_data->RemoveDataProvider(provider);
    provider->Dispose();
}

TEST_F(Presentation, TheBannedNoticeFollowsTheStatus) {
    using Generated::DataComponents::PlayerTOSStatus;
    String outcome;
    const char* const byDefault = "This account has broken the terms of service.";
    const struct {
        PlayerTOSStatus Status;
        const char* Message;
        const char* Title;
        const char* Shown;
        const char* Outcome;
    } cases[] = {
        {PlayerTOSStatus::Banned, "", "Account banned", byDefault, "out"},
        {PlayerTOSStatus::Suspended, "txt_ui_banned_account", "Account suspended", "txt_ui_banned_account", "out"},
        {PlayerTOSStatus::Warned, "txt_default_tos_message", "Account warning", byDefault, "warned"},
        {PlayerTOSStatus::Active, "", "Account notice", byDefault, ""}};
    for (const auto& [status, message, title, shown, expected] : cases) {
        const auto state = Make<Generated::DataComponents::PlayerTOSStateData>();
        state->Status = status;
        state->Message = message;
        outcome = "";
        m_popups->ActivateBannedPlayerPopup(
            UILayerId::GlobalPopupLayer, state, [&] { outcome = "out"; }, [&] { outcome = "warned"; });
        EXPECT_EQ(PopupTitle(), title);
        EXPECT_EQ(Scenes::FindComponent<BannedPlayerPopup>()->MessageLabel->Text(), shown) << "the server's own words";
        m_ui.Tap("Confirm");
        EXPECT_EQ(outcome, expected);
    }
}

// Choosing the wrong account loses progress: "Keep" keeps the current one and "Restore" loads the other. The rating
// request asks in its own words, and each of its three answers runs its own action; an answer left out only closes.
TEST_F(Presentation, TheAccountAndRatingQuestionsRunTheAnswerOfTheButtonPressedAndClose) {
    String chosen;
    for (const auto& [button, expected] : {std::pair("Keep", "kept"), {"Restore", "restored"}}) {
        // Cleared before each answer, so that a button without effect cannot pass on the result of
        // the round before.
        chosen = "";
        auto details = Make<AccountConflictPopupInitializationData>();
        details->Message = "Level 12 on this device";
        details->KeepCurrentAccountAction = [&] { chosen = "kept"; };
        details->LoadPreviousAccountAction = [&] { chosen = "restored"; };
        m_popups->ActivatePopup("KivoIDLinkingRestore", UILayerId::GlobalPopupLayer, details);
        EXPECT_EQ(PopupTitle(), "Choose an account");
        EXPECT_EQ(UiDriver::Find<CanvasText>("Message")->Text(), "Level 12 on this device");
        m_ui.Tap(button);
        EXPECT_EQ(chosen, expected);
        EXPECT_EQ(PopupTitle(), "") << "closed";
    }

    for (const auto& [button, expected] : {std::pair("Cancel", "later"), {"Never", "never"}, {"Rate", "rate"}}) {
        chosen = "";
        auto details = Make<AppRatingPopupDetails>();
        details->CancelAction = [&] { chosen = "later"; };
        details->NeverAction = [&] { chosen = "never"; };
        details->RateAction = [&] { chosen = "rate"; };
        m_popups->ActivatePopup("AppRatingPopup", UILayerId::GlobalPopupLayer, details);
        EXPECT_EQ(PopupTitle(), "Enjoying Brask?");
        const auto popup = Scenes::FindComponent<AppRatingPopup>();
        EXPECT_EQ(popup->BodyText->Text(), "A rating helps other commanders find the game.");
        EXPECT_EQ(popup->CancelText->Text(), "Later");
        EXPECT_EQ(popup->NeverText->Text(), "Never");
        EXPECT_EQ(popup->RateText->Text(), "Rate it");
        m_ui.Tap(button);
        EXPECT_EQ(chosen, expected);
        EXPECT_EQ(PopupTitle(), "") << "closed";
    }
    int closes = 0;
    auto details = Make<AppRatingPopupDetails>();
    // The only action set here: the button pressed has no action of its own, and closing must
    // still run this one once.
    details->CloseAction = [&] { ++closes; };
    m_popups->ActivatePopup("AppRatingPopup", UILayerId::GlobalPopupLayer, details);
    Settle();
    m_ui.Tap("Never");
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_EQ(closes, 1);
}

TEST_F(Presentation, LoadingScreensFollowTheOpenRequests) {
    const auto transitions = Make<TransitionCoordinatorService>(*m_services);
    // Gives both loading screens and the target frame rate after one update. Settling in between
    // is needed because Update only asks for the panels.
    const auto update = [&] {
        transitions->Update();
        Settle();
        return std::tuple(m_panels->IsPanelDisplayed("GeneralLoading"),
                          m_panels->IsPanelDisplayed("LoginDownloadingMenu"), Time::TargetFrameRate());
    };
    int callbacks = 0;
    transitions->RegisterLoadingScreenRequest(TransitionId::LOAD_TO_BASE, [&] { ++callbacks; });
    // No wipe service is registered in this test, so the general screen comes up without waiting
    // for one. 15 is the frame rate while a loading screen is up, and 30 the rate after it.
    EXPECT_EQ(update(), std::tuple(true, false, 15));
    transitions->RegisterLoadingScreenRequest(TransitionId::DLC_LOADING);
    EXPECT_EQ(update(), std::tuple(false, true, 15));
    transitions->UnregisterLoadingScreenRequest(TransitionId::DLC_LOADING);
    // The request for content is closed but the load to the base is still open. The login screen
    // stays instead of changing back to the general one, so the player does not see the two swap.
    EXPECT_EQ(update(), std::tuple(false, true, 15));
    // Drops the open request too. The callback is expected to have run once in total, not once for
    // each update.
    transitions->Reset(false);
    EXPECT_EQ(update(), std::tuple(false, false, 30));
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(m_services->GetProvider<IEventSystemService>()->IsActive());
}

/// A wipe that plays until the test ends it.
class HeldWipe final : public ICameraWipeService {
public:
    // A stored callback is what counts as playing, so no second flag has to be kept in step with
    // it.
    bool IsWipePlaying() const override { return static_cast<bool>(m_done); }
    bool SetStyle(const String&) override { return true; }
    bool PlayIn(Action completeCallback) override { return Play(std::move(completeCallback)); }
    bool PlayOut(Action completeCallback) override { return Play(std::move(completeCallback)); }
    void Hide() override { ++Hidden; }
    // Empties the member before calling, so that the callback sees no wipe playing and may start
    // the next one without having it wiped out afterwards. To be called only while a wipe plays,
    // as there is nothing to run otherwise.
    void End() { std::exchange(m_done, nullptr)(); }

    int Hidden = 0;

private:
    // Keeps one callback and would replace an unfinished one, which suits a coordinator that
    // starts one wipe at a time.
    bool Play(Action done) {
        m_done = std::move(done);
        return true;
    }

    Action m_done;
};

TEST_F(Presentation, AWipeCoversTheSceneBeforeTheGeneralLoadingScreenAndItsEndRunsEveryCallbackOnce) {
    const auto wipe = m_services->Register<ICameraWipeService>(Make<HeldWipe>());
    const auto transitions = Make<TransitionCoordinatorService>(*m_services);
    const auto input = m_services->GetProvider<IEventSystemService>();
    const auto update = [&] {
        transitions->Update();
        Settle();
        return std::pair(m_panels->IsPanelDisplayed("GeneralLoading"),
                         m_panels->IsPanelDisplayed("LoginDownloadingMenu"));
    };
    std::vector<std::string> called;
    // The login screen goes up without a wipe, so this callback and the two registered next have
    // to be kept until a wipe has covered the scene.
    transitions->RegisterLoadingScreenRequest(TransitionId::DLC_LOADING, [&] { called.push_back("dlc"); });
    EXPECT_EQ(update(), std::pair(false, true));
    transitions->RegisterLoadingScreenRequest(TransitionId::LOAD_TO_SECTOR, [&] { called.push_back("first"); });
    transitions->RegisterLoadingScreenRequest(TransitionId::LOAD_TO_SECTOR, [&] { called.push_back("second"); });
    transitions->UnregisterLoadingScreenRequest(TransitionId::DLC_LOADING);
    EXPECT_EQ(update(), std::pair(false, true)) << "the full screen stays while any request is open";
    // The full screen already hides the scene, so the load to the sector needs no wipe of its own.
    EXPECT_FALSE(wipe->IsWipePlaying());
    EXPECT_EQ(Engine::Screen::SleepTimeout(), Engine::Screen::NeverSleep);

    // This identifier was registered twice with two callbacks and is closed by one call. Closing
    // the request does not drop the callbacks: both are still in the list checked after the wipe.
    transitions->UnregisterLoadingScreenRequest(TransitionId::LOAD_TO_SECTOR);
    EXPECT_EQ(update(), std::pair(false, false)) << "one unregistering closes a request registered twice";
    EXPECT_EQ(Engine::Screen::SleepTimeout(), Engine::Screen::SystemSleepTimeout);
    EXPECT_TRUE(called.empty()) << "no wipe has covered the scene yet";

    // The first request made with no loading screen up, so the wipe plays in first. Until it ends,
    // neither screen shows and input is off; the second update must not start another wipe over
    // it.
    transitions->RegisterLoadingScreenRequest(TransitionId::LOAD_TO_BASE);
    EXPECT_EQ(update(), std::pair(false, false));
    EXPECT_TRUE(wipe->IsWipePlaying());
    EXPECT_FALSE(input->IsActive()) << "no taps while the wipe covers the scene";
    EXPECT_EQ(update(), std::pair(false, false)) << "one wipe at a time";
    // The end of the wipe is what sets things going: the callbacks kept so far run in the order in
    // which they were registered, input returns and the general screen comes up.
    wipe->End();
    Settle();
    EXPECT_TRUE(input->IsActive());
    EXPECT_TRUE(m_panels->IsPanelDisplayed("GeneralLoading"));
    EXPECT_EQ(called, (std::vector<std::string>{"dlc", "first", "second"}));
    EXPECT_EQ(wipe->Hidden, 1) << "the loading screen, once in, takes the wipe's place";
    EXPECT_EQ(Time::TargetFrameRate(), 15);

    // The way out runs the other way round: the loading screen leaves first, then a wipe uncovers
    // the scene, and the normal frame rate returns once that wipe has ended.
    transitions->UnregisterLoadingScreenRequest(TransitionId::LOAD_TO_BASE);
    EXPECT_EQ(update(), std::pair(false, false));
    EXPECT_TRUE(wipe->IsWipePlaying()) << "the wipe plays out over the scene";
    wipe->End();
    EXPECT_EQ(wipe->Hidden, 2);
    EXPECT_EQ(Time::TargetFrameRate(), 30);
    // Still three after the second wipe, so no callback has run again.
    EXPECT_EQ(called.size(), 3u);
}

// Runs the same fixture with an offscreen display, since these tests read pixels of the drawn
// picture.
class DrawnPresentation : public Presentation {
protected:
    DrawnPresentation() : Presentation({.Display = DisplayMode::Offscreen}) {}

    /// Set BRASK_SCREENSHOTS to a folder to keep the pictures.
    Ref<Texture> Capture(std::string_view name) {
        // The picture is taken and returned whether or not it is also written to disk, so the
        // tests behave alike with and without the variable.
        auto picture = GetRuntime().Renderer().Capture();
        if (const char* folder = std::getenv("BRASK_SCREENSHOTS")) {
            WriteFile(Path(folder) / fmt::format("{}.png", name), picture->EncodePng());
        }
        return picture;
    }
};

TEST_F(DrawnPresentation, TheQuitConfirmationDimsThePanelBehindIt) {
    m_panels->ActivatePanel({"Fleet"});
    Settle();
    // A point on the Fleet panel that the confirmation box does not cover. Read before and after,
    // it shows the scrim's effect alone; the blue value has to drop below 60 percent of what it
    // was.
    const auto before = GetRuntime().Renderer().Capture()->GetPixel(250, 360);
    m_popups->ActivateQuitConfirmationPopup("test");
    EXPECT_EQ(PopupTitle(), "Leave the game?");
    // A new player has no fleets yet; what goes on while away is whatever they have started.
    EXPECT_EQ(UiDriver::Find<CanvasText>("Message")->Text(),
              "Your progress is kept, and whatever you have under way goes on while you are away.");
    const auto picture = Capture("quit_confirmation");
    EXPECT_LT(picture->GetPixel(250, 360).B, before.B * 6 / 10);
    // The first option cancels and the second confirms; both close the box, but only the second
    // may end the run.
    m_ui.Tap("Option0");
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_FALSE(GetRuntime().IsQuitting()) << "cancelled";

    // Confirmed, the game goes to the background, which on the desktop ends the run.
    m_popups->ActivateQuitConfirmationPopup("the back button");
    ASSERT_EQ(PopupTitle(), "Leave the game?");
    m_ui.Tap("Option1");
    EXPECT_TRUE(GetRuntime().IsQuitting());
    EXPECT_EQ(PopupTitle(), "");
}

TEST_F(DrawnPresentation, APopupOverAPopupHidesTheOneBelowUntilBackClosesIt) {
    ShowBox("Fleet recalled");
    Settle();
    ShowBox("Hangar full");
    EXPECT_EQ(PopupTitle(), "Hangar full");
    // Two boxes are open but one is displayed, so one scrim is expected and the background is not
    // dimmed twice.
    EXPECT_EQ(ScrimCount(), 1);
    Capture("popup_over_popup");
    EXPECT_TRUE(PressBack());
    EXPECT_EQ(PopupTitle(), "Fleet recalled");
    Capture("popup_after_back");
    EXPECT_TRUE(PressBack());
    EXPECT_EQ(PopupTitle(), "");
}

TEST_F(DrawnPresentation, TheLoginReminderComesBackUntilThePlayerStopsIt) {
    using namespace Generated::DataComponents;
    const auto definitions = m_services->Register<IDefinitionDatabase>(Make<DefinitionDatabase>());
    // Builds definitions in code instead of loading them. The chain is by name: the shared
    // constants point to "reward", the reward grants 250 of "crystal", and the display data of
    // "crystal" names the image that is packed with the test scenes.
    const auto define = [&](const char* name) {
        auto definition = Make<EntityTemplate>(name);
        definitions->AddDefinition(name, definition);
        return definition;
    };
    const auto constants = define("shared_constants")->AddData<ConstantsData>();
    constants->LoginReward = "reward";
    // The object stays the one in use: changing this value further down takes effect without
    // registering the services again.
    constants->LoginReminderDelaySeconds = 60;
    const auto item =
        define("reward")->AddData<RewardDefinitionData>()->Rewards.emplace_back(Make<ItemWithAmountData>());
    item->Item = "crystal";
    item->Amount = 250;
    const auto display = define("crystal")->AddData<UIDisplayData>()->UIDisplayFields = Make<UIDisplayFieldsData>();
    display->ImageSet = Make<UIImageSetData>();
    display->ImageSet->Images.Add(UIImageType::Default, "crystal");
    m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services));
    /// A player of the first session, or one who has linked the account.
    struct Player final : SessionOnlyAuthService {
        bool IsLoggedIntoHubline() const override { return Linked; }
        bool IsCurrentUserInFTUE() override { return InFirstSession; }
        bool Linked = false, InFirstSession = false;
    };
    const auto player = m_services->Register<IAuthService>(Make<Player>());

    // Plays a restart: time passes in one long frame, then a new scheduling service replaces the
    // old one and the check runs as at a start. The cooldown has to survive in storage, since the
    // new service has seen nothing of it.
    const auto restartAfter = [&](double seconds) {
        StepFrames(1, seconds);
        m_services->Register<SchedulingService>(Make<SchedulingService>(*m_services));
        LoginReminderPopup::CheckReminderScheduled(*m_services);
        return PopupTitle();
    };
    // The first check starts the cooldown of 60 seconds. 30 seconds later it still runs; 31 more
    // make 61 and the reminder appears. "NotNow" starts it anew, so 61 further seconds bring the
    // next one.
    EXPECT_EQ(restartAfter(0), "");
    EXPECT_EQ(restartAfter(30), "");
    EXPECT_EQ(restartAfter(31), "Protect your progress");
    m_ui.Tap("NotNow");
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_EQ(restartAfter(61), "Protect your progress");
    // Linking starts a cooldown where none runs, for a player who gives up on it.
    m_services->GetProvider<SchedulingService>()->ClearTimer(LoginReminderPopup::GetTimer(*m_services));
    // Replaces the navigation from the root scene, so the login request is recorded and not
    // carried out.
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>());
    m_ui.Tap("Link");
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_THAT(navigation->Requests, ElementsAre("enter_global_kivologin_flow"));
    EXPECT_EQ(restartAfter(50), "");
    EXPECT_EQ(restartAfter(15), "Protect your progress");
    EXPECT_EQ(UiDriver::Find<CanvasText>("Amount")->Text(), "250");
    // Only sets the choice; the popup stays open until it is closed below, and from then on even
    // 1000 seconds bring no reminder.
    m_ui.Tap("NeverAgain");
    Settle();
    Capture("login_reminder");
    m_ui.Tap("Close");
    EXPECT_EQ(PopupTitle(), "");
    EXPECT_EQ(restartAfter(1000), "");

    // Takes back the player's refusal, so that the silence that follows can only be due to the
    // delay of 0.
    PlayerPrefsUtil::DeleteKey(LoginReminderPopup::LOGIN_REMINDER_DISABLED);
    constants->LoginReminderDelaySeconds = 0;
    EXPECT_EQ(restartAfter(0), "");
    EXPECT_EQ(restartAfter(1000), "") << "no delay, no reminder";

    // A cooldown that ends during the first session, or after the player has linked the account, reminds of nothing.
    constants->LoginReminderDelaySeconds = 60;
    EXPECT_EQ(restartAfter(0), "");
    player->InFirstSession = true;
    // The cooldown has run out but is not allowed to remind. The check starts a new one instead,
    // which is why the reminder comes 61 seconds later and not at once.
    EXPECT_EQ(restartAfter(61), "") << "the first session";
    player->InFirstSession = false;
    EXPECT_EQ(restartAfter(61), "Protect your progress") << "the cooldown begun as the first session started";
    m_ui.Tap("NotNow");
    player->Linked = true;
    // No restart this time: the scheduling service that is running sees the cooldown end by
    // itself, and the reminder has to check the account at that moment and not when the timer was
    // set.
    StepFrames(1, 61);
    StepFrames(3);
    EXPECT_EQ(PopupTitle(), "") << "linked while the cooldown ran";
}

using PanelCache = EngineFixture;

TEST_F(PanelCache, EvictsByTierAndKeepsNothingInATierOfSizeZero) {
    const auto cache = Make<BraskPanelCacheManager>();
    std::vector<String> expired;
    cache->OnCacheEntryExpired += [&](const Ref<BraskPanel>& panel) { expired.push_back(panel->PanelId); };
    // Passes on the answer of AddEntry: false means that the cache did not keep the panel and it
    // remains with the caller.
    const auto add = [&](const char* id, CacheStrategy strategy) {
        const auto panel = SceneObject::Create(id)->AddComponent<BraskPanel>();
        panel->PanelId = id;
        panel->CachingStrategy = strategy;
        return cache->AddEntry(panel);
    };
    const auto config = Make<ClientConfigData>();
    // Sets room for 2 low, 0 medium and 1 persistent panel; the high tier is left at its default.
    // The sizes go in before the first panel is added.
    config->FeatureConfigInt = {
        {"PanelCacheSizeLow", 2}, {"PanelCacheSizeMedium", 0}, {"PanelCacheSizeAlwaysPersist", 1}};
    BraskClientConfig::Instance().SetConfigFromServer(config);

    EXPECT_TRUE(add("High", CacheStrategy::HighPriority));
    // The third low panel pushes out the oldest, A, and is itself kept, so each call returns true.
    for (const char* id : {"A", "B", "C"}) EXPECT_TRUE(add(id, CacheStrategy::LowPriority));
    EXPECT_FALSE(add("Medium", CacheStrategy::MediumPriority));
    EXPECT_TRUE(add("Kept", CacheStrategy::AlwaysPersist));
    // The persistent tier is full with one, but unlike the low tier it refuses the newcomer and
    // does not evict, so "Kept" stays and nothing expires.
    EXPECT_FALSE(add("Refused", CacheStrategy::AlwaysPersist));
    EXPECT_THAT(expired, ElementsAre("A"));
    // Empties the tiers one after the other, from high through low to persistent, and reports the
    // panels of a tier in the order in which they were added.
    cache->PurgeCache();
    EXPECT_THAT(expired, ElementsAre("A", "High", "B", "C", "Kept"));
}

/// An element known only by its id.
struct NamedElement final : Object {
    explicit NamedElement(String id) : Id(std::move(id)) {}
    // The cache files its entries under this id; the field is public so that the test's handler
    // can read it too.
    String GetStringId() const { return Id; }
    String Id;
};

// A full cache expels its oldest entry, one for each addition even after its room shrank; an id already there keeps
// its place, and one taken out and added back is the newest.
TEST(NamedUIElementCacheTest, AFullCacheExpelsItsOldestOnePerAdditionAndAKnownIdKeepsItsPlace) {
    NamedUIElementCache<NamedElement> cache(2);
    std::vector<String> expired;
    cache.EntryExpired.Add([&expired](const Ref<NamedElement>& entry) { expired.push_back(entry->Id); });
    const auto add = [&cache](const char* id) { cache.AddEntry(Make<NamedElement>(id)); };
    cache.PurgeCache();
    EXPECT_THAT(expired, IsEmpty());
    // With room for two, C expels A. The second B is already there and moves nothing, so the order
    // stays B, C.
    for (const char* id : {"A", "B", "C", "B"}) add(id);
    EXPECT_THAT(expired, ElementsAre("A"));
    EXPECT_THAT(cache.Entries(), ElementsAre("B", "C"));
    // Taking an entry out is not reported as an expiry: B does not show up in the list of expired
    // ids until the purge. Added back, it stands behind C.
    cache.RemoveEntry("B");
    add("B");
    EXPECT_THAT(cache.Entries(), ElementsAre("C", "B"));

    cache.SetMaxCacheSize(5);
    // Fills the five places with C, B, D, E and F. Shrinking to two changes nothing yet, and
    // adding G expels C alone, which leaves five entries in a cache meant for two.
    for (const char* id : {"D", "E", "F"}) add(id);
    cache.SetMaxCacheSize(2);
    EXPECT_EQ(cache.Entries().size(), 5u) << "nothing expelled by itself";
    add("G");
    EXPECT_THAT(cache.Entries(), ElementsAre("B", "D", "E", "F", "G"));
    // A negative size counts as no room. H itself is expelled as it is added, while the five older
    // entries stay until the purge, which reports them from the oldest to the newest.
    cache.SetMaxCacheSize(-3);
    add("H");
    EXPECT_THAT(expired, ElementsAre("A", "C", "H")) << "no room at all";
    cache.PurgeCache();
    EXPECT_THAT(expired, ElementsAre("A", "C", "H", "B", "D", "E", "F", "G"));
    EXPECT_FALSE(cache.HasEntry("G"));
}

/// A component of the world that a full-screen panel hides.
class WorldLight final : public Engine::Component {};

class FullScreenComponents : public EngineFixture {
protected:
    /// A manager that switches the component, set up before it is enabled.
    static Ref<FullScreenPanelComponentManager> Manage(const Ref<Engine::Component>& component) {
        const auto object = Engine::SceneObject::Create("manager");
        // Inactive while the list is filled, so that the manager is enabled with its component
        // already known.
        object->SetActive(false);
        const auto manager = object->AddComponent<FullScreenPanelComponentManager>();
        manager->ManagedBehaviours = {component};
        object->SetActive(true);
        return manager;
    }
    static Ref<WorldLight> Light() { return Engine::SceneObject::Create("light")->AddComponent<WorldLight>(); }
    // The count of full-screen panels is static and shared by the managers, so a test has to
    // balance its calls and leave the count at nothing.
    static void Shown() { FullScreenPanelComponentManager::FullScreenActivated(); }
    static void Hidden() { FullScreenPanelComponentManager::FullScreenDeactivated(); }
};

TEST_F(FullScreenComponents, WorldComponentsStayOffUntilTheLastFullScreenPanelGoes) {
    const auto light = Light();
    const auto manager = Manage(light);
    Shown();
    Shown();
    EXPECT_FALSE(light->Enabled());
    Hidden();
    EXPECT_FALSE(light->Enabled()) << "one full-screen panel is still up";
    Hidden();
    EXPECT_TRUE(light->Enabled());

    // Hiding one more than was shown switches on what was off, and the count starts again from nothing.
    light->SetEnabled(false);
    Hidden();
    EXPECT_TRUE(light->Enabled());
    Shown();
    Shown();
    Hidden();
    // After the surplus call, two shown and one hidden leave a count of 1, so the light is off.
    // Had the count gone to -1, the same three calls would end at 0 and the light would be on.
    EXPECT_FALSE(light->Enabled()) << "a count below nothing";
    Hidden();

    // One that joins while a panel is up stays on until the next panel.
    Shown();
    const auto late = Light();
    // Joins while the count is 1. A manager acts when a panel comes or goes and not when it is
    // enabled itself, so its light stays on until the next Shown raises the count to 2.
    const auto lateManager = Manage(late);
    EXPECT_TRUE(late->Enabled());
    Shown();
    EXPECT_FALSE(late->Enabled());
    Hidden();
    Hidden();
    EXPECT_TRUE(late->Enabled());
    EXPECT_TRUE(light->Enabled());

    // A manager that is switched off or destroyed lets go of its components.
    manager->SetEnabled(false);
    Engine::DestroyNow(lateManager);
    Shown();
    EXPECT_TRUE(light->Enabled());
    EXPECT_TRUE(late->Enabled());
    // Brings the shared count back to nothing.
    Hidden();
}

}  // namespace
}  // namespace Brask
