/*
 * Turns timeline clips into changes on scene objects, with one mixer for each track kind. Each
 * frame a mixer gets its bound object and the weighted inputs, casts each input to its own clip
 * type and skips those that don't match. Ship, sound and effect clips act only at full weight, as
 * judged by AboutEqual, while camera shots also blend at partial weights. State kept between
 * frames, such as saved slot values or clips already played, decides what a later frame may still
 * do.
 */
#include "cinematics/art/timeline_tracks.h"

#include <limits>

#include "cinematics/art/cinematic_slots.h"
#include "cinematics/art/spline_constraints.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/service_context.h"
#include "services/game/audio/i_audio_service.h"

namespace Brask {

// The tolerance is a millionth of the larger magnitude: 0.9999995 equals 1, but 0.99999 does not.
// Against 0 it shrinks along with the value, so a weight of 0.0001 still counts as different from
// 0. The tiny floor is what makes 0 equal 0 under the strict comparison.
bool AboutEqual(float a, float b) {
    const float relative = 0.000001F * std::max(std::abs(a), std::abs(b));
    return std::abs(a - b) < std::max(relative, 8 * std::numeric_limits<float>::denorm_min());
}

void CinematicShipBehaviour::Describe(Fields<CinematicShipBehaviour>& fields) {
    fields.Add("Destroyed", &CinematicShipBehaviour::Destroyed)
        .Add("AttackMode", &CinematicShipBehaviour::AttackMode)
        .Add("Laser01", &CinematicShipBehaviour::Laser01)
        .Add("FlareTorpedo01", &CinematicShipBehaviour::FlareTorpedo01)
        .Add("Shield", &CinematicShipBehaviour::Shield)
        .Add("AutoTargeting", &CinematicShipBehaviour::AutoTargeting)
        .Add("Mining", &CinematicShipBehaviour::Mining)
        .Add("ManualTarget", &CinematicShipBehaviour::ManualTarget)
        .Add("ManualTargetTiming", &CinematicShipBehaviour::ManualTargetTiming);
}

void CinematicShipMixerBehaviour::ProcessFrame(const Ref<Object>& binding, std::span<const Engine::MixerInput> inputs,
                                               float) {
    const auto slot = binding.As<CinematicShipController>();
    m_trackBinding = slot;
    if (!slot) return;
    // The slot's values are saved once a run, before anything here writes to it, because
    // OnGraphStop puts them back; saved any later, they could be a clip's values. Without a bound
    // slot the capture waits for a frame that has one.
    if (!m_firstFrameHappened) {
        m_defaultAttackMode = slot->AttackMode.Value();
        m_defaultDestroyed = slot->Destroyed.Value();
        m_defaultLaser01 = slot->Laser01.Value();
        m_defaultPulseTorpedo01 = slot->PulseTorpedo01.Value();
        m_defaultShield = slot->Shield.Value();
        m_defaultAutoTargeting = slot->AutoTargeting.Value();
        m_defaultMining = slot->Mining.Value();
        m_defaultTarget = slot->TargetController;
        m_defaultTargetTiming = slot->TargetTiming;
        m_firstFrameHappened = true;
    }
    // Runs once after a graph start, behind the capture above and ahead of the clips, so that the
    // clips have the last word.
    if (std::exchange(m_graphIsDirty, false)) slot->SetDefaults();
    for (const auto& input : inputs) {
        const auto clip = input.Playable.As<CinematicShipBehaviour>();
        // A clip that is still blending writes nothing, so the slot keeps its switches until an
        // input reaches full weight.
        if (!clip || !AboutEqual(input.Weight, 1)) continue;
        slot->TargetTiming = clip->ManualTargetTiming;
        slot->TargetController = clip->ManualTarget;
        slot->AttackMode.SetValue(clip->AttackMode);
        slot->Destroyed.SetValue(clip->Destroyed);
        slot->Laser01.SetValue(clip->Laser01);
        slot->PulseTorpedo01.SetValue(clip->FlareTorpedo01);
        slot->Shield.SetValue(clip->Shield);
        slot->AutoTargeting.SetValue(clip->AutoTargeting);
        slot->Mining.SetValue(clip->Mining);
    }
}

// Restores the values saved on the first frame if the slot still lives, and clears the flag in
// either case so that the next run saves afresh.
void CinematicShipMixerBehaviour::OnGraphStop() {
    if (const auto slot = m_trackBinding.Lock()) {
        slot->TargetTiming = m_defaultTargetTiming;
        slot->TargetController = m_defaultTarget;
        slot->AttackMode.SetValue(m_defaultAttackMode);
        slot->Destroyed.SetValue(m_defaultDestroyed);
        slot->Laser01.SetValue(m_defaultLaser01);
        slot->PulseTorpedo01.SetValue(m_defaultPulseTorpedo01);
        slot->Shield.SetValue(m_defaultShield);
        slot->AutoTargeting.SetValue(m_defaultAutoTargeting);
        slot->Mining.SetValue(m_defaultMining);
        slot->SetDefaults();
    }
    m_firstFrameHappened = false;
}

void BraskAudioPlayable::Describe(Fields<BraskAudioPlayable>& fields) {
    fields.Add("BraskSound", &BraskAudioPlayable::BraskSound).Add("VirtualCamera", &BraskAudioPlayable::VirtualCamera);
}

void BraskAudioMixer::OnGraphStart() {
    const auto& services = IServiceContext::Instance();
    m_audioService = services ? services->TryGetServiceProvider<IAudioService>() : nullptr;
    // Forgetting the played clips lets each sound play again on the next run.
    m_playedInputs.clear();
}

void BraskAudioMixer::ProcessFrame(const Ref<Object>& binding, std::span<const Engine::MixerInput> inputs, float) {
    if (!m_audioService) return;
    const auto object = binding.As<Engine::SceneObject>();
    m_trackBinding = object;
    for (const auto& input : inputs) {
        const auto clip = input.Playable.As<BraskAudioPlayable>();
        if (!clip || !AboutEqual(input.Weight, 1) || Contains(m_playedInputs, clip.Get())) continue;
        const auto& camera = clip->VirtualCamera;
        // A clip whose camera is inactive is passed over without being marked, so it is tried
        // again next frame and can still sound if the camera comes on while the clip has full
        // weight.
        if (camera && !(camera->GetSceneObject() && camera->GetSceneObject()->ActiveInHierarchy())) continue;
        if (object) m_audioService->PostEvent(clip->BraskSound, object);
        m_playedInputs.push_back(clip.Get());
    }
}

void VfxInstantiatorPlayable::Describe(Fields<VfxInstantiatorPlayable>& fields) {
    fields.Add("Transform", &VfxInstantiatorPlayable::Transform).Add("Prefab", &VfxInstantiatorPlayable::Prefab);
}

void VfxInstantiatorMixer::ProcessFrame(const Ref<Object>&, std::span<const Engine::MixerInput> inputs, float) {
    for (const auto& input : inputs) {
        const auto clip = input.Playable.As<VfxInstantiatorPlayable>();
        if (!clip || !AboutEqual(input.Weight, 1) || Contains(m_playedInputs, clip.Get())) continue;
        if (!clip->Prefab || !clip->Transform) continue;
        Engine::Instantiate(clip->Prefab, clip->Transform->Position(), clip->Transform->Rotation());
        // Marked only after spawning, so a clip without a prefab or transform is looked at again
        // on later frames. Nothing here empties the list between runs.
        m_playedInputs.push_back(clip.Get());
    }
}

void CameraChooserShotPlayable::Describe(Fields<CameraChooserShotPlayable>& fields) {
    fields.Add("VirtualCameraChooser", &CameraChooserShotPlayable::VirtualCameraChooser);
}

void CameraChooserMixer::ProcessFrame(const Ref<Object>& binding, std::span<const Engine::MixerInput> inputs,
                                      float deltaTime) {
    const auto brain = binding.As<Engine::CameraBrain>();
    m_brain = brain;
    if (!brain) return;
    float weight = 1;
    Ref<Engine::VirtualCamera> cameraA, cameraB;
    int active = 0;
    for (const auto& input : inputs) {
        const auto clip = input.Playable.As<CameraChooserShotPlayable>();
        if (clip && clip->VirtualCameraChooser && AboutEqual(input.Weight, 0)) clip->VirtualCameraChooser->Deactivate();
        const bool ableToBlend = clip && clip->VirtualCameraChooser && clip->VirtualCameraChooser->VirtualCamera() &&
                                 m_playing && input.Weight > 0.0001F;
        if (!ableToBlend) continue;
        // The first usable shot moves to cameraB and the second becomes cameraA with its own
        // weight: shots at 0.3 and 0.7 are passed as first, second, 0.7. A lone shot leaves
        // cameraB null; no usable shot passes two nulls and a weight of 1.
        if (active == 1) cameraB = cameraA;
        weight = input.Weight;
        cameraA = clip->VirtualCameraChooser->VirtualCamera();
        if (++active == 2) break;
    }
    // The returned id is handed back on the next frame and lets OnGraphStop release the override;
    // -1 stands for none held.
    m_brainOverrideId = brain->SetCameraOverride(m_brainOverrideId, cameraB, cameraA, weight, deltaTime);
}

void CameraChooserMixer::OnGraphStop() {
    if (const auto brain = m_brain.Lock()) brain->ReleaseCameraOverride(m_brainOverrideId);
    m_brainOverrideId = -1;
}

void RegisterCinematicTracks() {
    Engine::TrackMixers::Add<CinematicShipMixerBehaviour>("CinematicShipTrack");
    Engine::TrackMixers::Add<BraskAudioMixer>("BraskAudioTrack");
    Engine::TrackMixers::Add<VfxInstantiatorMixer>("VfxInstantiatorTrack");
    Engine::TrackMixers::Add<CameraChooserMixer>("CameraShotChooserTrack");
    Engine::TrackMixers::Add<SplineConstraintMixer>("SplineConstraintTrack");
}

}  // namespace Brask
