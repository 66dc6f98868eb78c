/*
 * Keeps the styles of each theme and answers lookups by kind, name and theme. Every definition is
 * added to all themes, each of which takes its own variant and merges it into a private copy. A
 * lookup tries the requested theme first and, where a fallback is allowed, the theme named
 * `Faction::None`, which is the one for the default id. Sprites are fetched from the asset bundles
 * when a style asks for them.
 */
#include "ui/presentation/styles/style_manager.h"

#include "boot/content/fetch_asset.h"
#include "components/definitions/faction.h"
#include "engine/render/sprite.h"
#include "foundation/service_context.h"
#include "ui/presentation/styles/style_assets.h"

namespace Brask {

// An empty name goes straight to the default style if that is allowed. A kind that was never added
// gives null either way.
Ref<IStyle> Theme::GetStyle(const std::type_info& kind, std::string_view styleName,
                            bool returnDefaultIfNotFound) const {
    const StyleFields* styles = m_kinds.Find(kind);
    if (!styles) return nullptr;
    auto named = styleName.empty() ? nullptr : styles->StyleDict.GetOrDefault(styleName);
    return named || !returnDefaultIfNotFound ? named : styles->DefaultStyle;
}

void Theme::AddStyleFromDefinition(const ConcreteStyleDefinitionBase& definition, bool isDefaultStyleForType) {
    const Ref<IStyle> held = definition.GetStyleForTheme(m_themeId);
    if (!held) return;
    const IStyle& style = *held;
    // Keyed by the style's dynamic type, so a lookup must ask for exactly that class and not for a
    // base of it.
    StyleFields& styles = m_kinds.GetOrAdd(typeid(style));
    MergeInto(styles.StyleDict.GetOrAdd(definition.Name()), style);
    // The default is a separate copy, so later definitions of the same name do not change it
    // unless they are defaults too.
    if (isDefaultStyleForType) MergeInto(styles.DefaultStyle, style);
}

// The first style is cloned, so that later merges leave the definition's own object unchanged. The
// copy needs the manager to find nested styles and load sprites.
void Theme::MergeInto(Ref<IStyle>& held, const IStyle& style) const {
    if (held) return held->Merge(style);
    held = style.ShallowClone();
    held->SetStyleManager(m_styleManager);
}

// Empties the named styles only. Each kind keeps its default, and a default added later is merged
// into it.
void Theme::Clear() {
    for (auto& [kind, styles] : m_kinds) styles.StyleDict.Clear();
}

StyleManager::StyleManager() {
    // Creates a theme for every id, including the one under `Faction::None` that `FindStyle`
    // expects to exist.
    for (ThemeId id : EnumValues<ThemeId>()) m_themes.Add(GetThemeNameForId(id), Theme(id, this));
}

String StyleManager::GetThemeNameForId(ThemeId id) {
    return id == ThemeId::Dominion       ? Faction::Dominion
           : id == ThemeId::Commonwealth ? Faction::Commonwealth
                                         : Faction::None;
}

void StyleManager::AddStyleDefinition(const Ref<Object>& definition, std::string_view assetName) {
    if (auto set = definition.As<StyleSet>()) {
        // A set replaces an earlier one of the same name, whereas styles of the same name are
        // merged.
        m_sets.Set(set->Name(), set);
    } else if (auto styles = definition.As<ConcreteStyleDefinitionBase>()) {
        // Ignores case: an asset named "STL_Default_Button" also makes its style the default of
        // its kind.
        const bool isDefault = ToLower(assetName).StartsWith(DEFAULT_STYLE_PREFIX);
        for (auto& [name, theme] : m_themes) theme.AddStyleFromDefinition(*styles, isDefault);
    }
}

void StyleManager::Clear() {
    for (auto& [name, theme] : m_themes) theme.Clear();
}

// With the fallback the order is: the name in the theme, the theme's default, the name in the
// `Faction::None` theme, that theme's default. A theme with a default for the kind therefore never
// reaches the last two. An unknown theme name starts at the third.
Ref<IStyle> StyleManager::FindStyle(const std::type_info& kind, std::string_view styleName, std::string_view themeName,
                                    bool returnDefaultIfNotFound) const {
    const Theme* theme = m_themes.Find(themeName);
    auto style = theme ? theme->GetStyle(kind, styleName, returnDefaultIfNotFound) : nullptr;
    if (style || !returnDefaultIfNotFound) return style;
    return m_themes.At(Faction::None).GetStyle(kind, styleName, true);
}

BraskStyleManager::BraskStyleManager(IServiceContext& services) : m_services(&services) {}

void BraskStyleManager::LoadSprite(const SpriteAsset& asset, SpriteCallback callback) {
    auto bundles = m_services->GetProvider<IAssetBundleManager>();
    // The callback is called even without a sprite, since callers count the answers they are
    // waiting for.
    if (!bundles->IsAssetAccessible(asset.SpriteName)) return callback(nullptr);
    FetchAsset<Engine::Sprite>(*bundles, asset.SpriteName, std::move(callback));
}

}  // namespace Brask
