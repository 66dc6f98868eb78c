#pragma once

#include <optional>

#include "components/forward.h"
#include "core/delegate.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

class IServiceContext;
class ISharedModelService;
class RuntimeEntity;

/// Who governs a sector or a planet, and with how many contribution points.
struct GovernorContributionInfo {
    RuntimeEntityRef Governor;
    int32_t ContributionPoints = 0;
};

/// Shows who governs a governable entity: the governor's name, alliance and player model, the contribution points,
/// whether there is a governor and whether it is the local player. A key that it lacks is looked up in the governor's
/// player model. The owner refreshes it with `Update` whenever the entity changes.
class CurrentGovernorDataProvider : public NamedModelCollection {
public:
    /// The governor's id text and summary; the empty text and no summary when there is none.
    using GovernorCallback = Delegate<void(const String& governorId, const Ref<PlayerSummaryContentsData>& summary)>;

    CurrentGovernorDataProvider(IServiceContext& services, String collectionName);

    void Update(const Ref<RuntimeEntity>& governableEntity, GovernorCallback callback = nullptr);
    Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery& query) override;
    virtual GovernorContributionInfo GetGovernorInfo(const RuntimeEntity& governableEntity) const = 0;

    GovernorContributionInfo Info;

private:
    void OnSummary(const String& governorId, const Ref<PlayerSummaryContentsData>& summary,
                   const GovernorCallback& callback);

    WeakRef<IServiceContext> m_services;
    Ref<ISharedModelService> m_sharedModels;
    Ref<StringModel> m_governorNameModel;
    Ref<StringModel> m_governorAllianceModel;
    Ref<BoolModel> m_hasGovernor;
    Ref<ProxyModel> m_governorModel;
    Ref<StringModel> m_governorContributionPointsModel;
    Ref<BoolModel> m_localPlayerIsGovernor;
    /// Unset before the first update, so that it equals neither a governor nor no governor.
    std::optional<EntityId> m_lastKnownGovernor;
};

/// The governor of a sector, from its summary.
class CurrentSectorGovernorDataProvider final : public CurrentGovernorDataProvider {
public:
    using CurrentGovernorDataProvider::CurrentGovernorDataProvider;
    GovernorContributionInfo GetGovernorInfo(const RuntimeEntity& governableEntity) const override;
};

/// The governor of a planet, from its summary.
class CurrentSpaceNodeGovernorDataProvider final : public CurrentGovernorDataProvider {
public:
    using CurrentGovernorDataProvider::CurrentGovernorDataProvider;
    GovernorContributionInfo GetGovernorInfo(const RuntimeEntity& governableEntity) const override;
};

}  // namespace Brask
