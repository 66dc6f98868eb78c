#pragma once

#include "cinematics/cinematic_player.h"
#include "cinematics/cinematic_rules.h"

namespace Brask {

class ICinematicService;
class ITimeProvider;
class PanoramaCinematicsManager;

/// A setup scene of a combat cinematic and the timeline to play in it.
class CombatCinematicSetup final : public Object {
public:
    static void Describe(Fields<CombatCinematicSetup>& fields);

    String SetupName;
    String TimelineName;
};

/// An authored combat cinematic, loaded as "Combat_" and its name, that may show events whose rules pass.
class CombatCinematicsSceneData final : public Object {
public:
    static void Describe(Fields<CombatCinematicsSceneData>& fields);

    String CinematicName;
    std::vector<Ref<CombatCinematicSetup>> Setups;
    /// The least time between two starts.
    int64_t SceneCooldownInMilliseconds = 0;
    float SceneWeight = 1;
    /// Universe milliseconds; set when the scene is chosen, and back to the authored value when the asset is loaded
    /// again.
    int64_t LastTimePlayed = 0;
    Ref<Ruleset> Rules = Make<Ruleset>();
};

/// The combat cinematics of each kind of event.
class CombatCinematicsConfig final : public Engine::Asset {
public:
    static void Describe(Fields<CombatCinematicsConfig>& fields);

    /// The scenes for a verb; throws `ArgumentError` for a value outside the enumeration.
    std::vector<Ref<CombatCinematicsSceneData>>& ScenesFor(CombatEventVerb verb);

    std::vector<Ref<CombatCinematicsSceneData>> ArrivalScenes;
    std::vector<Ref<CombatCinematicsSceneData>> DepartureScenes;
    std::vector<Ref<CombatCinematicsSceneData>> DamageScenes;
    std::vector<Ref<CombatCinematicsSceneData>> DestroyScenes;
    std::vector<Ref<CombatCinematicsSceneData>> DogfightScenes;
};

/// Cuts away from the panorama to a short combat cinematic for a major event, with the node's ships, and back. One
/// lives while the panorama is in combat; it plays one cinematic at a time on a track of its own.
class CombatCinematicsManager final : public Disposable {
public:
    static constexpr int COMBAT_CAMERA_LAYER = 22;
    static constexpr const char* CINEMATIC_PREFIX = "Combat_";

    explicit CombatCinematicsManager(const Ref<PanoramaCinematicsManager>& panoManager);

    /// Chooses a description and a scene by weight, rules and cooldown, and plays it unless one is loading or playing.
    void PlayCinematicForEvent(const CombatRoundEvent& roundEvent);

    bool IsBusy() const { return m_currentPlayer != nullptr; }
    const Ref<CinematicPlayer>& CurrentPlayer() const { return m_currentPlayer; }

    /// The chosen description and scene, or two nulls.
    std::pair<Ref<CombatRoundEventDescription>, Ref<CombatCinematicsSceneData>> ChooseSceneForEvent(
        const CombatRoundEvent& roundEvent);

private:
    /// Ends the current cinematic, if any, once; the panorama's cameras are its owner's to restore.
    void OnDispose() override;
    Ref<CombatCinematicsSceneData> FindSceneForDescription(const Ref<CombatRoundEventDescription>& description,
                                                           const std::vector<Ref<CombatCinematicsSceneData>>& scenes);
    void OnCinematicLoaded(const Ref<CinematicPlayer>& player);
    void OnPlayFinished(const Ref<CinematicPlayer>& player);
    void ReleasePlayer(const Ref<CinematicPlayer>& player);
    int64_t NowMillis() const;

    Ref<IServiceContext> m_services;
    WeakRef<ICinematicService> m_cinematicService;
    Ref<SpaceNodeData> m_spaceNodeData;
    uint32_t m_trackId = 0;
    WeakRef<PanoramaCinematicsManager> m_panoManager;
    Ref<CinematicPlayer> m_currentPlayer;
    Ref<ITimeProvider> m_timeProvider;
    Ref<RuleEvaluator> m_evaluator = Make<RuleEvaluator>();
    Ref<RuleData> m_ruleData = Make<RuleData>();
};

}  // namespace Brask
