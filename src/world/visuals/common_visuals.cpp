/*
 * Holds small, independent components for scene visuals, from material switching and fly-bys to
 * lighting and texture animation. The components name their fields in Describe and do their work
 * in lifecycle callbacks such as OnStart, OnFrame and OnDestroy. Where one changes something
 * shared, such as renderer materials, camera flags or scene lighting, it first records what was
 * there, so that a later call can put it back. The two UV animators write to their own copy of a
 * material instead, so other renderers that share the original do not move with them.
 */
#include "world/visuals/common_visuals.h"

#include "core/fields.h"
#include "core/numbers.h"
#include "engine/render/drawable.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"
#include "engine/animation/animator.h"
#include "engine/canvas/canvas_image.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "core/routine.h"

namespace Brask {

// Records add up across calls, so Revert has to come before a second Switch of the same target;
// otherwise the first replacement would be recorded as an original. UpdateSwitch keeps to this by
// going through Initialize.
void MaterialSwitcher::Switch(const Ref<Engine::SceneObject>& target, const Ref<Engine::Material>& replacement) {
    if (!target) return;
    for (const auto& renderer : target->GetComponentsInChildren<Engine::Drawable>()) {
        m_switchedMaterials.push_back({renderer, renderer->SharedMaterial()});
        renderer->SetSharedMaterial(replacement);
    }
}

void MaterialSwitcher::Revert() {
    // The record is emptied before the loop, so a second Revert finds nothing and cannot overwrite
    // a material that was set in between.
    for (const auto& switched : std::exchange(m_switchedMaterials, {})) {
        if (switched.Renderer) switched.Renderer->SetSharedMaterial(switched.OriginalMaterial);
    }
}

void AnimatableMaterialSwitcher::Describe(Fields<AnimatableMaterialSwitcher>& fields) {
    fields.Base<Component>()
        .Add("ReplaceMaterial", &AnimatableMaterialSwitcher::ReplaceMaterial)
        .Add("TargetList", &AnimatableMaterialSwitcher::TargetList)
        .Add("Target", &AnimatableMaterialSwitcher::Target)
        .Add("ColorProperty", &AnimatableMaterialSwitcher::ColorProperty)
        .Property("Color", &AnimatableMaterialSwitcher::GetColor, &AnimatableMaterialSwitcher::SetColor)
        .Property("ChangeMaterial", &AnimatableMaterialSwitcher::ChangeMaterial,
                  &AnimatableMaterialSwitcher::SetChangeMaterial)
        .Property("Transparency", &AnimatableMaterialSwitcher::Transparency,
                  &AnimatableMaterialSwitcher::SetTransparency)
        .Method("ToggleMaterialSwitched", &AnimatableMaterialSwitcher::ToggleMaterialSwitched)
        .Method("SetMaterialSwitched", &AnimatableMaterialSwitcher::SetMaterialSwitched)
        .Method("SetMaterialUnswitched", &AnimatableMaterialSwitcher::SetMaterialUnswitched);
}

// Builds one switcher for each target. Three entries in TargetList give three switchers and Target
// is ignored; an empty list gives one if Target is set and none otherwise. It runs on wake and
// again before each switch, so targets changed in between are picked up.
void AnimatableMaterialSwitcher::Initialize() {
    // A switch in progress is undone before its switchers are dropped, so no renderer keeps the replacement.
    for (const auto& switcher : m_materialSwitchers) switcher->Revert();
    m_materialSwitchers.clear();
    const size_t count = !TargetList.empty() ? TargetList.size() : Target ? 1 : 0;
    for (size_t i = 0; i < count; ++i) m_materialSwitchers.push_back(Make<MaterialSwitcher>());
    if (!m_replaceMaterialCopy && ReplaceMaterial) m_replaceMaterialCopy = ReplaceMaterial->Copy();
}

void AnimatableMaterialSwitcher::UpdateSwitch() {
    if (!m_changeMaterial) {
        for (const auto& switcher : m_materialSwitchers) switcher->Revert();
        return;
    }
    // This sizes m_materialSwitchers to the current targets, which is what makes index i, or
    // front() for a single target, valid below.
    Initialize();
    if (!TargetList.empty()) {
        // The renderers get ReplaceMaterial itself, so later changes of colour or transparency
        // reach them without another switch. A null entry in the list records nothing.
        for (size_t i = 0; i < TargetList.size(); ++i) m_materialSwitchers[i]->Switch(TargetList[i], ReplaceMaterial);
    } else if (Target) {
        m_materialSwitchers.front()->Switch(Target, ReplaceMaterial);
    }
}

// Acts only on a real change, so an animation can write the same value every frame without
// reverting and switching each time.
void AnimatableMaterialSwitcher::SetChangeMaterial(bool change) {
    const bool changed = change != m_changeMaterial;
    m_changeMaterial = change;
    if (changed) UpdateSwitch();
}

void AnimatableMaterialSwitcher::ToggleMaterialSwitched() {
    m_changeMaterial = !m_changeMaterial;
    UpdateSwitch();
}

// Can be repeated without effect, unlike the toggle.
void AnimatableMaterialSwitcher::SetMaterialSwitched() {
    if (!m_changeMaterial) ToggleMaterialSwitched();
}

void AnimatableMaterialSwitcher::SetMaterialUnswitched() {
    if (m_changeMaterial) ToggleMaterialSwitched();
}

// Writes to the material only when the colour differs from the last one set, and remembers the
// colour even while there is no ReplaceMaterial.
void AnimatableMaterialSwitcher::SetColor(const Engine::Color& color) {
    const bool changed = color != m_color;
    m_color = color;
    if (changed && ReplaceMaterial) ReplaceMaterial->SetColor(ColorProperty, color);
}

void AnimatableMaterialSwitcher::SetTransparency(float transparency) {
    // The comparison has a tolerance, so rounding noise in an animated value causes no write.
    const bool changed = !Approximately(transparency, m_transparency);
    m_transparency = transparency;
    if (changed && ReplaceMaterial) ReplaceMaterial->SetFloat(TRANSPARENCY_PROPERTY, transparency);
}

}  // namespace Brask

namespace Brask {

// Out-of-view destruction.

void DestroyInvisible::Describe(Fields<DestroyInvisible>& fields) {
    fields.Base<Component>()
        .Add("Delay", &DestroyInvisible::Delay)
        .Add("DestroyTarget", &DestroyInvisible::DestroyTarget);
}

void DestroyInvisible::StartWait() {
    // The component and the delay are parameters, not captures: a coroutine copies its parameters
    // into its frame, while captures would go with the temporary lambda at the first wait. As the
    // delay is copied, changing Delay affects the next wait and not the running one.
    m_wait = StartRoutine([](DestroyInvisible* self, float delay) -> Routine {
        co_await Seconds(delay);
        if (self->DestroyTarget) Engine::Destroy(self->DestroyTarget);
    }(this, Delay));
}

// Cancels the countdown instead of pausing it. With a Delay of 5, an object that comes into view
// after 4 seconds has a full 5 seconds again once it leaves.
void DestroyInvisible::OnBecameVisible() {
    if (m_wait) std::exchange(m_wait, nullptr)->Stop();
}

void DestroyInvisible::OnBecameInvisible() {
    // OnWake has already started a wait, and a second one would replace its handle, leaving the
    // first running with no way to stop it.
    if (!m_wait || !m_wait->IsRunning()) StartWait();
}

// Cameras of other scenes.

void DisableCamerasBase::Describe(Fields<DisableCamerasBase>& fields) {
    fields.Base<Component>().Add("CameraNames", &DisableCamerasBase::CameraNames);
}

void DisableCamerasBase::OnStart() {
    m_cameraObjects.clear();
    DisableCameras();
}

void DisableCamerasBase::DisableCamera(const Ref<Engine::Camera>& camera) {
    if (!camera) return;
    // Read the flag before switching the camera off; it is what OnDestroy goes by.
    m_cameraObjects.push_back({camera, camera->Enabled()});
    camera->SetEnabled(false);
}

void DisableCamerasBase::OnDestroy() {
    for (const auto& cached : std::exchange(m_cameraObjects, {})) {
        // A camera may have gone with its scene by now, so one without a scene object is skipped.
        if (cached.Camera && cached.Camera->GetSceneObject()) cached.Camera->SetEnabled(cached.WasEnabled);
    }
}

bool DisableCamerasNotListed::ShouldDisable(const Ref<Engine::Camera>& camera) const {
    return camera && !Contains(CameraNames, camera->GetSceneObject()->Name());
}

void DisableCamerasNotListed::DisableCameras() {
    for (const auto& camera : Engine::Scenes::FindComponents<Engine::Camera>()) {
        // Only cameras that are on are recorded, so one that was off, and is switched on by other
        // code later, is not touched by OnDestroy.
        if (camera->Enabled() && ShouldDisable(camera)) DisableCamera(camera);
    }
}

void DisableListedCameras::DisableCameras() {
    for (const String& name : CameraNames) {
        const auto object = Engine::SceneObject::Find(name);
        // Here a camera that is already off is recorded too, with false. Names that find no object
        // or no camera are skipped.
        if (const auto camera = object ? object->GetComponent<Engine::Camera>() : nullptr) DisableCamera(camera);
    }
}

// Fly-bys.

void MoveByVelocity::Describe(Fields<MoveByVelocity>& fields) {
    fields.Base<Component>().Add("Velocity", &MoveByVelocity::Velocity);
}

void MoveByVelocity::OnFrame() {
    GetTransform()->SetPosition(GetTransform()->Position() + Velocity * Engine::Time::DeltaTime());
}

void FlyByInstantiator::Describe(Fields<FlyByInstantiator>& fields) {
    fields.Base<Component>()
        .Add("FlyByObjects", &FlyByInstantiator::FlyByObjects)
        .Add("Interval", &FlyByInstantiator::Interval)
        .Method("FlyByObject", &FlyByInstantiator::FlyByObject);
}

// The first object goes out before the first wait. Interval is read again on each round, so a
// change takes effect once the current wait is over.
void FlyByInstantiator::OnStart() {
    StartRoutine([](FlyByInstantiator* self) -> Routine {
        for (;;) {
            self->FlyByObject();
            // An interval of 0 or less would send one every frame; once a frame is the most it does.
            co_await (self->Interval > 0 ? Seconds(self->Interval) : NextFrame());
        }
    }(this));
}

void FlyByInstantiator::FlyByObject() {
    if (FlyByObjects.empty()) return;
    // The index relies on Range leaving out its upper bound: three objects give 0, 1 or 2. Empty
    // slots can be picked as well, and then nothing is sent this time.
    const int pick = Engine::Random::Range(0, CountOf(FlyByObjects));
    const auto& original = FlyByObjects[static_cast<size_t>(pick)];
    if (!original) return;
    const auto& transform = *GetTransform();
    const auto copy = Engine::Instantiate(original, transform.Position(), transform.Rotation());
    // MoveByVelocity works in world space, so the velocity is turned from this object's local
    // space. Only the copy is changed; turning the original would add another rotation with every
    // launch.
    copy->Velocity = transform.Rotation() * copy->Velocity;
}

// Scene lighting.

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
    auto& lighting = Engine::RenderSettings::Active();
    lighting.Ambient = settings.AmbientMode;
    lighting.AmbientColor = settings.AmbientLightColor;
    lighting.Fog = settings.FogEnabled;
    lighting.FogKind = settings.FogMode;
    lighting.FogColor = settings.FogColor;
    lighting.FogStart = settings.FogStart;
    lighting.FogEnd = settings.FogEnd;
}

// Saving has to come before assigning, or OnDisable would bring back this component's own
// Settings. When two controllers overlap, the second saves the values of the first, so they need
// to be disabled in reverse order for the original lighting to return.
void RenderSettingsController::OnEnable() {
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
    // This puts back all seven values as they were at OnEnable, including any that other code has
    // changed since.
    AssignSceneRenderSettings(m_previousSettings);
}

// Hologram images.

void UIHoloMaterialSwapper::Describe(Fields<UIHoloMaterialSwapper>& fields) {
    fields.Base<Component>()
        .Add("MaterialToSwap", &UIHoloMaterialSwapper::MaterialToSwap)
        .Add("MorphAmount", &UIHoloMaterialSwapper::MorphAmount)
        .Add("TransparencyAmount", &UIHoloMaterialSwapper::TransparencyAmount)
        .Add("Animation", &UIHoloMaterialSwapper::Animation);
}

void UIHoloMaterialSwapper::OnFrame() {
    const bool hasChildren = !GetSceneObject()->Children().empty();
    // Children may arrive after wake, so m_dirty stays set until there are some to give the
    // material to.
    if (m_dirty && hasChildren) {
        // Inactive images are included, so one that is shown later already has the material.
        for (const auto& image : GetSceneObject()->GetComponentsInChildren<Engine::CanvasImage>(Engine::Include::Inactive))
            image->SetMaterial(MaterialToSwap);
        if (Animation) {
            // The animator is switched on only after the images have their material.
            Animation->SetEnabled(true);
            m_dirty = false;
        }
    }
    if (hasChildren && MaterialToSwap) {
        // The amounts are written every frame, dirty or not, so that changes an animation makes to
        // the two fields show at once. They go to MaterialToSwap itself and thus to everything
        // that uses it.
        MaterialToSwap->SetFloat("_MorphAmt", MorphAmount);
        MaterialToSwap->SetFloat(AnimatableMaterialSwitcher::TRANSPARENCY_PROPERTY, TransparencyAmount);
    }
}

// Texture animation.

void UVAnimationScroll::Describe(Fields<UVAnimationScroll>& fields) {
    fields.Base<Component>()
        .Add("UVScrollSpeed", &UVAnimationScroll::UVScrollSpeed)
        .Add("TextureToScroll", &UVAnimationScroll::TextureToScroll);
}

// Keeps the offset from growing without limit, which would cost float precision over time. The
// sign is kept: 1.25 becomes 0.25 and -1.25 becomes -0.25.
Vector2 UVAnimationScroll::WrapVector(const Vector2& vector) {
    return {vector.x - std::trunc(vector.x), vector.y - std::trunc(vector.y)};
}

void UVAnimationScroll::OnStart() {
    m_renderer = GetComponent<Engine::Drawable>();
    // Without a renderer or a material m_material stays null, and OnFrame then does nothing.
    if (m_renderer && m_renderer->SharedMaterial()) {
        m_material = m_renderer->SharedMaterial()->Copy();
        m_renderer->SetSharedMaterial(m_material);
    }
}

void UVAnimationScroll::OnFrame() {
    if (!m_material || !m_material->HasProperty(TextureToScroll.View())) return;
    // With a speed of 0.5 and a frame of 0.1 seconds, an offset of 0.98 goes to 1.03 and wraps to
    // 0.03.
    m_uvOffset = WrapVector(m_uvOffset + UVScrollSpeed * Engine::Time::DeltaTime());
    m_material->SetTextureOffset(TextureToScroll.View(), m_uvOffset);
}

void UVAnimationScroll::OnDestroy() {
    if (m_renderer) m_renderer->SetSharedMaterial(nullptr);
    m_material = nullptr;
}

void UVAnimationTile::Describe(Fields<UVAnimationTile>& fields) {
    fields.Base<Component>()
        .Add("UvTileX", &UVAnimationTile::UvTileX)
        .Add("UvTileY", &UVAnimationTile::UvTileY)
        .Add("Fps", &UVAnimationTile::Fps);
}

// Wraps the frame number into the sheet, for negative times too. With 4 by 2 tiles and an Fps of
// 10, 1.25 seconds is frame 12 and tile 4, while -0.05 seconds is frame -1 and tile 7.
int UVAnimationTile::TileAt(double seconds) const {
    const int tiles = UvTileX * UvTileY;
    // An empty sheet would make the modulo below divide by zero.
    if (tiles <= 0) return 0;
    const auto frame = static_cast<int64_t>(std::floor(seconds * Fps));
    return static_cast<int>(((frame % tiles) + tiles) % tiles);
}

void UVAnimationTile::OnStart() {
    m_renderer = GetComponent<Engine::Drawable>();
    if (m_renderer && m_renderer->SharedMaterial()) {
        m_material = m_renderer->SharedMaterial()->Copy();
        m_renderer->SetSharedMaterial(m_material);
    }
}

void UVAnimationTile::OnFrame() {
    // A sheet without columns or rows has no tile to show.
    if (!m_material || UvTileX <= 0 || UvTileY <= 0) return;
    // The tile follows the clock instead of counting frames, so a slow frame skips tiles and
    // playback keeps its speed.
    m_index = TileAt(Engine::Time::Now());
    const Vector2 size(1.0f / static_cast<float>(UvTileX), 1.0f / static_cast<float>(UvTileY));
    const int column = m_index % UvTileX;
    const int row = m_index / UvTileX;
    // Texture offsets count up from the bottom while rows count down from the top, hence the flip.
    // In a sheet of 4 by 2, tile 5 is column 1 and row 1: the size is (0.25, 0.5) and the offset
    // (0.25, 0), in the bottom row.
    const Vector2 offset(static_cast<float>(column) * size.x, 1.0f - size.y - static_cast<float>(row) * size.y);
    m_material->SetMainTextureTiling(size, offset);
}

void UVAnimationTile::OnDestroy() {
    if (m_renderer) m_renderer->SetSharedMaterial(nullptr);
    m_material = nullptr;
}

}  // namespace Brask
