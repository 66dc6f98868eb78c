/*
 * Applies a set of ambient light and fog values to the active render settings and can undo it.
 * OnEnable takes a snapshot of the active values and then assigns its own; OnDisable assigns the
 * snapshot through the same function. Controllers that overlap must be disabled in the reverse
 * order of enabling, or an older snapshot overwrites a newer state.
 */
#include "world/visuals/render_settings_controller.h"

#include "core/fields.h"
#include "engine/render/light.h"

namespace Brask {

void SceneRenderSettings::Describe(Fields<SceneRenderSettings>& fields) {
    fields.Add("AmbientLightColor", &SceneRenderSettings::AmbientLightColor)
        .Add("AmbientMode", &SceneRenderSettings::AmbientMode)
        .Add("FogMode", &SceneRenderSettings::FogMode)
        .Add("FogEnabled", &SceneRenderSettings::FogEnabled)
        .Add("FogColor", &SceneRenderSettings::FogColor)
        .Add("FogStart", &SceneRenderSettings::FogStart)
        .Add("FogEnd", &SceneRenderSettings::FogEnd);
}

void RenderSettingsController::Describe(Fields<RenderSettingsController>& fields) {
    fields.Base<Component>().Add("Settings", &RenderSettingsController::Settings);
}

void RenderSettingsController::AssignSceneRenderSettings(const SceneRenderSettings& settings) {
    // The values are copied, so a later edit of Settings has no effect until the controller is
    // enabled again.
    auto& lighting = Engine::RenderSettings::Active();
    lighting.Ambient = settings.AmbientMode;
    lighting.AmbientColor = settings.AmbientLightColor;
    lighting.Fog = settings.FogEnabled;
    lighting.FogKind = settings.FogMode;
    lighting.FogColor = settings.FogColor;
    lighting.FogStart = settings.FogStart;
    lighting.FogEnd = settings.FogEnd;
}

void RenderSettingsController::OnEnable() {
    // The snapshot has to come before the assignment, or OnDisable would restore this controller's
    // own values.
    const auto& lighting = Engine::RenderSettings::Active();
    m_previousSettings = {.AmbientLightColor = lighting.AmbientColor,
                          .AmbientMode = lighting.Ambient,
                          .FogMode = lighting.FogKind,
                          .FogEnabled = lighting.Fog,
                          .FogColor = lighting.FogColor,
                          .FogStart = lighting.FogStart,
                          .FogEnd = lighting.FogEnd};
    AssignSceneRenderSettings(Settings);
}

void RenderSettingsController::OnDisable() {
    AssignSceneRenderSettings(m_previousSettings);
}

}  // namespace Brask
