#pragma once

#include <vector>

#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/scene.h"

namespace Brask {

namespace Engine {
class Animator;
class Camera;
class Drawable;
class Material;
class RoutineHandle;
}  // namespace Engine

/// A renderer and the material it had before a switch.
struct SwitchedMaterial {
    Ref<Engine::Drawable> Renderer;
    Ref<Engine::Material> OriginalMaterial;
};

/// Gives every active renderer of an object tree one material, and their own back.
class MaterialSwitcher final : public Object {
public:
    void Switch(const Ref<Engine::SceneObject>& target, const Ref<Engine::Material>& replacement);
    /// Nothing without a recorded switch.
    void Revert();

private:
    std::vector<SwitchedMaterial> m_switchedMaterials;
};

/// Switches objects to a replacement material, for the construction and highlight looks; its colour and
/// transparency can be animated, and change the shared replacement for everything switched to it.
class AnimatableMaterialSwitcher final : public Engine::Component {
public:
    static constexpr const char* TRANSPARENCY_PROPERTY = "_TransparencyAmt";

    static void Describe(Fields<AnimatableMaterialSwitcher>& fields);

    const Engine::Color& GetColor() const { return m_color; }
    void SetColor(const Engine::Color& color);
    bool ChangeMaterial() const { return m_changeMaterial; }
    void SetChangeMaterial(bool change);
    float Transparency() const { return m_transparency; }
    void SetTransparency(float transparency);

    void Initialize();
    void ToggleMaterialSwitched();
    void Toggle() { ToggleMaterialSwitched(); }
    void SetMaterialSwitched();
    void SetMaterialUnswitched();

    Ref<Engine::Material> ReplaceMaterial;
    std::vector<Ref<Engine::SceneObject>> TargetList;
    Ref<Engine::SceneObject> Target;
    String ColorProperty = "_MainColor";

private:
    void OnWake() override { Initialize(); }
    void UpdateSwitch();

    Engine::Color m_color = Engine::Color::White;
    bool m_changeMaterial = false;
    float m_transparency = 1;
    std::vector<Ref<MaterialSwitcher>> m_materialSwitchers;
    Ref<Engine::Material> m_replaceMaterialCopy;
};

/// Destroys its target once its renderer has stayed out of every camera's view for `Delay` seconds.
class DestroyInvisible final : public Engine::Component {
public:
    static void Describe(Fields<DestroyInvisible>& fields);

    float Delay = 5;
    Ref<Engine::SceneObject> DestroyTarget;

private:
    void OnWake() override { StartWait(); }
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
    void StartWait();

    Ref<Engine::RoutineHandle> m_wait;
};

/// A camera switched off by a `DisableCamerasBase`, with the enabled flag it had.
struct CachedCamera {
    Ref<Engine::Camera> Camera;
    bool WasEnabled = false;
};

/// Switches other scenes' cameras off while it lives, and back on as they were when it is destroyed.
class DisableCamerasBase : public Engine::Component {
public:
    static void Describe(Fields<DisableCamerasBase>& fields);

    virtual void DisableCameras() = 0;
    void DisableCamera(const Ref<Engine::Camera>& camera);

    std::vector<String> CameraNames;

private:
    void OnStart() override;
    void OnDestroy() override;

    std::vector<CachedCamera> m_cameraObjects;
};

/// Every active camera whose object's name is not listed.
class DisableCamerasNotListed final : public DisableCamerasBase {
public:
    void DisableCameras() override;
    bool ShouldDisable(const Ref<Engine::Camera>& camera) const;
};

/// The cameras of the active objects of the listed names.
class DisableListedCameras final : public DisableCamerasBase {
public:
    void DisableCameras() override;
};

/// Moves its object every frame by a velocity in world space.
class MoveByVelocity final : public Engine::Component {
public:
    static void Describe(Fields<MoveByVelocity>& fields);

    Vector3 Velocity{0};

private:
    void OnFrame() override;
};

/// Sends a decorative object across the scene now and every `Interval` seconds.
class FlyByInstantiator final : public Engine::Component {
public:
    static void Describe(Fields<FlyByInstantiator>& fields);

    void FlyByObject();

    std::vector<Ref<MoveByVelocity>> FlyByObjects;
    float Interval = 5;

private:
    void OnStart() override;
};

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

/// Gives every UI image below it the hologram material and drives the material's morph and transparency.
class UIHoloMaterialSwapper final : public Engine::Component {
public:
    static void Describe(Fields<UIHoloMaterialSwapper>& fields);

    Ref<Engine::Material> MaterialToSwap;
    float MorphAmount = 0;
    float TransparencyAmount = 0;
    Ref<Engine::Animator> Animation;

private:
    void OnWake() override { m_dirty = true; }
    void OnEnable() override { m_dirty = true; }
    void OnChildrenChanged() override { m_dirty = true; }
    void OnFrame() override;

    bool m_dirty = true;
};

/// Scrolls a texture of its renderer's own copy of the material.
class UVAnimationScroll final : public Engine::Component {
public:
    static void Describe(Fields<UVAnimationScroll>& fields);

    /// Each part cut to its fraction, towards zero.
    static Vector2 WrapVector(const Vector2& vector);
    const Vector2& Offset() const { return m_uvOffset; }

    Vector2 UVScrollSpeed{0};
    String TextureToScroll = "_MainTex";

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    Ref<Engine::Drawable> m_renderer;
    Ref<Engine::Material> m_material;
    Vector2 m_uvOffset{0};
};

/// Plays a sprite sheet on its renderer's own copy of the material, rows from the top.
class UVAnimationTile final : public Engine::Component {
public:
    static void Describe(Fields<UVAnimationTile>& fields);

    /// The tile shown at that time since start.
    int TileAt(double seconds) const;

    int UvTileX = 1;
    int UvTileY = 1;
    int Fps = 30;

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    int m_index = 0;
    Ref<Engine::Drawable> m_renderer;
    Ref<Engine::Material> m_material;
};

}  // namespace Brask
