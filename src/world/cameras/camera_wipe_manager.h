/*
 * Describes wipes as data and the parts that play them. Templates link a trigger name to a style
 * and a duration for each direction, and WipeMaterials links a style to what draws it. The manager
 * finds a controller through the style, lets it drive the material and passes its completion on to
 * the caller. WipeQuad gives the wipe camera a surface to draw on, sized from that camera when it
 * wakes.
 */
#pragma once

#include <vector>

#include "contracts/world/i_camera_wipe_manager.h"
#include "core/containers.h"
#include "core/enum.h"
#include "core/fields.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class Camera;
class Material;
class Mesh;
class MeshRenderer;
}  // namespace Engine

// The manager's constructor goes through these values, so a new style gets a controller by itself,
// but it shows only once WipeMaterials has a material for it.
BRASK_ENUM(CameraWipeStyles, RightLeft, LeftRight, Down, Up, RadialEdgeIn, RadialCenterOut);
BRASK_ENUM(CameraWipeDirections, In, Out);

/// The wipe that one kind of screen change plays.
struct WipeStyleTemplate {
    static void Describe(Fields<WipeStyleTemplate>& fields);

    String TriggerName;
    CameraWipeStyles InStyle = CameraWipeStyles::RightLeft;
    CameraWipeStyles OutStyle = CameraWipeStyles::RightLeft;
    /// Seconds.
    float InDuration = 0;
    // Seconds. At 0 the wipe is over within the call that starts it.
    float OutDuration = 0;
};

/// The material that draws one style.
struct CameraWipeMaterial {
    static void Describe(Fields<CameraWipeMaterial>& fields);

    Ref<Engine::Material> Material;
    CameraWipeStyles Style = CameraWipeStyles::RightLeft;
};

/// The trigger names of the screen changes.
namespace CameraStyleTemplates {
// SetStyleTemplate compares these with TriggerName for equality, so a template in the scene data
// must spell its name exactly the same way.
inline constexpr const char* TO_BASE = "ToBase";
inline constexpr const char* TO_GALAXY = "ToGalaxy";
inline constexpr const char* TO_SECTOR = "ToSector";
inline constexpr const char* TO_TRAIN_UNITS = "ToTrainUnits";
inline constexpr const char* TO_DESTROY_UNITS = "ToDestroyUnits";
inline constexpr const char* TO_ACTIVITY_VIEW = "ToActivityView";
inline constexpr const char* TO_LOGOUT = "ToLogout";
inline constexpr const char* GALAXY_MAP_TO_BASE = "GalaxyMapToBase";
inline constexpr const char* SECTOR_TO_BASE = "SectorToBase";
inline constexpr const char* CHARACTER_SELECT_TO_BASE = "CharacterSelectToBase";
inline constexpr const char* BASE_TO_SECTOR = "BaseToSector";
inline constexpr const char* GALAXY_MAP_TO_SECTOR = "GalaxyMapToSector";
inline constexpr const char* OVERVIEW_TO_SECTOR = "OverviewToSector";
inline constexpr const char* BASE_TO_GALAXY_MAP = "BaseToGalaxyMap";
inline constexpr const char* SECTOR_TO_GALAXY_MAP = "SectorToGalaxyMap";
inline constexpr const char* SECTOR_TO_OVERVIEW = "SectorToOverview";
}  // namespace CameraStyleTemplates

/// Runs the value that a wipe material reads from 0 to 1, or back.
class IWipeController : public virtual Object {
public:
    virtual CameraWipeDirections PlayingDirection() const = 0;
    virtual bool IsPlaying() const = 0;
    // The callback runs once, from the OnUpdate that reaches the duration. Setup has to come
    // first, as playing hands the material to the renderer.
    virtual void PlayIn(float duration, Action completeCallback) = 0;
    virtual void PlayOut(float duration, Action completeCallback) = 0;
    // Called with 0 right after a play starts, to write the first value, and then once a frame.
    virtual void OnUpdate(float deltaTime) = 0;
    virtual void Setup(Ref<Engine::Material> material, Ref<Engine::MeshRenderer> meshRenderer) = 0;
};

/// Writes the eased-free progress to "_WipeValue": 0 to 1 when playing in, 1 to 0 when playing out.
class BasicWipeController final : public IWipeController {
public:
    static constexpr const char* WIPE_VALUE = "_WipeValue";

    // Keeps the direction of the last play after it has ended; IsPlaying tells whether it still
    // counts.
    CameraWipeDirections PlayingDirection() const override { return m_direction; }
    bool IsPlaying() const override { return m_isPlaying; }
    void PlayIn(float duration, Action completeCallback) override;
    void PlayOut(float duration, Action completeCallback) override;
    void OnUpdate(float deltaTime) override;
    void Setup(Ref<Engine::Material> material, Ref<Engine::MeshRenderer> meshRenderer) override;

private:
    void PlayInit(float duration, Action completeCallback, CameraWipeDirections direction);

    float m_elapsed = 0;
    float m_duration = 0;
    // Emptied just before it is called, so it does not keep its captures alive after the wipe.
    Action m_completeCallback;
    Ref<Engine::Material> m_material;
    Ref<Engine::MeshRenderer> m_meshRenderer;
    CameraWipeDirections m_direction = CameraWipeDirections::In;
    bool m_isPlaying = false;
};

/// The scene component of the wipe camera: it plays the styles that the screen changes pick by trigger name.
class CameraWipeManager final : public Engine::Component, public ICameraWipeManager {
public:
    static void Describe(Fields<CameraWipeManager>& fields);

    CameraWipeManager();

    bool IsPlaying() const override;
    void SetStyleTemplate(const String& triggerName) override;
    /// Without a style template the callback runs at once and nothing shows.
    void PlayIn(Action completeCallback) override;
    void PlayOut(Action completeCallback) override;
    // Goes past the style template, which stays as it was set.
    void PlayIn(CameraWipeStyles style, float duration, Action completeCallback);
    void PlayOut(CameraWipeStyles style, float duration, Action completeCallback);
    // Turns the wipe camera and its renderer on and writes the current value to the material at
    // once.
    void Show();
    void Hide() override;

    // Points into the manager's own copy, which the next SetStyleTemplate replaces; do not keep
    // the pointer beyond that.
    const WipeStyleTemplate* CurrentStyleTemplate() const { return m_currentTemplate ? &*m_currentTemplate : nullptr; }

    // Searched from the front, so the first entry for a style is the one used.
    std::vector<CameraWipeMaterial> WipeMaterials;
    std::vector<WipeStyleTemplate> WipeStyleTemplates;

private:
    void OnWake() override;
    void OnDestroy() override;
    void OnFrame() override;

    void Play(CameraWipeStyles style, float duration, Action completeCallback, CameraWipeDirections direction);
    Ref<IWipeController> SetupController(CameraWipeStyles style);
    Ref<Engine::Material> GetMaterialForStyle(CameraWipeStyles style) const;
    void PlayComplete();

    // What the caller of the running wipe waits for. The controller holds a separate callback that
    // leads to PlayComplete.
    Action m_completeCallback;
    // Set from the start of a wipe until PlayComplete; empty means that nothing is playing.
    Ref<IWipeController> m_currentController;
    Ref<Engine::MeshRenderer> m_meshRenderer;
    Ref<Engine::Camera> m_camera;
    // A copy, so later changes to WipeStyleTemplates do not reach a template already picked.
    std::optional<WipeStyleTemplate> m_currentTemplate;
    Map<String, Ref<IWipeController>> m_controllers;
    // Names the controller of each style; m_controllers turns the name into the object, so styles
    // can share one.
    Map<CameraWipeStyles, String> m_styles;
};

/// A quad that fills the wipe camera's orthographic view, halfway between its clip planes.
class WipeQuad final : public Engine::Component {
public:
    static void Describe(Fields<WipeQuad>& fields);

    const Ref<Engine::Mesh>& GetMesh() const { return m_mesh; }

private:
    void OnWake() override { Initialize(); }
    void Initialize();
    void GenerateMesh();

    Ref<Engine::Mesh> m_mesh;
    Ref<Engine::Camera> m_camera;
    // This and the three values below stand only until Initialize reads the camera's own.
    float m_aspect = 1;
    float m_orthographicSize = 5;
    float m_near = 0.3f;
    float m_far = 1000;
};

}  // namespace Brask
