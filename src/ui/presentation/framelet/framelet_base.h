#pragma once

#include "core/fields.h"
#include "engine/scene/scene_object.h"

// A framelet is a composite widget in three components: the widget, placed on a screen; a template that carries the
// look, of which the widget makes a live copy; and settings that say what this one use shows and does.

namespace Brask {

namespace FrameletUtility {

/// What a scene editor would mark live copies with: hidden, saved nowhere, not editable. The game does not read it.
inline constexpr Engine::HideFlags InstanceHideFlags = Engine::HideFlags{29};

/// Sets the flags on the object and on everything below it.
inline void SetHideFlags(const Ref<Engine::SceneObject>& object, Engine::HideFlags flags) {
    object->SetHideFlags(flags);
    for (const auto& child : object->Children()) SetHideFlags(child, flags);
}

/// Copies the template as the parent's first child.
template <class T>
Ref<T> CreateInstance(const Ref<T>& original, const Ref<Engine::SceneObject>& parent) {
    Ref<T> copy = Engine::Instantiate(original, parent);
    copy->GetSceneObject()->SetAsFirstSibling();
    return copy;
}

}  // namespace FrameletUtility

// Tags of the fields of settings and optional values, for a scene editor's drawing of them; they hold nothing.
struct FrameletOptionalAttribute {};
struct FrameletSelectionAttribute {};
struct FrameletSettingsAttribute {};

/// What all framelet widgets are.
class FrameletBase : public Engine::Component {
public:
    // For scene editing, which the game does not do: a widget there is never itself a template, and refreshing it
    // checked does nothing.
    void RefreshInstance() {}
    /// Builds the live copy anew, unless the widget is destroyed.
    void RefreshInstanceUnchecked() {
        if (!IsDestroyed()) CreateInstance();
    }

protected:
    virtual void CreateInstance() = 0;
    virtual void OnDestroyed() {}

private:
    void OnWake() final { CreateInstance(); }
    void OnDestroy() final { OnDestroyed(); }
};

/// What all framelet settings are.
class FrameletSettings : public Engine::Component {
public:
    /// Pushes these to the widget that they were last applied to, if any. Call it after changing one.
    virtual void Apply() = 0;
};

/// A widget with a `Template` and its `Settings`.
template <class Template, class Settings>
class FrameletOf : public FrameletBase {
public:
    static void Describe(Fields<FrameletOf>& fields) {
        fields.template Base<Component>()
            .Add("Template", &FrameletOf::m_template)
            .Add("Settings", &FrameletOf::m_settings)
            .Add("Instance", &FrameletOf::m_instance);  // So that a copy of a live widget replaces its live copy.
    }

    /// The live copy; null without a template.
    const Ref<Template>& Instance() const { return m_instance; }
    void SetTemplate(Ref<Template> original) { m_template = std::move(original); }

    bool CanApplySettings(const Ref<Settings>& settings) const { return settings && m_instance; }
    /// Takes its own settings or any others.
    void ApplySettings(const Ref<Settings>& settings) {
        if (!CanApplySettings(settings)) return;
        if (settings != m_appliedSettings.Lock()) {
            m_appliedSettings = settings;
            settings->SetFramelet(this);
        }
        ApplySettingsInternal(*settings);
    }

protected:
    /// There is a live copy.
    virtual void ApplySettingsInternal(Settings& settings) = 0;
    virtual void OnInstanceCreated() {}

private:
    void CreateInstance() final {
        DestroyInstance();
        if (m_template) m_instance = FrameletUtility::CreateInstance(m_template, GetSceneObject());
        OnInstanceCreated();
        ApplySettings(m_settings);
    }
    void DestroyInstance() {
        if (const auto instance = std::exchange(m_instance, nullptr)) Engine::DestroyNow(instance->GetSceneObject());
    }
    void OnDestroyed() final { m_instance = nullptr; }

    Ref<Template> m_template;
    Ref<Settings> m_settings;
    WeakRef<Settings> m_appliedSettings;
    Ref<Template> m_instance;
};

/// The base of `Settings`, which remembers the widget that they were last applied to.
template <class Template, class Settings>
class FrameletSettingsOf : public FrameletSettings {
public:
    using Widget = FrameletOf<Template, Settings>;

    void SetFramelet(const Ref<Widget>& widget) { m_framelet = widget; }
    void Apply() final {
        if (const auto widget = m_framelet.Lock()) widget->ApplySettings(static_cast<Settings*>(this));
    }

protected:
    WeakRef<Widget> m_framelet;
};

}  // namespace Brask
