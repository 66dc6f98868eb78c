/*
 * Builds the data models behind event prize tracks: tiers with thresholds, the player's progress
 * through them and the prizes each one gives. A track needs two inputs, the tier definitions and
 * the player's contribution; they may arrive in either order, and the tiers are filled once both
 * are stored. The event-specific tracks pick their definitions from faction, sector or conflict
 * data, then request the contribution and pass it to the shared base when the reply comes. From
 * there each tier works out its own state and turns its reward template into prize entries for the
 * tree.
 */
#include "screens/events/prize_track_models.h"

#include <cmath>

#include "components/definitions/events.h"
#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/definitions/shared.h"
#include "components/messages/conflicts.h"
#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "components/messages/sectors.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "screens/shared/fleet/ship_tier_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "server_api/requests/i_faction_leadership_requests_service.h"
#include "server_api/requests/i_player_request_service.h"
#include "server_api/requests/i_sector_requests_service.h"
#include "services/game/requirements/dynamic_amount_service.h"

namespace Brask {
namespace {

Ref<IEntityTemplate> TemplateOf(IServiceContext& services, const String& name) {
    const auto& templates = services.EntityManager()->EntityTemplateProvider();
    return templates && !name.IsNullOrEmpty() ? templates->GetTemplate(name) : nullptr;
}

String LocalFaction(IServiceContext& services) {
    const auto player = services.TryGetServiceProvider<ILocalPlayerService>();
    return player ? player->PlayerFaction() : String();
}

String LocalPlayerId(IServiceContext& services) {
    return services.GetProvider<ILocalPlayerService>()->LocalPlayerId().Id();
}

// Drops the fraction instead of rounding, so a score of 99.9 counts as 99 and does not yet reach a
// threshold of 100.
int32_t Truncated(double value) {
    return ToInt(std::trunc(value));
}

}  // namespace

// PrizetrackTierModel

PrizetrackTierModel::PrizetrackTierModel(IServiceContext& services) : NamedModelCollection(""), m_services(&services) {
    HandleAction("ExpandPrize", [self = WeakRef(this)] { self->SetCollapsed(false); });
    HandleAction("CollapsePrize", [self = WeakRef(this)] { self->SetCollapsed(true); });
    m_amountModel = Add<IntModel>("Amount", 0);
    m_awardedModel = Add<BoolModel>("Awarded", false);
    m_progressModel = AddModel(Make<BoundedNumberModel>("Progress", Value(0.0f), Value(1.0f), Value(0.0f)));
    m_inProgressModel = Add<BoolModel>("InProgress", false);
    Add<StringModel>("TemplateType", "PrizeCatagoryTemplate");
    m_isCollapsedModel = Add<BoolModel>("IsCollapsed", true);
    m_prizeLevelIconModel = AddModel(Make<SimpleImageModel>("PrizeLevelIcon"));
    m_prizeLevelModel = Add<StringModel>("PrizeLevel", "", true);
    m_prizeImageModel = AddModel(Make<UIDisplayDataImageModel>("PrizeImage"));
    m_hasTiersModel = Add<BoolModel>("HasTiers", false);
    m_tierModel = AddModel(Make<ShipTierModel>("Tier", services));
    m_additionalPrizesModel = Add<IntModel>("AdditionalPrizes", 0);
    m_shownPrizeCountModel = Add<LongModel>("ShownPrizeCount", 0);
}

// Works on the span from the previous threshold up to, but not including, this one. With
// thresholds 100 and 300, a contribution of 250 leaves this tier unawarded and in progress at 150
// / 200 = 0.75. At exactly 100 it is already in progress with progress 0, and at 300 it is
// awarded. The prize entries are rebuilt on each call.
void PrizetrackTierModel::UpdateTier(const ContributionPrizetrackDefinitionData& definition, int32_t previousThreshold,
                                     int32_t contribution, const CachedRuleValues* cachedRules) {
    const int32_t threshold = definition.MinContributionPoint;
    m_amountModel->SetValue(threshold);
    m_awardedModel->SetValue(contribution >= threshold);
    m_inProgressModel->SetValue(previousThreshold <= contribution && contribution < threshold);
    float progress = 0.0f;
    if (contribution >= threshold) {
        progress = 1.0f;
    } else if (contribution > previousThreshold) {
        // Here previous < contribution < threshold, so the span is never zero.
        progress =
            static_cast<float>(contribution - previousThreshold) / static_cast<float>(threshold - previousThreshold);
    }
    m_progressModel->SetCurrentValue(Value(progress));
    m_prizeLevelModel->SetValue(definition.Label);
    m_prizeLevelIconModel->SetValue(definition.Icon);

    auto& services = *m_services.Lock();
    ModelList entries;
    const auto reward = TemplateOf(services, definition.Reward);
    const auto rewards = reward ? reward->Current<RewardDefinitionData>() : nullptr;
    if (rewards) {
        // A copy, so that the dynamic rewards added below do not end up in the definition's own
        // list, which would grow with each update.
        std::vector<Ref<ItemWithAmountData>> items = rewards->Rewards;
        if (!rewards->DynamicRewards.empty()) {
            if (const auto dynamic = services.TryGetServiceProvider<IDynamicAmountService>()) {
                for (const auto& item :
                     dynamic->GetRewards(rewards->DynamicRewards, cachedRules ? *cachedRules : CachedRuleValues())) {
                    items.push_back(item);
                }
            }
        }
        for (const auto& item : items) {
            if (!item) continue;
            // The first item that yields an entry becomes the shown prize. An item with no
            // template gives null and is left out, so the role passes on: with items A (no
            // template), B and C, B is shown.
            if (auto entry = MakePrizeEntry(item->Item, item->Amount, entries.empty())) entries.push_back(entry);
        }
    }
    // The shown prize is not counted among the additional ones, so three entries give 2.
    m_additionalPrizesModel->SetValue(CountOf(entries) - 1);
    if (const auto node = m_node.Lock()) node->SetChildren(entries);
}

// Returns the row for the prize tree and, when isShown is set, also writes the image, amount and
// ship tier of the tier model itself. Only the first item with a template gets that far in one
// update, so later items cannot overwrite it.
Ref<ModelBase> PrizetrackTierModel::MakePrizeEntry(const String& item, int64_t amount, bool isShown) {
    auto& services = *m_services.Lock();
    const auto itemTemplate = TemplateOf(services, item);
    if (!itemTemplate) return nullptr;
    const auto display = itemTemplate->Current<UIDisplayData>();
    const auto fields = DisplaySource(display).DisplayFields;
    if (isShown) {
        m_prizeImageModel->SetValues(fields);
        m_shownPrizeCountModel->SetValue(amount);
        auto unit = itemTemplate->Current<UnitDefinitionData>();
        const auto itemDefinition = itemTemplate->Current<ItemDefinitionData>();
        // A unit can be given directly or inside a consumable. When the item itself is no unit,
        // the consumable's reward is opened one level deep and its fixed rewards are searched for
        // the first unit; its dynamic ones are not looked at.
        if (!unit && itemDefinition && itemDefinition->Consumable &&
            !itemDefinition->Consumable->Reward.IsNullOrEmpty()) {
            const auto inner = TemplateOf(services, itemDefinition->Consumable->Reward);
            const auto innerRewards = inner ? inner->Current<RewardDefinitionData>() : nullptr;
            for (const auto& contained :
                 innerRewards ? innerRewards->Rewards : std::vector<Ref<ItemWithAmountData>>()) {
                const auto containedTemplate = contained ? TemplateOf(services, contained->Item) : nullptr;
                if (containedTemplate && (unit = containedTemplate->Current<UnitDefinitionData>())) break;
            }
        }
        // HasTiers is cleared for a prize that holds no unit, while the Tier model keeps what it
        // last had, so the flag has to be read first.
        m_hasTiersModel->SetValue(unit != nullptr);
        if (unit && unit->Unit) m_tierModel->SetDataFromTierName(unit->Unit->Tier);
    }
    auto entry = Make<NamedModelCollection>("");
    entry->Add<StringModel>("TemplateType", "PrizeEntryTemplate");
    const auto localization = services.GetProvider<ILocalizationService>();
    entry->Add<StringModel>("Name", fields ? localization->Translate(fields->DisplayName) : String(""));
    entry->Add<LongModel>("Count", amount);
    return entry;
}

// Keeps the model's flag and the tree node in step, with opposite meanings: collapsed true is
// expanded false. A repeated action returns early and touches neither.
void PrizetrackTierModel::SetCollapsed(bool collapsed) {
    if (m_isCollapsedModel->AsBool() == collapsed) return;
    m_isCollapsedModel->SetValue(collapsed);
    if (const auto node = m_node.Lock()) node->SetIsExpanded(!collapsed);
}

// PrizetrackModel

PrizetrackModel::PrizetrackModel(IServiceContext& services, String name, int tierCount)
    : NamedModelCollection(std::move(name)), m_services(&services) {
    m_currentRewardLevelNameModel = Add<StringModel>("CurrentRewardLevelName", "", true);
    m_prizeTiersModel = Add<ListModelCollection>("PrizeTiers", true);
    m_howToScoreListModel = Add<ListModelCollection>("HowToScoreList", true);
    m_contributionModel = Add<IntModel>("Contribution", 0);
    m_prizesModel = AddModel(Make<TreeModelCollection>("Prizes", true));
    m_finalPrizeTierThresholdModel = Add<IntModel>("FinalPrizeTierThreshold", 0);
    m_nextPrizeTierThresholdModel = Add<IntModel>("NextPrizeTierThreshold", 0);
    // Has to come last: it fills the PrizeTiers list and the Prizes tree made above.
    UpdateNumPrizeTiers(tierCount);
}

// Throws away the current tier models and builds tierCount new ones with default values. It does
// not fill them, so a call made after data has arrived must be followed by UpdateModels.
void PrizetrackModel::UpdateNumPrizeTiers(int tierCount) {
    m_tiers.clear();
    m_prizeTiersModel->Clear();
    m_prizesModel->GetRoot()->ClearChildren();
    auto& services = *m_services.Lock();
    for (int i = 0; i < tierCount; ++i) {
        auto tier = Make<PrizetrackTierModel>(services);
        m_tiers.push_back(tier);
        m_prizeTiersModel->Add(ProxyModel::Create("", tier));
    }
    // Walks backwards so the tree lists the highest tier first, while m_tiers stays ascending and
    // index i still matches definition i. With three tiers the tree order is 2, 1, 0.
    for (auto tier = m_tiers.rbegin(); tier != m_tiers.rend(); ++tier) {
        const auto node = m_prizesModel->GetRoot()->AddChild(*tier);
        node->SetIsExpanded(false);
        (*tier)->SetNode(node);
    }
}

void PrizetrackModel::UpdatePrizetrack(PrizetrackTierList tiers) {
    m_tierDefinitions = std::move(tiers);
    if (m_playerContribution) UpdateModels();
}

// Replaces the cached rules together with the contribution, so passing none drops the earlier
// ones. The Contribution model is set even while the tier definitions are still missing.
void PrizetrackModel::UpdatePlayerContribution(int32_t contribution, std::optional<CachedRuleValues> cachedRules) {
    m_playerContribution = contribution;
    m_cachedRules = std::move(cachedRules);
    m_contributionModel->SetValue(contribution);
    if (m_tierDefinitions) UpdateModels();
}

void PrizetrackModel::AddHowToEntry(const String& localizationId, int points) {
    auto entry = Make<NamedModelCollection>("");
    entry->Add<StringModel>("HowToDesc", localizationId, true);
    entry->Add<IntModel>("Contribution", points);
    m_howToScoreListModel->Add(entry);
}

// Hands each tier the threshold of the one before it, which requires the definitions to be in
// ascending order. With thresholds 100, 300 and 600 and a contribution of 250, the final threshold
// is 600, the next is 300 and the level name is the label of the 100 tier. An empty definition
// list leaves the models unchanged.
void PrizetrackModel::UpdateModels() {
    if (!m_tierDefinitions || !m_playerContribution || m_tierDefinitions->empty()) return;
    const int32_t contribution = *m_playerContribution;
    const auto& definitions = *m_tierDefinitions;
    int32_t previous = 0;
    int32_t next = 0;
    // Tier model i shows definition i; surplus models on either side are left as they are.
    const size_t shown = std::min(definitions.size(), m_tiers.size());
    // Runs over the definitions rather than the tier models, so the final and next thresholds also
    // take in definitions that have no model. A null definition is skipped and the previous
    // threshold carries over it.
    for (size_t i = 0; i < definitions.size(); ++i) {
        if (!definitions[i]) continue;
        if (i < shown) {
            m_tiers[i]->UpdateTier(*definitions[i], previous, contribution, m_cachedRules ? &*m_cachedRules : nullptr);
        }
        previous = definitions[i]->MinContributionPoint;
        // Zero means not found yet, so the first threshold above the contribution is kept and
        // later ones do not replace it.
        if (next == 0 && contribution < previous) next = previous;
    }
    m_finalPrizeTierThresholdModel->SetValue(previous);
    // Past the last tier there is no next one, so a contribution of 700 against a top threshold of
    // 600 shows 600 here.
    m_nextPrizeTierThresholdModel->SetValue(next != 0 ? next : previous);
    String label = NO_PRIZE_LABEL;
    for (const auto& definition : definitions) {
        // Stops at the first tier out of reach, so the label left is that of the highest tier
        // earned; below the first threshold it stays NO_PRIZE_LABEL.
        if (!definition || definition->MinContributionPoint > contribution) break;
        label = definition->Label;
    }
    m_currentRewardLevelNameModel->SetValue(label);
}

// FLEPrizeTrackModel

namespace {
PrizetrackTierList FactionTiers(IServiceContext& services) {
    const auto player = services.TryGetServiceProvider<ILocalPlayerService>();
    const auto config = player ? player->PlayerFactionConfig() : nullptr;
    return config ? config->LeadershipIndividualContributionRewards() : PrizetrackTierList();
}
}  // namespace

// Reads the tiers twice, since the base needs their number before it can take the list. No
// contribution is known yet, so UpdatePrizetrack only stores the definitions and the tiers keep
// their defaults until one comes in.
FLEPrizeTrackModel::FLEPrizeTrackModel(IServiceContext& services, String name)
    : PrizetrackModel(services, std::move(name), CountOf(FactionTiers(services))) {
    UpdatePrizetrack(FactionTiers(services));
    AddHowToEntry("txt_fle_prizetrack_howto_1", 1);
}

void FLEPrizeTrackModel::FetchAndUpdateLocalPlayerProgress(
    std::function<void(const Ref<FactionLeadershipEntryBreakdownData>&)> onFetched, std::function<void()> onError) {
    auto& services = *m_services.Lock();
    services.GetProvider<IFactionLeadershipRequestsService>()->GetBreakdown(
        LocalPlayerId(services),
        [self = Ref(this), onFetched](const Ref<FactionLeadershipEntryBreakdownData>& breakdown) {
            // A null reply changes nothing and calls neither callback. Otherwise the caller's
            // callback runs last, so it sees tiers that are already updated.
            if (!breakdown) return;
            self->UpdatePlayerContribution(Truncated(breakdown->PlayerSoloScore), breakdown->PlayerCachedDynamicRules);
            if (onFetched) onFetched(breakdown);
        },
        [onError](const Ref<Engine::HttpRequest>&) {
            if (onError) onError();
        });
}

// SectorLeadershipPrizeTrackModel

SectorLeadershipPrizeTrackModel::SectorLeadershipPrizeTrackModel(IServiceContext& services, String name,
                                                                 EntityId sectorId)
    : PrizetrackModel(services, std::move(name), 4), m_sectorId(std::move(sectorId)) {
    // Made here but added to the collection only in Initialize, so the reply handler has both
    // models to write to whatever the order of calls. The base gets four tier models; a fifth
    // definition would count towards the thresholds and the level name but have no tier of its
    // own.
    m_allianceRankModel = Make<IntModel>("AllianceRank", 0);
    m_allianceContributionModel = Make<FloatModel>("AllianceContribution", 0.0f);
}

// Can run more than once: the how-to list is cleared before it is filled, and the alliance models
// are added only if absent. When no event definition is found, the tiers stored earlier stay in
// use.
void SectorLeadershipPrizeTrackModel::Initialize() {
    auto& services = *m_services.Lock();
    if (const auto sector = services.EntityManager()->GetEntity(m_sectorId)) {
        const auto definition = sector->Current<SectorDefinitionData>();
        // Anything but Commonwealth, an empty faction included, takes the Dominion event.
        const String event = !definition                                       ? String()
                             : LocalFaction(services) == Faction::Commonwealth ? definition->CommonwealthLeadershipEvent
                                                                               : definition->DominionLeadershipEvent;
        const auto eventTemplate = TemplateOf(services, event);
        const auto data = eventTemplate ? eventTemplate->Current<SectorLeadershipEventDefinitionData>() : nullptr;
        if (data) UpdatePrizetrack(data->LeadershipIndividualContributionRewards);
        ClearHowToEntries();
        AddHowToEntry("txt_sector_leadership_howto_body", 1);
    }
    if (!TryGetNamedModel("AllianceRank")) {
        AddModel(m_allianceRankModel);
        AddModel(m_allianceContributionModel);
    }
}

void SectorLeadershipPrizeTrackModel::FetchAndUpdateLocalPlayerProgress(
    std::function<void(const Ref<SLEPrizeTrackContributionData>&)> onFetched, std::function<void()> onError) {
    auto& services = *m_services.Lock();
    services.GetProvider<IPlayerRequestService>()->GetSLEPrizeTrackContribution(
        LocalPlayerId(services), m_sectorId.Id(),
        [self = Ref(this), onFetched](const Ref<SLEPrizeTrackContributionData>& data) {
            if (!data) return;
            self->UpdatePlayerContribution(Truncated(data->Contribution), data->PlayerCachedDynamicRules);
            // The server counts ranks from 0.
            self->m_allianceRankModel->SetValue(WrappingAdd(data->AllianceRank, 1));
            self->m_allianceContributionModel->SetValue(data->AllianceContribution);
            if (onFetched) onFetched(data);
        },
        [onError](const Ref<Engine::HttpRequest>&) {
            if (onError) onError();
        });
}

// SectorConflictPrizeTrackModel

SectorConflictPrizeTrackModel::SectorConflictPrizeTrackModel(IServiceContext& services, String name, int tierCount,
                                                             String sectorId)
    : PrizetrackModel(services, std::move(name), tierCount), m_sectorId(std::move(sectorId)) {}

Ref<ConflictSummaryData> SectorConflictPrizeTrackModel::Conflict() const {
    const auto sector = m_services->EntityManager()->GetEntity(EntityId(m_sectorId));
    const auto summary = sector ? sector->Current<SectorSummaryData>() : nullptr;
    return summary ? summary->ConflictSummary : nullptr;
}

// Tries three sources in order: the phase now running, the scheduled phase at CurrentPhaseIndex,
// then the last completed phase. With MaximumPhases at 3, index 2 still reads the schedule (2 + 1
// <= 3), while index 3 falls through to the completed phases.
Ref<PrizetrackSetDefinitionData> SectorConflictPrizeTrackModel::GetPrizeTrackDataForCurrentOrNextActivePhase() const {
    const auto conflict = Conflict();
    if (!conflict) return nullptr;
    Ref<ConflictPhaseScheduleData> schedule;
    if (conflict->CurrentConflictPhaseSummary) {
        schedule = conflict->CurrentConflictPhaseSummary->PhaseSchedule;
    } else if (const auto& plan = conflict->ConflictSchedule; plan && IsSet(conflict->CurrentPhaseIndex) &&
                                                              conflict->CurrentPhaseIndex >= 0 &&
                                                              conflict->CurrentPhaseIndex + 1 <= plan->MaximumPhases) {
        // The plan may list fewer schedules than MaximumPhases. An index past the list gives no
        // schedule, and the completed phases are not tried in that case.
        if (conflict->CurrentPhaseIndex < CountOf(plan->PhaseSchedules)) {
            schedule = plan->PhaseSchedules[conflict->CurrentPhaseIndex];
        }
    } else if (!conflict->CompletedPhaseSummaries.empty() && conflict->CompletedPhaseSummaries.back()) {
        schedule = conflict->CompletedPhaseSummaries.back()->PhaseSchedule;
    }
    if (!schedule || schedule->PrizetrackName.IsNullOrEmpty()) return nullptr;
    const auto database = m_services->TryGetServiceProvider<IDefinitionDatabase>();
    const auto set = database ? database->TryGetDefinition(schedule->PrizetrackName) : nullptr;
    return set ? set->Current<PrizetrackSetDefinitionData>() : nullptr;
}

// Between phases, progress shows only when the index stands at the final phase: of 3 phases, index
// 2 passes since 2 + 1 == 3, and index 1 does not.
bool SectorConflictPrizeTrackModel::IsInValidPhaseForShowingPrizeTrackProgress() const {
    const auto conflict = Conflict();
    if (!conflict) return false;
    if (conflict->CurrentConflictPhaseSummary) return true;
    return conflict->ConflictSchedule &&
           WrappingAdd(conflict->CurrentPhaseIndex, 1) == conflict->ConflictSchedule->MaximumPhases;
}

void SectorConflictPrizeTrackModel::Initialize() {
    auto& services = *m_services.Lock();
    if (services.EntityManager()->GetEntity(EntityId(m_sectorId))) {
        if (const auto set = GetPrizeTrackDataForCurrentOrNextActivePhase()) {
            // Here the fallback is the Commonwealth list: an empty or other faction gets it.
            UpdatePrizetrack(LocalFaction(services) == Faction::Dominion ? set->DominionContributionRewards
                                                                         : set->NewCommonwealthContributionRewards);
        }
    }
    ClearHowToEntries();
    AddHowToEntry("txt_event_howto_conflict_combat_label", 1);
    AddHowToEntry("txt_event_howto_conflict_occupy_label", 1);
}

void SectorConflictPrizeTrackModel::FetchAndUpdateLocalPlayerProgress(
    std::function<void(const Ref<PlayerContributionData>&)> onFetched, std::function<void()> onError) {
    auto& services = *m_services.Lock();
    services.GetProvider<ISectorRequestsService>()->GetPlayerConflictPhaseContribution(
        m_sectorId, LocalFaction(services),
        [self = Ref(this), onFetched](const Ref<PlayerContributionData>& data) {
            if (!data) return;
            // Judged when the reply arrives, not when it was requested. Outside a valid phase a 0
            // is passed on instead of skipping the update, so an older score does not stay on
            // display, while onFetched still gets the data as it came.
            const int32_t shown =
                self->IsInValidPhaseForShowingPrizeTrackProgress() ? Truncated(data->SoloContribution) : 0;
            self->UpdatePlayerContribution(shown, data->PlayerCachedDynamicRules);
            if (onFetched) onFetched(data);
        },
        [onError](const Ref<Engine::HttpRequest>&) {
            if (onError) onError();
        });
}

// ContributionPrizetrackModel

ContributionPrizetrackModel::ContributionPrizetrackModel(String name, const ContributionPrizetrackDefinitionData& tier,
                                                         IServiceContext& services, const CachedRuleValues& cachedRules)
    : NamedModelCollection(std::move(name)) {
    Add<StringModel>("DisplayName", tier.Label, true);
    auto items = Make<ListModelCollection>("ItemList", true);
    const auto reward = TemplateOf(services, tier.Reward);
    const auto rewards = reward ? reward->Current<RewardDefinitionData>() : nullptr;
    if (rewards) {
        std::vector<Ref<ItemWithAmountData>> all = rewards->Rewards;
        if (!rewards->DynamicRewards.empty()) {
            if (const auto dynamic = services.TryGetServiceProvider<IDynamicAmountService>()) {
                for (const auto& item : dynamic->GetRewards(rewards->DynamicRewards, cachedRules)) all.push_back(item);
            }
        }
        for (const auto& item : all) {
            const auto itemTemplate = item ? TemplateOf(services, item->Item) : nullptr;
            // Unlike in the tier's prize tree, an item without a template keeps its place here,
            // with null display data.
            items->Add(Make<UIDisplayDataModel>("", itemTemplate ? itemTemplate->Current<UIDisplayData>() : nullptr));
        }
    }
    AddModel(items);
}

}  // namespace Brask
