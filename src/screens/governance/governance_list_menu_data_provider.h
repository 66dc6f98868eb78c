/*
 * Declares the provider behind the sector list: its injected inputs, the handlers for entity
 * events and user actions, and the rows and models they share. Initialize sets up the models and
 * processors, and OnDispose takes them down again.
 */
#pragma once

#include "components/forward.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "foundation/entity/entity_collection_processor.h"
#include "screens/governance/governable_models.h"
#include "screens/governance/sector_node_comparers.h"

namespace Brask {

/// The governance sectors screen: the galaxy's sectors as a sortable tree whose expanded sectors list their
/// governable planets, with a selected row, the total of assigned governors and jumps to a sector, a planet or a
/// sector's event.
class GovernanceListMenuDataProvider final : public BraskUIDataProviderBase {
public:
    // The values are the positions in the sorting list, so a new mode needs its label at the same
    // position in Initialize and a case in InstallComparer.
    enum class SortingMode { RECCOMENDED = 0, CONFLICT_END = 1, CONFLICT_START = 2, VACANT_TITLES = 3 };

    static void Describe(Fields<GovernanceListMenuDataProvider>& fields);

    GovernanceListMenuDataProvider();

    void Initialize(IServiceContext& services) override;

    // These fields are injected by name and read in Initialize, which copies the filter into
    // m_strFactionToHide and m_filterResults; later changes to them do not alter the list.
    String SelectedFaction;
    String SelectedSector;
    bool FilterResults = false;

protected:
    void OnDispose() override;

private:
    void OnSectorAdded(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& sector);
    void OnSectorModified(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& sector);
    void OnSectorGovernanceSummaryReceived(EntityCollectionProcessor& processor, const Ref<RuntimeEntity>& sector);
    void OnSortingModeChanged(const Ref<SelectionListModel>& model, int selectedIndex);
    void OnUpdate();
    ActionResult OnSelect(const DataAction& action);
    void GoToSelected();
    void OpenSelectedSectorEvent();
    /// On a sector's row of the list.
    ActionResult ExpandSector(const DataAction& action);
    ActionResult CollapseSector(const DataAction& action);
    Ref<TreeGovernableSectorModel> ListedSectorRow(const Ref<ModelBase>& model) const;
    void SelectRow(const Ref<GovernableModel>& row);
    void SubscribeToSector(const Ref<RuntimeEntity>& sector);
    void UnsubscribeFromAllSectors();
    void GoToSelection(const Ref<GovernableModel>& row);
    void OpenSectorEvent(const Ref<RuntimeEntity>& sector);
    void InstallComparer(int selectedIndex);
    int AssignedGovernors(const Ref<TreeGovernableSectorModel>& row) const;
    Ref<TreeGovernableSectorModel> RowOf(const Ref<RuntimeEntity>& sector) const;

    Ref<EntityCollectionProcessor> m_sectorsProcessor;
    Ref<EntityCollectionProcessor> m_governanceSummariesProcessor;
    // Ids whose governance summary this provider has subscribed to; they are given back on
    // disposal. Collapsing a row does not remove its id.
    Set<String> m_subscribedSectors;
    // The current row of a listed sector by its entity id. ListedSectorRow relies on this to tell
    // a current row from a replaced one.
    Map<EntityId, Ref<TreeGovernableSectorModel>> m_governanceSectors;
    // The planets of the different rows together, kept flat for OnUpdate. A planet must leave this
    // list before its row's planet models are cleared.
    std::vector<Ref<GovernablePlanetModel>> m_planetModels;
    Ref<TreeGovernableSectorModel> m_emptyGovernorshipModel;
    String m_strFactionToHide;
    bool m_filterResults = false;

    Ref<SectorReccomendedNodeComparer> m_sectorReccomendedNodeComparer;
    Ref<SectorConflictNodeComparer> m_sectorConflictNodeComparerEnd;
    Ref<SectorConflictNodeComparer> m_sectorConflictNodeComparerStart;
    Ref<SectorVacantTitlesNodeComparer> m_sectorVacantTitlesNodeComparer;

    Ref<TreeModelCollection> m_sectorsModel;
    Ref<ProxyModel> m_selectedGovernorship;
    Ref<IntModel> m_assignedGovernorsCount;
    Ref<SelectionListModel> m_sortingModes;
    Ref<BoolModel> m_hasSelection;
};

}  // namespace Brask
