#pragma once

#include "components/forward.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "foundation/entity/entity_id.h"
#include "foundation/service_context.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

class IEntityTemplate;
class ShipTierModel;
class UIDisplayDataImageModel;

using PrizetrackTierList = std::vector<Ref<ContributionPrizetrackDefinitionData>>;
using CachedRuleValues = Map<String, float>;

/// One reward tier of a prize track: its threshold, whether it is awarded or being worked on, the progress inside it,
/// its label and icon, and its first prize with the number of further ones. Its prize entries are the children of its
/// node in the track's prize tree.
class PrizetrackTierModel final : public NamedModelCollection {
public:
    static constexpr const char* EXPAND_ACTION = "ExpandPrize";
    static constexpr const char* COLLAPSE_ACTION = "CollapsePrize";

    explicit PrizetrackTierModel(IServiceContext& services);

    void SetNode(const Ref<TreeModelCollection::Node>& node) { m_node = node; }
    void UpdateTier(const ContributionPrizetrackDefinitionData& definition, int32_t previousThreshold,
                    int32_t contribution, const CachedRuleValues* cachedRules);

    bool IsAwarded() const { return m_awardedModel->AsBool(); }
    bool IsInProgress() const { return m_inProgressModel->AsBool(); }
    float Progress() const { return m_progressModel->Current->AsFloat(); }
    int AdditionalPrizes() const { return m_additionalPrizesModel->Get(); }

private:
    void SetCollapsed(bool collapsed);
    /// Null for an item whose template is missing.
    Ref<ModelBase> MakePrizeEntry(const String& item, int64_t amount, bool isShown);

    WeakRef<IServiceContext> m_services;
    WeakRef<TreeModelCollection::Node> m_node;
    Ref<IntModel> m_amountModel;
    Ref<BoolModel> m_awardedModel;
    Ref<BoundedNumberModel> m_progressModel;
    Ref<BoolModel> m_inProgressModel;
    Ref<BoolModel> m_isCollapsedModel;
    Ref<SimpleImageModel> m_prizeLevelIconModel;
    Ref<StringModel> m_prizeLevelModel;
    Ref<UIDisplayDataImageModel> m_prizeImageModel;
    Ref<BoolModel> m_hasTiersModel;
    Ref<ShipTierModel> m_tierModel;
    Ref<IntModel> m_additionalPrizesModel;
    Ref<LongModel> m_shownPrizeCountModel;
};

/// How far the local player's own contribution to an event has come along its ladder of reward tiers.
class PrizetrackModel : public NamedModelCollection {
public:
    static constexpr const char* NO_PRIZE_LABEL = "txt_event_no_prize_label";

    PrizetrackModel(IServiceContext& services, String name, int tierCount);

    void UpdatePrizetrack(PrizetrackTierList tiers);
    void UpdatePlayerContribution(int32_t contribution, std::optional<CachedRuleValues> cachedRules);
    void AddHowToEntry(const String& localizationId, int points);
    void ClearHowToEntries() { m_howToScoreListModel->Clear(); }

    const std::vector<Ref<PrizetrackTierModel>>& Tiers() const { return m_tiers; }
    int Contribution() const { return m_contributionModel->Get(); }

protected:
    void UpdateNumPrizeTiers(int tierCount);
    void UpdateModels();

    WeakRef<IServiceContext> m_services;

private:
    std::vector<Ref<PrizetrackTierModel>> m_tiers;
    std::optional<int32_t> m_playerContribution;
    std::optional<PrizetrackTierList> m_tierDefinitions;
    std::optional<CachedRuleValues> m_cachedRules;
    Ref<StringModel> m_currentRewardLevelNameModel;
    Ref<ListModelCollection> m_prizeTiersModel;
    Ref<ListModelCollection> m_howToScoreListModel;
    Ref<IntModel> m_contributionModel;
    Ref<TreeModelCollection> m_prizesModel;
    Ref<IntModel> m_finalPrizeTierThresholdModel;
    Ref<IntModel> m_nextPrizeTierThresholdModel;
};

/// The faction leadership event's track: the faction's own tiers, and the player's score from the event's breakdown.
class FLEPrizeTrackModel final : public PrizetrackModel {
public:
    FLEPrizeTrackModel(IServiceContext& services, String name);

    void FetchAndUpdateLocalPlayerProgress(
        std::function<void(const Ref<FactionLeadershipEntryBreakdownData>&)> onFetched = {},
        std::function<void()> onError = {});
};

/// The track of one sector's leadership event, with the standing of the player's alliance in it.
class SectorLeadershipPrizeTrackModel final : public PrizetrackModel {
public:
    SectorLeadershipPrizeTrackModel(IServiceContext& services, String name, EntityId sectorId);

    void Initialize();
    void FetchAndUpdateLocalPlayerProgress(
        std::function<void(const Ref<SLEPrizeTrackContributionData>&)> onFetched = {},
        std::function<void()> onError = {});

private:
    EntityId m_sectorId;
    Ref<IntModel> m_allianceRankModel;
    Ref<FloatModel> m_allianceContributionModel;
};

/// The track of a sector conflict's current or next phase.
class SectorConflictPrizeTrackModel final : public PrizetrackModel {
public:
    SectorConflictPrizeTrackModel(IServiceContext& services, String name, int tierCount, String sectorId);

    void Initialize();
    void FetchAndUpdateLocalPlayerProgress(std::function<void(const Ref<PlayerContributionData>&)> onFetched = {},
                                           std::function<void()> onError = {});

    Ref<PrizetrackSetDefinitionData> GetPrizeTrackDataForCurrentOrNextActivePhase() const;
    bool IsInValidPhaseForShowingPrizeTrackProgress() const;

private:
    Ref<ConflictSummaryData> Conflict() const;

    String m_sectorId;
};

/// One tier of a contribution rewards mail: its name and the items it gives.
class ContributionPrizetrackModel final : public NamedModelCollection {
public:
    ContributionPrizetrackModel(String name, const ContributionPrizetrackDefinitionData& tier,
                                IServiceContext& services, const CachedRuleValues& cachedRules);
};

}  // namespace Brask
