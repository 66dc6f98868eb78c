/*
 * Enabled lights keep themselves in a global list, and each query searches it afresh for the
 * brightest, so a changed colour or intensity needs no notice.
 */
#include "engine/render/light.h"

#include "core/global.h"
#include "engine/scene/transform.h"

namespace Brask::Engine {
namespace {

struct Lights {
    std::vector<Ref<Light>> Enabled;
};

}  // namespace

void Light::Describe(Fields<Light>& fields) {
    fields.Base<Component>().Add("Color", &Light::LightColor).Add("Intensity", &Light::Intensity);
}

Ref<Light> Light::Sun() {
    Ref<Light> brightest;
    // Starts below zero so that a black light can still be chosen. White at 0.5 (0.5) beats a
    // largest channel of 0.2 at 2 (0.4); on a tie the one enabled earlier stays.
    float strongest = -1;
    for (const Ref<Light>& light : Global<Lights>::Get().Enabled) {
        const Color& color = light->LightColor;
        const float strength = light->Intensity * std::max({color.R, color.G, color.B});
        if (strength > strongest) std::tie(brightest, strongest) = std::pair(light, strength);
    }
    return brightest;
}

void Light::OnEnable() {
    Global<Lights>::Get().Enabled.emplace_back(this);
}

void Light::OnDisable() {
    RemoveFirst(Global<Lights>::Get().Enabled, this);
}

SceneLighting& RenderSettings::Active() {
    return Scenes::Active()->Lighting;
}

SceneLighting RenderSettings::Effective() {
    // A copy, so the sun of a light never gets written into the scene.
    SceneLighting lighting = Active();
    if (const Ref<Light> sun = Light::Sun()) {
        const Color& color = sun->LightColor;
        lighting.SunColor = Color(color.R * sun->Intensity, color.G * sun->Intensity, color.B * sun->Intensity);
        lighting.SunDirection = sun->GetTransform()->Forward();
    }
    return lighting;
}

}  // namespace Brask::Engine
