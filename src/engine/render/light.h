#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"

namespace Brask::Engine {

/// The light of the sun: it shines along its object's forward direction on everything drawn with a lit shader. The
/// brightest enabled one takes the place of the active scene's `SunColor` and `SunDirection`.
class Light final : public Component {
public:
    static void Describe(Fields<Light>& fields);
    /// The light that is drawn with, or null when the scene's own sun shines.
    static Ref<Light> Sun();

    Color LightColor = Color::White;
    float Intensity = 1;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// The light and fog that frames are drawn with: the active scene's, with the sun of a `Light` if there is one.
class RenderSettings {
public:
    /// The active scene's settings; a change shows in the next frame.
    static SceneLighting& Active();
    /// What is drawn with this frame.
    static SceneLighting Effective();
};

}  // namespace Brask::Engine
