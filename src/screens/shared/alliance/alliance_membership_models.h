#pragma once

#include "components/forward.h"
#include "core/enum.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class ISharedModelService;

/// Which rows a membership list shows first.
BRASK_ENUM(RecommendationPriority, Applications, Members);

/// A row of an alliance's membership lists: "TemplateType" tells views which layout it takes.
class AllianceMembershipListItemModel : public NamedModelCollection {
public:
    virtual RecommendationPriority GetRecommendationPriority() const = 0;

protected:
    AllianceMembershipListItemModel(String templateType, String collectionName);
};

/// A member or an applicant: the player's shared model under "Player", and what they contributed.
class AlliancePlayerRowModel : public AllianceMembershipListItemModel {
public:
    const Ref<ProxyModel>& PlayerProxyModel() const { return m_proxyPlayerModel; }
    const EntityId& PlayerId() const { return m_playerId; }
    /// "CanBeManaged": the local player may kick this member or hand them the leadership, so the row offers both.
    /// An application row keeps it false.
    void SetCanBeManaged(bool canBeManaged) { m_canBeManagedModel->SetValue(canBeManaged); }

protected:
    AlliancePlayerRowModel(String templateType, const EntityId& playerId, float contribution,
                           ISharedModelService& sharedModels);
    /// Points "Player" elsewhere only for another player, so that views of the same player stay bound.
    void Show(const EntityId& playerId, float contribution, ISharedModelService& sharedModels);

private:
    EntityId m_playerId;
    Ref<ProxyModel> m_proxyPlayerModel;
    Ref<FloatModel> m_contributionKNotationModel;
    Ref<FloatModel> m_contributionModel;
    Ref<BoolModel> m_canBeManagedModel;
};

/// One member of an alliance. The row keeps the name of the member it was made for when it is reused.
class AllianceMemberModel final : public AlliancePlayerRowModel {
public:
    AllianceMemberModel(const Ref<MemberEntryData>& memberData, ISharedModelService& sharedModels);

    void Update(const Ref<MemberEntryData>& memberData, ISharedModelService& sharedModels);
    RecommendationPriority GetRecommendationPriority() const override { return RecommendationPriority::Members; }
};

/// One pending application to join an alliance.
class AllianceApplicationModel final : public AlliancePlayerRowModel {
public:
    AllianceApplicationModel(const Ref<AllianceMembershipApplicationData>& applicationData,
                             ISharedModelService& sharedModels);

    void Update(const Ref<AllianceMembershipApplicationData>& applicationData, ISharedModelService& sharedModels);
    RecommendationPriority GetRecommendationPriority() const override { return RecommendationPriority::Applications; }
};

/// Puts the larger "Contribution" first. Throws `InvalidOperationError` for a row without one.
struct MemberContributionComparer {
    int Compare(const Ref<ModelBase>& lhs, const Ref<ModelBase>& rhs) const;
};

/// An alliance's application to join a coalition.
class CoalitionApplicationEntryModel final : public ModelBase {
public:
    explicit CoalitionApplicationEntryModel(const Ref<CoalitionApplicationData>& applicationData);

    const Ref<CoalitionApplicationData>& ApplicationData() const { return m_applicationData; }

private:
    Ref<CoalitionApplicationData> m_applicationData;
    Ref<StringModel> m_allianceName;
    Ref<LongModel> m_scoreModel;
};

}  // namespace Brask
