#pragma once

#include "contracts/ui/i_style_manager.h"
#include "core/fields.h"

namespace Brask {

/// One setting of a style, and whether the style has a say in it. Content writes the two as "X" and "XEnabled".
template <class T>
struct StyleSetting {
    T Value{};
    bool Enabled = false;
};

/// A style of any kind, as the themes hold it.
class IStyle : public Object {
public:
    const String& DebugStyleName() const { return Name; }
    void SetStyleManager(WeakRef<IStyleManager> manager) { m_styleManager = std::move(manager); }

    /// Takes over the enabled settings of a style of the same kind.
    virtual void Merge(const IStyle& toMerge) = 0;
    virtual Ref<IStyle> ShallowClone() const = 0;

    /// A label for tools. A style is found by the name of its definition.
    String Name = "Default";

protected:
    /// Where the styles that this one names are looked up, and its sprites are loaded.
    WeakRef<IStyleManager> m_styleManager;
};

/// The settings of a kind of style. This one list drives loading and merging.
template <class T>
class StyleSettings {
public:
    static const StyleSettings& Of() {
        static const StyleSettings settings = [] {
            StyleSettings made;
            T::ListSettings(made);
            return made;
        }();
        return settings;
    }

    template <class V>
    StyleSettings& Add(std::string_view name, std::string_view flagName, StyleSetting<V> T::* setting) {
        m_describers.push_back([=](Fields<T>& fields) {
            fields.Property(
                name, [=](T& style) { return (style.*setting).Value; },
                [=](T& style, V value) { (style.*setting).Value = std::move(value); });
            fields.Property(
                flagName, [=](T& style) { return (style.*setting).Enabled; },
                [=](T& style, bool enabled) { (style.*setting).Enabled = enabled; });
        });
        m_mergers.push_back([=](T& style, const T& toMerge) {
            if ((toMerge.*setting).Enabled) style.*setting = toMerge.*setting;
        });
        return *this;
    }
    /// A member that is loaded, but has no flag and is not merged.
    template <class V>
    StyleSettings& AddPlain(std::string_view name, V T::* member) {
        m_describers.push_back([=](Fields<T>& fields) { fields.Add(name, member); });
        return *this;
    }

    void DescribeTo(Fields<T>& fields) const {
        for (const auto& describe : m_describers) describe(fields);
    }
    void Merge(T& style, const T& toMerge) const {
        for (const auto& merge : m_mergers) merge(style, toMerge);
    }

private:
    std::vector<std::function<void(Fields<T>&)>> m_describers;
    std::vector<std::function<void(T&, const T&)>> m_mergers;
};

/// The base of a kind of style, `T`. A kind has a static `ListSettings`, and for each class of widget an
/// `ApplyStyle(widget, themeName, done)`, which calls `done` once everything is applied, sprites included. Kinds that
/// load no sprites leave out the arguments that they have no use for.
template <class T>
class StyleBase : public IStyle {
public:
    static void Describe(Fields<T>& fields) { StyleSettings<T>::Of().DescribeTo(fields.Add("Name", &T::Name)); }

    /// Finds a style, with the fallback, and applies it. `done` is called also when the target or the style is missing.
    template <class Target, class... Extra>
    static void Apply(const IStyleManager& manager, const Ref<Target>& target, std::string_view styleName,
                      const String& themeName, const Action& done = {}, const Extra&... extra) {
        const Ref<T> style = target ? manager.GetStyle<T>(styleName, themeName, true) : nullptr;
        if constexpr (requires { style->ApplyStyle(*target, themeName, done, extra...); }) {
            if (style) return style->ApplyStyle(*target, themeName, done, extra...);
        } else if constexpr (requires { style->ApplyStyle(*target, themeName); }) {
            if (style) style->ApplyStyle(*target, themeName);
        } else {
            if (style) style->ApplyStyle(*target);
        }
        done();
    }

    void Merge(const IStyle& toMerge) override {
        StyleSettings<T>::Of().Merge(static_cast<T&>(*this), dynamic_cast<const T&>(toMerge));
    }
    Ref<IStyle> ShallowClone() const override { return Make<T>(static_cast<const T&>(*this)); }

protected:
    /// Applies the style that a setting names, if that is enabled. Either way `done` is called.
    template <class Kind, class Target>
    void ApplyNested(const StyleSetting<String>& styleName, const Ref<Target>& target, const String& themeName,
                     const Action& done = {}) const {
        if (!styleName.Enabled) return done();
        Kind::Apply(*m_styleManager.Lock(), target, styleName.Value, themeName, done);
    }
};

}  // namespace Brask
