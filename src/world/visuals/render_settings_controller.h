#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"

namespace Brask {

/// A scene's ambient light and fog.
struct SceneRenderSettings {
    static void Describe(Fields<SceneRenderSettings>& fields);

    Engine::Color AmbientLightColor = Engine::Color::White;
    Engine::AmbientMode AmbientMode = Engine::AmbientMode::Flat;
    Engine::FogMode FogMode = Engine::FogMode::Linear;
    bool FogEnabled = false;
    Engine::Color FogColor = Engine::Color::Gray;
    float FogStart = 0;
    float FogEnd = 300;
};

/// Puts its settings in place while it is enabled, and the previous ones back after.
class RenderSettingsController final : public Engine::Component {
public:
    static void Describe(Fields<RenderSettingsController>& fields);

    static void AssignSceneRenderSettings(const SceneRenderSettings& settings);

    SceneRenderSettings Settings;

private:
    void OnEnable() override;
    void OnDisable() override;

    SceneRenderSettings m_previousSettings;
};

}  // namespace Brask
