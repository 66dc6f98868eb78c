/*
 * Runs the scripted triggers of the first session, each a type name with string parameters.
 * `ResolveTrigger` looks the name up in a table built from `TriggerNames`, and the index it finds
 * picks the function in `HANDLERS`, so both lists must keep the same order. The handler gets a
 * `Context`, through which it reads parameters, many of them per faction, and finds the local
 * galaxy's sectors, nodes and rally owner. Missing script data mostly ends in an exception, while
 * screen objects that are not there are mostly passed over. Work that ends after the handler, such
 * as an asset load, captures values and never the context.
 */
#include "first_session/script/ftue_trigger_helpers.h"

#include <fmt/format.h>

#include "cinematics/activity_view/activity_view_scene_loaders.h"
#include "cinematics/activity_view/activity_view_states.h"
#include "cinematics/combat/combat_round_event.h"
#include "components/definitions/buildings.h"
#include "components/definitions/faction.h"
#include "components/definitions/space_nodes.h"
#include "components/definitions/units.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_manager.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "core/crypto.h"
#include "core/error.h"
#include "core/numbers.h"
#include "engine/scene/engine_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "first_session/ftue_helpers.h"
#include "first_session/ftue_service.h"
#include "first_session/script/ftue_train_unit_count_checker.h"
#include "first_session/script/hyperspace_effect_controller.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/threading/main_thread_dispatcher.h"
#include "navigation/sector_map/sector_map_states.h"
#include "screens/base/units/unit_training_data_provider.h"
#include "screens/profile/game_mode_data_provider.h"
#include "screens/shared/world/sector_model.h"
#include "screens/store/inventory_store_data_provider.h"
#include "screens/tasks/tutorial_action_helpers.h"
#include "services/game/guidance/i_tutorial_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/requirements/i_requirements_service.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/space_node_data_service.h"
#include "world/cameras/galaxy_map_camera.h"
#include "world/player_base/building_slots.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_rally.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/ftue_requirements_helpers.h"
#include "world_rules/ftue_script_parameters.h"
#include "world_rules/wire/alliance_fb_builder.h"

namespace Brask::FTUETriggerHelpers {
namespace {

using Parameters = Map<String, String>;
namespace Params = FTUEScriptParameters;

/// What every handler gets.
struct Context {
    // The references are borrowed from the `ResolveTrigger` call and the context lives only as
    // long as the handler runs, so a callback that may run later has to copy what it needs.
    IServiceContext& Services;
    FTUEService& Ftue;
    const Parameters& Parameters;
    // May be null; `Player` then falls back to the session's own player.
    Ref<FTUEPlayerContent> LocalPlayer;

    // The player handed to `ResolveTrigger` wins over the session's own. With neither, the handler
    // ends in an exception, so callers need no null check.
    FTUEPlayerContent& Player() const {
        const auto player = LocalPlayer ? LocalPlayer : Ftue.FtuePlayer();
        if (!player) throw InvalidOperationError("The script needs the local player");
        return *player;
    }
    FTUEGalaxyContent& Galaxy() const {
        const auto galaxy = Ftue.Galaxy();
        if (!galaxy) throw InvalidOperationError("The script needs the local galaxy");
        return *galaxy;
    }
    // Any faction but "Insurgency" gives false, and `GetLocation` then reads the "Dominion"
    // parameters.
    bool Insurgent() const { return Player().Faction == "Insurgency"; }
    const String& Faction() const { return Player().Faction; }
    String Opposing() const { return Faction::GetOpposingFaction(Faction().View()); }
    const String& FactionValue(std::string_view suffix) const {
        return Params::FactionValue(Faction().View(), Parameters, suffix);
    }
    // For parameters that a script may leave out, such as "Narrative" or "ShowEffect"; the caller
    // decides what their absence means.
    std::optional<String> FindFactionValue(std::string_view suffix) const {
        return Params::FindFactionValue(Faction().View(), Parameters, suffix);
    }
    const String& Require(std::string_view key) const { return Params::Require(Parameters, key); }
    const IEntityTemplateProvider& Templates() const { return TemplatesOf(Services); }
    // The suffix names the parameter that holds the sector's template, not the sector. That lets
    // one trigger speak of two sectors, as `createRally` does with "SectorGather" and
    // "SectorTarget".
    Ref<FTUESectorContent> Sector(std::string_view suffix = "Sector") const {
        const String& name = FactionValue(suffix);
        auto sector = Galaxy().GetSectorByTemplate(name);
        if (!sector) throw KeyNotFoundError(Format("The local galaxy has no sector \"{0}\"", name).Str());
        return sector;
    }
    // The node is searched for only within its own sector, so the two suffixes have to come from a
    // matching pair, such as "SectorGather" with "LocationGather".
    Ref<FTUESpaceNodeContent> Node(std::string_view sectorSuffix, std::string_view locationSuffix) const {
        const auto sector = Sector(sectorSuffix);
        const String& name = FactionValue(locationSuffix);
        auto node = sector->GetSpaceNodeByTemplate(name);
        if (!node)
            throw KeyNotFoundError(Format("The sector \"{0}\" has no node \"{1}\"", sector->Template, name).Str());
        return node;
    }
    // `GetLocation` reports a missing node as null; here that becomes an exception, so handlers
    // can use the result unchecked.
    Ref<FTUESpaceNodeContent> Location() const {
        auto node = GetLocation(Insurgent(), Ftue, Parameters);
        if (!node)
            throw KeyNotFoundError(
                Format("The sector \"{0}\" has no node \"{1}\"", FactionValue("Sector"), FactionValue("Location"))
                    .Str());
        return node;
    }
    // The owner is set by the `createRallyOwner` trigger, so a script has to run that one before
    // `createRally` or `spawnRallyOwnerFleet`.
    Ref<FTUEPlayerContent> RallyOwner() const {
        auto owner = Galaxy().RallyOwner;
        if (!owner) throw InvalidOperationError("The script's rally needs its owner first");
        return owner;
    }
};

using Handler = void (*)(const Context&);

/// The inventory store's provider while it is provided.
Ref<InventoryStoreDataProvider> InventoryStore(const Context& c) {
    // Without the providing service the result is null, and the two inventory triggers then do
    // nothing.
    const auto providers = c.Services.TryGetServiceProvider<IUIDataProvidingService>();
    return providers ? providers->GetDataProvider<InventoryStoreDataProvider>() : nullptr;
}

void Navigate(const Context& c, const String& link) {
    c.Services.GetProvider<INavigationFlowService>()->Goto(link);
}

// Turns a lost sector link into an exception, so that callers can read the sector's id or template
// directly.
Ref<FTUESectorContent> SectorOf(const FTUESpaceNodeContent& node) {
    auto sector = node.Sector();
    if (!sector) throw InvalidOperationError("A node of the local galaxy lost its sector");
    return sector;
}

/// Loads an effect asset and hands its copy to `done` once it is loaded; releases the handle after.
void WithLoadedAsset(IServiceContext& services, const String& assetName,
                     std::function<void(const Ref<Engine::SceneObject>&)> done) {
    const auto bundles = services.GetProvider<IAssetBundleManager>();
    const auto handle = bundles->RequestAsset<Engine::SceneObject>(assetName, 0);
    // Without a handle `done` is never called, so callers must not rely on it having run.
    if (!handle) return;
    // Shared by all copies of the callback and still alive after this function returns. Only the
    // first change to `Loaded` gets past it, so the asset is copied once and its handle released
    // once, even if the status is reported again.
    auto finished = std::make_shared<bool>(false);
    handle->AddOnStatusChange([bundles, finished, done](const Ref<IAssetHandle>& changed) {
        if (*finished || changed->Status() != AssetStatus::Loaded) return;
        *finished = true;
        const auto original = changed->Asset().As<Engine::SceneObject>();
        const auto copy = original ? Engine::Instantiate(original) : nullptr;
        if (copy) done(copy);
        // Comes after the copy is made and handed over, since the original is needed until then.
        // It also runs when the asset is not a scene object and `done` was skipped.
        bundles->ReleaseAssetHandle(changed);
    });
}

Ref<GalaxyMapRotator> MapAnchorRotator() {
    const auto anchor = Engine::SceneObject::Find("MapAnchor");
    // Inactive children count too, because `galaxyMapVisuals` switches the rotator's object off
    // and has to find it again to switch it on.
    return anchor ? anchor->GetComponentInChildren<GalaxyMapRotator>(Engine::Include::Inactive) : nullptr;
}

// The same model that the unit count checker polls, so a `setTrainUnitCount` with the checker's
// target ends its wait at the next update.
UIDataKey TrainCountKey() {
    auto key = UIDataKey::CreateDataKey("UnitTraining.BuildShips.NumToTrain");
    return key ? *key : UIDataKey();
}

void SetConflictUI(const Context& c, bool show) {
    const auto entity = c.Services.EntityManager()->GetEntity(c.FactionValue("Sector").View());
    // A sector with no entity has no model to change, so the trigger passes without effect.
    if (!entity) return;
    const auto proxy =
        c.Services.GetProvider<ISharedModelService>()->GetEntityModelProxy<SectorModel>("", entity->UniqueId());
    if (const auto model = proxy ? proxy->TryCastReferencedModel<SectorModel>() : nullptr) model->SetShowUI(show);
    // Disposed whether or not it led to a sector model; the proxy is needed only for this one
    // change.
    if (proxy) proxy->Dispose();
}

void SetAction(const Context& c, bool enabled) {
    const String& action = c.Require("action");
    // "EnterBase" has a second switch, a static flag shared by the whole HUD model, which must
    // follow the action. The flag says disabled, hence the negation. It stays set until another
    // trigger for this action changes it.
    if (action == "EnterBase") HudElementControlModel::ForceBaseButtonDisabled = !enabled;
    c.Services.GetProvider<IUIActionRegistry>()->SetActionContext(
        action.View(), enabled ? ActionContextValue::Valid : ActionContextValue::Invalid);
}

// Makes a fleet of the local player's faction at the node but gives it to the rally owner. The
// owner must exist by then, and a node that makes no fleet is an error, so the result is never
// null.
Ref<FTUEFleet> NPCFleetFor(const Context& c, const Ref<FTUESpaceNodeContent>& node, const String& fleet) {
    auto created = node->CreateNPCFleet(c.Faction(), c.Templates(), GetUnitsFromFleetTemplate(c.Services, fleet));
    if (!created)
        throw InvalidOperationError(Format("The node \"{0}\" made no fleet for the rally", node->Template).Str());
    created->OwnerId = c.RallyOwner()->Id;
    // This mark is how `createRallyOwner` and `moveRallyOwnerFleet` later pick the fleet out of
    // the galaxy's list.
    created->IsRallyFleet = true;
    return created;
}

// The handlers, in the order of `TriggerNames`.
const Handler HANDLERS[] = {
    // spawnFleet
    [](const Context& c) {
        // The fleet fights for the faction opposing the local player. A fleet template that is not
        // found yields an empty unit map here, not an exception.
        c.Location()->CreateNPCFleet(c.Opposing(), c.Templates(),
                                     GetUnitsFromFleetTemplate(c.Services, c.FactionValue("Fleet")));
    },
    // spawnPriorityTarget
    [](const Context& c) { c.Location()->CreatePriorityTargetFleet(c.Templates()); },
    // completeMining
    [](const Context& c) { c.Ftue.CompleteMining(); },
    // startConflict
    [](const Context& c) { c.Sector()->StartConflict(c.Services, c.Ftue); },
    // endConflict
    [](const Context& c) { c.Sector()->EndConflict(c.Services, c.Ftue); },
    // claimPlanet
    [](const Context& c) {
        // Optional: a script with "12" claims at a rate of 12, one without the parameter at 5.
        const auto rate = Params::Find(c.Parameters, "pointRate");
        c.Sector()->ClaimPlanet(c.Services, c.Ftue, c.FactionValue("Location"), rate ? ParseInt(rate->View()) : 5);
    },
    // toggleFreeFleetRush
    [](const Context& c) { c.Ftue.ToggleFreeFleetRush(); },
    // gotoSpaceNode
    [](const Context& c) {
        const auto node = c.Location();
        const auto sector = SectorOf(*node);
        // Links take whole coordinates, and truncation goes toward zero: 12.9 becomes 12 and -12.9
        // becomes -12, not -13.
        const int x = static_cast<int>(ToInt(std::trunc(node->PosX)));
        const int y = static_cast<int>(ToInt(std::trunc(node->PosY)));
        // Picks one of three kinds of link. Another value navigates nowhere, but the location must
        // still resolve, as it is looked up first.
        const String& target = c.Require("target");
        if (target == "selected") {
            Navigate(c, BraskGotoLinkUtils::GetGotoSpaceNodeLink(sector->Id.View(), node->Id.View()));
        } else if (target == "activity") {
            Navigate(c, node->HasFleet("None")
                            ? BraskGotoLinkUtils::GetPriorityTargetViewLink(sector->Id.View(), x, y, node->Id.View())
                            : BraskGotoLinkUtils::GetActivityViewLink(sector->Id.View(), x, y, node->Id.View()));
        } else if (target == "moveTo") {
            Navigate(c, BraskGotoLinkUtils::GetGotoSectorLocationLink(sector->Id.View(), x, y));
        }
    },
    // navigate
    [](const Context& c) { TutorialActionHelpers::ResolveNavigate(c.Services, c.Parameters); },
    // createRallyOwner
    [](const Context& c) {
        const String& name = c.FactionValue("Name");
        const String& avatar = c.FactionValue("Avatar");
        // The "Name" parameter is a localization key and is translated here, while "Avatar" is
        // passed on as it stands.
        const String displayName = c.Services.GetProvider<ILocalizationManager>()->Translate(name.View());
        auto& galaxy = c.Galaxy();
        // Each run makes a player with a new id and replaces the earlier owner. It has to be in
        // place before the alliance message below, which is built from the galaxy.
        galaxy.RallyOwner = FTUEPlayerContent::CreateFakePlayer(NewGuid(), c.Ftue, displayName, avatar);
        // The owner joins the local player's alliance, whose subscription now lists it.
        const auto& player = c.Player();
        c.Ftue.AddAllianceMessage(
            BuildMessage(1024, [&](auto& fbb) { return AllianceFBBuilder::BuildSubscriptions(fbb, galaxy, player); }),
            MessageTypes::AllianceSubscription);
        // Clears away a rally fleet that is still under way. Only the first match is disbanded; a
        // rally fleet without travel info stays.
        for (const auto& fleet : galaxy.Fleets) {
            if (fleet->IsRallyFleet && fleet->TravelInfo) {
                // A reference of its own, because disbanding may take the fleet out of the list
                // that `fleet` points into. The `break` is needed for the same reason: the loop
                // must not go on over a changed list.
                const Ref<FTUEFleet> disbanded = fleet;
                disbanded->Disband();
                break;
            }
        }
    },
    // createRally
    [](const Context& c) {
        // Both nodes and the owner are resolved before the rally is added, so a script that names
        // a missing one throws while the galaxy is still unchanged.
        const auto gather = c.Node("SectorGather", "LocationGather");
        const auto target = c.Node("SectorTarget", "LocationTarget");
        const auto owner = c.RallyOwner();
        auto rally = Make<FTUERally>();
        rally->CreateNew(c.Ftue, gather, target);
        c.Galaxy().AddRally(rally);
        const auto fleet = NPCFleetFor(c, gather, c.FactionValue("Fleet"));
        // The fleet is registered twice, with its owner and with the rally, since each keeps its
        // own fleets.
        owner->AddFleet(fleet);
        rally->AddFleet(fleet);
    },
    // gotoFleet
    [](const Context& c) {
        // Only the first travelling fleet is shown. With none under way, or one without a
        // destination, the view stays where it is.
        const auto travelling = c.Player().GetTravellingFleets();
        if (travelling.empty()) return;
        const auto& fleet = travelling.front();
        const auto destination = fleet->TravelInfo ? fleet->TravelInfo->Destination() : nullptr;
        if (!destination) return;
        const auto key = fleet->TravelInfo->GetCurrentPositionKey(c.Ftue.CurrentTime());
        // Without a position for the current time the link carries 0, 0, but it still names the
        // fleet by its id.
        const float x = key && key->Position ? key->Position->X : 0;
        const float y = key && key->Position ? key->Position->Y : 0;
        Navigate(c, BraskGotoLinkUtils::GetSectorFleetInspectionLink(SectorOf(*destination)->Id.View(),
                                                                     fleet->Id.View(), x, y));
    },
    // launchRally
    [](const Context& c) {
        // Acts on the first rally in the list, or on none when it is empty. The temporary `Ref`
        // keeps the rally alive during the call, even if launching takes it out of the list.
        if (const auto& rallies = c.Galaxy().RallyList; !rallies.empty()) Ref(rallies.front())->LaunchRally();
    },
    // disbandRally
    [](const Context& c) {
        // Held by a temporary `Ref` for the call, as disbanding may remove the rally from the list
        // that owns it.
        if (const auto& rallies = c.Galaxy().RallyList; !rallies.empty()) Ref(rallies.front())->Disband();
    },
    // disableInput
    [](const Context& c) { TutorialActionHelpers::ResolveDisableInput(c.Services); },
    // enableInput
    [](const Context& c) { TutorialActionHelpers::ResolveEnableInput(c.Services); },
    // advanceTutorial
    [](const Context& c) {
        const String& tutorial = c.Require("tutorial");
        const auto tutorials = c.Services.GetProvider<ITutorialService>();
        // The action names no tutorial, so it is triggered only while the named one is showing. In
        // any other case that tutorial is cancelled by name, which leaves a different one on
        // screen alone.
        if (tutorials->IsShowingTutorial(tutorial)) {
            c.Services.GetProvider<IUIActionRegistry>()->TriggerAction("AdvanceTutorial");
        } else {
            tutorials->CancelTutorial(tutorial);
        }
    },
    // rushFleet
    [](const Context& c) {
        // Rushes the first travelling fleet only; with none under way there is nothing to do.
        const auto travelling = c.Player().GetTravellingFleets();
        if (!travelling.empty()) c.Ftue.FleetHelpers()->RushFleet(EntityId(travelling.front()->Id));
    },
    // enableSectorOverview
    [](const Context& c) { c.Player().SectorOverviewEnabled = true; },
    // relocate
    [](const Context& c) { c.Player().Relocate(c.Location()); },
    // disbandPlayerFleet
    [](const Context& c) {
        // Lands the first active fleet only. The `Ref` keeps it alive should landing drop it from
        // `ActiveFleets`.
        if (const auto& fleets = c.Player().ActiveFleets; !fleets.empty()) Ref(fleets.front())->LandInBase();
    },
    // spawnPlayerFleet
    [](const Context& c) { c.Ftue.SpawnPlayerFleet(c.FactionValue("Fleet")); },
    // hyperspaceToSpaceNode
    [](const Context& c) {
        const auto node = c.Location();
        // The map's second coordinate becomes Z: a node at (3, 7) gives (3, 0, 7). The vector is
        // captured by value, because the effect may finish loading after this handler has
        // returned.
        const Vector3 position{node->PosX, 0, node->PosY};
        WithLoadedAsset(c.Services, c.Require("effect"), [position](const Ref<Engine::SceneObject>& effect) {
            // The position is set before the effect is activated, so the controller has it from
            // its first active moment. The copy may still be inactive here, hence the search
            // through inactive objects.
            if (const auto controller =
                    effect->GetComponentInChildren<HyperspaceEffectController>(Engine::Include::Inactive))
                controller->CamPos = position;
            effect->SetActive(true);
        });
    },
    // gotoBuilding
    [](const Context& c) { TutorialActionHelpers::ResolveGotoBuilding(c.Services, c.Parameters); },
    // enterShipyard
    [](const Context& c) {
        // Static state for the training screen, so it has to be set before the action that enters
        // the screen is triggered.
        UnitTrainingModel::SetInitialUnit(c.FactionValue("Unit"));
        c.Services.GetProvider<IUIActionRegistry>()->TriggerAction("EnterTrainUnits");
    },
    // triggerAction
    [](const Context& c) { TutorialActionHelpers::ResolveTriggerAction(c.Services, c.Parameters); },
    // gotoBuildingSlot
    [](const Context& c) {
        const auto type = ParseEnum<BuildingType>(c.Require("buildingType").View());
        // A misspelt type stops the script here, before any navigation takes place.
        if (!type) throw FormatError(Format("\"{0}\" is no building type", c.Require("buildingType")).Str());
        Navigate(c, BraskGotoLinkUtils::GetSlotRedirectLink(*type));
    },
    // gotoBasePosition
    [](const Context& c) {
        Navigate(c, BraskGotoLinkUtils::GetMoveToBasePosition(ParseInt(c.FactionValue("X").View()),
                                                              ParseInt(c.FactionValue("Y").View())));
    },
    // toggleShowPinnedTask
    [](const Context& c) { c.Ftue.ToggleShowPinnedTask(); },
    // selectInventoryItem
    [](const Context& c) {
        if (const auto store = InventoryStore(c)) store->SelectFirstItem();
    },
    // useInventoryItem
    [](const Context& c) {
        // Works on the store's current selection, so a script runs `selectInventoryItem` before
        // this trigger.
        if (const auto store = InventoryStore(c)) store->UseSelectedItem();
    },
    // selectSector
    [](const Context& c) {
        const auto entities = c.Services.EntityManager()->GetEntitiesWithTemplate(c.FactionValue("Sector").View());
        if (entities.empty()) return;
        const auto data = entities.front()->Current<SceneObjectData>();
        const auto camera = GalaxyMapCamera::Active();
        // Selection goes by scene object, so it needs both the sector's object and an active map
        // camera. If either is missing, the trigger passes without effect.
        if (data && data->SceneObject && camera) camera->SelectSectorByObject(data->SceneObject);
    },
    // setBattleLength
    [](const Context& c) { c.Player().BattleLength = Params::RequireLong(c.Parameters, "length"); },
    // setTutorialGameObject
    [](const Context& c) {
        const String& target = c.Require("target");
        const auto tutorials = c.Services.GetProvider<ITutorialService>();
        if (target == "buildingSlot") {
            const auto type = ParseEnum<BuildingType>(c.Require("buildingType").View());
            if (!type) throw FormatError(Format("\"{0}\" is no building type", c.Require("buildingType")).Str());
            // Keeps its -1 if no slot qualifies, as `GetBuildingSlotGameObject` writes the id only
            // when it picks one.
            int32_t slotId = -1;
            const auto slot = GetBuildingSlotGameObject(c.Services, *type, &slotId);
            tutorials->SetTutorialGameObject(slot);
            // The object decides, not the id: a slot can be picked, and its id written, although
            // no scene object belongs to it. In that case no target slot is passed on.
            c.Ftue.SetTutorialTargetSlot(slot ? std::optional<int32_t>(slotId) : std::nullopt, slot);
            c.Ftue.CheckRequirements = true;
        } else if (target == "fleet") {
            tutorials->SetTutorialGameObjectName("button");
        }
    },
    // spaceNodeEffect
    [](const Context& c) {
        const auto node = c.Location();
        const String& effect = c.FactionValue("Effect");
        // Qualified, because this namespace has a `ParseFloat` of its own with other parameters,
        // which hides the one in `Brask`.
        const float seconds = Brask::ParseFloat(c.Require("effectTime").View());
        const auto entity = c.Services.EntityManager()->GetEntity(EntityId(node->Id));
        const auto data = entity ? entity->Current<SceneObjectData>() : nullptr;
        if (!data || !data->SceneObject) return;
        // Weak, because the node's scene object may be destroyed while the effect loads, and a
        // waiting callback should not keep it alive.
        const WeakRef<Engine::SceneObject> parent = data->SceneObject;
        WithLoadedAsset(c.Services, effect, [parent, seconds](const Ref<Engine::SceneObject>& instance) {
            const auto host = parent.Lock();
            // Keeps the copy's local placement, so it appears relative to the node. If the node's
            // object is gone, the copy is shown without a parent.
            if (host) instance->SetParent(host, Engine::Keep::Local);
            instance->SetActive(true);
            const WeakRef<Engine::SceneObject> weak = instance;
            // The delay starts when the copy is shown, not when the trigger runs, so loading time
            // does not shorten the effect: with an `effectTime` of 2 it stays for two seconds
            // after activation.
            MainThreadDispatcher::QueueOnMainThread(
                [weak] {
                    // The copy may already have gone, for instance together with its parent, so
                    // both the reference and the destroyed state are checked first.
                    if (const auto alive = weak.Lock(); alive && !alive->IsDestroyed()) Engine::DestroyNow(alive);
                },
                seconds);
        });
    },
    // galaxyMapVisuals
    [](const Context& c) {
        const auto show = c.FindFactionValue("ShowEffect");
        const auto hide = c.FindFactionValue("HideEffect");
        // Required, and compared exactly: "true" shows the map, while any other text, "True" or
        // "1" included, hides it.
        const bool showMap = c.Require("showMap") == "true";
        if (const auto rotator = MapAnchorRotator()) rotator->GetSceneObject()->SetActive(showMap);
        if (show && !show->IsNullOrEmpty()) {
            const String name = *show;
            // The copy takes the asset's name, so that a later trigger can give the same text as
            // "HideEffect" and find it.
            WithLoadedAsset(c.Services, name,
                            [name](const Ref<Engine::SceneObject>& instance) { instance->SetName(name); });
        }
        if (hide && !hide->IsNullOrEmpty()) {
            // Removes the first object found under that name; finding none is no error, so hiding
            // an effect twice does no harm.
            if (const auto shown = Engine::SceneObject::Find(hide->View())) Engine::DestroyNow(shown);
        }
    },
    // disableAction
    [](const Context& c) { SetAction(c, false); },
    // enableAction
    [](const Context& c) { SetAction(c, true); },
    // trainUnitCount
    [](const Context& c) {
        // Nothing is kept here: `Start` puts the checker into the shared list, which owns it until
        // it stops.
        Make<FTUETrainUnitCountChecker>(c.Services, c.Require("playerHistoryEvent"),
                                        Params::RequireInt(c.Parameters, "count"))
            ->Start();
    },
    // setTrainUnitCount
    [](const Context& c) {
        const int32_t count = Params::RequireInt(c.Parameters, "count");
        const auto providers = c.Services.GetProvider<IUIDataProvidingService>();
        // The model may not exist, for example while the training screen provides none; the count
        // is then dropped, not kept for later.
        if (const auto model = providers->TryGetModel<BoundedNumberModel>(TrainCountKey()))
            model->SetCurrentValue(count);
    },
    // spawnRallyOwnerFleet
    [](const Context& c) { NPCFleetFor(c, c.Location(), c.FactionValue("Fleet")); },
    // moveRallyOwnerFleet
    [](const Context& c) {
        const auto location = c.Location();
        // A copy of the list, because sending a fleet off may change the galaxy's list during the
        // loop.
        const auto fleets = c.Galaxy().Fleets;
        for (const auto& fleet : fleets) {
            // Sends every rally fleet in the galaxy, whichever owner it has, and leaves the others
            // where they are.
            if (fleet->IsRallyFleet) fleet->SendFleet(location);
        }
    },
    // adjustGalaxyMapCamera
    [](const Context& c) {
        const auto rotator = MapAnchorRotator();
        if (!rotator) return;
        const auto faction = c.Faction().View();
        // Each default is the value now in use, so a script can change the zoom alone: a parameter
        // that is missing or not a number leaves its setting as it was.
        rotator->SetRotation(ParseFloat(c.Parameters, Params::FactionKey(faction, "Rotation"), rotator->Rotation()));
        rotator->SetForwardComp(
            ParseFloat(c.Parameters, Params::FactionKey(faction, "ForwardComp"), rotator->ForwardComp()));
        if (const auto camera = rotator->GalaxyCamera) {
            // The distance has to be set first, since the zoom level is then based on it and the
            // percentage is refreshed last.
            camera->SetDistance(ParseFloat(c.Parameters, Params::FactionKey(faction, "Zoom"), camera->Distance()));
            camera->SetZoomLevelBasedOnDistance();
            camera->UpdateZoomPercent();
        }
    },
    // toggleShowVideo
    [](const Context& c) { c.Ftue.ToggleShowVideo(); },
    // movePlayerFleet
    [](const Context& c) {
        const auto location = c.Location();
        // Copied, so that sending a fleet cannot disturb the loop if it changes `ActiveFleets`.
        const auto fleets = c.Player().ActiveFleets;
        for (const auto& fleet : fleets) fleet->SendFleet(location);
    },
    // enterActivityView
    [](const Context& c) {
        const auto node = c.Location();
        // The active node and the loader's data are both set before the navigation request at the
        // end, so the new view does not start out with those of an earlier node.
        c.Services.GetProvider<IActiveSectorService>()->SetSpaceNodeId(EntityId(node->Id));
        const auto navigation = c.Services.GetProvider<INavigationService>();
        const auto entity = c.Services.EntityManager()->GetEntity(EntityId(node->Id));
        const auto definition = entity ? entity->Current<SpaceNodeDefinitionData>() : nullptr;
        const auto root = navigation->GetActiveNavigationState<SectorMapRootNavState>();
        // There is a loader to fill only while the sector map's root state is active. If the
        // node's definition is missing, the loader gets null node data but still the sector's
        // template.
        if (const auto loader = root ? LightweightSceneLoaderOf(*root) : nullptr) {
            loader->UpdateData(
                definition ? c.Services.GetProvider<ISpaceNodeDataService>()->GetSpaceNodeData(definition) : nullptr,
                SectorOf(*node)->Template);
        }
        navigation->HandleNavigationRequest("enter_activity_view");
    },
    // endCombat
    [](const Context& c) { c.Location()->StopBattle(); },
    // triggerArrivalCinematic
    [](const Context& c) {
        auto arrival = Make<CombatRoundEventDescription>();
        arrival->Verb = CombatEventVerb::Arrived;
        const auto amount = Params::Find(c.Parameters, "amount");
        // A script without "amount" announces a single arrival.
        arrival->SubjectAmount = amount ? ParseDouble(amount->View()) : 1;
        arrival->SubjectTemplate = c.FactionValue("ShipTemplate");
        arrival->OtherTemplate = String("");
        const auto faction = Params::Find(c.Parameters, "faction");
        // "faction" and "otherFaction" are plain keys, the same for both player factions, unlike
        // "ShipTemplate", which is read per faction.
        arrival->SubjectFaction = faction ? *faction : c.Faction();
        const auto otherFaction = Params::Find(c.Parameters, "otherFaction");
        // The default opposes the local player's faction, whatever "faction" says, so a script
        // that changes one side should look at the other too.
        arrival->OtherFaction = otherFaction ? *otherFaction : c.Opposing();
        const auto view =
            c.Services.GetProvider<INavigationService>()->GetActiveNavigationState<ActivityViewNavState>();
        // Outside the activity view the event is dropped, so the script has to be in that view
        // before this trigger.
        if (view) view->SetNextCombatMajorEvent(arrival);
    },
    // setCombatCinematicsData
    [](const Context& c) {
        c.Ftue.SetFTUECombatCinematicsConfig(c.Require("config"));
        const auto narrative = c.FindFactionValue("Narrative");
        // Written even when the script names no narrative, so that one set by an earlier trigger
        // does not carry over to this config.
        c.Ftue.SetFTUECombatCinematicsNarrative(narrative ? *narrative : String());
    },
    // setConflictEndTime
    [](const Context& c) {
        c.Sector()->SetConflictEndTime(c.Ftue, Params::RequireInt(c.Parameters, "endOffsetSeconds"));
    },
    // setConflictScore
    [](const Context& c) {
        c.Sector()->SetConflictScore(c.Services, c.Ftue, Params::RequireInt(c.Parameters, "newScore"));
    },
    // disableConflictUI
    [](const Context& c) { SetConflictUI(c, false); },
    // enableConflictUI
    [](const Context& c) { SetConflictUI(c, true); },
    // saveState
    [](const Context& c) { c.Ftue.SaveFTUEState(); },
};

// Maps each name to its position in `TriggerNames`, which is also its handler's position:
// "completeMining" is third, gets 2, and so runs `HANDLERS[2]`. Built on first use and then only
// read.
const Map<String, size_t>& NameTable() {
    static const Map<String, size_t> table = [] {
        Map<String, size_t> names;
        const auto& list = TriggerNames();
        for (size_t i = 0; i < list.size(); ++i) names.Set(String(list[i]), i);
        return names;
    }();
    return table;
}

}  // namespace

// The names that scripts use, and the order that `HANDLERS` follows. Moving a name without moving
// its handler makes both names run the wrong code, so a change here goes with the same change
// there.
const std::vector<std::string_view>& TriggerNames() {
    static const std::vector<std::string_view> names = {
        "spawnFleet",
        "spawnPriorityTarget",
        "completeMining",
        "startConflict",
        "endConflict",
        "claimPlanet",
        "toggleFreeFleetRush",
        "gotoSpaceNode",
        "navigate",
        "createRallyOwner",
        "createRally",
        "gotoFleet",
        "launchRally",
        "disbandRally",
        "disableInput",
        "enableInput",
        "advanceTutorial",
        "rushFleet",
        "enableSectorOverview",
        "relocate",
        "disbandPlayerFleet",
        "spawnPlayerFleet",
        "hyperspaceToSpaceNode",
        "gotoBuilding",
        "enterShipyard",
        "triggerAction",
        "gotoBuildingSlot",
        "gotoBasePosition",
        "toggleShowPinnedTask",
        "selectInventoryItem",
        "useInventoryItem",
        "selectSector",
        "setBattleLength",
        "setTutorialGameObject",
        "spaceNodeEffect",
        "galaxyMapVisuals",
        "disableAction",
        "enableAction",
        "trainUnitCount",
        "setTrainUnitCount",
        "spawnRallyOwnerFleet",
        "moveRallyOwnerFleet",
        "adjustGalaxyMapCamera",
        "toggleShowVideo",
        "movePlayerFleet",
        "enterActivityView",
        "endCombat",
        "triggerArrivalCinematic",
        "setCombatCinematicsData",
        "setConflictEndTime",
        "setConflictScore",
        "disableConflictUI",
        "enableConflictUI",
        "saveState",
    };
    // Checks the number of handlers, not their order or the length of the name list. A new trigger
    // needs an entry at the same position in both lists and a new number here.
    static_assert(std::size(HANDLERS) == 54);
    return names;
}

// Runs the triggers in list order, so later ones can build on earlier ones, such as a rally on its
// owner. An exception ends the run: triggers after it are skipped, and the effects of those before
// it remain.
void ResolveTriggers(IServiceContext& services, FTUEService& ftueService,
                     const std::vector<Ref<TaskFtueTriggerData>>& triggers, const Ref<FTUEPlayerContent>& player) {
    for (const auto& trigger : triggers) {
        // An empty entry is reported like an unknown type, with no name to add to the message.
        if (!trigger) throw ArgumentError("Unknown trigger type: ");
        ResolveTrigger(services, ftueService, *trigger, player);
    }
}

// Looks up the handler by type and runs it at once. `player` may be null, which makes the handler
// use the session's player.
void ResolveTrigger(IServiceContext& services, FTUEService& ftueService, const TaskFtueTriggerData& trigger,
                    const Ref<FTUEPlayerContent>& player) {
    // A null type skips the lookup and ends in the same error as an unknown name.
    const size_t* index = trigger.Type.IsNull() ? nullptr : NameTable().Find(trigger.Type);
    if (!index) throw ArgumentError(Format("Unknown trigger type: {0}", trigger.Type).Str());
    // Keeps the service alive until the handler returns, even if the handler's work makes others
    // let go of it.
    const Ref<FTUEService> keep(&ftueService);
    HANDLERS[*index](Context{services, ftueService, trigger.Parameters, player});
}

// Finds the node named by the faction's "Sector" and "Location" parameters. Null means only that
// the sector has no such node; a missing galaxy or sector throws. It needs no `Context`, so it can
// be called without a player at hand.
Ref<FTUESpaceNodeContent> GetLocation(bool insurgent, FTUEService& ftueService, const Map<String, String>& parameters) {
    const auto galaxy = ftueService.Galaxy();
    if (!galaxy) throw InvalidOperationError("The script needs the local galaxy");
    const std::string_view faction = insurgent ? "Insurgency" : "Dominion";
    const String& sectorName = Params::FactionValue(faction, parameters, "Sector");
    const auto sector = galaxy->GetSectorByTemplate(sectorName);
    if (!sector) throw KeyNotFoundError(Format("The local galaxy has no sector \"{0}\"", sectorName).Str());
    return sector->GetSpaceNodeByTemplate(Params::FactionValue(faction, parameters, "Location"));
}

Map<String, int64_t> GetUnitsFromFleetTemplate(IServiceContext& services, const String& fleet) {
    Map<String, int64_t> units;
    const auto definition = TemplatesOf(services).FindData<FleetDefinitionData>(fleet);
    // An unknown fleet gives an empty map, so a caller that needs units has to check for that.
    if (!definition) return units;
    for (const auto& unit : definition->Units) {
        // The map holds one amount per item, so a fleet that lists an item with 3 and again with 2
        // has no clear result and is refused, neither summed nor overwritten.
        if (units.Find(unit->Item))
            throw ArgumentError(Format("The fleet \"{0}\" lists \"{1}\" twice", fleet, unit->Item).Str());
        units.Set(unit->Item, unit->Amount);
    }
    return units;
}

// Looks for a slot that is unfilled, not disabled and fit for the building type, and returns its
// scene object, with the id in `slotId` if that is given. When no slot qualifies, the result is
// null and `slotId` is left untouched.
Ref<Engine::SceneObject> GetBuildingSlotGameObject(IServiceContext& services, BuildingType buildingType,
                                                   int32_t* slotId) {
    const auto slots = services.EntityManager()->GetEntitiesWithData<BuildingSlotDefinitionData>();
    const auto manager = Engine::Scenes::FindComponent<BuildingSlotManager>();
    const auto base = services.GetProvider<IPlayerBaseUtilityService>();
    const auto requirements = services.GetProvider<IRequirementsService>();
    int best = 2147483647;
    Ref<Engine::SceneObject> chosen;
    bool any = false;
    for (const auto& entity : slots) {
        const auto definition = entity->Current<BuildingSlotDefinitionData>();
        if (!definition || !definition->SlotData) continue;
        const int id = definition->SlotData->Id;
        if (base->IsBuildingSlotFilled(id) || !base->DoesSlotSupportBuildingType(id, buildingType) ||
            base->IsBuildingSlotDisabled(id))
            continue;
        const int distance = requirements->Distance(definition->SlotData->Requirements);
        // The first usable slot is a provisional choice; a later one replaces it only with a
        // smaller distance that is not negative. Distances of 4, -1 and 2 pick the first slot,
        // pass over the second and end with the third. On a tie the earlier slot stays.
        if (!any || (distance >= 0 && distance < best)) {
            any = true;
            best = distance;
            // The slot's id doubles as its index in the manager's list, so it is checked against
            // both ends. With no manager or an id outside the list, the slot remains chosen but
            // has no object.
            chosen = manager && id >= 0 && id < CountOf(manager->BuildingSlotGameObjects)
                         ? manager->BuildingSlotGameObjects.at(static_cast<size_t>(id))
                         : nullptr;
            if (slotId) *slotId = id;
        }
    }
    return chosen;
}

// Never fails: a missing key and text that is not a number both give the default. With a default
// of 1.5, "2" gives 2, while "abc" gives 1.5.
float ParseFloat(const Map<String, String>& parameters, const String& key, float defaultValue) {
    const String* text = parameters.Find(key);
    if (!text) return defaultValue;
    return TryParseFloat(text->View()).value_or(defaultValue);
}

}  // namespace Brask::FTUETriggerHelpers
