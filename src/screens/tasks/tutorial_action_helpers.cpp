/*
 * Carries out the triggers of tutorial tasks: the type of each trigger picks one resolver, which
 * reads its named parameters and calls the matching service. Nothing is kept between calls. Bad
 * data, such as an unknown type or a missing required parameter, throws an ArgumentError, while a
 * trigger that does not fit the present state of the game does nothing.
 */
#include "screens/tasks/tutorial_action_helpers.h"

#include <cmath>

#include "components/definitions/tasks.h"
#include "components/messages/player_base.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "core/enum.h"
#include "core/error.h"
#include "core/format.h"
#include "core/numbers.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/input/input_manager.h"
#include "foundation/service_context.h"
#include "screens/fleet/commander_screen_providers.h"
#include "services/game/platform/event_system_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "states/stately/stately_state.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

/// The name of the current state of a navspace, or "" when it has none.
String CurrentStateName(IServiceContext& services, std::string_view navspace) {
    const auto navigation = services.TryGetServiceProvider<INavigationService>();
    const auto state = navigation ? navigation->GetCurrentState(navspace) : nullptr;
    return state && state->GetSceneObject() ? state->GetSceneObject()->Name() : String();
}

// Points into the map, so the result holds only while the parameters live; null means that the
// trigger lacks the parameter.
const String* Optional(const TutorialActionHelpers::Parameters& parameters, std::string_view name) {
    const auto found = parameters.Find(name);
    return found ? &*found : nullptr;
}

}  // namespace

// The returned reference points into the caller's map and must not outlive it.
const String& TutorialActionHelpers::Required(const Parameters& parameters, std::string_view name) {
    const auto found = parameters.Find(name);
    if (!found) throw ArgumentError(Format("The trigger lacks its parameter \"{0}\".", name).Str());
    return *found;
}

// Triggers run in list order, and one that throws keeps those after it from running.
void TutorialActionHelpers::ResolveTriggers(IServiceContext& services, const Triggers& triggers) {
    for (const auto& trigger : triggers) ResolveTrigger(services, trigger);
}

// A null trigger gets an empty type, matches no case and ends in the same error as an unknown one.
// The static empty set gives the reference something to bind to that outlives the call.
void TutorialActionHelpers::ResolveTrigger(IServiceContext& services, const Ref<TaskFtueTriggerData>& trigger) {
    const String type = trigger ? trigger->Type : String();
    static const Parameters none;
    const Parameters& parameters = trigger ? trigger->Parameters : none;
    if (type == "navigate") return ResolveNavigate(services, parameters);
    if (type == "disableInput") return ResolveDisableInput(services);
    if (type == "enableInput") return ResolveEnableInput(services);
    if (type == "gotoBuilding") return ResolveGotoBuilding(services, parameters);
    if (type == "triggerAction") return ResolveTriggerAction(services, parameters);
    if (type == "recruitCommander") return ResolveRecruitCommander(services, parameters);
    throw ArgumentError(("Unknown trigger type: " + type).Str());
}

void TutorialActionHelpers::ResolveNavigate(IServiceContext& services, const Parameters& parameters) {
    // Both parameters are read before the state is compared, so a missing transition throws even
    // where nothing would be opened.
    const String& state = Required(parameters, "state");
    const String& transition = Required(parameters, "transition");
    // The id of the globally accessible navspace lets the request through in any state; another
    // value must be the name of the base navspace's current state.
    if (state != BraskNavigationConstants::GLOBALLY_ACCESSIBLE_NAVSPACE_ID &&
        state != CurrentStateName(services, BraskNavigationConstants::BASE_NAVSPACE_ID)) {
        return;
    }
    services.GetProvider<INavigationService>()->HandleNavigationRequest(transition);
}

// Input is blocked in two places, the event system and the input manager, and ResolveEnableInput
// releases the same two. Either may be absent and is then skipped.
void TutorialActionHelpers::ResolveDisableInput(IServiceContext& services) {
    if (const auto events = services.TryGetServiceProvider<IEventSystemService>()) events->DisableEventSystem();
    if (const auto input = InputManager::Instance()) input->DisableInput();
}

void TutorialActionHelpers::ResolveEnableInput(IServiceContext& services) {
    if (const auto events = services.TryGetServiceProvider<IEventSystemService>()) events->EnableEventSystem();
    if (const auto input = InputManager::Instance()) input->EnableInput();
}

// A target other than the two known ones does nothing, but both parameters are still required.
void TutorialActionHelpers::ResolveGotoBuilding(IServiceContext& services, const Parameters& parameters) {
    const String& target = Required(parameters, "target");
    const String& buildingType = Required(parameters, "buildingType");
    String link;
    if (target == "selected") {
        link = BraskGotoLinkUtils::GetGotoSelectedBuilding(buildingType);
    } else if (target == "moveTo") {
        const auto type = ParseEnum<BuildingType>(buildingType);
        if (!type) throw ArgumentError(("Unknown building type: " + buildingType).Str());
        const auto baseUtility = services.GetProvider<IPlayerBaseUtilityService>();
        Ref<Engine::SceneObject> sceneObject;
        // The first building of the type that has a scene object wins; one without it has no
        // position to move to, so the search goes on.
        for (const auto& entity : services.EntityManager()->GetEntitiesWithData<BuildingInstanceData>()) {
            if (!baseUtility->BuildingOfType(entity, *type)) continue;
            const auto linked = entity->Current<SceneObjectData>();
            if (!linked || !linked->SceneObject) continue;
            sceneObject = linked->SceneObject;
            break;
        }
        if (!sceneObject) return;
        // Only x and z go into the link: a building at x 12.9 and z -3.7 gives 12 and -3.
        const auto position = sceneObject->GetTransform()->Position();
        // Truncated toward zero, as the camera's link takes whole units.
        link = BraskGotoLinkUtils::GetMoveToBasePosition(ToInt(std::trunc(position.x)), ToInt(std::trunc(position.z)));
    } else {
        return;
    }
    services.GetProvider<INavigationFlowService>()->Goto(link);
}

void TutorialActionHelpers::ResolveTriggerAction(IServiceContext& services, const Parameters& parameters) {
    const String& action = Required(parameters, "action");
    // Without this parameter the action runs in any state; with it, a match in either navspace is
    // enough.
    if (const String* requiredState = Optional(parameters, "requiredState")) {
        if (*requiredState != CurrentStateName(services, BraskNavigationConstants::BASE_NAVSPACE_ID) &&
            *requiredState != CurrentStateName(services, BraskNavigationConstants::GLOBALLY_ACCESSIBLE_NAVSPACE_ID)) {
            return;
        }
    }
    // A data key sends the action through a dispatcher for that key; without one it goes to the
    // action registry. A key that cannot be read throws instead of falling back to the registry.
    if (const String* dataKey = Optional(parameters, "dataKey")) {
        const auto key = UIDataKeyRoot::GetDataKeyFromString(*dataKey);
        if (!key) throw ArgumentError(("Not a data key: " + *dataKey).Str());
        const auto providers = services.GetProvider<IUIDataProvidingService>();
        Make<DataActionDispatcher>(providers, action, *key)->TriggerAction();
        return;
    }
    services.GetProvider<IUIActionRegistry>()->TriggerAction(action);
}

// The level is checked before the provider is looked up, so a bad number throws even when no
// commander list is there, while an absent list alone is passed over quietly.
void TutorialActionHelpers::ResolveRecruitCommander(IServiceContext& services, const Parameters& parameters) {
    const auto unlockLevel = TryParseInt(Required(parameters, "unlockLevel"));
    if (!unlockLevel) throw ArgumentError("The trigger's \"unlockLevel\" is not a whole number.");
    const auto providers = services.TryGetServiceProvider<IUIDataProvidingService>();
    if (const auto commanders = providers ? providers->GetDataProvider<CommanderListDataProvider>() : nullptr) {
        commanders->GotoRecruitCommander(*unlockLevel);
    }
}

}  // namespace Brask
