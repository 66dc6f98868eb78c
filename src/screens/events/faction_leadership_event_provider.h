#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_collection_processor.h"

namespace Brask {

class SectorModel;

/// One sector with an active conflict, with the local player's contribution to it, when its schedule ends and how far
/// it is from the player's home sector.
class ConflictInfoModel final : public NamedModelCollection {
public:
    ConflictInfoModel(String name, IServiceContext& services, const Ref<RuntimeEntity>& sectorEntity);

    const Ref<RuntimeEntity>& SectorEntity() const { return m_sectorEntity; }
    int64_t EndTime() const { return m_endTime; }
    float Distance() const { return m_distance; }
    int TotalContribution() const { return m_contributionModel->Get(); }
    int SoloContribution() const { return m_soloContributionModel->Get(); }

    void OnContributionReceived(const Ref<PlayerContributionData>& contribution);

private:
    Ref<RuntimeEntity> m_sectorEntity;
    int64_t m_endTime = 0;
    float m_distance = 0;
    Ref<LongModel> m_nextStateChangeTimeModel;
    Ref<IntModel> m_contributionModel;
    Ref<IntModel> m_soloContributionModel;
    Ref<SectorModel> m_sectorModel;
    Ref<FloatModel> m_distanceModel;
};

/// The faction leadership event's conflicts: every sector with an active conflict, in one of three orders, each with a
/// jump to its sector.
class FactionLeadershipEventDataProvider final : public BraskUIDataProviderBase {
public:
    enum class SortingMode { CLOSEST = 0, END_TIME = 1, CONTRIBUTION = 2 };
    using Comparer = std::function<int(const ConflictInfoModel&, const ConflictInfoModel&)>;

    void Initialize(IServiceContext& services) override;

    static int ClosestConflictComparer(const ConflictInfoModel& x, const ConflictInfoModel& y);
    static int EndingSoonerConflictComparer(const ConflictInfoModel& x, const ConflictInfoModel& y);
    static int HighestContributionConflictComparer(const ConflictInfoModel& x, const ConflictInfoModel& y);

protected:
    void OnDispose() override;

private:
    void UpdateConflictList(const Ref<RuntimeEntity>& adding, const Ref<RuntimeEntity>& removing = nullptr);
    void Sort();
    void OnSortingModeChanged(const Ref<SelectionListModel>& list, int index);
    void OnGoToConflictPressed(const Ref<SectorModel>& sector);
    /// On a conflict's sector; any other model is a fault of the layout.
    void GoToConflict(const Ref<ModelBase>& model);

    Ref<ListModelCollection> m_conflictsModel;
    Ref<EntityCollectionProcessor> m_processor;
    Ref<SelectionListModel> m_sortingModesModel;
    Comparer m_comparer;
    bool m_hasBuilt = false;
};

}  // namespace Brask
