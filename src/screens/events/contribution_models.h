#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/i_entity_manager.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/service_context.h"

namespace Brask {

class PlayerSoloContributionProcessor;
class StatelyState;

/// One line of the local player's own contribution to an event: what it was for, and how much.
class ContributionEntryModel final : public ModelBase {
public:
    static constexpr const char* FLE = "txt_fle_contribution";
    static constexpr const char* SLE = "txt_sector_sle";
    static constexpr const char* SCE_TOTAL = "Txt_sector_sce_total";
    static constexpr const char* SCE_PHASE = "Txt_sector_sce_phase";

    ContributionEntryModel(String name, IServiceContext& services);

    void InitializeData(const RuntimeEntityRef& entity, EventContributionType type, int64_t amount);
    /// Translated; empty for an event whose entity is not in the store.
    String DetermineContributionTypeName(const RuntimeEntityRef& entity, EventContributionType type) const;
    void UpdateContribution(int64_t amount) { m_contributionModel->SetValue(amount); }

    const RuntimeEntityRef& EntityRef() const { return m_entityId; }
    EventContributionType EventType() const { return m_eventType; }
    int64_t Contribution() const { return m_contributionModel->Get(); }

private:
    WeakRef<IServiceContext> m_services;
    RuntimeEntityRef m_entityId;
    EventContributionType m_eventType = EventContributionType::FLE;
    Ref<StringModel> m_nameModel = Add<StringModel>("Name", "");
    Ref<LongModel> m_contributionModel = Add<LongModel>("Contribution", 0);
};

/// Larger contributions first; lines that are missing or of another class go last.
struct ContributionEntryModelComparer {
    int Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y) const;
};

/// The local player's own contributions to events: every positive one, largest first, the faction leadership event's
/// on its own, and the conflict contribution in the sector being viewed.
class ContributionDataProvider final : public BraskUIDataProviderBase, public IEntityListener {
public:
    static constexpr int64_t NO_CONTRIBUTION = 0;

    void Initialize(IServiceContext& services) override;
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}
    void WatchedEntityModified(const Ref<RuntimeEntity>&) override {}

    void OnContributionUpdated();
    void OnNavigationChange(const String& navspace, const Ref<StatelyState>& from, const Ref<StatelyState>& to);

private:
    Ref<ContributionEntryModel> CreateEntry(const RuntimeEntityRef& entity, EventContributionType type, int64_t amount);
    void UpdateFLEContribution();
    void UpdateSectorContribution();
    void InvalidateSectorContribution();
    bool IsSectorInConflict(const EntityId& sectorId) const;
    void UpdateSectorContributionModel(const RuntimeEntityRef& sector, EventContributionType type);
    int64_t Amount(const RuntimeEntityRef& entity, EventContributionType type) const;

    WeakRef<PlayerSoloContributionProcessor> m_playerSoloContributionProcessor;
    ContributionEntryModelComparer m_comparer;
    Ref<ListModelCollection> m_entriesModel;
    Ref<LongModel> m_currentSectorContributionModel;
    Ref<LongModel> m_fleContributionModel;
    Ref<BoolModel> m_isCurrentSectorContributionValidModel;
};

}  // namespace Brask
