/*
 * Fills the type registry from all the modules in one pass, so that content can name the game's
 * classes. `RegisterTypes` calls the function of each module in turn. The step for the
 * application's own types also hands the navigation states a few callbacks into the screens; these
 * go through static setters and not through the registry, and they have to be in place before
 * those states are used.
 */
#include "app/register_types.h"

#include "app/application_state.h"
#include "app/states/game_states.h"
#include "automation/register_types.h"
#include "boot/register_types.h"
#include "cinematics/register_types.h"
#include "core/type_registry.h"
#include "devtools/register_types.h"
#include "first_session/register_types.h"
#include "foundation/register_types.h"
#include "navigation/alliance/alliance_states.h"
#include "navigation/consumables/consumable_states.h"
#include "navigation/register_types.h"
#include "navigation/sector_map/register_types.h"
#include "navigation/tutorial/guidance_behaviours.h"
#include "navigation/tutorial/tutorial_state.h"
#include "processors/register_types.h"
#include "screens/base/units/unit_training_data_provider.h"
#include "screens/profile/game_mode_data_provider.h"
#include "screens/register_types.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/store/inventory_store_item_model.h"
#include "screens/tasks/tutorial_data_provider.h"
#include "sdk_bridge/register_types.h"
#include "services/register_types.h"
#include "states/register_types.h"
#include "taf/register_types.h"
#include "ui/binding/register_types.h"
#include "ui/presentation/register_types.h"
#include "ui/presentation/styles/register_types.h"
#include "world/cameras/register_types.h"
#include "world/fleets/register_types.h"
#include "world/geometry/register_types.h"
#include "world/player_base/register_types.h"
#include "world/register_types.h"

namespace Brask {
namespace {

/// What the navigation states need of the screens, which they cannot include.
void ConnectNavigationStatesToScreens() {
    // `Find` gives null when no providing service is registered, so its result has to be checked
    // before it is passed on. `Set` accepts only a provider that came from `Find`: the reference
    // cast throws `std::bad_cast` for any other class.
    AllianceHubNavState::SetHubMark({
        .Find = [](IServiceContext& services) -> Ref<IUIDataProvider> {
            const auto providers = services.TryGetServiceProvider<IUIDataProvidingService>();
            return providers ? providers->GetDataProvider<GameModeDataProvider>() : nullptr;
        },
        .Set = [](IUIDataProvider& provider,
                  bool isInHub) { dynamic_cast<GameModeDataProvider&>(provider).IsInAlliancesHub = isInHub; },
    });
    // The two functions are a pair. The state sees only the base class, and `Update` casts back to
    // the class that `Create` made, so a change of class has to be made in both.
    TutorialState::SetPageCounter({
        .Create = []() -> Ref<BraskUIDataProviderBase> { return Make<PagedTutorial::TutorialDataProvider>(); },
        .Update =
            [](BraskUIDataProviderBase& provider, int current, int total) {
                dynamic_cast<PagedTutorial::TutorialDataProvider&>(provider).UpdateModel(current, total);
            },
    });
    // The state gets either a use with an item model or nothing. An object of another class, a
    // transaction without data and data without an item model all end in `std::nullopt`.
    ConsumableTransactionNavState::SetUseReader([](const Ref<Object>& transaction) -> std::optional<ConsumableUse> {
        const auto handed = transaction.As<InventoryTransactionData>();
        const auto use = handed ? handed->TransactionData : nullptr;
        if (!use || !use->itemModel) return std::nullopt;
        return ConsumableUse{use->itemModel->InventoryItemTemplate, use->targetType, use->targetEntity, use->parameters,
                             use->quantity};
    });
    StatelyTutorial::SetNonCargoShipCheck(&UnitTrainingDataProvider::IsNonCargoShipSelected);
}

void RegisterAppTypes(TypeRegistry& types) {
    types.Add<ApplicationStateBehaviour>();
    types.Add<GameStateLoading, GameState>();
    // Adds no type. It runs here so that whoever has called `RegisterTypes` has the callbacks in
    // place as well.
    ConnectNavigationStatesToScreens();
}

}  // namespace

// A module without a call in this list leaves its classes unknown to content, so a new module
// needs its entry here.
void RegisterTypes(TypeRegistry& types) {
    RegisterFoundationTypes(types);
    RegisterTafTypes(types);
    RegisterStateTypes(types);
    RegisterNavigationTypes(types);
    // The qualification matters: a plain `RegisterTypes(types)` would call this very function and
    // recurse without end.
    SdkBridge::RegisterTypes(types);
    RegisterStyleTypes(types);
    RegisterBindingTypes(types);
    RegisterPresentationTypes(types);
    RegisterAppTypes(types);
    // This function and `RegisterScreenTypes` are not given the registry, so what they set up does
    // not go in through `types`.
    RegisterProcessorTypes();
    RegisterServiceTypes(types);
    RegisterBootTypes(types);
    RegisterWorldTypes(types);
    RegisterScreenTypes();
    RegisterScreenComponentTypes(types);
    RegisterCinematicsTypes(types);
    RegisterFirstSessionTypes(types);
    RegisterDevToolsTypes(types);
    RegisterGeometryTypes(types);
    RegisterCameraTypes(types);
    RegisterPlayerBaseTypes(types);
    RegisterWorldMapTypes(types);
    RegisterMapStateTypes(types);
    RegisterAutomationTypes(types);
}

}  // namespace Brask
