#include "screens/shared/alliance/alliance_membership_models.h"

#include "components/messages/alliances.h"
#include "components/messages/coalitions.h"
#include "contracts/services/i_shared_model_service.h"
#include "core/numbers.h"

namespace Brask {

AllianceMembershipListItemModel::AllianceMembershipListItemModel(String templateType, String collectionName)
    : NamedModelCollection(std::move(collectionName)) {
    Add<StringModel>("TemplateType", std::move(templateType));
}

AlliancePlayerRowModel::AlliancePlayerRowModel(String templateType, const EntityId& playerId, float contribution,
                                               ISharedModelService& sharedModels)
    : AllianceMembershipListItemModel(std::move(templateType), playerId.Id()), m_playerId(playerId) {
    m_proxyPlayerModel = AddModel(sharedModels.GetPlayerModelProxy("Player", playerId));
    m_contributionKNotationModel = Add<FloatModel>("ContributionKNotation", contribution);
    m_contributionModel = Add<FloatModel>("Contribution", contribution);
    m_canBeManagedModel = Add<BoolModel>("CanBeManaged", false);
}

void AlliancePlayerRowModel::Show(const EntityId& playerId, float contribution, ISharedModelService& sharedModels) {
    if (playerId != m_playerId) {
        sharedModels.GetPlayerModelProxy(playerId, m_proxyPlayerModel);
        m_playerId = playerId;
    }
    m_contributionKNotationModel->SetValue(contribution);
    m_contributionModel->SetValue(contribution);
}

namespace {

/// A contribution that the record leaves out counts as none.
float ContributionOf(float contribution) {
    return IsSet(contribution) ? contribution : 0.0f;
}

float ContributionOf(double contribution) {
    return IsSet(contribution) ? static_cast<float>(contribution) : 0.0f;
}

}  // namespace

AllianceMemberModel::AllianceMemberModel(const Ref<MemberEntryData>& memberData, ISharedModelService& sharedModels)
    : AlliancePlayerRowModel("AllianceMembership", memberData->Id.EntityId(),
                             ContributionOf(memberData->FleContribution), sharedModels) {}

void AllianceMemberModel::Update(const Ref<MemberEntryData>& memberData, ISharedModelService& sharedModels) {
    Show(memberData->Id.EntityId(), ContributionOf(memberData->FleContribution), sharedModels);
}

AllianceApplicationModel::AllianceApplicationModel(const Ref<AllianceMembershipApplicationData>& applicationData,
                                                   ISharedModelService& sharedModels)
    : AlliancePlayerRowModel("AllianceApplication", EntityId::FromString(applicationData->PlayerId),
                             ContributionOf(applicationData->Contribution), sharedModels) {}

void AllianceApplicationModel::Update(const Ref<AllianceMembershipApplicationData>& applicationData,
                                      ISharedModelService& sharedModels) {
    Show(EntityId::FromString(applicationData->PlayerId), ContributionOf(applicationData->Contribution), sharedModels);
}

int MemberContributionComparer::Compare(const Ref<ModelBase>& lhs, const Ref<ModelBase>& rhs) const {
    const auto left = lhs ? lhs->TryGetModel<FloatModel>("Contribution") : nullptr;
    const auto right = rhs ? rhs->TryGetModel<FloatModel>("Contribution") : nullptr;
    if (!left || !right) throw InvalidOperationError("Could not find contribution model");
    return Brask::Compare(right->Get(), left->Get());
}

CoalitionApplicationEntryModel::CoalitionApplicationEntryModel(const Ref<CoalitionApplicationData>& applicationData)
    : m_applicationData(applicationData) {
    m_allianceName = Add<StringModel>("AllianceName", applicationData->AllianceName);
    // Truncated toward zero; a contribution past the range shows the most a score holds rather than an undefined one.
    const double contribution = IsSet(applicationData->Contribution) ? applicationData->Contribution : 0.0;
    m_scoreModel = Add<LongModel>("Score", ToLong(contribution));
}

}  // namespace Brask
