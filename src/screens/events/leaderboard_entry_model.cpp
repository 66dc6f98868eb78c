/*
 * Runs one reusable row of an alliance leaderboard, which can be expanded to show how the score
 * came together. Both SetData overloads feed SetEntry, which stores rank, score and alliance and
 * clears the details when the alliance changes. Expanding requests the details, and the replies
 * fill the texts using the stored score, so SetEntry must come first. The alliance id ties a reply
 * to the row: data for another alliance is ignored.
 */
#include "screens/events/leaderboard_entry_model.h"

#include <cmath>

#include "components/messages/alliances.h"
#include "components/messages/coalitions.h"
#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "foundation/service_context.h"
#include "screens/shared/alliance/alliance_model.h"
#include "server_api/requests/i_alliance_requests_service.h"

namespace Brask {
namespace {

String Whole(int64_t value) {
    return String(std::to_string(value));
}

// Figures that a record leaves out count as nothing contributed.
int64_t Truncated(float value) {
    return IsSet(value) ? ToLong(value) : 0;
}

}  // namespace

LeaderboardEntryModel::LeaderboardEntryModel(String name, IServiceContext& services)
    : ModelBase(std::move(name)), m_services(&services) {
    HandleAction("Expand", Bind(this, &LeaderboardEntryModel::OnExpand));
    HandleAction("Collapse", Bind(this, &LeaderboardEntryModel::OnCollapse));
    // The proxy starts empty and stays the same child of the row; SetEntry hands it over together
    // with the alliance id to look up.
    m_allianceModel = AddModel(services.GetProvider<ISharedModelService>()->GetEmptyAllianceModelProxy("Alliance"));
    m_isCollapsedModel = Add<BoolModel>("IsCollapsed", true);
    m_isLoadingModel = Add<BoolModel>("IsLoading", true);
    m_allianceDisplayNameModel = Add<StringModel>("AllianceDisplayName");
    m_coalitionDisplayNameModel = Add<StringModel>("CoalitionDisplayName");
}

void LeaderboardEntryModel::SetData(int rank, const LeaderBoardEntryData& entry) {
    SetEntry(rank, entry.Score, entry.Id);
}

void LeaderboardEntryModel::SetData(int rank, const SectorLeaderboardEntryData& entry) {
    SetEntry(rank, entry.Contribution, entry.AllianceId.EntityId().Id());
}

// Rank and score are written on every call. For the same alliance the row keeps its open state and
// its texts, so fresh figures do not close it. The id is compared before it is overwritten, or the
// change would go unseen. A score of 99.7 is stored as 99.
void LeaderboardEntryModel::SetEntry(int rank, double score, String allianceId) {
    m_rankModel->SetValue(rank);
    m_scoreModel->SetValue(IsSet(score) ? ToLong(std::floor(score)) : 0);
    if (allianceId != m_allianceId) {
        m_isCollapsedModel->SetValue(true);
        m_isLoadingModel->SetValue(true);
        for (const auto& text :
             {m_vassalContributionModel, m_vassalSLEContributionModel, m_allianceSoloContributionModel,
              m_allianceSoloSLEContributionModel, m_soloContributionModel, m_soloSLEContributionModel,
              m_allianceDisplayNameModel, m_coalitionDisplayNameModel}) {
            text->SetValue("");
        }
    }
    m_allianceId = std::move(allianceId);
    m_services.Lock()->GetProvider<ISharedModelService>()->GetAllianceModelProxy(EntityId(m_allianceId),
                                                                                 m_allianceModel);
}

// Asks again on each expansion; for the same alliance the earlier texts stay on show until a reply
// replaces them.
void LeaderboardEntryModel::OnExpand() {
    m_isCollapsedModel->SetValue(false);
    auto& services = *m_services.Lock();
    const auto requests = services.GetProvider<IAllianceRequestsService>();
    // An answer for the alliance that the row showed before it was reused is dropped.
    const String asked = m_allianceId;
    requests->GetAllianceDetails(
        asked,
        [self = Ref(this), asked](const Ref<AllianceDetailsData>& details) {
            if (details && self->m_allianceId == asked) self->OnAllianceDetailsFetched(*details);
        },
        [self = Ref(this)] { self->m_isCollapsedModel->SetValue(false); });
    // Rows without a sector id stop here, and their vassal figures come from the alliance details
    // alone.
    if (m_sleSectorId.IsNullOrEmpty()) return;
    requests->GetCoalitionSLEContribution(
        asked, m_sleSectorId,
        [self = Ref(this), asked](const Ref<CoalitionSLEContributionResponseData>& contribution) {
            if (contribution && self->m_allianceId == asked) self->OnCoalitionSLEFetched(*contribution);
        },
        [self = Ref(this)] { self->m_isCollapsedModel->SetValue(false); });
}

void LeaderboardEntryModel::OnAllianceDetailsFetched(const AllianceDetailsData& details) {
    m_isLoadingModel->SetValue(false);
    // Without an alliance model the two names stay as they are, but the figures below are still
    // filled.
    if (const auto alliance = m_allianceModel->ReferencedModel().As<AllianceModel>()) {
        const auto localization = m_services.Lock()->GetProvider<ILocalizationService>();
        m_allianceDisplayNameModel->SetValue(
            localization->Translate(ALLIANCE_NAME_IN_PLACE, {alliance->AllianceName()}));
        // The call-sign form, "<coalition> [alliance]".
        m_coalitionDisplayNameModel->SetValue(alliance->CoalitionAndAllianceName());
    }

    // With a score of 1000 and members at 300, 200 and 100, the first being the leader, the
    // members sum to 600: the leader shows 300, the vassals 1000 - 600 = 400 and the other members
    // 600 - 300 = 300. If no member has the leader's id, the leader shows 0 and the others the
    // whole sum.
    int64_t leaderFle = 0, leaderSle = 0, membersFle = 0, membersSle = 0;
    bool leaderFound = false;
    for (const auto& member : details.Members) {
        if (!member) continue;
        const int64_t fle = Truncated(member->FleContribution), sle = Truncated(member->SleContribution);
        membersFle = WrappingAdd(membersFle, fle);
        membersSle = WrappingAdd(membersSle, sle);
        if (!leaderFound && member->Id == details.LeaderId) {
            leaderFound = true;
            leaderFle = fle;
            leaderSle = sle;
        }
    }
    const int64_t score = m_scoreModel->Get();
    m_soloContributionModel->SetValue(Whole(leaderFle));
    m_soloSLEContributionModel->SetValue(Whole(leaderSle));
    m_vassalContributionModel->SetValue(Whole(WrappingSubtract(score, membersFle)));
    m_vassalSLEContributionModel->SetValue(Whole(WrappingSubtract(score, membersSle)));
    m_allianceSoloContributionModel->SetValue(Whole(std::max<int64_t>(0, WrappingSubtract(membersFle, leaderFle))));
    m_allianceSoloSLEContributionModel->SetValue(Whole(std::max<int64_t>(0, WrappingSubtract(membersSle, leaderSle))));
}

// A figure left out of the reply is shown as 0, not as an empty text.
void LeaderboardEntryModel::OnCoalitionSLEFetched(const CoalitionSLEContributionResponseData& contribution) {
    m_vassalSLEContributionModel->SetValue(
        Whole(IsSet(contribution.VassalContribution) ? contribution.VassalContribution : 0));
}

}  // namespace Brask
