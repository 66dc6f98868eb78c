#pragma once

#include "core/delegate.h"
#include "core/enum.h"

namespace Brask {

template <class T>
class Fields;
namespace Engine {
class Sprite;
}
class IStyle;
class StyleSet;

BRASK_ENUM(ThemeId, Default, Dominion, Commonwealth);

/// A sprite of the content bundles, named for later loading.
struct SpriteAsset {
    static void Describe(Fields<SpriteAsset>& fields);

    /// No sprite is the same as no name.
    bool IsSameAs(const Ref<Engine::Sprite>& sprite) const;

    String SpriteName;
};

using SpriteCallback = Delegate<void(const Ref<Engine::Sprite>&)>;

/// Answers which style of a kind has a name in a theme. The themes are named like the factions: "None", "Dominion" and
/// "Insurgency". Styles are shared by all widgets, and must not be changed. Main thread only.
class IStyleManager : public virtual Object {
public:
    /// The named style of the theme, or null. With the fallback, it goes on to the theme's default of the kind, then to
    /// the named style of the default theme, and last to that theme's default.
    template <class T>
    Ref<T> GetStyle(std::string_view styleName, std::string_view themeName, bool returnDefaultIfNotFound) const {
        return FindStyle(typeid(T), styleName, themeName, returnDefaultIfNotFound).template As<T>();
    }
    /// Null when there is none.
    virtual Ref<StyleSet> GetStyleSet(std::string_view setName) const = 0;

    /// Takes a style definition or a style set, and ignores any other asset. A definition refines an earlier one of its
    /// name; when `assetName` starts with "stl_default", it also refines the default of its kind.
    virtual void AddStyleDefinition(const Ref<Object>& definition, std::string_view assetName) = 0;
    /// Forgets the named styles. The defaults and the sets stay.
    virtual void Clear() = 0;

    /// Calls back once, perhaps inside this call; with null when the sprite cannot be had.
    virtual void LoadSprite(const SpriteAsset& asset, SpriteCallback callback) = 0;

protected:
    virtual Ref<IStyle> FindStyle(const std::type_info& kind, std::string_view styleName, std::string_view themeName,
                                  bool returnDefaultIfNotFound) const = 0;
};

}  // namespace Brask
