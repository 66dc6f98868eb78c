#pragma once

#include <typeindex>

#include "contracts/ui/i_style_manager.h"
#include "core/containers.h"

namespace Brask {

class ConcreteStyleDefinitionBase;
class IServiceContext;

/// The styles of one theme, by kind and name. They are its own copies of what the definitions hold.
class Theme {
public:
    Theme(ThemeId themeId, WeakRef<IStyleManager> styleManager)
        : m_themeId(themeId), m_styleManager(std::move(styleManager)) {}

    Ref<IStyle> GetStyle(const std::type_info& kind, std::string_view styleName, bool returnDefaultIfNotFound) const;
    void AddStyleFromDefinition(const ConcreteStyleDefinitionBase& definition, bool isDefaultStyleForType);
    void Clear();

private:
    struct StyleFields {
        Ref<IStyle> DefaultStyle;
        Map<String, Ref<IStyle>> StyleDict;
    };

    void MergeInto(Ref<IStyle>& held, const IStyle& style) const;

    ThemeId m_themeId;
    WeakRef<IStyleManager> m_styleManager;
    Map<std::type_index, StyleFields> m_kinds;
};

/// The three themes and the style sets. A subclass says where sprites come from.
class StyleManager : public IStyleManager {
public:
    static constexpr std::string_view DEFAULT_STYLE_PREFIX = "stl_default";

    static String GetThemeNameForId(ThemeId id);

    Ref<StyleSet> GetStyleSet(std::string_view setName) const override { return m_sets.GetOrDefault(setName); }
    void AddStyleDefinition(const Ref<Object>& definition, std::string_view assetName) override;
    void Clear() override;

protected:
    StyleManager();

    Ref<IStyle> FindStyle(const std::type_info& kind, std::string_view styleName, std::string_view themeName,
                          bool returnDefaultIfNotFound) const override;

private:
    Map<String, Theme> m_themes;
    Map<String, Ref<StyleSet>> m_sets;
};

/// The game's style manager, whose sprites come from the content bundles.
class BraskStyleManager final : public StyleManager {
public:
    explicit BraskStyleManager(IServiceContext& services);

    void LoadSprite(const SpriteAsset& asset, SpriteCallback callback) override;

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
