/*
 * Runs the game's own widgets, styles, popups and texts offscreen and checks what a player would
 * see. The Look constructor packs the content into bundles, registers the services, loads texts
 * and styles, and then connects the layers of the Root scene to the panel, popup and tooltip
 * services. A test opens a panel group, taps through UiDriver, and calls Settle before it looks at
 * the result. Names tie the parts together: scene paths, data keys and provider names must match
 * between the YAML and the C++ code.
 */
#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "app/register_types.h"
#include "boot/content/asset_bundle_manager.h"
#include "boot/content/asset_manifest_instance.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/operations/load_scene_operation.h"
#include "boot/content/operations/load_style_definitions_operation.h"
#include "core/files.h"
#include "core/json.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/render/i_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/service_context.h"
#include "screens/profile/status_providers.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/player/local_player_service.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/packed_content.h"
#include "support/ui_driver.h"
#include "ui/binding/binders/brask_binder_utils.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/layers/scrims.h"
#include "ui/presentation/layers/ui_layer.h"
#include "ui/presentation/layers/ui_layer_manager.h"
#include "ui/presentation/localization/brask_localization_manager.h"
#include "ui/presentation/panels/brask_panel_group.h"
#include "ui/presentation/panels/panel_providers.h"
#include "ui/presentation/panels/panel_service.h"
#include "ui/presentation/popups/popup_providers.h"
#include "ui/presentation/popups/popup_service.h"
#include "ui/presentation/styles/style_manager.h"
#include "ui/presentation/tooltips/brask_tooltip.h"
#include "ui/presentation/tooltips/tooltip_service.h"
#include "ui/presentation/widgets/tabs.h"

namespace Brask {
namespace {

using namespace Engine;

// Two scenes in one file, split by "---". Root is loaded by the fixture and holds the layers;
// Hangar is the panel the test opens by name. The test finds objects by their path, such as
// Hangar/Body/Window/Actions/Info, so a renamed or moved object breaks it. The keys Tabs and Hull
// have to match the models in HangarProvider.
constexpr const char* RootScene = R"(
scene: Root
objects:
  - {name: Events, EventSystem: {}}
  - use: ui_canvas
    name: Canvas
    children:
      - {use: ui_layer, name: MainLayer}
      - {use: ui_layer, name: TooltipLayer}
      - {use: ui_layer, name: GlobalPopupLayer}
      - use: ui_scrim_provider
      - {name: Popups, BraskPopupProvider: {PoolContainer: "@."}}
---
# Most of the shared widgets on one screen.
scene: Hangar
objects:
  - use: ui_screen
    name: Hangar
    title: Hangar
    children:
      - name: Body
        children:
          - use: ui_popup
            name: Window
            title: Fleet orders
            RectTransform: {SizeDelta: [720, 0]}
            children:
              - use: ui_tab_group
                key: Tabs
                children:
                  - name: Tabs
                    children:
                      - {use: ui_tab, id: Ships, caption: Ships, page: "@Pages/ShipsPage"}
                      - {use: ui_tab, id: Crew, caption: Crew, page: "@Pages/CrewPage"}
                  - name: Pages
                    LayoutElement: {MinHeight: 130}
                    children:
                      - use: ui_tab_page
                        name: ShipsPage
                        children:
                          - use: [ui_card, ui_fill]
                            children:
                              - {use: ui_fact, name: Cruisers, caption: Cruisers, value: "4"}
                              - {use: ui_fact, name: Frigates, caption: Frigates, value: "11"}
                      - use: ui_tab_page
                        name: CrewPage
                        children:
                          - use: [ui_card, ui_fill]
                            children:
                              - {use: ui_fact, name: Pilots, caption: Pilots, value: "32"}
                              - {use: ui_progress_bar, amount: 0.6}
              - {use: ui_toggle, name: Escort, caption: Send an escort}
              - {use: ui_input, name: FleetName, hint: Name the fleet}
              - use: ui_row
                name: Actions
                children:
                  - use: ui_icon_button
                    name: Info
                    icon: icon_check
                    ButtonControl: false
                    CrossLayerAnchorPoint: {}
                    TooltipControl:
                      {TooltipAssetName: TooltipDescription, DataKey: Hull, AnchorLocation: TopRight, TooltipAnchorPoint: "@."}
                  - {use: ui_button, name: Launch, caption: Launch, ButtonControl: false}
                  - {use: ui_button_secondary, name: Later, caption: Later, Button: {Interactable: false}, ButtonControl: false}
)";

/// Backs the hangar.
class HangarProvider final : public BraskUIDataProviderBase {
public:
    // The two models can be added here because m_hull is set by its member initializer, which runs
    // before this body.
    HangarProvider() {
        // The tooltip shows this as its title, which the test compares with "Hull plating".
        m_hull->Add<StringModel>("DisplayName", "Hull plating");
        m_hull->Add<StringModel>("Description", "Takes the first hits, so that the crew does not.");
    }

private:
    // The key is the one ui_tab_group names in the scene; with another key the tabs would not find
    // their model.
    Ref<TabGroupModel> m_tabs = Add<TabGroupModel>("Tabs", "");
    // TooltipControl on the Info button names this collection as its DataKey.
    Ref<NamedModelCollection> m_hull = Add<NamedModelCollection>("Hull");
};

/// A signed-in player, without the entity store behind one.
class SignedInPlayer final : public LocalPlayerService {
public:
    using LocalPlayerService::LocalPlayerService;

    // Answers for a player at once, so screens that ask for one work without a sign-in.
    bool LocalPlayerIsSet() const override { return true; }
    String PlayerName() const override { return Name; }
    String PlayerFaction() const override { return Faction; }
    Ref<IFactionConfig> PlayerFactionConfig() const override { return nullptr; }
    String PlayerHomePlanet() const override { return ""; }

    // The getters read these fields on each call, so a test can change the player through m_player
    // after the fixture is built.
    String Name = "Kestrel";
    String Faction = "Dominion";
};

/// The game's own panels and styles, drawn at a phone's 19.5:9.
class Look : public EngineFixture {
protected:
    // 1080 * 19.5 / 9 = 2340. Positions in the tests are measured at this size, and Offscreen
    // still renders, so Capture has a picture to take.
    Look() : EngineFixture({.Display = DisplayMode::Offscreen, .Width = 2340, .Height = 1080}) {
        // Comes before the content is loaded, since the scenes name their components as text,
        // BraskPopupProvider for one.
        RegisterTypes(ContentTypes());
        // Maps a path in the content to its text. The folder decides the bundle: bundles/test
        // becomes "test" and texts/en-US becomes "texts_en-US", the names copied below.
        Map<String, String> files{{"bundles/test/root.yaml", RootScene}};
        for (const char* file :
             {"bundles/popups/popups.yaml", "bundles/popups/bundle.yaml", "texts/en-US/bootstrap_popups.yaml",
              "bundles/base/bundle.yaml", "bundles/audio/sounds.yaml", "bundles/audio/bundle.yaml"}) {
            // These are read from the game's real files, so a change to the shared widgets shows
            // up in this test.
            files.Add(file, PackedContent::GameFile(file));
        }
        files.Add("texts/en-US/base.yaml", PackedContent::GameFile("texts/en-US/base.yaml"));
        m_content = PackedContent::FromFiles(files);

        // Has to run before Instance() is used on the next line; the panel and popup services also
        // take the application it sets up.
        ApplicationManager::InitializeOnLoadBeforeScene();
        const auto application = m_services->Register<IApplicationManager>(ApplicationManager::Instance());
        for (const char* bundle : {"test", "base", "popups", "audio", "texts_en-US"}) {
            const Path file = m_content->BundleFile(bundle);
            // Puts the packed bundles where downloaded ones are kept. Without options, copy_file
            // throws if the target exists, so the folder must not hold these files when a test
            // starts.
            std::filesystem::copy_file(file, DlcUtility::DlcFolder() / file.filename());
        }
        const auto manifest =
            Make<AssetManifestInstance>(FromJson<AssetManifest>(m_content->Manifest()), std::vector<String>(), "");
        // The manifest is made complete before the bundle manager receives it, as a bundle may
        // need others loaded with it.
        manifest->ResolveDependencies();
        m_bundles->Initialize(application, nullptr, "", manifest, nullptr);
        // This is static state and not part of the service context, so each fixture has to set it
        // to its own services.
        BraskBinderUtils::SetUiServiceContext(m_services);
        // Ties data updates to the application's frames; without it the bound views would not
        // follow their models as frames are stepped.
        application->OnUpdate.Add(Bind(m_data, &UIDataProvidingService::Update));
        const auto actions = m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        application->OnUpdate.Add(Bind(actions, &UIActionRegistry::Update));
        m_services->Register<IEventSystemService>(Make<EventSystemService>());
        m_services->Register<ILocalPlayerService>(m_player);
        m_panels = m_services->Register<IUIPanelService>(Make<PanelService>(m_layers, *application));
        m_popups = m_services->Register<IUIPopupService>(Make<PopupService>(m_layers, m_data, *application));
        m_tooltips = m_services->Register<ITooltipService>(Make<TooltipService>(*m_services, m_layers));
        const auto texts = m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services));
        // The language is chosen first, so that the DLC flag on the next line loads the content
        // files of English. The wait then keeps screens from opening before their texts are there.
        texts->SetCurrentLanguage(Language::English);
        texts->SetIsDlcAvailable(true);
        EXPECT_TRUE(StepUntil([&] { return texts->IsReady(); }));
        const auto styles = m_services->Register<IStyleManager>(Make<BraskStyleManager>(*m_services));
        const auto loading = LoadStyleDefinitionsOperation::Create(m_bundles, styles, "styles_dlc");
        // Styles load over several frames. They are waited for before the first scene, so that
        // widgets are not built without them.
        EXPECT_TRUE(StepUntil([&] { return loading->Succeeded(); }));

        // Only starts the load. The lines after it search the scene for the scrim provider, the
        // layers and MainLayer, so they must come after the wait.
        m_bundles->LoadScene("Root", {});
        EXPECT_TRUE(StepUntil([] { return Scenes::Find("Root") != nullptr; }));
        m_layers->SetScrimProvider(Scenes::FindComponent<ScrimProvider>());
        for (const auto& layer : Scenes::FindComponents<UILayer>()) m_layers->RegisterLayer(layer);
        // Panels are placed under MainLayer, found by the name it has in RootScene.
        m_panels->RegisterPanelProvider(Make<BraskPanelProvider>(*m_services, UiDriver::Find("MainLayer")));
        Scenes::FindComponent<BraskPopupProvider>()->RegisterWithServices(*m_services);
    }
    // Takes things down from the top: tooltips, popups and panels go before the bundles that hold
    // their content. The log is checked last, so an error during set-up, the test or the disposal
    // fails the test.
    ~Look() override {
        m_tooltips->Reset();
        m_popups->Dispose();
        m_panels->Dispose();
        m_bundles->Dispose();
        EXPECT_THAT(m_log.Errors(), testing::IsEmpty());
    }

    // Call this after each tap, Show or Hide. The first frames let the requested change begin, as
    // the wait for transitions could otherwise pass before one has started. The last 0.3 seconds,
    // in steps of 0.05, let shorter animations finish. ASSERT_TRUE leaves only this function, so
    // the calling test goes on after a failure.
    void Settle() {
        StepFrames(6);
        ASSERT_TRUE(StepUntil([&] { return !m_panels->AreAnyPanelsInTransition(); }));
        StepSeconds(0.3, 0.05);
    }
    /// Set BRASK_SCREENSHOTS to a folder to keep the pictures.
    Ref<Texture> Capture(std::string_view name) {
        // The picture is taken even when no folder is set, so rendering is exercised in each run;
        // the variable only decides whether it is written, for example as hangar_ships.png.
        auto picture = GetRuntime().Renderer().Capture();
        if (const char* folder = std::getenv("BRASK_SCREENSHOTS")) {
            WriteFile(Path(folder) / fmt::format("{}.png", name), picture->EncodePng());
        }
        return picture;
    }
    static String TextOf(std::string_view path) { return UiDriver::Find<CanvasText>(path)->Text(); }

    // Declared first, so it listens before the services are made and outlives them.
    LogCapture m_log;
    std::unique_ptr<PackedContent> m_content;
    // Stands before the members whose initializers register with it. Members are built in order of
    // declaration, so moving it below them would use it before it exists.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<AssetBundleManager> m_bundles = m_services->Register<IAssetBundleManager>(Make<AssetBundleManager>());
    Ref<UILayerService> m_layers = m_services->Register<IUILayerService>(Make<UILayerService>());
    Ref<UIDataProvidingService> m_data = m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    Ref<SignedInPlayer> m_player = Make<SignedInPlayer>(*m_services);
    // This and the next two stay empty until the constructor body, because the panel and popup
    // services need the application, which is not ready while members are initialized.
    Ref<PanelService> m_panels;
    Ref<PopupService> m_popups;
    Ref<TooltipService> m_tooltips;
    // The driver advances the engine through this function, so that a tap is handled by real
    // frames.
    UiDriver m_ui{[this] { StepFrames(); }};
};

TEST_F(Look, TabsSwitchPagesAndATooltipExplainsAButton) {
    // Makes the provider available by its class name; AddDataProviders below asks for it with that
    // string, so this comes first.
    DataProviderFactories::Add<HangarProvider>();
    auto group = BraskPanelGroup::Create(*m_services, {"Hangar"});
    // The provider is attached before Show, so that the panel has its tab and tooltip data when it
    // opens.
    group->AddDataProviders({"HangarProvider"});
    group->Show();
    Settle();
    Capture("hangar_ships");
    const auto pages = UiDriver::Find("Hangar/Body/Window/TabGroup/Pages");
    // Looks the page up anew on each call, so the checks before and after the tap read the current
    // state.
    const auto page = [&](const char* name) { return pages->FindChild(name); };
    EXPECT_TRUE(page("ShipsPage")->ActiveSelf());
    EXPECT_FALSE(page("CrewPage")->ActiveSelf());

    // A tab has one child for each look. Crew is not chosen yet, so its Unselected child is the
    // one on screen to tap; afterwards Selected must be active.
    m_ui.Tap("Hangar/Body/Window/TabGroup/Tabs/Crew/Unselected");
    Settle();
    EXPECT_TRUE(page("CrewPage")->ActiveSelf());
    EXPECT_FALSE(page("ShipsPage")->ActiveSelf());
    EXPECT_TRUE(UiDriver::Find("Hangar/Body/Window/TabGroup/Tabs/Crew/Selected")->ActiveSelf());

    // A disabled button is plainly dimmer than one that can be pressed, and as solid: nothing behind it shows through.
    const auto tint = [](const char* name) {
        return UiDriver::Find<CanvasImage>("Hangar/Body/Window/Actions/" + String(name))->Tint();
    };
    const auto later = tint("Later"), launch = tint("Launch");
    // Compares the sums of the three colours: if Launch adds up to 2.0, Later must stay below 1.6.
    EXPECT_LT(later.R + later.G + later.B, 0.8f * (launch.R + launch.G + launch.B));
    EXPECT_EQ(later.A, 1);
    EXPECT_EQ(launch.A, 1);

    m_ui.Tap("Hangar/Body/Window/Actions/Info");
    Settle();
    const auto tooltip = Scenes::FindComponent<BraskTooltip>();
    // An assert and not an expect, because the lines below go through the tooltip and could not
    // run without one.
    ASSERT_TRUE(tooltip);
    const auto body = tooltip->GetSceneObject()->FindChild("Anchor/Body");
    EXPECT_EQ(body->FindChild("Title")->GetComponent<CanvasText>()->Text(), "Hull plating");
    // It stands just above the button that opened it, and right of its middle.
    const auto box = RectTransform::Of(body)->WorldCorners();
    const auto button = RectTransform::Of(UiDriver::Find("Hangar/Body/Window/Actions/Info"))->WorldCorners();
    // Corner 0 is the bottom left and corner 1 the top left. This line compares the tooltip's
    // bottom with the button's top, allowing 2 units; the next compares the two left edges.
    EXPECT_NEAR(box[0].y, button[1].y, 2);
    EXPECT_GT(box[0].x, button[0].x);
    Capture("hangar_crew_tooltip");
    // A tap anywhere else lands on the tooltip's scrim, which closes it.
    m_ui.Tap(*Scenes::FindComponent<TooltipScrim>()->GetSceneObject(), {0.05f, 0.05f});
    Settle();
    EXPECT_FALSE(m_tooltips->IsAnyPopupActive());
    // The group is hidden and given time to leave before the fixture disposes of the panel
    // service.
    group->Hide(true);
    Settle();
}

}  // namespace
}  // namespace Brask
