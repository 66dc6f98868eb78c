#pragma once

#include "components/forward.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class IEntityTemplate;
class IServiceContext;
class ISharedModelService;
class RuntimeEntity;

/// A row of the governance screens: a sector or a planet that can be governed. It stands in for the shared model of
/// its sector, so that a key the row does not hold itself is answered by the sector's model.
class GovernableModel : public NamedModelCollection {
public:
    /// Without a sector entity the row shows the empty sector model (the placeholder of a list with no selection).
    GovernableModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& sectorEntity);

    Ref<ModelBase> FindModel(const UIDataKey& key, const ModelQuery& query) override;

    const Ref<RuntimeEntity>& SectorEntity() const { return m_sectorEntity; }
    /// Whether the sector is the capital of the faction that opposes the local player.
    bool IsOppositionHomeSector();

protected:
    IServiceContext& Services() const { return *m_services.Lock(); }
    ISharedModelService& SharedModels() const { return *m_sharedModels; }
    bool SectorFlag(std::string_view key);

    WeakRef<IServiceContext> m_services;
    Ref<ISharedModelService> m_sharedModels;
    Ref<ProxyModel> m_sectorModelProxy;
    Ref<RuntimeEntity> m_sectorEntity;
};

/// One planet of a sector with its governor, its pending governorship offer, its residents and its leadership buffs,
/// from the planet's governance summary.
class GovernablePlanetModel : public GovernableModel {
public:
    GovernablePlanetModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& sectorEntity,
                          const Ref<SpaceNodeGovernanceSummaryData>& summary);

    /// Refreshes the row from a newer summary of the same planet.
    void UpdateModels(const Ref<SpaceNodeGovernanceSummaryData>& summary);
    /// Whether the pending offer's expiry lies before the current server millisecond.
    bool IsPendingOfferExpired() const;
    /// Shows an expired offer as no longer pending; never sets the flag.
    void UpdatePendingOffer();

    /// May be null when the summary names no known template.
    Ref<IEntityTemplate> SpaceNodeTemplate;
    EntityId SpaceNodeEntityId;

protected:
    void CreateModels();

    Ref<BoolModel> m_offerPending;
    Ref<ProxyModel> m_offerPendingPlayer;
    Ref<LongModel> m_offerPendingTime;
    int64_t m_offerExpiry = 0;
    Ref<ProxyModel> m_governor;
    Ref<StringModel> m_contributionModel;
    Ref<BoolModel> m_isHome;
    Ref<IntModel> m_residentCount;
    Ref<ProxyModel> m_factionModel;
    Ref<StringModel> m_positionName;
};

/// One sector with its title, its vacant titles and whether an event can be viewed there; its planets are filled in
/// by the screen that lists it. Its flags are taken once, when the row is made.
class GovernableSectorModel : public GovernableModel {
public:
    GovernableSectorModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& sectorEntity);
    /// The placeholder row.
    GovernableSectorModel(String name, IServiceContext& services);

    bool IsSelectedSectorGovernor();
    int GetVacantTitlesCount();
    bool HasViewableEvent();
    void SetResidentCount(int count);

    /// "Planets": the capital first, then the others in summary order.
    Ref<ListModelCollection> PlanetModels;

protected:
    Ref<IntModel> m_sectorResidentCount;
};

/// A sector row of a tree, which collapses and expands its planets.
class TreeGovernableSectorModel final : public GovernableSectorModel {
public:
    TreeGovernableSectorModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& sectorEntity);
    TreeGovernableSectorModel(String name, IServiceContext& services);

    void SetIsCollapsed(bool collapsed);
    bool IsCollapsed() const { return m_isCollapsedModel->AsBool(); }

    /// Set by the list that holds the row.
    Ref<TreeModelCollection::Node> TreeNode;

protected:
    /// Lets go of the node, which holds the row.
    void OnDispose() override;

private:
    Ref<BoolModel> m_isCollapsedModel;
};

}  // namespace Brask
