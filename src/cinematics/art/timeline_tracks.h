#pragma once

#include "cinematics/art/cinematic_camera_chooser.h"
#include "engine/timeline/timeline_director.h"
#include "services/game/audio/brask_sound.h"

namespace Brask {

class CinematicShipController;
class CinematicShipTargetController;
class IAudioService;

namespace Engine {
class Transform;
}

/// Equal but for the last bits of single precision, as the mixers compare weights.
bool AboutEqual(float a, float b);

/// A ship clip: the slot's switches for its stretch, and an optional manual laser target.
class CinematicShipBehaviour final : public Object {
public:
    static void Describe(Fields<CinematicShipBehaviour>& fields);

    bool Destroyed = false;
    bool AttackMode = false;
    bool Laser01 = false;
    bool FlareTorpedo01 = false;
    bool Shield = false;
    bool AutoTargeting = false;
    bool Mining = false;
    Ref<CinematicShipTargetController> ManualTarget;
    float ManualTargetTiming = 1;
};

/// Writes the switches of every fully weighted clip into its slot, and puts the slot back as it found it at the end.
class CinematicShipMixerBehaviour final : public Engine::ITrackMixer {
public:
    void OnGraphStart() override { m_graphIsDirty = true; }
    void ProcessFrame(const Ref<Object>& binding, std::span<const Engine::MixerInput> inputs, float deltaTime) override;
    void OnGraphStop() override;

private:
    bool m_defaultAttackMode = false;
    bool m_defaultDestroyed = false;
    bool m_defaultLaser01 = false;
    bool m_defaultPulseTorpedo01 = false;
    bool m_defaultShield = false;
    bool m_defaultAutoTargeting = false;
    bool m_defaultMining = false;
    Ref<CinematicShipTargetController> m_defaultTarget;
    float m_defaultTargetTiming = 1;
    WeakRef<CinematicShipController> m_trackBinding;
    bool m_firstFrameHappened = false;
    bool m_graphIsDirty = false;
};

/// A sound clip, which sounds only while its camera, if it names one, is in use.
class BraskAudioPlayable final : public Object {
public:
    static void Describe(Fields<BraskAudioPlayable>& fields);

    Ref<Brask::BraskSound> BraskSound;
    Ref<Engine::VirtualCamera> VirtualCamera;
};

/// Posts each clip's sound once a run, on the track's object, when the clip reaches full weight.
class BraskAudioMixer final : public Engine::ITrackMixer {
public:
    void OnGraphStart() override;
    void ProcessFrame(const Ref<Object>& binding, std::span<const Engine::MixerInput> inputs, float deltaTime) override;

private:
    WeakRef<Engine::SceneObject> m_trackBinding;
    Ref<IAudioService> m_audioService;
    std::vector<const Object*> m_playedInputs;
};

/// An effect clip: a template spawned at a position holder.
class VfxInstantiatorPlayable final : public Object {
public:
    static void Describe(Fields<VfxInstantiatorPlayable>& fields);

    Ref<Engine::Transform> Transform;
    Ref<Engine::SceneObject> Prefab;
};

/// Spawns each clip's effect once, when the clip reaches full weight.
class VfxInstantiatorMixer final : public Engine::ITrackMixer {
public:
    void ProcessFrame(const Ref<Object>& binding, std::span<const Engine::MixerInput> inputs, float deltaTime) override;

private:
    std::vector<const Object*> m_playedInputs;
};

/// A camera shot clip, which lets its chooser pick the camera.
class CameraChooserShotPlayable final : public Object {
public:
    static void Describe(Fields<CameraChooserShotPlayable>& fields);

    Ref<CinematicCameraChooser> VirtualCameraChooser;
};

/// Shows up to two chosen cameras on the brain, blended by their clips' weights.
class CameraChooserMixer final : public Engine::ITrackMixer {
public:
    void PrepareFrame(bool playing) override { m_playing = playing; }
    void ProcessFrame(const Ref<Object>& binding, std::span<const Engine::MixerInput> inputs, float deltaTime) override;
    void OnGraphStop() override;

private:
    WeakRef<Engine::CameraBrain> m_brain;
    int32_t m_brainOverrideId = -1;
    bool m_playing = false;
};

/// Adds the track kinds above.
void RegisterCinematicTracks();

}  // namespace Brask
