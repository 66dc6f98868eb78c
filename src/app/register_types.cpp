#include "app/register_types.h"

#include "app/application_state.h"
#include "app/navigation/brask_navigation_manager.h"
#include "app/navigation/data_processor_holder_nav_state.h"
#include "app/navigation/guidance_behaviours.h"
#include "app/navigation/hierarchical_navigation_state.h"
#include "app/navigation/i_navigation_service.h"
#include "app/navigation/ui_navigation_state.h"
#include "app/stately/stately_behaviours.h"
#include "app/stately/stately_state.h"
#include "app/states/game_states.h"
#include "app/states/server_notice_states.h"
#include "boot/register_types.h"
#include "cinematics/register_types.h"
#include "core/type_registry.h"
#include "foundation/register_types.h"
#include "processors/register_types.h"
#include "screens/register_types.h"
#include "sdk_bridge/register_types.h"
#include "services/account/register_types.h"
#include "services/account/telemetry/telemetry_menu_tracker.h"
#include "services/game/settings/brask_build_settings.h"
#include "services/game/settings/brask_server_settings.h"
#include "ui/binding/register_types.h"
#include "ui/presentation/register_types.h"
#include "ui/presentation/styles/register_types.h"
#include "world/cameras/camera_modes.h"
#include "world/cameras/full_screen_panel_component_manager.h"
#include "world/cameras/register_types.h"
#include "world/geometry/register_types.h"
#include "world/player_base/register_types.h"
#include "world/unit_visual_settings.h"

namespace Brask {
namespace {

void RegisterAppTypes(TypeRegistry& types) {
    types.Add<ApplicationStateBehaviour, BraskNavigationBehaviour, NavigationRequest>();
    types.Add<StatelyState, StatelyStateMachine, StateMachineReference, StateMachineRunner>();
    types.Add<StatelyAutoTransition, StatelyDelayedLoader, StatelyNamePrinter>();
    types.Add<UINavigationState, TelemetryMenuTracker, FullScreenPanelComponentManager>();
    types.Add<TouchCameraSettings, TouchCameraProperties>();
    types.Add<StatelyFilteredTransition, PlayerHistoryRequirement, SectorIsInConflictRequirement, StatelyTutorial>();
    types.Add<GameStateLoading, GameState>();
    types.Add<WaitNavState, DataProcessorHolderNavState, ForcedUpdateState, MaintenanceModeState>();
    types.Add<BraskServerSettings, BraskBuildSettings, BraskDlcSettings, BraskLogSettings>();
    types.Add<UnitVisualSettings>();
}

}  // namespace

void RegisterTypes(TypeRegistry& types) {
    RegisterFoundationTypes(types);
    SdkBridge::RegisterTypes(types);
    RegisterStyleTypes(types);
    RegisterBindingTypes(types);
    RegisterPresentationTypes(types);
    RegisterAppTypes(types);
    RegisterProcessorTypes();
    RegisterAccountTypes();
    RegisterBootTypes(types);
    RegisterCinematicsTypes(types);
    RegisterScreenTypes();
    RegisterGeometryTypes(types);
    RegisterCameraTypes(types);
    RegisterPlayerBaseTypes(types);
}

}  // namespace Brask
