/*
 * Makes the cinematics types known to the type registry in one pass, grouped by area: playables,
 * rules, combat narrative, ship controllers, audio and navigation states. Two steps do not go
 * through the registry passed in: the timeline tracks and the factory for the lightweight scene
 * loader. No record of earlier runs is kept, so a second call repeats every registration.
 */
#include "cinematics/register_types.h"

#include "cinematics/activity_view/activity_view_scene_loaders.h"
#include "cinematics/activity_view/activity_view_states.h"
#include "cinematics/art/cinematic_camera_chooser.h"
#include "cinematics/art/cinematic_skybox_constraint.h"
#include "cinematics/art/cinematic_slots.h"
#include "cinematics/art/ship_lasers.h"
#include "cinematics/art/skybox_chooser.h"
#include "cinematics/art/spline_constraints.h"
#include "cinematics/art/timeline_tracks.h"
#include "cinematics/cinematic_rules.h"
#include "cinematics/cinematics_manager.h"
#include "cinematics/combat/combat_round_narrative.h"
#include "cinematics/combat_cinematics.h"
#include "cinematics/sound/audio_components.h"
#include "cinematics/sound/audio_stately_behaviours.h"
#include "core/type_registry.h"
#include "engine/timeline/timeline_director.h"
#include "engine/timeline/virtual_camera.h"
#include "navigation/sector_map/sector_map_states.h"

namespace Brask {

void RegisterCinematicsTypes(TypeRegistry& types) {
    types.Add<CinematicsManager>();
    types.Add<Engine::VirtualCamera, Engine::CameraBrain, Engine::TimelineDirector>();
    types.Add<CinematicShipBehaviour, BraskAudioPlayable, VfxInstantiatorPlayable, CameraChooserShotPlayable,
              SplineConstraintPlayable, SplineConstraint, SkyboxRoll>();
    // Takes no registry, so passing another `types` to this function does not change where the
    // tracks go.
    RegisterCinematicTracks();
    // `ActivityViewSceneRule` is the rule from which `PanoramaCinematicsManager` reads its
    // timelines and sounds for each state.
    types.Add<RuleObject, Ruleset, CinematicAudioData, PanoramaSetup, ActivityViewSceneRule, ActivityViewSceneRules,
              CinematicSceneRule>();
    types.Add<CombatCinematicSetup, CombatCinematicsSceneData, CombatCinematicsConfig>();
    types.Add<CombatRoundEventDescription, CombatRoundEvent, CombatRoundNarrative, CombatNarrativeAsset>();
    types.Add<CinematicFactionController, CinematicShipController, CinematicSquadronController,
              CinematicShipTargetController, CinematicPoiController, CinematicCameraCardController,
              CinematicExportController, CameraDistanceRenderer>();
    types.Add<CinematicTargetingManager, ShipLaserController, CinematicCameraChooser, CinematicSkyboxConstraint>();
    types.Add<LazyPrefabInstantiator, SkyboxChooser>();
    types.Add<BraskSound, AudioConfig, AkBankData, AkStateData, AkSwitchData>();
    // `AudioEventController` and `BraskAkSwitch` list their fields in their own `Describe`, so
    // only the types are named here.
    types.Add<BraskAudioEventSwitches, AudioEventController, BraskAkSwitch>();
    types.Add<BraskAudioStatelyBankLoader, BraskAudioStatelyBankUnloader, BraskAudioStatelyEvent,
              BraskAudioStatelyState, BraskAudioStatelySwitch>();
    types.Add<ActivityViewEnterNavState, ActivityViewNavState, ActivityViewLoadingNavState, ActivityViewActiveNavState,
              ActivityViewExitToSectorNavState>();
    // The string is the key under which the factory is stored, so renaming the class does not
    // change it. The lambda captures nothing and makes a new loader on each call, from the
    // services given to that call. The explicit `Ref<IStateAssetLoader>` makes the interface its
    // return type.
    ActivityViewLoaderFactories::Add("ActivityViewLightweightSceneLoader", [](IServiceContext& services) {
        return Ref<IStateAssetLoader>(Make<ActivityViewLightweightSceneLoader>(services));
    });
}

}  // namespace Brask
