/*
 * Implements the kinds of condition that a requirement can be built from, each as an object that
 * judges the rule data passed to it. The objects keep no state about a requirement, so one object
 * serves all entries of its kind. A shared base supplies neutral answers for events, links,
 * display data and distance, and each kind overrides what it can tell. Building conditions derive
 * their result from a distance, while the others compare the player's present state directly. The
 * factory at the end ties each object to its rule type.
 */
#include "services/game/requirements/requirement_rules.h"

#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/definitions/space_nodes.h"
#include "components/enums.h"
#include "components/instances/skill_extensions.h"
#include "components/messages/sectors.h"
#include "components/messages/skills.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/processors/building_event_types.h"
#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "core/numbers.h"
#include "engine/math/random.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "services/game/player/player_history_service.h"

namespace Brask {
namespace {

using namespace BraskGotoLinkUtils;

/// A rule without events, link, display data or distance.
class RequirementRuleBase : public IRequirementRule {
public:
    explicit RequirementRuleBase(IServiceContext& services) : m_services(&services) {}

    // A status that is being watched is not evaluated again on behalf of such a rule. It is
    // refreshed only if another rule of the same requirement cares about the event.
    bool CaresAboutEvent(const std::type_info&) const override { return false; }
    String GetGotoLink(const Data&) const override { return ""; }
    // Answers at once, before the call returns, and has no use for the error callback. Kinds that
    // must ask the server override this.
    void RequestGotoLink(const Data& data, LinkCallback callback, Action) override { callback(GetGotoLink(data)); }
    Ref<UIDisplayData> GetDisplayData(const Data&) const override { return nullptr; }
    int Distance(const Data&) const override { return -1; }

protected:
    template <class T>
    Ref<T> Service() const {
        // Looked up on each use and not in the constructor, so a rule object can be made before
        // the services it asks.
        return m_services->GetProvider<T>();
    }
    Ref<IPlayerBaseUtilityService> PlayerBase() const { return Service<IPlayerBaseUtilityService>(); }

private:
    WeakRef<IServiceContext> m_services;
};

/// A rule that some figure of the buildings of one type has to reach.
class BuildingRequirementRule : public RequirementRuleBase {
public:
    using RequirementRuleBase::RequirementRuleBase;

    // Kinds derived from this one supply only Distance, which has to be 0 exactly when the
    // condition is met.
    bool Eval(const Data& data) const override { return Distance(data) == 0; }
    Ref<UIDisplayData> GetDisplayData(const Data& data) const override {
        // The data comes from a building the player already has, so there is none to show before
        // the first one is built.
        const auto building = PlayerBase()->GetBuildingByType(data.BuildingType);
        return building ? building->Current<UIDisplayData>() : nullptr;
    }

protected:
    // Level 3 of 5 gives 2, and level 7 of 5 gives 0. A surplus does not go negative, which would
    // read as a distance that cannot be measured.
    static int Shortfall(int reached, int needed) { return reached < needed ? needed - reached : 0; }
};

class BuildingLevelRequirementRule final : public BuildingRequirementRule {
public:
    using BuildingRequirementRule::BuildingRequirementRule;

    int Distance(const Data& data) const override {
        return Shortfall(PlayerBase()->GetBuildingLevelByType(data.BuildingType), data.Level);
    }
    bool CaresAboutEvent(const std::type_info& eventType) const override {
        return eventType == typeid(BuildingLevelChangeEvent);
    }
    String GetGotoLink(const Data& data) const override {
        // Only a building that exists can be upgraded; without one the link leads to a slot for
        // it.
        const bool hasOne = PlayerBase()->GetBuildingByType(data.BuildingType) != nullptr;
        return hasOne ? GetUpgradeBuildingLink(data.BuildingType) : GetSlotRedirectLink(data.BuildingType);
    }
};

class BuildingAmountRequirementRule final : public BuildingRequirementRule {
public:
    using BuildingRequirementRule::BuildingRequirementRule;

    int Distance(const Data& data) const override {
        return Shortfall(CountOf(PlayerBase()->GetBuildingsByType(data.BuildingType)), data.Amount);
    }
    bool CaresAboutEvent(const std::type_info& eventType) const override {
        return eventType == typeid(BuildingAddedEvent) || eventType == typeid(BuildingRemovedEvent);
    }
    // Another building is needed however many there are, so this leads to a slot and not to an
    // upgrade.
    String GetGotoLink(const Data& data) const override { return GetSlotRedirectLink(data.BuildingType); }
};

class PlayerHomeLocationRequirementRule final : public RequirementRuleBase {
public:
    using RequirementRuleBase::RequirementRuleBase;

    bool Eval(const Data& data) const override {
        const auto& home = *data.PlayerHomeRuleData;
        // An empty field accepts any place, so a rule with both fields empty is met everywhere.
        // With only the sector set, the planet is not compared. The comparison uses templates,
        // whereas the link below needs the ids of the actual entities.
        return (home.Sector.IsNullOrEmpty() || home.Sector == PlayerBase()->GetBaseSectorNodeTemplate()) &&
               (home.Planet.IsNullOrEmpty() || home.Planet == PlayerBase()->GetBaseSpaceNodeTemplate());
    }
    /// Leads to the present home, from where the player can move, not to the one that the rule asks for.
    String GetGotoLink(const Data& data) const override {
        const auto& home = *data.PlayerHomeRuleData;
        const auto sector = PlayerBase()->GetBaseSectorNodeEntity();
        // Without a sector entity there is no id to link to, and a rule that names no place has no
        // destination.
        if (!sector || (home.Planet.IsNullOrEmpty() && home.Sector.IsNullOrEmpty())) return "";
        // The link goes as deep as the rule does: to the sector if only that is named, otherwise
        // on to the space node.
        if (home.Planet.IsNullOrEmpty()) return GetGotoSectorLink(sector->UniqueId().Id());
        return GetGotoSpaceNodeLink(sector->UniqueId().Id(), PlayerBase()->GetBaseSpaceNodeEntity()->UniqueId().Id());
    }
};

class ResearchNodeRequirementRule final : public RequirementRuleBase {
public:
    using RequirementRuleBase::RequirementRuleBase;

    bool Eval(const Data& data) const override {
        const auto& rule = *data.ResearchNodeUnlockedRuleData;
        const auto player = Service<ILocalPlayerService>()->LocalPlayerEntity();
        const auto state = player ? player->Current<PlayerResearchStateData>() : nullptr;
        // Without a player or research state the level counts as 0, so only a rule that asks for
        // level 0 is met.
        if (!state) return rule.Level == 0;
        const auto tree = state->ResearchState.GetOrDefault(rule.ResearchTableAndNodeName->ResearchTableName);
        // A table that the player has no entry for also counts as level 0: a rule for level 2 then
        // fails, since 0 is less than 2.
        return (tree ? SkillTreeInstanceDataExtension::GetNodeLevel(*tree, rule.ResearchTableAndNodeName->NodeName)
                     : 0) >= rule.Level;
    }
    bool CaresAboutEvent(const std::type_info& eventType) const override {
        // RequirementService subscribes to this class as well; without that subscription a watched
        // research requirement would not change.
        return eventType == typeid(PlayerResearchStateChanged);
    }
    String GetGotoLink(const Data&) const override {
        // The same link serves every rule of this kind; it does not name the table or the node
        // that is wanted.
        return "goto://base/SelectedBuilding/buildingType=ResearchLab/ResearchTables";
    }
};

// The base's distance of -1 stays in force although items can be counted, so a requirement with
// such a rule has no total distance. There is no link either.
class InventoryItemRequirementRule final : public RequirementRuleBase {
public:
    using RequirementRuleBase::RequirementRuleBase;

    bool Eval(const Data& data) const override {
        const auto& rule = *data.InventoryItemRuleData;
        // Holding more than the amount is enough too, such as 12 where 10 are asked for. The items
        // are only counted.
        return Service<IInventoryService>()->GetItemCount(Service<ILocalPlayerService>()->InventoryId(),
                                                          rule.ItemName) >= rule.Amount;
    }
};

class PlayerHistoryEventRequirementRule final : public RequirementRuleBase {
public:
    using RequirementRuleBase::RequirementRuleBase;

    bool Eval(const Data& data) const override {
        const auto& rule = *data.PlayerHistoryEventRuleData;
        // Counts the events recorded under this id and sub key together, and is met from the given
        // amount upwards.
        return Service<IPlayerHistoryService>()->GetPlayerHistoryEventCount(rule.EventId, rule.SubKey) >= rule.Amount;
    }
};

class SectorTierRequirementRule final : public RequirementRuleBase {
public:
    using RequirementRuleBase::RequirementRuleBase;

    /// Met wherever the tier is not known.
    bool Eval(const Data& data) const override {
        const auto definitions = Service<IDefinitionDatabase>();
        const auto sector = definitions->FindData<SectorDefinitionData>(PlayerBase()->GetBaseSectorNodeTemplate());
        // The tier takes two lookups, from the base's sector template to the sector definition and
        // from there to its tier. A gap in either leaves it null.
        const auto tier = sector ? definitions->FindData<SectorTierData>(sector->SectorTier) : nullptr;
        return !tier || tier->Level >= data.SectorTierRuleData->MinimumSectorTierRequired;
    }
    // This kind has a link only by request: GetGotoLink keeps the base's empty string, because the
    // targets come from the server.
    void RequestGotoLink(const Data& data, LinkCallback callback, Action errorCallback) override {
        // The callbacks are captured by value so that they remain usable when the answer arrives
        // after this method has returned. Details of a failure are dropped, as the error callback
        // takes no arguments.
        Service<IPlayerRequestService>()->GetRecommendedBaseRelocationTargetsAtTier(
            data.SectorTierRuleData->MinimumSectorTierRequired,
            [callback](const Ref<RecommendedRelocationTargetsResultData>& result) {
                callback(LinkToAnyTarget(result));
            },
            [errorCallback](const auto&) { errorCallback(); });
    }

private:
    static String LinkToAnyTarget(const Ref<RecommendedRelocationTargetsResultData>& result) {
        // An answer without targets still gives the player somewhere to go, the galaxy view. It
        // also has to be handled before the draw below, which needs at least one element.
        if (!result || result->RelocationTargets.empty()) return GetGotoGalaxyLink();
        // The pick is random, so two requests with the same answer can lead to different planets.
        const auto& target =
            *At(result->RelocationTargets, Engine::Random::Range(0, CountOf(result->RelocationTargets)));
        return GetGotoPlanetResidentsLink(target.SectorId, target.PlanetId, target.PlanetPosition.x,
                                          target.PlanetPosition.y);
    }
};

class PlayerKivoIDLoggedInRule final : public RequirementRuleBase {
public:
    using RequirementRuleBase::RequirementRuleBase;

    // Reads no field of the rule data; the login state alone decides.
    bool Eval(const Data&) const override { return Service<IAuthService>()->IsLoggedIntoHubline(); }
};

}  // namespace

// A type left out of this map has no rule object. RequirementService passes over such an entry
// when it looks for unmet conditions, so it counts as met, but it makes the distance -1.
RequirementRules CreateRequirementRules(IServiceContext& services) {
    using Type = PlayerRequirementRuleData::RuleTypeEnum;
    return {
        {Type::BuildingLevelRule, Make<BuildingLevelRequirementRule>(services)},
        {Type::BuildingAmountRule, Make<BuildingAmountRequirementRule>(services)},
        {Type::PlayerHomeRule, Make<PlayerHomeLocationRequirementRule>(services)},
        {Type::ResearchNodeUnlockedRule, Make<ResearchNodeRequirementRule>(services)},
        {Type::InventoryItemRule, Make<InventoryItemRequirementRule>(services)},
        {Type::PlayerHistoryEventRule, Make<PlayerHistoryEventRequirementRule>(services)},
        {Type::SectorTierRule, Make<SectorTierRequirementRule>(services)},
        {Type::PlayerKivoIDLoggedInRule, Make<PlayerKivoIDLoggedInRule>(services)},
    };
}

}  // namespace Brask
