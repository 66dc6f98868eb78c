/*
 * Turns the state of a cinematic scene into laser bolts and their sounds, for two kinds of gun
 * carrier. The targeting manager works per frame: in automatic mode it turns its guns to the
 * closest usable slot and lets one ready gun fire per tick, otherwise it keeps them on the manual
 * target and shoots only on command. The ship laser controller has no aiming and steps through its
 * muzzle groups, one per command. Both send bolts through the faction controller they hold weakly,
 * so without that side nothing is emitted.
 */
#include "cinematics/art/ship_lasers.h"

#include <chrono>

#include "app/application_state.h"
#include "cinematics/art/cinematic_slots.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "engine/scene/transform.h"
#include "foundation/service_context.h"
#include "services/game/audio/i_audio_service.h"

namespace Brask {

namespace {

// Gives null when there is no service instance yet, so callers test the result before posting a
// sound.
Ref<IAudioService> FindAudioService() {
    const auto& services = ApplicationState::ServiceInstance();
    return services ? services->TryGetServiceProvider<IAudioService>() : nullptr;
}

}  // namespace

// CurrentCooldown is left out because it is run-time state, counted up per frame and zeroed by a
// shot.
void CinematicTargetingManager::LaserSetting::Describe(Fields<LaserSetting>& fields) {
    fields.Add("Laser", &LaserSetting::Laser)
        .Add("Min", &LaserSetting::Min)
        .Add("Max", &LaserSetting::Max)
        .Add("MaxRange", &LaserSetting::MaxRange)
        .Add("MinRange", &LaserSetting::MinRange)
        .Add("GunCooldown", &LaserSetting::GunCooldown)
        .Add("SoundEvent", &LaserSetting::SoundEvent);
}

void CinematicTargetingManager::Describe(Fields<CinematicTargetingManager>& fields) {
    fields.Base<Engine::Component>()
        .Add("FiringCooldown", &CinematicTargetingManager::FiringCooldown)
        .Add("LaserSettings", &CinematicTargetingManager::LaserSettings)
        .Add("ManualTarget", &CinematicTargetingManager::ManualTarget)
        .Add("ManualTargetTiming", &CinematicTargetingManager::ManualTargetTiming)
        .Add("LaserSpeed", &CinematicTargetingManager::LaserSpeed)
        .Add("LaserSize", &CinematicTargetingManager::LaserSize)
        .Add("LaserColor", &CinematicTargetingManager::LaserColor)
        .Add("PlayAudio", &CinematicTargetingManager::PlayAudio);
}

// The generator exists only from here on, and the automatic fire in OnLateFrame dereferences it.
// The seed is the frame number times the millisecond part of the clock: frame 120 at 250 ms gives
// 30000.
void CinematicTargetingManager::OnWake() {
    m_audioService = FindAudioService();
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000;
    m_rand.emplace(static_cast<int>(Engine::Time::FrameNumber() * millis));
}

// Entries are not checked for duplicates or removed when a slot goes away; ClosestTarget skips
// those whose references have expired.
void CinematicTargetingManager::AddTarget(const Ref<CinematicShipController>& slot) {
    Targets.push_back({.TargetTransform = slot->GetSceneObject()->GetTransform(), .ShipController = slot});
}

// The result points into Targets, so use it before that list changes. A gun without a transform
// gets null, which lets callers use its Laser after a non-null result. On equal distances the
// earlier entry wins.
const CinematicTargetingManager::Target* CinematicTargetingManager::ClosestTarget(const LaserSetting& laser) const {
    if (!laser.Laser) return nullptr;
    const Vector3 from = laser.Laser->Position();
    const Target* closest = nullptr;
    float best = 0;
    for (const auto& target : Targets) {
        const auto transform = target.TargetTransform.Lock();
        const auto slot = target.ShipController.Lock();
        // A slot object without children has no model to hit, and a destroyed ship must stop
        // drawing fire.
        if (!transform || !slot || transform->GetSceneObject()->ChildCount() == 0 || slot->Destroyed.Value()) continue;
        const float distance = glm::distance(from, transform->Position());
        if (!closest || distance < best) {
            closest = &target;
            best = distance;
        }
    }
    return closest;
}

void CinematicTargetingManager::OnLateFrame() {
    const float delta = Engine::Time::DeltaTime();
    // Time also builds up in manual mode, whereas the guns' own cooldowns advance only under
    // automatic targeting.
    m_currentTime += delta;
    if (AutoTargeting) {
        for (auto& laser : LaserSettings) {
            laser.CurrentCooldown += delta;
            if (const auto* target = ClosestTarget(laser)) laser.Laser->LookAt(target->TargetTransform.Lock()->Position());
        }
        // The shared timer restarts even when no gun is ready, so the next attempt waits a full
        // interval. With the defaults of 0.5 and 1 second, a lone gun fires on about every second
        // tick.
        if (m_currentTime > FiringCooldown) {
            m_currentTime = 0;
            // These are pointers into LaserSettings, rebuilt on each tick so that none outlives a
            // change to that list.
            m_validLasers.clear();
            for (auto& laser : LaserSettings) {
                if (laser.CurrentCooldown > laser.GunCooldown && ClosestTarget(laser)) m_validLasers.push_back(&laser);
            }
            if (!m_validLasers.empty()) {
                Fire(*m_validLasers[static_cast<size_t>(m_rand->Next(static_cast<int>(m_validLasers.size())))],
                     LaserSpeed);
            }
        }
    } else if (ManualTarget) {
        for (const auto& laser : LaserSettings) {
            if (laser.Laser) laser.Laser->LookAt(ManualTarget->Position());
        }
    }
}

void CinematicTargetingManager::Fire(LaserSetting& laser, float speed) {
    const auto side = FactionController.Lock();
    if (!side || !laser.Laser) return;
    // Reset only after the checks above, so a shot that could not be made costs the gun no
    // cooldown.
    laser.CurrentCooldown = 0;
    side->FireLaser(laser.Laser->Position(), laser.Laser->Forward(), speed, LaserColor, LaserSize);
    if (PlayAudio && m_audioService && laser.SoundEvent) {
        m_audioService->PostEvent(laser.SoundEvent, laser.Laser->GetSceneObject());
    }
}

// Ignores the guns' cooldowns when choosing, though the shot still resets the chosen one's.
void CinematicTargetingManager::FireLaser() {
    if (!ManualTarget) return;
    const Vector3 target = ManualTarget->Position();
    LaserSetting* best = nullptr;
    float bestDistance = 0;
    for (auto& laser : LaserSettings) {
        if (!laser.Laser) continue;
        const float distance = glm::distance(laser.Laser->Position(), target);
        // Both limits are inclusive: with the defaults, a target at exactly 15 or 500 units is in
        // range.
        if (distance < static_cast<float>(laser.MinRange) || distance > static_cast<float>(laser.MaxRange)) continue;
        if (!best || distance < bestDistance) {
            best = &laser;
            bestDistance = distance;
        }
    }
    if (!best) return;
    // Must come before Fire, which takes the bolt's direction from the gun's forward vector.
    best->Laser->LookAt(target);
    // Speed is distance over time: 300 units in 2 seconds gives 150. A timing of zero or less
    // falls back to LaserSpeed, which also avoids dividing by zero.
    Fire(*best, ManualTargetTiming > 0 ? bestDistance / ManualTargetTiming : LaserSpeed);
}

void ShipLaserController::LaserGroup::Describe(Fields<LaserGroup>& fields) {
    fields.Add("LaserPositions", &LaserGroup::LaserPositions).Add("SoundEvent", &LaserGroup::SoundEvent);
}

void ShipLaserController::Describe(Fields<ShipLaserController>& fields) {
    fields.Base<Engine::Component>()
        .Add("LaserGroups", &ShipLaserController::LaserGroups)
        .Add("LaserSpeed", &ShipLaserController::LaserSpeed)
        .Add("LaserSize", &ShipLaserController::LaserSize)
        .Add("LaserColor", &ShipLaserController::LaserColor)
        .Add("DefaultSoundEvent", &ShipLaserController::DefaultSoundEvent)
        .Add("PlayAudio", &ShipLaserController::PlayAudio);
}

void ShipLaserController::OnWake() {
    m_audioService = FindAudioService();
    m_gameObject = GetSceneObject();
}

// Fires all muzzles of the current group together, with one sound for the whole group.
void ShipLaserController::Fire() {
    const auto side = FactionController.Lock();
    if (side && m_currentLaser < static_cast<int32_t>(LaserGroups.size())) {
        const auto& group = LaserGroups[static_cast<size_t>(m_currentLaser)];
        for (const auto& muzzle : group.LaserPositions) {
            if (muzzle) side->FireLaser(muzzle->Position(), muzzle->Forward(), LaserSpeed, LaserColor, LaserSize);
        }
        const auto& sound = group.SoundEvent ? group.SoundEvent : DefaultSoundEvent;
        if (PlayAudio && m_audioService && sound) m_audioService->PostEvent(sound, m_gameObject.Lock());
    }
    // Advances even when no side was there to fire. Three groups run 0, 1, 2, 0, and an empty list
    // keeps the index at 0.
    if (++m_currentLaser >= static_cast<int32_t>(LaserGroups.size())) m_currentLaser = 0;
}

}  // namespace Brask
