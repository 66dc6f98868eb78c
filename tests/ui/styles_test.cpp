#include "app/application_manager.h"
#include "boot/content/operations/load_style_definitions_operation.h"
#include "core/json.h"
#include "engine/assets/resources.h"
#include "engine/render/sprite.h"
#include "scripted_bundles.h"
#include "support/engine_fixture.h"
#include "support/packed_content.h"
#include "ui/presentation/styles/register_types.h"
#include "ui/presentation/styles/style_appliers.h"
#include "ui/presentation/styles/style_assets.h"
#include "ui/presentation/styles/style_load_operations.h"
#include "ui/presentation/styles/style_manager.h"

namespace Brask {
namespace {

using namespace Engine;

class Styles : public EngineFixture {
protected:
    Styles() {
        RegisterStyleTypes(ContentTypes());
        BraskBinderUtils::SetUiServiceContext(m_services);
    }

    template <class Style>
    static Ref<Object> Definition(const String& name, std::string_view style) {
        auto definition = Make<StyleDefinitionBase<Style>>();
        definition->SetName(name);
        definition->StyleForDefaultTheme = FromJson<Ref<Style>>(ParseJson(style));
        return definition;
    }
    template <class Style>
    void Define(const String& name, std::string_view style) {
        m_styles->AddStyleDefinition(Definition<Style>(name, style), name);
    }
    Ref<CanvasImage> StyledImage(const String& styleName) {
        auto object = SceneObject::Create("Image");
        auto image = object->AddComponent<CanvasImage>();
        object->AddComponent<ImageStyleApplier>()->StyleName = styleName;
        return image;
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<ScriptedBundles> m_bundles = m_services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    Ref<IStyleManager> m_styles = m_services->Register<IStyleManager>(Make<BraskStyleManager>(*m_services));
};

TEST_F(Styles, LaterDefinitionsRefineAndDefaultsOutliveClear) {
    Define<TextElementStyle>("STL_DEFAULT_text", R"({"FontSize": 20})");
    Define<TextElementStyle>("title", R"({"FontSize": 30})");
    Define<TextElementStyle>("title", R"({"FontSize": 5, "FontSizeEnabled": false, "FontColor": "#ff0000"})");

    auto title = m_styles->GetStyle<TextElementStyle>("title", "Unknown", true);
    EXPECT_EQ(title->FontSize.Value, 30);
    EXPECT_EQ(title->FontColor.Value, Color::Red);
    EXPECT_FALSE(m_styles->GetStyle<TextElementStyle>("title", "Unknown", false));
    EXPECT_FALSE(m_styles->GetStyle<ImageStyle>("title", "None", true));
    m_styles->Clear();
    EXPECT_EQ(m_styles->GetStyle<TextElementStyle>("title", "Dominion", true)->FontSize.Value, 20);
}

TEST_F(Styles, AnAuthoredButtonFollowsItsThemeModel) {
    auto content = PackedContent::FromFiles({{"resources/ui.yaml", R"(
asset: stl_button
type: ButtonStyleDefinition
StyleForDefaultTheme: {TextStyleName: stl_label}
---
asset: stl_label
type: TextElementStyleDefinition
StyleForDefaultTheme: {FontSize: 10}
StyleForDominionTheme: {FontSize: 40}
---
object: Ok
CanvasImage: {}
Button: {}
ButtonStyleApplier: {BindTheme: true, DataKey: Theme, StyleName: stl_button, TextField: "@Label"}
children:
  - {name: Label, CanvasText: {}}
)"}});
    for (const char* name : {"stl_button", "stl_label"}) m_styles->AddStyleDefinition(Resources::Load(name), name);
    auto providing = m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    auto provider = Make<UIDataProviderBase>();
    auto theme = provider->Add<StringModel>("Theme", "Dominion");
    providing->AddDataProvider(provider);

    auto button = Instantiate(Resources::Load<SceneObject>("Ok"));
    auto label = button->GetComponentInChildren<CanvasText>();
    StepFrames(2);
    EXPECT_EQ(label->FontSize(), 40);
    EXPECT_TRUE(button->GetComponent<CanvasImage>()->Enabled()) << "Its transition style is missing";
    theme->SetValue("None");
    providing->Update();
    EXPECT_EQ(label->FontSize(), 10);
}

TEST_F(Styles, AnImageHidesUntilItsSpriteArrivesOrFails) {
    Define<ImageStyle>("slow", R"({"ImageAsset": {"SpriteName": "a"}, "ImageSpriteEnabled": true})");
    Define<ImageStyle>("broken", R"({"ImageAsset": {"SpriteName": "b"}, "ImageSpriteEnabled": true})");
    m_bundles->List("a");
    m_bundles->List("b");
    auto slow = StyledImage("slow"), broken = StyledImage("broken"), unstyled = StyledImage("missing");
    StepFrames(2);
    EXPECT_FALSE(slow->Enabled() || broken->Enabled());
    EXPECT_TRUE(unstyled->Enabled());

    m_bundles->Finish("b", nullptr);
    EXPECT_TRUE(broken->Enabled());
    EXPECT_EQ(broken->GetColor().A, 1);

    StepFrames(6);
    m_bundles->Finish("a", Make<Sprite>());
    EXPECT_TRUE(slow->Enabled() && slow->GetSprite());
    EXPECT_EQ(slow->GetColor().A, 0);
    StepSeconds(0.2);
    EXPECT_EQ(slow->GetColor().A, 1);
    EXPECT_EQ(m_bundles->OpenHandles(), 0);
}

TEST_F(Styles, LoadingPassesOverStrayAssetsAndReportsFailedOnes) {
    ApplicationManager::InitializeOnLoadBeforeScene();
    m_bundles->List("stray");
    m_bundles->List("title");
    auto loading = LoadStyleDefinitionsOperation::Create(m_bundles, m_styles, "styles_dlc");
    m_bundles->Finish("stray", Make<Sprite>());
    StepFrames(3);
    EXPECT_FALSE(loading->IsFinished());
    m_bundles->Finish("title", Definition<TextElementStyle>("title", "{}"));
    StepFrames();
    EXPECT_TRUE(loading->Succeeded());
    EXPECT_TRUE(m_styles->GetStyle<TextElementStyle>("title", "Insurgency", false));

    m_bundles->Finish("stray", nullptr);
    std::vector<String> failures;
    auto note = [&](const auto&, const Ref<OperationException>& error) { failures.push_back(error->Message()); };
    LoadStyleDefinitionsOperation::Create(m_bundles, m_styles, "styles_dlc")->OnFailure(note);
    StepFrames();
    LoadStylesheetsOperation::Create(m_bundles, {"stray", "title"})->OnFailure(note);
    EXPECT_EQ(failures,
              (std::vector<String>{"Unable to load style definition: stray", "Unable to load style sheet: stray"}));
    EXPECT_EQ(m_bundles->OpenHandles(), 0);
}

}  // namespace
}  // namespace Brask
