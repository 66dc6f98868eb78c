#pragma once

#include "components/forward.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"

namespace Brask {

class IServiceContext;

/// One row of an alliance leaderboard: rank, score and the row's shared alliance model. Expanded, it fetches the
/// alliance's details and shows how its score splits between the leader, the other members and the vassals; on a
/// sector leadership board also the coalition's contribution to that event.
class LeaderboardEntryModel final : public ModelBase {
public:
    static constexpr const char* EXPAND_ACTION = "Expand";
    static constexpr const char* COLLAPSE_ACTION = "Collapse";
    static constexpr const char* ALLIANCE_NAME_IN_PLACE = "txt_alliance_name_in_place";
    static constexpr const char* COALITION_NAME_IN_PLACE = "txt_coalition_name_in_place";

    LeaderboardEntryModel(String name, IServiceContext& services);

    /// A row that is reused for another alliance starts over collapsed and loading, with no breakdown, so that it
    /// never shows one alliance's figures under another's name.
    void SetData(int rank, const LeaderBoardEntryData& entry);
    void SetData(int rank, const SectorLeaderboardEntryData& entry);
    void AddExtraData(const Ref<ModelBase>& model) { AddModel(model); }
    /// Marks the row as one of the sector leadership board of that sector.
    void SetSLESector(String sectorId) { m_sleSectorId = std::move(sectorId); }

    int Rank() const { return m_rankModel->Get(); }
    int64_t Score() const { return m_scoreModel->Get(); }
    const String& AllianceId() const { return m_allianceId; }

    void OnExpand();
    void OnCollapse() { m_isCollapsedModel->SetValue(true); }

private:
    void SetEntry(int rank, double score, String allianceId);
    void OnAllianceDetailsFetched(const AllianceDetailsData& details);
    void OnCoalitionSLEFetched(const CoalitionSLEContributionResponseData& contribution);

    WeakRef<IServiceContext> m_services;
    String m_allianceId;
    String m_sleSectorId;

    Ref<IntModel> m_rankModel = Add<IntModel>("Rank", 0);
    Ref<LongModel> m_scoreModel = Add<LongModel>("Score", 0);
    Ref<StringModel> m_vassalContributionModel = Add<StringModel>("VassalContribution");
    Ref<StringModel> m_vassalSLEContributionModel = Add<StringModel>("VassalSLEContribution");
    Ref<StringModel> m_allianceSoloContributionModel = Add<StringModel>("AllianceSoloContribution");
    Ref<StringModel> m_allianceSoloSLEContributionModel = Add<StringModel>("AllianceSoloSLEContribution");
    Ref<StringModel> m_soloContributionModel = Add<StringModel>("SoloContribution");
    Ref<StringModel> m_soloSLEContributionModel = Add<StringModel>("SoloSLEContribution");
    Ref<ProxyModel> m_allianceModel;
    Ref<BoolModel> m_isCollapsedModel;
    Ref<BoolModel> m_isLoadingModel;
    Ref<StringModel> m_allianceDisplayNameModel;
    Ref<StringModel> m_coalitionDisplayNameModel;
};

}  // namespace Brask
