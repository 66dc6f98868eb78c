/*
 * Checks how style definitions become looks on widgets, from the JSON or YAML they are written in
 * to the values the widgets end up with. Definitions are added by name to a style manager that
 * each test gets anew; styles are then fetched by name and theme and applied directly, or through
 * applier components that start as frames are stepped. Sprites come from a scripted bundle
 * manager, so a test decides when a load ends and can count the handles left open. Bound themes
 * come from data providers, whose changes reach the appliers when the providing service is
 * updated.
 */
#include "app/application_manager.h"
#include "boot/content/operations/load_style_definitions_operation.h"
#include "core/json.h"
#include "engine/animation/animation_graph.h"
#include "engine/animation/animator.h"
#include "engine/assets/resources.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/dropdown.h"
#include "engine/canvas/input_field.h"
#include "engine/canvas/slider.h"
#include "engine/canvas/toggle.h"
#include "engine/canvas/world_text.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "scripted_bundles.h"
#include "support/engine_fixture.h"
#include "support/packed_content.h"
#include "ui/presentation/canvasless/canvasless_controllers.h"
#include "ui/presentation/styles/register_types.h"
#include "ui/presentation/styles/style_appliers.h"
#include "ui/presentation/styles/style_assets.h"
#include "ui/presentation/styles/style_load_operations.h"
#include "ui/presentation/styles/style_manager.h"
#include "ui/presentation/styles/transition_styles.h"
#include "ui/presentation/styles/widget_styles.h"

namespace Brask {
namespace {

using namespace Engine;

class Styles : public EngineFixture {
protected:
    // The fields below are built before this body runs, so the context handed to the UI code
    // already holds both managers. Tests that bind data register the providing service in the same
    // context themselves.
    Styles() {
        RegisterStyleTypes(ContentTypes());
        BraskBinderUtils::SetUiServiceContext(m_services);
    }

    // Builds a definition with a style for the default theme alone. Other declared themes still
    // get that style from it: a default text of size 20 made this way is what Dominion gets too.
    template <class Style>
    static Ref<Object> Definition(const String& name, std::string_view style) {
        auto definition = Make<StyleDefinitionBase<Style>>();
        definition->SetName(name);
        definition->StyleForDefaultTheme = FromJson<Ref<Style>>(ParseJson(style));
        return definition;
    }
    // Uses one name for the definition and for its registration. Calling it again with the same
    // name and kind refines the earlier style instead of replacing it, so a test that wants a
    // fresh style has to clear the manager or take another name.
    template <class Style>
    void Define(const String& name, std::string_view style) {
        m_styles->AddStyleDefinition(Definition<Style>(name, style), name);
    }
    // The applier joins an object that is already active and is named only afterwards. That works
    // because it does its styling once frames are stepped, so a caller can still change the
    // applier before the first step and has to step before looking at the image.
    Ref<CanvasImage> StyledImage(const String& styleName) {
        auto object = SceneObject::Create("Image");
        auto image = object->AddComponent<CanvasImage>();
        object->AddComponent<ImageStyleApplier>()->StyleName = styleName;
        return image;
    }

    // The order of these three matters: the context has to exist before anything is registered in
    // it, and the style manager is constructed from it after the bundle manager is in place.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<ScriptedBundles> m_bundles = m_services->Register<IAssetBundleManager>(Make<ScriptedBundles>());
    Ref<IStyleManager> m_styles = m_services->Register<IStyleManager>(Make<BraskStyleManager>(*m_services));
};

TEST_F(Styles, LaterDefinitionsRefineAndDefaultsOutliveClear) {
    // The prefix that marks a default is in capitals here and in small letters in other tests;
    // either spelling has to make the style the fallback for texts.
    Define<TextElementStyle>("STL_DEFAULT_text", R"({"FontSize": 20})");
    Define<TextElementStyle>("title", R"({"FontSize": 30})");
    // Size 5 comes with its flag off, so merging keeps the earlier 30. The colour's flag is not
    // mentioned, which counts as on, so red is taken over.
    Define<TextElementStyle>("title", R"({"FontSize": 5, "FontSizeEnabled": false, "FontColor": "#ff0000"})");

    auto title = m_styles->GetStyle<TextElementStyle>("title", "Unknown", true);
    EXPECT_EQ(title->FontSize.Value, 30);
    EXPECT_EQ(title->FontColor.Value, Color::Red);
    // Without the fallback an unknown theme is a miss, even though the default theme does have
    // this name.
    EXPECT_FALSE(m_styles->GetStyle<TextElementStyle>("title", "Unknown", false));
    // Each kind of style has names of its own. The text style "title" is not found as an image
    // style, and as no default image style is defined, even the fallback gives nothing.
    EXPECT_FALSE(m_styles->GetStyle<ImageStyle>("title", "None", true));
    m_styles->Clear();
    // Clearing dropped "title" but not the default, so the name now falls back to the default's 20
    // where it gave 30 before.
    EXPECT_EQ(m_styles->GetStyle<TextElementStyle>("title", "Dominion", true)->FontSize.Value, 20);
}

// A style is looked up in its theme, where a missing name falls back to the theme's default, and an unknown theme is
// the default theme; "Insurgency" is the theme of the Commonwealth styles.
TEST_F(Styles, AStyleIsThatOfItsThemeElseItsThemesDefaultAndAnUnknownThemeIsTheDefaultOne) {
    const auto text = [](int size) {
        return FromJson<Ref<TextElementStyle>>(ParseJson(fmt::format(R"({{"FontSize": {}}})", size)));
    };
    // Each definition gets three different sizes, so that a size alone tells which definition and
    // which theme it came from: 20 can only be "title" in the Commonwealth theme.
    const auto define = [&](const char* name, int byDefault, int commonwealth, int dominion) {
        auto definition = Make<StyleDefinitionBase<TextElementStyle>>();
        definition->SetName(name);
        definition->StyleForDefaultTheme = text(byDefault);
        definition->StyleForCommonwealthTheme = text(commonwealth);
        definition->StyleForDominionTheme = text(dominion);
        m_styles->AddStyleDefinition(definition, name);
    };
    define("stl_default_text", 1, 2, 3);
    define("title", 10, 20, 30);
    // A missing style is reported as -1, which no definition here uses, so hits and misses fit in
    // one column of the table.
    const auto size = [&](const char* name, const char* theme, bool byDefault) {
        const auto style = m_styles->GetStyle<TextElementStyle>(name, theme, byDefault);
        return style ? style->FontSize.Value : -1;
    };
    // The rows cross known and unknown names and themes with the fallback on and off. "other" in
    // Dominion gives 3, the default of that theme, and not 1, the one of the default theme.
    // "title" in an unknown theme gives 10 with the fallback and -1 without it.
    const struct {
        const char* Name;
        const char* Theme;
        bool ByDefault;
        float Size;
    } cases[] = {{"title", "Dominion", false, 30}, {"title", "Insurgency", false, 20}, {"", "Insurgency", true, 2},
                 {"other", "Dominion", true, 3},   {"", "Dominion", false, -1},        {"title", "None", true, 10},
                 {"", "Unknown", true, 1},         {"title", "Unknown", true, 10},     {"title", "Unknown", false, -1}};
    for (const auto& each : cases) {
        EXPECT_EQ(size(each.Name, each.Theme, each.ByDefault), each.Size) << each.Name << " in " << each.Theme;
    }
}

// A set names the style of its first such key; a later set of the same name takes its place.
TEST_F(Styles, AStyleSetTakesTheFirstOfAKeyAndALaterSetOfItsNameReplacesIt) {
    // The two lists run in parallel: the value at an index belongs to the key at the same index.
    // With "gold" at both 0 and 1, the search stops at 0 and "stl_other" is not reached.
    const auto set = [&](std::vector<String> keys, std::vector<String> values) {
        auto styles = Make<StyleSet>();
        styles->SetName("tiers");
        styles->KeyList = std::move(keys);
        styles->ValueList = std::move(values);
        m_styles->AddStyleDefinition(styles, "tiers");
    };
    set({"gold", "gold"}, {"stl_gold", "stl_other"});
    EXPECT_EQ(m_styles->GetStyleSet("tiers")->Get("gold"), "stl_gold");
    // Keys are compared with their case, and a key that is not there gives a null string and no
    // error.
    EXPECT_TRUE(m_styles->GetStyleSet("tiers")->Get("Gold").IsNull());
    set({"gold"}, {"stl_new"});
    // Unlike two style definitions of one name, two sets are not merged. Had they been, the first
    // "gold" would still win and give "stl_gold".
    EXPECT_EQ(m_styles->GetStyleSet("tiers")->Get("gold"), "stl_new");
    EXPECT_FALSE(m_styles->GetStyleSet(""));
}

// A style merges and applies only the settings it has a say in, an empty trigger that it names leaves the widget's
// own, a definition has no style for an undeclared theme, and a collection finds the first style of a name.
TEST_F(Styles, AStyleMergesAndAppliesOnlyWhatItsFlagsSay) {
    const auto defaults = Make<ColorTransitionStyle>();
    // Only the fade duration has its flag on. The pressed colour is given a value as well, so that
    // merging it by mistake would show against the default one.
    const auto fade =
        FromJson<Ref<ColorTransitionStyle>>(ParseJson(R"({"FadeDuration": 0.25, "FadeDurationEnabled": true,
        "NormalColorEnabled": false, "PressedColor": "#ff0000", "PressedColorEnabled": false, "HighlightedColorEnabled": false,
        "DisabledColorEnabled": false, "ColorMultiplierEnabled": false})"));
    // Merges into a clone, because Merge changes the style it is called on, and the checks below
    // still need the defaults as they were.
    const auto merged = defaults->ShallowClone().As<ColorTransitionStyle>();
    merged->Merge(*fade);
    EXPECT_EQ(merged->FadeDuration.Value, 0.25f);
    EXPECT_EQ(merged->PressedColor.Value, defaults->PressedColor.Value);
    EXPECT_EQ(merged->ColorMultiplier.Value, defaults->ColorMultiplier.Value);

    const auto nothing = FromJson<Ref<ColorTransitionStyle>>(ParseJson(R"({"NormalColorEnabled": false,
        "PressedColorEnabled": false, "HighlightedColorEnabled": false, "DisabledColorEnabled": false,
        "FadeDurationEnabled": false, "ColorMultiplierEnabled": false})"));
    StateColors colors;
    colors.Pressed = Color::Red;
    const StateColors before = colors;
    // The result tells whether the style wrote anything. With every flag off it is false and the
    // colours stay equal to the copy taken before; the style with one flag on returns true.
    EXPECT_FALSE(nothing->ApplyStyle(colors));
    EXPECT_EQ(colors, before);
    EXPECT_TRUE(fade->ApplyStyle(colors));
    EXPECT_EQ(colors.FadeDuration, 0.25f);
    EXPECT_EQ(colors.Pressed, Color::Red);

    // The flag is on but no trigger name is given. Writing the empty name would leave the pressed
    // state without a trigger, so it is skipped, and as nothing else is written the result is
    // false.
    const auto empty = FromJson<Ref<AnimationTransitionStyle>>(ParseJson(R"({"PressedTriggerEnabled": true})"));
    StateTriggers triggers;
    EXPECT_FALSE(empty->ApplyStyle(triggers));
    EXPECT_EQ(triggers.Pressed, "Pressed");

    // An asset without a name means no sprite, so it matches a null one and needs no load; a named
    // asset does not match null.
    EXPECT_TRUE(SpriteAsset{}.IsSameAs(nullptr));
    EXPECT_FALSE(SpriteAsset{"badge"}.IsSameAs(nullptr));
    const auto definition =
        Definition<ColorTransitionStyle>("colors", "{}").As<StyleDefinitionBase<ColorTransitionStyle>>();
    // The definition was given a default style only, which also serves the declared Commonwealth
    // theme. A value that is no declared theme gets nothing, not the default.
    EXPECT_TRUE(definition->GetStyleForTheme(ThemeId::Commonwealth));
    EXPECT_FALSE(definition->GetStyleForTheme(static_cast<ThemeId>(3)));

    ColorTransitionStyleCollection collection;
    EXPECT_FALSE(collection.FindStyleWithDebugName("twin"));
    // Two styles share the name and differ only in duration. The search goes in the order of
    // insertion, so 1 is found and 2 is not; on the empty collection above it finds nothing.
    for (const float duration : {1.0f, 2.0f}) {
        const auto style = Make<ColorTransitionStyle>();
        style->Name = "twin";
        style->FadeDuration.Value = duration;
        collection.Styles.push_back(style);
    }
    EXPECT_EQ(collection.FindStyleWithDebugName("twin")->FadeDuration.Value, 1.0f);
}

TEST_F(Styles, AnAuthoredButtonFollowsItsThemeModel) {
    // The button's style names the label's style, and the applier's TextField points at the child
    // that is to receive it. The label's size therefore shows whether the theme is passed on to
    // the nested style: 40 for Dominion, 10 for the default theme.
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
    // The theme has its value before the button is made, so the first style to be seen is already
    // Dominion's.
    auto theme = provider->Add<StringModel>("Theme", "Dominion");
    providing->AddDataProvider(provider);

    auto button = Instantiate(Resources::Load<SceneObject>("Ok"));
    auto label = button->GetComponentInChildren<CanvasText>();
    StepFrames(2);
    EXPECT_EQ(label->FontSize(), 40);
    EXPECT_TRUE(button->GetComponent<CanvasImage>()->Enabled()) << "Its transition style is missing";
    theme->SetValue("None");
    // The update alone has to restyle the label: no frame is stepped between the change and the
    // check.
    providing->Update();
    EXPECT_EQ(label->FontSize(), 10);
}

// A button's first style after it starts, is rebound or is disabled leaves its animator as it is; every later one
// resets the animator, so that it picks up what the style changed.
TEST_F(Styles, AButtonResetsItsAnimatorOnEveryStyleButTheFirstSinceItWasBoundOrDisabled) {
    Define<ButtonStyle>("stl_button", "{}");
    auto providing = m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    auto provider = Make<UIDataProviderBase>();
    auto theme = provider->Add<StringModel>("Theme", "Dominion");
    providing->AddDataProvider(provider);

    const auto object = SceneObject::Create("Ok");
    // Kept inactive while it is put together, so that the applier starts only once its key, its
    // style name and the animator beside it are in place.
    object->SetActive(false);
    object->AddComponent<CanvasImage>();
    object->AddComponent<Button>();
    auto graph = Make<AnimationGraph>();
    // This parameter serves as a tracer: resetting the animator puts it back to false, while a
    // style that leaves the animator alone leaves it as the test set it.
    graph->Parameters = {{"glow"}};
    graph->States.push_back({"Idle"});
    const auto animator = object->AddComponent<Animator>();
    animator->SetGraph(graph);
    const auto applier = object->AddComponent<ButtonStyleApplier>();
    applier->BindTheme = true;
    applier->DataKey = UIDataKeyRoot::FromNames({"Theme"});
    applier->StyleName = "stl_button";
    object->SetActive(true);
    StepFrames(2);

    // Whether the animator was reset by the style that the theme `to` brings.
    const auto resetsOn = [&](const char* to) {
        animator->SetBool("glow", true);
        theme->SetValue(to);
        providing->Update();
        return !animator->GetBool("glow");
    };
    // The first style, Dominion's, was applied during the two frames above, so this change already
    // brings the second.
    EXPECT_TRUE(resetsOn("None")) << "the second style since it started";
    EXPECT_TRUE(resetsOn("Dominion"));
    applier->SetEnabled(false);
    // Enabling the applier again does not count as a style, so the theme change that follows is
    // the first one and has to leave the tracer set.
    applier->SetEnabled(true);
    EXPECT_FALSE(resetsOn("None")) << "the first since it was disabled";
    EXPECT_TRUE(resetsOn("Dominion"));
    // Set before rebinding, because rebinding applies a style by itself. That style is the first
    // of a new count and leaves the animator alone; the next theme change is the second and resets
    // it.
    animator->SetBool("glow", true);
    ASSERT_TRUE(applier->Rebind());
    EXPECT_TRUE(animator->GetBool("glow")) << "the style that rebinding applies is the first since";
    EXPECT_TRUE(resetsOn("None"));
    // Taken out of the service before it is disposed of, so that the service is not left with a
    // disposed provider.
    providing->RemoveDataProvider(provider);
    provider->Dispose();
}

// A world sprite's applier has the sprite fill its rectangle again as it applies a style; a sprite swap's applier shows
// its button's image at once when the style has no sprite to load, and otherwise once the sprites are on the button.
TEST_F(Styles, ASpriteFillsItsRectangleAsItIsStyledAndASpriteSwapShowsItsImageOnceItsSpritesAreIn) {
    Define<ImageStyle>("tint", R"({"ImageColor": "#ff0000", "ImageColorEnabled": true})");
    const auto icon = RectTransform::Create("Icon");
    icon->SetSizeDelta({6, 3});
    const auto object = icon->GetSceneObject();
    object->SetActive(false);
    const auto renderer = object->AddComponent<SpriteRenderer>();
    renderer->SetSprite(Make<Sprite>(Texture::White(), Rect(), Vector2(0.5f), 0.5f));
    object->AddComponent<CanvaslessUISpriteController>();
    const auto sprite = object->AddComponent<SpriteStyleApplier>();
    sprite->StyleName = "tint";
    object->SetActive(true);
    StepFrames(2);
    const Vector3 filled = object->GetTransform()->LocalScale();
    // The scale is put back to one below, so a filled scale of one would make the later comparison
    // pass without the sprite having been fitted again.
    ASSERT_NE(filled, Vector3(1, 1, 1));
    object->GetTransform()->SetLocalScale({1, 1, 1});
    // Called directly, with no provider or frame involved, so the scale and the colour checked
    // next can only come from this one application of the style.
    sprite->OnThemeBindingChanged("None");
    EXPECT_EQ(object->GetTransform()->LocalScale(), filled);
    EXPECT_EQ(renderer->GetColor(), Color::Red);

    m_bundles->List("glow");
    // The two styles differ in whether there is something to wait for: "still" has its highlighted
    // sprite turned off, while "swap" needs "glow", which stays loading until the test ends the
    // load.
    Define<SpriteSwapTransitionStyle>("still", R"({"HighlightedSpriteEnabled": false})");
    Define<SpriteSwapTransitionStyle>("swap", R"({"HighlightedAsset": {"SpriteName": "glow"},
        "HighlightedSpriteEnabled": true})");
    // Builds a button whose own image is its target graphic, as that is the image the applier
    // hides and shows. The object is activated last, when the style name is already set.
    const auto swapped = [&](const char* style) {
        const auto button = SceneObject::Create(style);
        button->SetActive(false);
        const auto image = button->AddComponent<CanvasImage>();
        button->AddComponent<Button>()->SetTargetGraphic(image);
        button->AddComponent<SpriteSwapTransitionStyleApplier>()->StyleName = style;
        button->SetActive(true);
        return image;
    };
    const auto still = swapped("still"), swap = swapped("swap");
    StepFrames(2);
    EXPECT_TRUE(still->Enabled()) << "nothing to load";
    EXPECT_FALSE(swap->Enabled());
    const auto glow = Make<Sprite>();
    m_bundles->Finish("glow", glow);
    // Ending the load calls back at once, so the image is back and the button has the sprite
    // without another frame.
    EXPECT_TRUE(swap->Enabled());
    EXPECT_EQ(swap->GetSceneObject()->GetComponent<Button>()->Sprites().Highlighted, glow);
}

TEST_F(Styles, AnImageHidesUntilItsSpriteArrivesOrFails) {
    Define<ImageStyle>("slow", R"({"ImageAsset": {"SpriteName": "a"}, "ImageSpriteEnabled": true})");
    Define<ImageStyle>("broken", R"({"ImageAsset": {"SpriteName": "b"}, "ImageSpriteEnabled": true})");
    m_bundles->List("a");
    m_bundles->List("b");
    // No style is defined as "missing" and there is no default for images either, so the third
    // image has nothing to wait for and must stay visible.
    auto slow = StyledImage("slow"), broken = StyledImage("broken"), unstyled = StyledImage("missing");
    StepFrames(2);
    EXPECT_FALSE(slow->Enabled() || broken->Enabled());
    EXPECT_TRUE(unstyled->Enabled());

    // A failed load must not keep the image hidden for good: it shows at once, at full alpha,
    // without a sprite.
    m_bundles->Finish("b", nullptr);
    EXPECT_TRUE(broken->Enabled());
    EXPECT_EQ(broken->GetColor().A, 1);

    // The further frames make this sprite a late one. Such an image is enabled as soon as the
    // sprite arrives but starts at alpha 0 and fades in, and 0.2 seconds are enough for it to
    // reach 1.
    StepFrames(6);
    m_bundles->Finish("a", Make<Sprite>());
    EXPECT_TRUE(slow->Enabled() && slow->GetSprite());
    EXPECT_EQ(slow->GetColor().A, 0);
    StepSeconds(0.2);
    EXPECT_EQ(slow->GetColor().A, 1);
    // Both handles have been released, the one that loaded as well as the one that failed.
    EXPECT_EQ(m_bundles->OpenHandles(), 0);
}

// A sprite that the image shows already, or an empty name, starts no load and is done at once; a name that the
// content does not know clears the sprite, and in a development build marks the image magenta.
// An applier of a fixed theme that content left alone shows the Insurgency's look; an image that is not to fade shows
// at once however late its sprite arrives.
TEST_F(Styles, AFixedThemeIsTheInsurgencysUnlessSetAndAnImageThatDoesNotFadeShowsAtOnce) {
    auto title = Make<StyleDefinitionBase<TextElementStyle>>();
    title->SetName("title");
    title->StyleForDefaultTheme = FromJson<Ref<TextElementStyle>>(ParseJson(R"({"FontSize": 10})"));
    title->StyleForCommonwealthTheme = FromJson<Ref<TextElementStyle>>(ParseJson(R"({"FontSize": 20})"));
    m_styles->AddStyleDefinition(title, "title");
    // Without a theme the applier's field is left untouched, which is the case under test. The
    // size then tells the themes apart: 20 is the Commonwealth's, known by name as the Insurgency,
    // and 10 the default's.
    const auto label = [&](std::optional<ThemeId> theme) {
        const auto object = SceneObject::Create("Label");
        object->SetActive(false);
        const auto text = object->AddComponent<CanvasText>();
        const auto applier = object->AddComponent<LabelStyleApplier>();
        applier->StyleName = "title";
        if (theme) applier->Theme = *theme;
        object->SetActive(true);
        return text;
    };
    const auto insurgency = label(std::nullopt), byDefault = label(ThemeId::Default);
    StepFrames(2);
    EXPECT_EQ(insurgency->FontSize(), 20);
    EXPECT_EQ(byDefault->FontSize(), 10);

    Define<ImageStyle>("slow", R"({"ImageAsset": {"SpriteName": "a"}, "ImageSpriteEnabled": true})");
    m_bundles->List("a");
    const auto image = StyledImage("slow");
    // Cleared before the first frame, so the applier already knows it when it starts the load.
    image->GetComponent<ImageStyleApplier>()->IsFadeEnabled = false;
    // As many frames as the late sprite of the fading image above had to wait in all. There alpha
    // began at 0; here it has to be 1 straight away.
    StepFrames(8);
    EXPECT_FALSE(image->Enabled());
    m_bundles->Finish("a", Make<Sprite>());
    EXPECT_TRUE(image->Enabled());
    EXPECT_EQ(image->GetColor().A, 1);
}

// A label that takes its style from a bound set follows both the theme and the set, and takes the default of its kind
// where the set names no style there is.
TEST_F(Styles, ALabelStyledThroughABoundSetFollowsTheSetAndTakesTheDefaultForAMissingStyle) {
    const auto text = [](int size) {
        return FromJson<Ref<TextElementStyle>>(ParseJson(fmt::format(R"({{"FontSize": {}}})", size)));
    };
    for (const auto& [name, byDefault, dominion] : {std::tuple{"stl_default_text", 1, 3}, {"title", 10, 30}}) {
        auto definition = Make<StyleDefinitionBase<TextElementStyle>>();
        definition->SetName(name);
        definition->StyleForDefaultTheme = text(byDefault);
        definition->StyleForDominionTheme = text(dominion);
        m_styles->AddStyleDefinition(definition, name);
    }
    // Both sets answer the same key, so switching from one to the other changes the style without
    // touching the applier. "plain" leads to "stl_gold", which is defined nowhere, and "titled" to
    // a style that exists.
    for (const auto& [name, value] : {std::pair{"plain", "stl_gold"}, {"titled", "title"}}) {
        auto set = Make<StyleSet>();
        set->SetName(name);
        set->KeyList = {"tier"};
        set->ValueList = {value};
        m_styles->AddStyleDefinition(set, name);
    }
    auto providing = m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
    auto provider = Make<UIDataProviderBase>();
    auto theme = provider->Add<StringModel>("Theme", "Dominion");
    auto set = provider->Add<StringModel>("Set", "plain");
    providing->AddDataProvider(provider);

    const auto object = SceneObject::Create("Label");
    object->SetActive(false);
    const auto label = object->AddComponent<CanvasText>();
    const auto applier = object->AddComponent<LabelStyleApplier>();
    applier->BindTheme = true;
    applier->BindStyle = true;
    applier->StyleKey = "tier";
    // The order counts: the first key is bound as the theme and the second as the set. StyleKey is
    // then looked up in whichever set the second one names.
    applier->DataKeyList = {UIDataKeyRoot::FromNames({"Theme"}), UIDataKeyRoot::FromNames({"Set"})};
    object->SetActive(true);
    StepFrames(2);
    // The fallback stays within the theme: 3 is Dominion's default text, where the default theme's
    // would be 1.
    EXPECT_EQ(label->FontSize(), 3) << "the set names a style that is not there";
    // First the set changes under the same theme, from 3 to 30, then the theme under the same set,
    // from 30 to 10. Either binding alone has to bring a new style.
    set->SetValue("titled");
    providing->Update();
    EXPECT_EQ(label->FontSize(), 30);
    theme->SetValue("None");
    providing->Update();
    EXPECT_EQ(label->FontSize(), 10);
    providing->RemoveDataProvider(provider);
    provider->Dispose();
}

TEST_F(Styles, AnImageLoadsOnlyASpriteItDoesNotShowAndMarksAMissingOne) {
    const auto shown = Make<Sprite>();
    // The name is what makes this sprite count as the one already shown: the first case asks for
    // "plate" and must find it on the image without going to the bundles.
    shown->SetName("plate");
    m_bundles->List("gone");
#ifdef NDEBUG
    // Without the development mark a missing sprite leaves the tint that the style itself gives,
    // which is red in each case.
    const Color missing = Color::Red;
#else
    const Color missing = Color::Magenta;
#endif
    const struct {
        const char* Style;
        bool Loads;
        bool KeepsSprite;
        Color Tint;
    } cases[] = {
        {R"({"ImageAsset": {"SpriteName": "plate"}, "ImageSpriteEnabled": true, "ImageColor": "#ff0000"})", false, true,
         Color::Red},
        {R"({"ImageAsset": {"SpriteName": ""}, "ImageSpriteEnabled": true, "ImageColor": "#ff0000"})", false, true,
         Color::Red},
        {R"({"ImageAsset": {"SpriteName": "gone"}, "ImageSpriteEnabled": true, "ImageColor": "#ff0000"})", true, false,
         missing},
        // A sprite that no bundle holds is not asked for: it is missing at once.
        {R"({"ImageAsset": {"SpriteName": "nowhere"}, "ImageSpriteEnabled": true, "ImageColor": "#ff0000"})", false,
         false, missing},
    };
    for (const auto& each : cases) {
        Define<ImageStyle>("plate", each.Style);
        const auto image = SceneObject::Create("Image")->AddComponent<CanvasImage>();
        image->SetSprite(shown);
        int done = 0;
        // The callback is counted, not just noted, so that a second call would show too. It has to
        // come before ApplyStyle returns where nothing is loaded, and only after the load has
        // ended where something is.
        m_styles->GetStyle<ImageStyle>("plate", "None", true)->ApplyStyle(*image, "None", [&] { ++done; });
        EXPECT_EQ(done, each.Loads ? 0 : 1) << each.Style;
        EXPECT_EQ(m_bundles->OpenHandles(), each.Loads ? 1 : 0) << each.Style;
        // Ends the only load of the table, as a failure. The style is then complete all the same,
        // but the image has lost its former sprite.
        if (each.Loads) m_bundles->Finish("gone", nullptr);
        EXPECT_EQ(done, 1) << each.Style;
        EXPECT_EQ(image->GetSprite() == shown, each.KeepsSprite) << each.Style;
        EXPECT_EQ(image->GetColor(), each.Tint) << each.Style;
        // Definitions of one name are merged, so without this the next case would only refine the
        // last one and not be tested by itself.
        m_styles->Clear();
    }
}

// A text style's flags say what a later definition changes, not what is applied: size, style and colour always are.
TEST_F(Styles, ATextStyleAppliesItsSizeStyleAndColourWhateverTheirFlags) {
    Define<TextElementStyle>("label", R"({"FontSize": 22, "FontSizeEnabled": false, "Style": "Bold",
        "StyleEnabled": false, "FontColor": "#00ff00", "FontColorEnabled": false})");
    // The single definition has all three flags off and there is nothing to merge it with, so the
    // values below show that applying does not ask the flags.
    const auto text = SceneObject::Create("Label")->AddComponent<CanvasText>();
    m_styles->GetStyle<TextElementStyle>("label", "None", true)->ApplyStyle(*text, "None");
    EXPECT_EQ(text->FontSize(), 22);
    EXPECT_EQ(text->GetFontStyle(), FontStyle::Bold);
    EXPECT_EQ(text->TextColor(), Color::Green);
}

// A rich text's gradient preset is the first definition's, while a later one may still turn the gradient on.
TEST_F(Styles, ARichTextKeepsTheFirstGradientPresetAndAnyDefinitionTurnsItOn) {
    const auto first = Make<TextGradient>(), later = Make<TextGradient>();
    const auto style = Make<RichTextElementStyle>();
    style->ColorGradientPreset = first;
    const auto refinement = Make<RichTextElementStyle>();
    refinement->OverrideFontGradient = true;
    refinement->ColorGradientPreset = later;
    // The style has a preset but does not turn the gradient on; the refinement does, and brings
    // another preset. After merging, the switch comes from the refinement and the preset is still
    // the first.
    style->Merge(*refinement);
    const auto text = SceneObject::Create("Title")->AddComponent<CanvasText>();
    style->ApplyStyle(*text);
    EXPECT_TRUE(text->UsesGradient());
    EXPECT_EQ(text->Gradient(), first);

    const auto plain = Make<RichTextElementStyle>();
    plain->Merge(*Make<RichTextElementStyle>());
    // The text still has its gradient from the style above. This one has the switch off, which
    // means that it has no say, not that the gradient is to go.
    plain->ApplyStyle(*text);
    EXPECT_TRUE(text->UsesGradient()) << "a style never turns a gradient off";
}

// A toggle whose check mark is no image takes its transitions and leaves the check mark alone; as with any nested
// style that finds nothing to style, the application still completes, so that nothing waits for it for ever.
TEST_F(Styles, AToggleWhoseCheckMarkIsNoImageTakesItsTransitionsAndLeavesTheMarkAlone) {
    Define<ImageStyle>("tick", R"({"ImageColor": "#ff0000"})");
    Define<ToggleStyle>("toggle", R"({"ToggleTransition": "Fade", "TransitionStyleNameEnabled": false,
        "CheckMarkImageName": "tick"})");
    const auto object = SceneObject::Create("Toggle");
    const auto toggle = object->AddComponent<Toggle>();
    // Set to something other than what the style asks for, so that the Fade checked below has to
    // come from the style.
    toggle->SetCheckTransition(ToggleTransition::None);
    // The mark is a text, whereas the style named for it is one for images. Blue against the
    // style's red shows whether it was touched.
    const auto tick = SceneObject::Create("Tick", object)->AddComponent<CanvasText>();
    tick->SetColor(Color::Blue);
    toggle->SetCheckMark(tick);
    int done = 0;
    m_styles->GetStyle<ToggleStyle>("toggle", "None", true)->ApplyStyle(*toggle, "None", [&] { ++done; });
    EXPECT_EQ(toggle->CheckTransition(), ToggleTransition::Fade);
    EXPECT_EQ(tick->GetColor(), Color::Blue);
    EXPECT_EQ(done, 1);
}

// A gradient writes each setting whose flag is set, without comparing; its overwrite flag is the value written.
TEST_F(Styles, AGradientWritesWhatItsFlagsSayOnEffectsAndMaterials) {
    // Overwrites holds what is expected, not what the style says: the first case has
    // OverwriteAllColor false with its flag on, and true is written. The second has both flags
    // off, so the effect keeps its own vertical direction and its own false.
    const struct {
        const char* Style;
        GradientDirection Direction;
        bool Overwrites;
        const char* KeywordOn;
        const char* KeywordOff;
    } cases[] = {
        {R"({"GradientDirection": "Horizontal", "OverwriteAllColor": false, "OverwriteAllColorEnabled": true,
             "Vertex1Color": "#ff0000"})",
         GradientDirection::Horizontal, true, "_GRADIENTDIR_HORIZONTAL", "_GRADIENTDIR_VERTICAL"},
        {R"({"GradientDirection": "Horizontal", "GradientDirectionEnabled": false, "OverwriteAllColorEnabled": false,
             "Vertex1Color": "#ff0000"})",
         GradientDirection::Vertical, false, "_OVERWRITEALLCOLOR_OFF", "_OVERWRITEALLCOLOR_ON"},
    };
    for (const auto& each : cases) {
        Define<GradientStyle>("glow", each.Style);
        const auto style = m_styles->GetStyle<GradientStyle>("glow", "None", true);
        const auto object = SceneObject::Create("Title");
        object->AddComponent<CanvasText>();
        const auto effect = object->AddComponent<GradientEffect>();
        style->ApplyStyle(*effect);
        EXPECT_EQ(effect->Direction, each.Direction) << each.Style;
        EXPECT_EQ(effect->OverwriteAllColor, each.Overwrites) << "a clear flag leaves the effect's own";
        EXPECT_EQ(effect->Vertex1Color, Color::Red);
        // Applied a second time with the effect's setting turned on. The first case writes true
        // again, and the second leaves it alone, so it is true after either: a clear flag does not
        // write false to an effect.
        effect->OverwriteAllColor = true;
        style->ApplyStyle(*effect);
        EXPECT_TRUE(effect->OverwriteAllColor);

        const auto material = Make<Material>();
        // Starts with the vertical keyword on, so that the horizontal case has to turn it off as
        // well as turn its own on.
        material->SetKeyword("_GRADIENTDIR_VERTICAL", true);
        // On a material a clear overwrite flag does leave a trace, unlike on an effect: the second
        // case expects the keyword ending in OFF to be on.
        style->ApplyStyle(*material);
        EXPECT_TRUE(material->IsKeywordEnabled(each.KeywordOn)) << each.Style;
        EXPECT_FALSE(material->IsKeywordEnabled(each.KeywordOff)) << each.Style;
        EXPECT_EQ(material->GetFloat("_OverwriteAllColor"), each.Overwrites ? 1 : 0);
        EXPECT_EQ(material->GetColor("_Color"), Color::Red);
        // Needed because the second case has its direction flag off: merged into the first, it
        // would keep the horizontal direction and fail.
        m_styles->Clear();
    }
}

TEST_F(Styles, ASpriteSwapLoadsOnlyTheSpritesThatDiffer) {
    // "pressed" is listed but its load is not ended anywhere in this test, so if the style asked
    // for it, the application would not complete.
    for (const char* name : {"glow", "pressed"}) m_bundles->List(name);
    // The disabled sprite is named without its flag, which counts as off here: it is neither
    // loaded nor set on the button.
    Define<SpriteSwapTransitionStyle>("swap",
                                      R"({"PressedAsset": {"SpriteName": "pressed"}, "PressedSpriteEnabled": true,
        "HighlightedAsset": {"SpriteName": "glow"}, "HighlightedSpriteEnabled": true,
        "DisabledAsset": {"SpriteName": "pressed"}})");
    const auto swap = m_styles->GetStyle<SpriteSwapTransitionStyle>("swap", "None", true);
    const auto pressed = Make<Sprite>();
    pressed->SetName("pressed");
    const auto button = SceneObject::Create("Ok")->AddComponent<Button>();
    // The button already shows "pressed", recognised by its name, so of the two enabled sprites
    // only "glow" is left to load.
    button->SetSprites({.Pressed = pressed});
    int done = 0;
    swap->ApplyStyle(*button, "None", [&] { ++done; });
    EXPECT_EQ(done, 0);
    const auto glow = Make<Sprite>();
    glow->SetName("glow");
    m_bundles->Finish("glow", glow);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(button->Sprites(), (StateSprites{.Highlighted = glow, .Pressed = pressed}));

    int called = 0;
    // With both sprites in place there is nothing to do: the result is false and the callback is
    // not called. A caller must therefore go by the result and not wait for the callback.
    EXPECT_FALSE(swap->ApplyStyle(button->Sprites(), [&](const StateSprites&) { ++called; })) << "nothing differs";
    EXPECT_EQ(called, 0);
}

// A transition writes its type when any of its transition flags is set, and only then; a nested style that it does
// not enable is not applied.
TEST_F(Styles, ATransitionSetsItsTypeOnlyWhenOneOfItsTransitionsIsEnabled) {
    // Left loading throughout. Were the sprite swap applied although it is not enabled, its case
    // would not complete and a handle would stay open at the end.
    m_bundles->List("glow");
    Define<SpriteSwapTransitionStyle>("swap", R"({"HighlightedAsset": {"SpriteName": "glow"},
        "HighlightedSpriteEnabled": true})");
    Define<ImageStyle>("plate", R"({"ImageColor": "#ff0000"})");
    Define<ColorTransitionStyle>("tint", R"({"PressedColor": "#0000ff"})");
    Define<AnimationTransitionStyle>("moves", R"({"PressedTrigger": "Push", "PressedTriggerEnabled": true})");
    // Read from a fresh button, so the cases that leave the colours alone are compared with the
    // widget's own default and not with a value written down here.
    const Color untouched = SceneObject::Create("Fresh")->AddComponent<Button>()->Colors().Pressed;
    const struct {
        const char* Style;
        SelectableTransition Transition;
        /// What the nested style of the transition's type gives the pressed state, if any.
        std::optional<Color> Pressed = std::nullopt;
        const char* Trigger = "Pressed";
    } cases[] = {
        {R"({"TransitionType": "SpriteSwap", "TransitionTypeEnabled": false, "ColorTransitionEnabled": false,
             "ImageStyleName": "plate"})",
         SelectableTransition::ColorTint},
        {R"({"TransitionType": "SpriteSwap", "SpriteSwapTransition": "swap", "ColorTransitionEnabled": false,
             "ImageStyleNameEnabled": false})",
         SelectableTransition::SpriteSwap},
        {R"({"TransitionType": "ColorTint", "ColorTransition": "tint", "ImageStyleNameEnabled": false})",
         SelectableTransition::ColorTint, Color::Blue},
        {R"({"TransitionType": "Animation", "AnimationTransition": "moves", "AnimationTransitionEnabled": true,
             "ColorTransition": "tint",
             "ImageStyleNameEnabled": false})",
         SelectableTransition::Animation, std::nullopt, "Push"},
        {R"({"TransitionType": "None", "ColorTransition": "tint", "ImageStyleNameEnabled": false})",
         SelectableTransition::None},
    };
    // Only the nested style that belongs to the type is applied. The second case becomes a sprite
    // swap without any sprites, as that style is not enabled. The fourth also names "tint", but
    // being an animation it takes the trigger "Push" and leaves the pressed colour untouched. In
    // the first no transition flag is on, so the button keeps its own ColorTint.
    for (const auto& each : cases) {
        Define<TransitionStyle>("look", each.Style);
        const auto button = SceneObject::Create("Ok")->AddComponent<Button>();
        const auto plate = button->GetSceneObject()->AddComponent<CanvasImage>();
        button->SetTargetGraphic(plate);
        int done = 0;
        m_styles->GetStyle<TransitionStyle>("look", "None", true)->ApplyStyle(*button, "None", [&] { ++done; });
        EXPECT_EQ(button->Transition(), each.Transition) << each.Style;
        EXPECT_EQ(button->Colors().Pressed, each.Pressed.value_or(untouched)) << each.Style;
        EXPECT_EQ(button->Triggers().Pressed, each.Trigger) << each.Style;
        // Exactly one completion, also in the cases where no nested style is applied at all.
        EXPECT_EQ(done, 1) << each.Style;
        EXPECT_FALSE(button->Sprites().Highlighted) << "no sprite swap enabled";
    }
    EXPECT_EQ(m_bundles->OpenHandles(), 0);
}

TEST_F(Styles, AScrollbarTakesItsDirectionWhateverItsFlagAndASliderOnlyWhenItIsSet) {
    Define<ScrollbarStyle>("bar", R"({"Direction": "TopToBottom", "DirectionEnabled": false})");
    // May share the name "bar" with the scrollbar's style, because the two are of different kinds
    // and do not merge.
    Define<SliderStyle>("bar", R"({"Direction": "TopToBottom", "DirectionEnabled": false})");
    const auto scrollbar = SceneObject::Create("Bar")->AddComponent<Scrollbar>();
    const auto slider = SceneObject::Create("Slider")->AddComponent<Slider>();
    int done = 0;
    m_styles->GetStyle<ScrollbarStyle>("bar", "None", true)->ApplyStyle(*scrollbar, "None", [&] { ++done; });
    m_styles->GetStyle<SliderStyle>("bar", "None", true)->ApplyStyle(*slider, "None", [&] { ++done; });
    EXPECT_EQ(scrollbar->Direction(), SlideDirection::TopToBottom);
    // LeftToRight is the slider's own direction. The same two settings that turned the scrollbar
    // leave the slider as it was.
    EXPECT_EQ(slider->Direction(), SlideDirection::LeftToRight);
    EXPECT_EQ(done, 2) << "a missing transition style holds up nothing";
    // Takes a new name, so that this style stands alone and is not merged into "bar".
    Define<SliderStyle>("set", R"({"Direction": "TopToBottom", "DirectionEnabled": true})");
    m_styles->GetStyle<SliderStyle>("set", "None", true)->ApplyStyle(*slider, "None", [&] { ++done; });
    EXPECT_EQ(slider->Direction(), SlideDirection::TopToBottom);
}

// Each applier gives its style to the widget of its kind on its own object.
TEST_F(Styles, EachApplierGivesItsStyleToTheWidgetOfItsKindOnItsObject) {
    // The two types appear only in the body, so they cannot be deduced from the arguments; that is
    // why the calls below have to spell out the call operator with its template arguments.
    const auto styled = []<class Applier, class Widget>(const char* style) {
        const auto object = SceneObject::Create(style);
        const auto widget = object->AddComponent<Widget>();
        object->AddComponent<Applier>()->StyleName = style;
        return widget;
    };
    Define<TextElementStyle>("label", R"({"FontSize": 30})");
    Define<RichTextElementStyle>("rich", R"({"FontSize": 31})");
    Define<ColorTransitionStyle>("colors", R"({"PressedColor": "#ff0000", "FadeDuration": 0.5})");
    Define<AnimationTransitionStyle>("triggers", R"({"PressedTrigger": "Push", "PressedTriggerEnabled": true})");
    // The nested styles are turned off here and for the input field, so that only the settings of
    // the widget itself are at stake.
    Define<ToggleStyle>("toggle", R"({"ToggleTransition": "None", "TransitionStyleNameEnabled": false,
        "CheckMarkImageNameEnabled": false})");
    Define<InputFieldStyle>("field", R"({"CaretWidth": 3, "SelectionColor": "#00ff00",
        "TransitionStyleNameEnabled": false, "TextComponentStyleNameEnabled": false})");
    const auto label = styled.template operator()<LabelStyleApplier, CanvasText>("label");
    // The same definition styles a canvas text and a world text: which widget it reaches depends
    // on the applier, not on the style.
    const auto world = styled.template operator()<WorldTextStyleApplier, WorldText>("label");
    const auto rich = styled.template operator()<RichTextStyleApplier, RichWorldText>("rich");
    const auto richCanvas = styled.template operator()<RichTextCanvasStyleApplier, RichCanvasText>("rich");
    const auto colors = styled.template operator()<ColorTransitionStyleApplier, Button>("colors");
    const auto triggers = styled.template operator()<AnimationTransitionStyleApplier, Button>("triggers");
    const auto toggle = styled.template operator()<ToggleStyleApplier, Toggle>("toggle");
    const auto field = styled.template operator()<InputFieldStyleApplier, InputField>("field");
    Define<ImageStyle>("tint", R"({"ImageColor": "#ff0000", "ImageColorEnabled": true})");
    const auto sprite = styled.template operator()<SpriteStyleApplier, SpriteRenderer>("tint");
    StepFrames(2);
    EXPECT_EQ(label->FontSize(), 30);
    EXPECT_EQ(world->FontSize(), 30);
    EXPECT_EQ(rich->FontSize(), 31);
    EXPECT_EQ(richCanvas->FontSize(), 31);
    EXPECT_EQ(colors->Colors().Pressed, Color::Red);
    EXPECT_EQ(colors->Colors().FadeDuration, 0.5f);
    EXPECT_EQ(triggers->Triggers().Pressed, "Push");
    EXPECT_EQ(triggers->Triggers().Normal, "Normal") << "an empty trigger leaves the widget's own";
    EXPECT_EQ(toggle->CheckTransition(), ToggleTransition::None);
    EXPECT_EQ(field->CaretWidth, 3);
    EXPECT_EQ(field->SelectionColor, Color::Green);
    EXPECT_EQ(sprite->GetColor(), Color::Red);
}

// A dropdown's style names the styles of its caption and of its items' texts and pictures; a name that is not enabled
// leaves that part as it is.
TEST_F(Styles, ADropdownStylesItsCaptionAndItsItemsByTheStylesItNames) {
    Define<TextElementStyle>("caption", R"({"FontSize": 30})");
    Define<TextElementStyle>("item", R"({"FontSize": 12})");
    Define<ImageStyle>("tint", R"({"ImageColor": "#ff0000", "ImageColorEnabled": true})");
    // The item text's style exists and would give 12, but its flag is off. The picture's flag is
    // turned on expressly, so its tint is expected.
    Define<DropdownStyle>("picker", R"({"CaptionTextElementStyleName": "caption", "ItemTextElementStyleName": "item",
        "ItemTextElementStyleNameEnabled": false, "ItemImageStyleName": "tint", "ItemImageStyleNameEnabled": true,
        "TransitionStyleNameEnabled": false})");
    // Both texts start at 20, which neither style uses, so a size of 20 afterwards means that the
    // text was not styled. The dropdown refers to its parts by the ids given here.
    LoadScene(R"({"objects": [
        {"name": "Caption", "id": "caption", "components": [{"type": "CanvasText", "fields": {"FontSize": 20}}]},
        {"name": "Item", "id": "item", "components": [{"type": "CanvasText", "fields": {"FontSize": 20}}]},
        {"name": "Picture", "id": "picture", "components": [{"type": "CanvasImage"}]},
        {"name": "Picker", "components": [
            {"type": "Dropdown", "fields": {"CaptionText": "@caption", "ItemText": "@item", "ItemImage": "@picture"}}]}]})");
    SceneObject::Find("Picker")->AddComponent<DropdownStyleApplier>()->StyleName = "picker";
    StepFrames(2);
    EXPECT_EQ(SceneObject::Find("Caption")->GetComponent<CanvasText>()->FontSize(), 30);
    EXPECT_EQ(SceneObject::Find("Item")->GetComponent<CanvasText>()->FontSize(), 20) << "not enabled";
    EXPECT_EQ(SceneObject::Find("Picture")->GetComponent<CanvasImage>()->GetColor(), Color::Red);
}

// A forced state is shown as that state, and one that is not a state as the normal one; either is what it reports.
TEST_F(Styles, AnImageTransitionShowsTheStateItIsToldAndAnUnknownOneAsNormal) {
    const auto object = SceneObject::Create("Plate");
    const auto plate = object->AddComponent<CanvasImage>();
    const auto transition = object->AddComponent<ImageTransition>();
    transition->SetTargetGraphic(plate);
    // The normal colour is left as it is. The white expected for the unknown state is that colour,
    // and the three others differ from it and from one another.
    StateColors colors;
    colors.Highlighted = Color::Green;
    colors.Pressed = Color::Red;
    colors.Disabled = Color::Blue;
    transition->SetColors(colors);
    using State = ImageTransition::TransitionState;
    // The last state, 7, is not a declared one. It is shown in the normal white, yet CurrentState
    // still gives 7 back and not the normal state.
    for (const auto& [state, tint] : {std::pair(State::Pressed, Color::Red),
                                      {State::Disabled, Color::Blue},
                                      {State::Highlighted, Color::Green},
                                      {static_cast<State>(7), Color::White}}) {
        transition->TransitionToState(state, true);
        EXPECT_EQ(transition->CurrentState(), state);
        // Read without stepping a frame, so the colour has to be in place when the call returns.
        EXPECT_EQ(plate->Tint(), tint) << static_cast<int>(state);
    }
}

TEST_F(Styles, LoadingPassesOverStrayAssetsAndReportsFailedOnes) {
    ApplicationManager::InitializeOnLoadBeforeScene();
    const auto nothing = LoadStyleDefinitionsOperation::Create(m_bundles, m_styles, "styles_dlc");
    StepFrames(2);  // the first is the frame loop's start
    EXPECT_TRUE(nothing->Succeeded()) << "no styles: done at its first update";

    // Listed before the operation is created, because a request for all assets covers just the
    // names listed by then.
    for (const char* name : {"stray", "title", "tiers", "sheet"}) m_bundles->List(name);
    auto loading = LoadStyleDefinitionsOperation::Create(m_bundles, m_styles, "styles_dlc");
    // A sprite is neither a style definition nor a set. It has to be passed over without failing
    // the operation, and so has the style sheet below.
    m_bundles->Finish("stray", Make<Sprite>());
    auto tiers = Make<StyleSet>();
    tiers->SetName("tiers");
    m_bundles->Finish("tiers", tiers);
    m_bundles->Finish("sheet", Make<StyleSheet>());
    StepFrames(3);
    // Three of the four loads have ended, and several frames do not change that the operation
    // waits for the last.
    EXPECT_FALSE(loading->IsFinished());
    m_bundles->Finish("title", Definition<TextElementStyle>("title", "{}"));
    StepFrames();
    EXPECT_TRUE(loading->Succeeded());
    // Fetched without the fallback, so the definition itself must have arrived; its default style
    // also serves the Insurgency.
    EXPECT_TRUE(m_styles->GetStyle<TextElementStyle>("title", "Insurgency", false));
    EXPECT_EQ(m_styles->GetStyleSet("tiers"), tiers);

    // Turns the stray asset into a failed one. The three others stay loaded in the listing, so new
    // requests for them are answered at once and only this name can fail.
    m_bundles->Finish("stray", nullptr);
    std::vector<String> failures;
    auto note = [&](const auto&, const Ref<OperationException>& error) { failures.push_back(error->Message()); };
    LoadStyleDefinitionsOperation::Create(m_bundles, m_styles, "styles_dlc")->OnFailure(note);
    StepFrames();
    // The failure is expected in the list without another frame. "title" loads, so it adds no
    // message although it is no style sheet.
    LoadStylesheetsOperation::Create(m_bundles, {"stray", "title"})->OnFailure(note);
    EXPECT_EQ(failures,
              (std::vector<String>{"Unable to load style definition: stray", "Unable to load style sheet: stray"}));
    // Every handle is back, whether its asset was used, passed over or failed.
    EXPECT_EQ(m_bundles->OpenHandles(), 0);
}

}  // namespace
}  // namespace Brask
