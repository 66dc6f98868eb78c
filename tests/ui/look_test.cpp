#include <gmock/gmock.h>

#include "app/application_manager.h"
#include "app/register_types.h"
#include "boot/content/asset_bundle_manager.h"
#include "boot/content/asset_manifest_instance.h"
#include "boot/content/dlc_utility.h"
#include "boot/content/operations/load_scene_operation.h"
#include "core/files.h"
#include "core/json.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/render/i_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "foundation/service_context.h"
#include "screens/base/base_placeholder_provider.h"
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
#include "ui/presentation/styles/style_load_operations.h"
#include "ui/presentation/styles/style_manager.h"

namespace Brask {
namespace {

using namespace Engine;

constexpr const char* RootScene = R"(
scene: Root
objects:
  - {name: Events, EventSystem: {}}
  - use: ui_canvas
    name: Canvas
    children:
      - {use: ui_layer, name: MainLayer}
      - use: ui_scrim_provider
)";

/// A signed-in player, without the entity store behind one.
class SignedInPlayer final : public LocalPlayerService {
public:
    using LocalPlayerService::LocalPlayerService;

    bool LocalPlayerIsSet() const override { return true; }
    String PlayerName() const override { return "Kestrel"; }
    String PlayerFaction() const override { return Faction; }
    Ref<IFactionConfig> PlayerFactionConfig() const override { return nullptr; }
    String PlayerHomePlanet() const override { return ""; }

    String Faction = "Dominion";
};

/// The game's own panels and styles, drawn at a phone's 19.5:9.
class Look : public EngineFixture {
protected:
    Look() : EngineFixture({.Display = DisplayMode::Offscreen, .Width = 2340, .Height = 1080}) {
        RegisterTypes(ContentTypes());
        Map<String, String> files{{"bundles/test/root.yaml", RootScene}};
        for (const char* file : {"bundles/base/default_base.yaml", "bundles/base/bundle.yaml",
                                 "bundles/styles/faction_styles.yaml", "bundles/styles/bundle.yaml",
                                 "bundles/styles/emblem_dominion.svg", "bundles/styles/emblem_commonwealth.svg"}) {
            files.Add(file, PackedContent::GameFile(file));
        }
        // Built in here, so that no language bundle needs loading.
        files.Add("texts/en-US/bootstrap_base.yaml", PackedContent::GameFile("texts/en-US/base.yaml"));
        m_content = PackedContent::FromFiles(files);

        ApplicationManager::InitializeOnLoadBeforeScene();
        const auto application = m_services->Register<IApplicationManager>(ApplicationManager::Instance());
        for (const char* bundle : {"test", "base", "styles"}) {
            const Path file = m_content->BundleFile(bundle);
            std::filesystem::copy_file(file, DlcUtility::DlcFolder() / file.filename());
        }
        const auto manifest =
            Make<AssetManifestInstance>(FromJson<AssetManifest>(m_content->Manifest()), std::vector<String>(), "");
        manifest->ResolveDependencies();
        m_bundles->Initialize(application, nullptr, "", manifest, nullptr);
        BraskBinderUtils::SetUiServiceContext(m_services);
        m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
        m_services->Register<IEventSystemService>(Make<EventSystemService>());
        m_services->Register<ILocalPlayerService>(m_player);
        m_panels = m_services->Register<IUIPanelService>(Make<PanelService>(m_layers, *application));
        const auto texts = m_services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*m_services));
        texts->SetCurrentLanguage(Language::English);
        EXPECT_TRUE(StepUntil([&] { return texts->IsReady(); }));
        const auto styles = m_services->Register<IStyleManager>(Make<BraskStyleManager>(*m_services));
        const auto loading = LoadStyleDefinitionsOperation::Create(m_bundles, styles, "styles_dlc");
        EXPECT_TRUE(StepUntil([&] { return loading->Succeeded(); }));

        m_bundles->LoadScene("Root", {});
        EXPECT_TRUE(StepUntil([] { return Scenes::Find("Root") != nullptr; }));
        m_layers->SetScrimProvider(Scenes::FindComponent<ScrimProvider>());
        for (const auto& layer : Scenes::FindComponents<UILayer>()) m_layers->RegisterLayer(layer);
        m_panels->RegisterPanelProvider(Make<BraskPanelProvider>(*m_services, UiDriver::Find("MainLayer")));
    }
    ~Look() override {
        m_panels->Dispose();
        m_bundles->Dispose();
        EXPECT_THAT(m_log.Errors(), testing::IsEmpty());
    }

    void Settle() {
        StepFrames(6);
        ASSERT_TRUE(StepUntil([&] { return !m_panels->AreAnyPanelsInTransition(); }));
        StepSeconds(0.3, 0.05);
    }
    /// Set BRASK_SCREENSHOTS to a folder to keep the pictures.
    Ref<Texture> Capture(std::string_view name) {
        auto picture = GetRuntime().Renderer().Capture();
        if (const char* folder = std::getenv("BRASK_SCREENSHOTS")) {
            WriteFile(Path(folder) / fmt::format("{}.png", name), picture->EncodePng());
        }
        return picture;
    }
    static String TextOf(std::string_view path) { return UiDriver::Find<CanvasText>(path)->Text(); }

    LogCapture m_log;
    std::unique_ptr<PackedContent> m_content;
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<AssetBundleManager> m_bundles = m_services->Register<IAssetBundleManager>(Make<AssetBundleManager>());
    Ref<UILayerService> m_layers = m_services->Register<IUILayerService>(Make<UILayerService>());
    Ref<UIDataProvidingService> m_data = m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    Ref<SignedInPlayer> m_player = Make<SignedInPlayer>(*m_services);
    Ref<PanelService> m_panels;
};

TEST_F(Look, TheBasePlaceholderShowsWhoIsPlayingInTheColoursOfTheirSide) {
    DataProviderFactories::Add<BasePlaceholderDataProvider, SocketStatusDataProvider>();
    const auto open = [&] {
        auto group = BraskPanelGroup::Create(*m_services, {"DefaultBase"});
        group->AddDataProviders({"BasePlaceholderDataProvider", "SocketStatusDataProvider"});
        group->Show();
        Settle();
        return group;
    };
    auto group = open();
    EXPECT_EQ(TextOf("DefaultBase/Card/Facts/Commander/Value"), "Kestrel");
    EXPECT_EQ(TextOf("DefaultBase/Card/Facts/Galaxy/Value"), "Connecting…");
    EXPECT_EQ(TextOf("DefaultBase/Card/Title"), "Your base is on its way");
    const auto emblem = UiDriver::Find<CanvasImage>("DefaultBase/Card/Emblem");
    const auto stripe = UiDriver::Find<CanvasImage>("DefaultBase/Card/Stripe");
    EXPECT_EQ(emblem->GetSprite()->Name(), "emblem_dominion");
    const Color dominion = stripe->GetColor();
    EXPECT_GT(dominion.R, dominion.B);
    Capture("base_dominion");

    // The other side, on the next visit.
    group->Hide(true);
    Settle();
    m_player->Faction = "Insurgency";
    group = open();
    EXPECT_EQ(emblem->GetSprite()->Name(), "emblem_commonwealth");
    EXPECT_LT(stripe->GetColor().R, stripe->GetColor().B);
    Capture("base_commonwealth");
    group->Hide(true);
    Settle();
}

}  // namespace
}  // namespace Brask
