/*
 * Decides whether the objectives and slot rules of the first session are met, counts progress on
 * tracked ones and builds the links that lead to them. EvaluateObjective hands script-defined
 * kinds to EvaluateCustomObjective, which reads the live state of player, galaxy and navigation.
 * Some conditions, such as a delay, ask through SetCheckRequirements to be evaluated again in the
 * next frame. Training and mining arrive instead through OnUnitTrained and OnResourceMined, which
 * add to the jobs' tracked amounts. Evaluation throws when the player or galaxy it needs is
 * missing.
 */
#include "world_rules/ftue_requirements_helpers.h"

#include "components/definitions/buildings.h"
#include "components/definitions/faction.h"
#include "contracts/first_session/i_ftue_service.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/world/i_game_camera.h"
#include "core/error.h"
#include "core/numbers.h"
#include "foundation/service_context.h"
#include "world_rules/content/ftue_building.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_faction_fleets.h"
#include "world_rules/content/ftue_fleet.h"
#include "world_rules/content/ftue_fleet_travel.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"
#include "world_rules/ftue_script_parameters.h"

namespace Brask::FTUERequirementsHelpers {
namespace {

// The order must match CustomObjectiveNames entry for entry, since CustomTable turns a name's
// index into the enumerator. A kind added to one list only, or at another place, would make names
// run the wrong check.
enum class Custom {
    DestroyFleet,
    DestroyPriorityTarget,
    SendFleet,
    FleetStationed,
    RecallFleet,
    EnterTrainUnit,
    FleetReturned,
    EndFtue,
    CreateFleet,
    EnterConflictSector,
    EnterBase,
    Delay,
    WaitForSectorLoaded,
    ConflictEnd,
};

/// Where the first session's script says the player is; a host of the world without the script has no screens.
IFTUEScript::Navigation ContextOf(IFTUEWorldHost& host) {
    const auto script = host.Script();
    return script ? script->CurrentNavigation() : IFTUEScript::Navigation();
}

// For evaluation, where a missing player is an error; OnUnitTrained and OnResourceMined ask the
// host themselves and return quietly instead.
FTUEPlayerContent& PlayerOf(IFTUEWorldHost& host) {
    const auto player = host.FtuePlayer();
    if (!player) throw InvalidOperationError("The first session's objectives need the local player");
    return *player;
}

FTUEGalaxyContent& GalaxyOf(IFTUEWorldHost& host) {
    const auto galaxy = host.Galaxy();
    if (!galaxy) throw InvalidOperationError("The first session's objectives need the local galaxy");
    return *galaxy;
}

/// The node named by "sector" and "location"; a name that resolves to nothing is a script error.
Ref<FTUESpaceNodeContent> RequireNode(IFTUEWorldHost& host, const Map<String, String>& parameters) {
    const String& sectorTemplate = FTUEScriptParameters::Require(parameters, "sector");
    const String& nodeTemplate = FTUEScriptParameters::Require(parameters, "location");
    const auto sector = GalaxyOf(host).GetSectorByTemplate(sectorTemplate);
    if (!sector) throw KeyNotFoundError(Format("The local galaxy has no sector \"{0}\"", sectorTemplate).Str());
    auto node = sector->GetSpaceNodeByTemplate(nodeTemplate);
    if (!node)
        throw KeyNotFoundError(Format("The sector \"{0}\" has no node \"{1}\"", sectorTemplate, nodeTemplate).Str());
    return node;
}

Ref<FTUESectorContent> RequireSectorOf(const FTUESpaceNodeContent& node) {
    auto sector = node.Sector();
    if (!sector) throw InvalidOperationError("A node of the local galaxy lost its sector");
    return sector;
}

const Map<String, Custom>& CustomTable() {
    static const Map<String, Custom> table = [] {
        Map<String, Custom> names;
        const auto& list = CustomObjectiveNames();
        // The index is the enumerator: "destroyFleet" is entry 0 and becomes DestroyFleet, "delay"
        // is entry 11 and becomes Delay.
        for (size_t i = 0; i < list.size(); ++i) names.Set(String(list[i]), static_cast<Custom>(i));
        return names;
    }();
    return table;
}

// Having no active camera or no touch camera counts as standing still.
bool IsCameraAnimating() {
    const auto active = IGameCamera::Active();
    const auto touchCamera = active ? active->GetTouchCamera() : nullptr;
    return touchCamera && touchCamera->IsAnimating();
}

/// The building type of a template, or none for a template that is not a building.
std::optional<BuildingType> TypeOf(IServiceContext& services, const String& buildingTemplate) {
    const auto definition = TemplatesOf(services).FindData<BuildingDefinitionData>(buildingTemplate);
    if (!definition) return std::nullopt;
    return definition->BuildingType;
}

}  // namespace

const std::vector<std::string_view>& CustomObjectiveNames() {
    static const std::vector<std::string_view> names = {
        "destroyFleet",        "destroyPriorityTarget", "sendFleet",     "fleetStationed",
        "recallFleet",         "enterTrainUnit",        "fleetReturned", "end_ftue",
        "createFleet",         "enterConflictSector",   "enterBase",     "delay",
        "waitForSectorLoaded", "conflictEnd",
    };
    return names;
}

bool EvaluateObjective(IServiceContext& services, IFTUEWorldHost& ftueService, const JobObjectiveDefinitionData& jobDef,
                       const FTUETrackedObjective* trackedObjective, int64_t startTime) {
    switch (jobDef.ObjectiveType) {
        case ObjectiveType::TrainUnits: {
            // Missing objective data makes the target 0, yet a tracked objective is still needed
            // to meet it.
            const int64_t target = jobDef.TrainUnitsObjective ? jobDef.TrainUnitsObjective->Amount : 0;
            return trackedObjective && trackedObjective->Amount >= target;
        }
        case ObjectiveType::CreateBuilding:
            if (!jobDef.CreateBuildingObjective) throw KeyNotFoundError("A create-building objective has no building");
            return EvaluateBuildingAmountRule(services, ftueService, jobDef.CreateBuildingObjective->BuildingType, 1);
        case ObjectiveType::EnterState:
            return jobDef.EnterStateObjective && ContextOf(ftueService).State == jobDef.EnterStateObjective->State;
        case ObjectiveType::ViewDialogue:
            return jobDef.ViewDialogueObjective &&
                   PlayerOf(ftueService)
                       .HasEventHistory(PlayerHistoryEvent::Tutorial, jobDef.ViewDialogueObjective->PlayerHistoryEvent);
        case ObjectiveType::OfflineFtueCustom:
            return EvaluateCustomObjective(ftueService, jobDef.OfflineFtueCustomObjective.Get(), startTime);
        // These types are known but count as unmet, whatever the player did; a type not listed
        // throws instead.
        case ObjectiveType::MineResources:
        case ObjectiveType::UpgradeBuilding:
        case ObjectiveType::CombatResources:
        case ObjectiveType::HullPointsRepair:
        case ObjectiveType::DefeatPriorityTarget:
        case ObjectiveType::RecruitCommanders:
        case ObjectiveType::JoinAlliance:
        case ObjectiveType::CombatDamage:
        case ObjectiveType::CompleteOperations:
        case ObjectiveType::EarnContribution:
        case ObjectiveType::CollectMaterials: return false;
        default:
            throw OutOfRangeError(Format("The first session cannot evaluate objectives of type {0}",
                                         static_cast<int>(jobDef.ObjectiveType))
                                      .Str());
    }
}

bool EvaluateCustomObjective(IFTUEWorldHost& ftueService, const OfflineFtueCustomObjectiveData* customObjective,
                             int64_t startTime) {
    const String type = customObjective ? customObjective->Type : String();
    // A null type is kept from the lookup and ends in the same error as an unknown name. Past the
    // check below customObjective is set, because without one no name is found.
    const Custom* kind = type.IsNull() ? nullptr : CustomTable().Find(type);
    if (!kind) throw ArgumentError(Format("Unhandled custom objective type: {0}", type).Str());
    const auto& parameters = customObjective->Parameters;
    const auto context = ContextOf(ftueService);

    switch (*kind) {
        case Custom::DestroyFleet: {
            const auto opposing = Faction::GetOpposingFaction(PlayerOf(ftueService).Faction.View());
            // Met as soon as the node has no opposing fleet, also when none was there to begin
            // with. A sector or node name that does not resolve throws.
            return !RequireNode(ftueService, parameters)->HasFleet(opposing);
        }
        case Custom::DestroyPriorityTarget: return !RequireNode(ftueService, parameters)->HasFleet("None");
        case Custom::SendFleet: {
            const auto fleets = RequireNode(ftueService, parameters)->GetFactionFleets(PlayerOf(ftueService).Faction);
            if (!fleets) return false;
            // The entry holds the whole faction's fleets, so fleets on their way that are not the
            // player's are filtered out by IsPlayerFleet.
            return std::any_of(fleets->EnrouteFleets.begin(), fleets->EnrouteFleets.end(),
                               [](const auto& fleet) { return fleet->IsPlayerFleet; });
        }
        case Custom::FleetStationed: {
            // Unlike in the checks above, a sector or node that is not found means unmet rather
            // than an error. The "location" parameter is required only once the sector is found.
            const auto sector =
                GalaxyOf(ftueService).GetSectorByTemplate(FTUEScriptParameters::Require(parameters, "sector"));
            const auto node =
                sector ? sector->GetSpaceNodeByTemplate(FTUEScriptParameters::Require(parameters, "location"))
                       : nullptr;
            if (!node) return false;
            const auto stationed = PlayerOf(ftueService).GetStationedFleets();
            // Fleets carry the node's id while the script names its template, hence the lookup
            // first.
            return std::any_of(stationed.begin(), stationed.end(),
                               [&](const auto& fleet) { return fleet->StationedLocationId == node->Id; });
        }
        case Custom::RecallFleet: {
            const auto& fleets = PlayerOf(ftueService).ActiveFleets;
            // Looks at the first active fleet only. Having no active fleet counts as met, so a
            // fleet that is already home does not block the step.
            return fleets.empty() || fleets.front()->IsRecalled;
        }
        case Custom::EnterTrainUnit:
            // The "unit" parameter is read only while the menu is open, so its absence throws only
            // then.
            return context.State == "TrainUnitsMenu" &&
                   context.SelectedUnit == FTUEScriptParameters::Require(parameters, "unit");
        case Custom::FleetReturned: return PlayerOf(ftueService).ActiveFleets.empty();
        case Custom::EndFtue:
            // Evaluating this kind is what ends the session: the call is made here and the
            // objective itself never counts as met. Each further evaluation makes the call again.
            if (const auto script = ftueService.Script()) script->EndFTUE();
            return false;
        case Custom::CreateFleet: return !PlayerOf(ftueService).ActiveFleets.empty();
        case Custom::EnterConflictSector: {
            // With no sector in the navigation the galaxy is not asked for, and so not required
            // either.
            const auto sector =
                context.Sector.IsNullOrEmpty() ? nullptr : GalaxyOf(ftueService).GetSector(context.Sector);
            return sector && context.State == FTUEScriptParameters::Require(parameters, "state") &&
                   sector->Template == FTUEScriptParameters::Require(parameters, "sector");
        }
        case Custom::EnterBase:
            if (context.State == "DefaultBase" && IsCameraAnimating()) {
                ftueService.SetCheckRequirements();
                return true;
            }
            return false;
        case Custom::Delay: {
            // The wait is in milliseconds, as the clock counts them: a start at 1000 with a "time"
            // of 2500 is met from 3500 on, that moment included.
            const int64_t wait = ParseLong(FTUEScriptParameters::Require(parameters, "time").View());
            if (ftueService.CurrentTime() >= WrappingAdd(startTime, wait)) return true;
            // The answer changes with the clock alone, so the next frame is asked to evaluate
            // again.
            ftueService.SetCheckRequirements();
            return false;
        }
        case Custom::WaitForSectorLoaded:
            if (context.State == "DefaultSectorMap") return true;
            ftueService.SetCheckRequirements();
            return false;
        case Custom::ConflictEnd: {
            // The sector is chosen by the player's faction, so the two sides can wait for
            // different conflicts.
            const String sectorTemplate =
                FTUEScriptParameters::FactionValue(PlayerOf(ftueService).Faction, parameters, "Sector");
            const auto sector =
                sectorTemplate.IsNullOrEmpty() ? nullptr : GalaxyOf(ftueService).GetSectorByTemplate(sectorTemplate);
            // A sector that is not found or has no conflict counts as unfinished and is looked at
            // again in the next frame.
            if (sector && sector->Conflict && sector->IsConflictFinished(ftueService)) return true;
            ftueService.SetCheckRequirements();
            return false;
        }
    }
    return false;
}

bool EvaluateRequirement(IServiceContext& services, IFTUEWorldHost& ftueService,
                         const PlayerRequirementRuleData& rule) {
    switch (rule.RuleType) {
        case RuleType::BuildingLevelRule: return EvaluateBuildingLevelRule(services, ftueService, rule);
        case RuleType::BuildingAmountRule:
            return EvaluateBuildingAmountRule(services, ftueService, rule.BuildingType, rule.Amount);
        // These rule types are known but never hold here; a type not listed throws.
        case RuleType::PlayerLevelRule:
        case RuleType::PlayerHomeRule:
        case RuleType::ResearchNodeUnlockedRule:
        case RuleType::InventoryItemRule: return false;
        default:
            throw OutOfRangeError(
                Format("The first session cannot evaluate slot rules of type {0}", static_cast<int>(rule.RuleType))
                    .Str());
    }
}

bool EvaluateBuildingAmountRule(IServiceContext& services, IFTUEWorldHost& ftueService, BuildingType buildingType,
                                int64_t amount) {
    int64_t count = 0;
    for (const auto& building : PlayerOf(ftueService).Buildings) {
        // A building at level 0 does not count, nor does one whose template has no building
        // definition, since an absent type equals no real one. Buildings of the type at levels 1,
        // 0 and 3 count as 2.
        if (building->Level > 0 && TypeOf(services, building->Template) == buildingType) ++count;
    }
    // A rule that asks for 0 is met even without buildings.
    return count >= amount;
}

bool EvaluateBuildingLevelRule(IServiceContext& services, IFTUEWorldHost& ftueService,
                               const PlayerRequirementRuleData& rule) {
    const auto& buildings = PlayerOf(ftueService).Buildings;
    return std::any_of(buildings.begin(), buildings.end(), [&](const auto& building) {
        // One building has to meet both type and level, as levels are not added up: two buildings
        // at level 2 do not satisfy a rule for level 3.
        return building->Level >= rule.Level && TypeOf(services, building->Template) == rule.BuildingType;
    });
}

void OnUnitTrained(IFTUEWorldHost& ftueService, const String& unit, int64_t amount) {
    const auto player = ftueService.FtuePlayer();
    if (!player) return;
    const size_t count = player->Jobs.size();
    for (size_t i = 0; i < count; ++i) {
        const auto& tracked = player->Jobs.at(i)->TrackedObjective;
        // Only an exact unit name counts, whereas OnResourceMined also takes an objective without
        // an item. EvaluateObjective compares the sum with the target.
        if (tracked && tracked->Type == ObjectiveType::TrainUnits && tracked->TrackedItem == unit)
            tracked->Amount = WrappingAdd(tracked->Amount, amount);
    }
}

void OnResourceMined(IFTUEWorldHost& ftueService, const String& resource, int64_t amount) {
    const auto player = ftueService.FtuePlayer();
    // Nothing is taken back: an amount of 0 or less leaves the tallies alone.
    if (!player || amount <= 0) return;
    for (const auto& job : player->Jobs) {
        const auto& tracked = job->TrackedObjective;
        // An objective without a tracked item counts every resource.
        if (tracked && tracked->Type == ObjectiveType::MineResources &&
            (tracked->TrackedItem.IsNullOrEmpty() || tracked->TrackedItem == resource))
            tracked->Amount = WrappingAdd(tracked->Amount, amount);
    }
}

String CreateGotoLink(IServiceContext& services, const OfflineFtueCustomObjectiveData& customObjective) {
    const String& type = customObjective.Type;
    if (type == "destroyFleet" || type == "sendFleet" || type == "fleetStationed" || type == "destroyPriorityTarget") {
        // The link needs the local world, which is reached only when the registered service is
        // also the host; otherwise the result is empty and HasGoto reports no link.
        if (const auto service = services.TryGetServiceProvider<IFTUEService>()) {
            if (auto* host = dynamic_cast<IFTUEWorldHost*>(service.Get()))
                return CreateGoToFleetLink(*host, customObjective);
        }
        return "";
    }
    if (type == "enterTrainUnit") return BraskGotoLinkUtils::GetGotoUnitConstructionLink();
    if (type == "recallFleet" || type == "fleetReturned" || type == "createFleet")
        return BraskGotoLinkUtils::GetCommanderSidebarLink(0);
    if (type == "enterBase") return BraskGotoLinkUtils::GetGoToBaseLink();
    return "";
}

// Builds the whole link to find out, so a node name that does not resolve throws here as well.
bool HasGoto(IServiceContext& services, const OfflineFtueCustomObjectiveData& customObjective) {
    return !CreateGotoLink(services, customObjective).IsNullOrEmpty();
}

String CreateGoToFleetLink(IFTUEWorldHost& ftueService, const OfflineFtueCustomObjectiveData& customObjective) {
    const auto node = RequireNode(ftueService, customObjective.Parameters);
    const auto sector = RequireSectorOf(*node);
    const auto fleets = node->GetFactionFleets(PlayerOf(ftueService).Faction);
    // With no fleet under way the link shows the node itself, as a priority target while a "None"
    // fleet is there.
    if (!fleets || fleets->EnrouteFleets.empty()) {
        const float x = node->PosX;
        const float y = node->PosY;
        return node->HasFleet("None") ? BraskGotoLinkUtils::GetPriorityTargetViewLink(sector->Id, x, y, node->Id)
                                      : BraskGotoLinkUtils::GetActivityViewLink(sector->Id, x, y, node->Id);
    }
    // Once fleets are inbound, the link follows the first of them instead of the node.
    const auto& fleet = fleets->EnrouteFleets.front();
    // A fleet without travel data, or without a position at this time, is linked at 0, 0.
    float x = 0, y = 0;
    if (fleet->TravelInfo) {
        if (const auto key = fleet->TravelInfo->GetCurrentPositionKey(ftueService.CurrentTime());
            key && key->Position) {
            x = key->Position->X;
            y = key->Position->Y;
        }
    }
    return BraskGotoLinkUtils::GetSectorFleetInspectionLink(sector->Id, fleet->Id, x, y);
}

}  // namespace Brask::FTUERequirementsHelpers
