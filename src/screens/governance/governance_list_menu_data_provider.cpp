/*
 * Builds the sortable sector list with its planets and carries out the selection, expansion and
 * jump actions made on it. Entity processors drive it: an entity with a sector definition becomes
 * a row in the tree and in a map by entity id, and a governance summary then fills that row with
 * planet models. Expanding or selecting a sector subscribes to its summary, and the subscription
 * lasts until the provider is disposed. The selection sits behind a proxy model, which the jump
 * and event actions read when they run.
 */
#include "screens/governance/governance_list_menu_data_provider.h"

#include "components/definitions/faction.h"
#include "components/definitions/galaxy.h"
#include "components/definitions/shared.h"
#include "components/messages/conflicts.h"
#include "components/messages/governance.h"
#include "components/messages/sectors.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/property_block.h"
#include "network/view/i_view_service.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/ui/popup_utils.h"
#include "services/game/ui/screen_selections.h"

namespace Brask {
namespace {

template <class T>
Delegate<int(const TreeNodeRef&, const TreeNodeRef&)> ComparerOf(const Ref<T>& comparer) {
    return [comparer](const TreeNodeRef& lhs, const TreeNodeRef& rhs) { return comparer->Compare(lhs, rhs); };
}

String DisplayNameOf(const Ref<UIDisplayData>& display) {
    const auto fields = DisplaySource(display).DisplayFields;
    return fields ? fields->DisplayName : String();
}

}  // namespace

// The property names must match those that GovernanceRootDataProvider::ShowFactionSectors writes
// before it opens the list. Initialize reads the three fields, so they have to be filled before it
// runs.
void GovernanceListMenuDataProvider::Describe(Fields<GovernanceListMenuDataProvider>& fields) {
    fields
        .Inject("GovernanceListSelectedFaction", &GovernanceListMenuDataProvider::SelectedFaction, Injection::Required)
        .Inject("GovernanceListSelectedSector", &GovernanceListMenuDataProvider::SelectedSector, Injection::Required)
        .Inject("GovernanceListFilterResults", &GovernanceListMenuDataProvider::FilterResults, Injection::Required);
}

GovernanceListMenuDataProvider::GovernanceListMenuDataProvider()
    : m_sectorConflictNodeComparerEnd(
          Make<SectorConflictNodeComparer>(SectorConflictNodeComparer::SortOrder::EndingSoon)),
      m_sectorConflictNodeComparerStart(
          Make<SectorConflictNodeComparer>(SectorConflictNodeComparer::SortOrder::StartingSoon)),
      m_sectorVacantTitlesNodeComparer(Make<SectorVacantTitlesNodeComparer>()) {}

void GovernanceListMenuDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_sectorReccomendedNodeComparer = Make<SectorReccomendedNodeComparer>(services);
    m_sectorsModel = Make<TreeModelCollection>("GovernanceSectors", true);
    m_sectorsModel->GetRoot()->Comparer = ComparerOf(m_sectorReccomendedNodeComparer);
    AddModel(m_sectorsModel);

    // This model has no sector and stands in while nothing is selected, so the proxy has a model
    // to refer to from the start. HasSelection, not the proxy, tells whether a row was chosen.
    m_emptyGovernorshipModel = Make<TreeGovernableSectorModel>("", services);
    m_selectedGovernorship = ProxyModel::Create("SelectedGovernorship", m_emptyGovernorshipModel);
    AddModel(m_selectedGovernorship);
    HandleAction("Select", Bind(this, &GovernanceListMenuDataProvider::OnSelect));
    HandleAction("Goto", m_selectedGovernorship, Bind(this, &GovernanceListMenuDataProvider::GoToSelected));
    HandleAction("ViewLeadershipEvent", m_selectedGovernorship,
                 Bind(this, &GovernanceListMenuDataProvider::OpenSelectedSectorEvent));
    HandleAction("ExpandSector", Bind(this, &GovernanceListMenuDataProvider::ExpandSector));
    HandleAction("CollapseSector", Bind(this, &GovernanceListMenuDataProvider::CollapseSector));
    const auto general = Add<NamedModelCollection>("GovernanceGeneral");
    m_assignedGovernorsCount = general->Add<IntModel>("AssignedGovernorsCount", 0);

    // The filter has to be ready before the sector processor is added, because OnSectorAdded
    // decides by these copies whether a sector gets a row. The faction to hide is the opponent of
    // the selected one.
    m_strFactionToHide = Faction::GetOpposingFaction(SelectedFaction);
    m_filterResults = FilterResults;

    m_sectorsProcessor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<SectorDefinitionData>();
        });
    // The handlers are attached before the processor is initialized and added, so that sectors
    // reported during those steps are not missed.
    m_subscriptions.Add(m_sectorsProcessor->EntityAddedEvent,
                        Bind(this, &GovernanceListMenuDataProvider::OnSectorAdded));
    m_subscriptions.Add(m_sectorsProcessor->EntityModifiedEvent,
                        Bind(this, &GovernanceListMenuDataProvider::OnSectorModified));
    m_sectorsProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_sectorsProcessor);

    // This processor has to come after the one for sectors: OnSectorGovernanceSummaryReceived
    // drops a summary whose sector has no row yet.
    m_governanceSummariesProcessor =
        Make<EntityCollectionProcessor>(services, [](EntityCollectionProcessor&, const Ref<RuntimeEntity>& entity) {
            return entity->ContainsData<SectorGovernanceSummaryData>();
        });
    for (auto* event :
         {&m_governanceSummariesProcessor->EntityAddedEvent, &m_governanceSummariesProcessor->EntityModifiedEvent}) {
        m_subscriptions.Add(*event, Bind(this, &GovernanceListMenuDataProvider::OnSectorGovernanceSummaryReceived));
    }
    m_governanceSummariesProcessor->Initialize();
    services.EntityManager()->AddProcessor(m_governanceSummariesProcessor);

    m_sortingModes = Make<SelectionListModel>("SortingModes");
    ModelList modes;
    // The order of these labels must follow SortingMode, because InstallComparer casts the
    // selected index to that type. The third label has index 2, which is CONFLICT_START and picks
    // the comparer built with StartingSoon.
    for (const char* id : {"txt_governance_reccomended_filter_label", "txt_governance_conflictend_filter_label",
                           "txt_governance_conflictstart_filter_label", "txt_governance_vacanttitles_filter_label"}) {
        modes.push_back(StringModel::Create("", id, true));
    }
    m_sortingModes->SetRange(std::move(modes));
    // Set before the handler is attached, so this does not sort; the explicit call of
    // OnSortingModeChanged below does the first sort.
    m_sortingModes->SetSelectedIndex(0);
    m_subscriptions.Add(m_sortingModes->SelectionChanged,
                        Bind(this, &GovernanceListMenuDataProvider::OnSortingModeChanged));
    AddModel(m_sortingModes);
    m_hasSelection = Add<BoolModel>("HasSelection", false);

    if (!SelectedSector.IsNullOrEmpty()) {
        // A sector that the faction filter left out has no row here. The placeholder then stays
        // selected and HasSelection stays false.
        if (const auto row = m_governanceSectors.GetOrDefault(EntityId(SelectedSector))) {
            row->SetIsCollapsed(false);
            SubscribeToSector(row->SectorEntity());
            m_selectedGovernorship->ChangeReferencedModel(row);
            m_hasSelection->SetValue(true);
        }
    }
    OnSortingModeChanged(m_sortingModes, m_sortingModes->SelectedIndex());
    m_subscriptions.Add(services.GetProvider<IApplicationManager>()->OnUpdate.Subscribe(
        Action(Bind(this, &GovernanceListMenuDataProvider::OnUpdate))));
}

void GovernanceListMenuDataProvider::OnDispose() {
    // Handlers are cut off first, so that nothing raised while the processors and rows are taken
    // down reaches a half cleared provider.
    m_subscriptions.Clear();
    if (const auto services = m_services.Lock()) {
        for (const auto& processor : {m_sectorsProcessor, m_governanceSummariesProcessor}) {
            if (processor) services->EntityManager()->RemoveProcessor(processor);
        }
    }
    if (m_sectorsModel) m_sectorsModel->GetRoot()->ClearChildren();
    // Has to run before the map is cleared, because it looks up the rows there to empty their tree
    // nodes.
    UnsubscribeFromAllSectors();
    m_governanceSectors.Clear();
    m_planetModels.clear();
    // The placeholder was not handed to AddModel, only wrapped by the proxy, so it is disposed of
    // here.
    if (m_emptyGovernorshipModel) m_emptyGovernorshipModel->Dispose();
    m_emptyGovernorshipModel = nullptr;
    BraskUIDataProviderBase::OnDispose();
}

Ref<TreeGovernableSectorModel> GovernanceListMenuDataProvider::RowOf(const Ref<RuntimeEntity>& sector) const {
    return sector ? m_governanceSectors.GetOrDefault(sector->UniqueId()) : nullptr;
}

// Missing data counts as 0 at each step: no row, no entity, no summary or a count that is not set.
// The sums built on it can therefore add the result as it is.
int GovernanceListMenuDataProvider::AssignedGovernors(const Ref<TreeGovernableSectorModel>& row) const {
    // Read where the sector's model reads it, so that a total taken while that model has not yet heard of the
    // change is not a step behind.
    const auto summary = row && row->SectorEntity() ? row->SectorEntity()->Current<SectorSummaryData>() : nullptr;
    return summary && IsSet(summary->AssignedGovernorshipCount) ? summary->AssignedGovernorshipCount : 0;
}

void GovernanceListMenuDataProvider::OnSectorAdded(EntityCollectionProcessor&, const Ref<RuntimeEntity>& sector) {
    const auto faction = sector->Current<FactionData>();
    // A sector is left out if the filter is on and its faction is the one to hide. One without
    // faction data keeps its row even while the filter is on.
    if (m_filterResults && faction && faction->Faction == m_strFactionToHide) return;
    const auto row = Make<TreeGovernableSectorModel>("", Services(), sector);
    // A sector that is added again gets a new row. The old one must leave the tree before the map
    // entry is overwritten, since the map is what leads to its node.
    if (const auto earlier = RowOf(sector)) {
        m_sectorsModel->GetRoot()->RemoveChild(earlier->TreeNode ? earlier->TreeNode->CurrentIndex() : -1);
    }
    m_governanceSectors.Set(sector->UniqueId(), row);
    row->TreeNode = m_sectorsModel->GetRoot()->AddChild(row);
    row->SetIsCollapsed(true);
    m_assignedGovernorsCount->SetValue(m_assignedGovernorsCount->Get() + AssignedGovernors(row));
}

// Counts anew over the listed rows, because the earlier count of the changed sector is not kept
// and no difference can be formed. Rows with 3, an unset count and 5 give 3 + 0 + 5 = 8.
void GovernanceListMenuDataProvider::OnSectorModified(EntityCollectionProcessor&, const Ref<RuntimeEntity>&) {
    int total = 0;
    for (const auto& [id, row] : m_governanceSectors) total += AssignedGovernors(row);
    m_assignedGovernorsCount->SetValue(total);
}

// Rebuilds the planet models of one sector. The capital goes first in PlanetModels and stays out
// of the tree's children; the other planets are given to both. With planets A, B and C and B as
// capital, PlanetModels holds B, A, C, the tree holds A and C, and the resident count is the sum
// over the three.
void GovernanceListMenuDataProvider::OnSectorGovernanceSummaryReceived(EntityCollectionProcessor&,
                                                                       const Ref<RuntimeEntity>& sector) {
    const auto row = RowOf(sector);
    const auto summary = sector->Current<SectorGovernanceSummaryData>();
    if (!row || !summary) return;
    // The rows being replaced leave the per-frame list before they are disposed.
    for (const auto& old : row->TreeNode ? row->TreeNode->Children() : std::vector<TreeNodeRef>{}) {
        RemoveFirst(m_planetModels, old->Model().As<GovernablePlanetModel>());
    }
    // The capital is held in PlanetModels but is not a child of the tree node, so the loop above
    // does not reach it.
    for (const auto& old : row->PlanetModels->GetIndexedModels()) {
        RemoveFirst(m_planetModels, old.As<GovernablePlanetModel>());
    }
    row->PlanetModels->Clear();

    // The planet models are replaced below, so the selection is carried over by entity id: the
    // proxy is pointed at the new model with the same id.
    const auto selected = m_selectedGovernorship->TryCastReferencedModel<GovernablePlanetModel>();
    const EntityId selectedPlanet = selected ? selected->SpaceNodeEntityId : EntityId::Empty;
    const auto definition = sector->Current<SectorDefinitionData>();
    const String capitalNode = definition ? definition->CapitalSpaceNode : String();

    ModelList others;
    Ref<GovernablePlanetModel> capital;
    int residents = 0;
    for (const auto& planetSummary : summary->SpaceNodeGovernanceSummaries) {
        if (!planetSummary) continue;
        const auto planet = Make<GovernablePlanetModel>("", Services(), sector, planetSummary);
        planet->Add<BoolModel>("IsCollapsed", true);
        m_planetModels.push_back(planet);
        if (!selectedPlanet.IsEmpty() && planet->SpaceNodeEntityId == selectedPlanet) {
            m_selectedGovernorship->ChangeReferencedModel(planet);
        }
        if (!capitalNode.IsNullOrEmpty() && planetSummary->TemplateName == capitalNode) {
            row->PlanetModels->Add(planet);
        } else {
            others.push_back(planet);
        }
        residents += planet->TryGetModel<IntModel>("ResidentCount")->Get();
    }
    row->SetResidentCount(residents);
    if (row->TreeNode) row->TreeNode->SetChildren(others);
    for (const auto& planet : others) row->PlanetModels->Add(planet);
}

// Replaces the comparer of the root without reordering the rows; the caller sorts. An index
// outside 0 to 3 keeps the comparer that is installed.
void GovernanceListMenuDataProvider::InstallComparer(int selectedIndex) {
    auto& comparer = m_sectorsModel->GetRoot()->Comparer;
    switch (static_cast<SortingMode>(selectedIndex)) {
        case SortingMode::RECCOMENDED: comparer = ComparerOf(m_sectorReccomendedNodeComparer); break;
        case SortingMode::CONFLICT_END: comparer = ComparerOf(m_sectorConflictNodeComparerEnd); break;
        case SortingMode::CONFLICT_START: comparer = ComparerOf(m_sectorConflictNodeComparerStart); break;
        case SortingMode::VACANT_TITLES: comparer = ComparerOf(m_sectorVacantTitlesNodeComparer); break;
        default: break;
    }
}

void GovernanceListMenuDataProvider::OnSortingModeChanged(const Ref<SelectionListModel>&, int) {
    InstallComparer(m_sortingModes->SelectedIndex());
    m_sectorsModel->GetRoot()->SortChildren();
}

void GovernanceListMenuDataProvider::OnUpdate() {
    // Goes over a copy, so that a change to m_planetModels during an update does not break the
    // loop.
    for (const auto& planet : std::vector(m_planetModels)) planet->UpdatePendingOffer();
}

// The set lets a sector be subscribed once, whether it is preselected, selected or expanded, and
// however often. UnsubscribeFromAllSectors gives back one subscription for each id in it.
void GovernanceListMenuDataProvider::SubscribeToSector(const Ref<RuntimeEntity>& sector) {
    if (!sector) return;
    const auto id = sector->UniqueId().Id();
    if (!m_subscribedSectors.Add(id)) return;
    Services().GetProvider<IViewService>()->SubscribeToSectorGovernanceSummary(id);
}

void GovernanceListMenuDataProvider::UnsubscribeFromAllSectors() {
    const auto services = m_services.Lock();
    for (const auto& id : m_subscribedSectors) {
        if (const auto row = m_governanceSectors.GetOrDefault(EntityId(id)); row && row->TreeNode) {
            row->TreeNode->ClearChildren();
        }
        if (services) services->GetProvider<IViewService>()->UnsubscribeToSectorGovernanceSummary(id);
    }
    m_subscribedSectors.Clear();
}

void GovernanceListMenuDataProvider::SelectRow(const Ref<GovernableModel>& row) {
    m_selectedGovernorship->ChangeReferencedModel(row);
    m_hasSelection->SetValue(true);
    // Planet rows are made from a summary that has already arrived, so a planet is passed to the
    // menu info service and needs no subscription. A sector row may not have its planets yet and
    // asks for them.
    if (const auto planet = row.As<GovernablePlanetModel>()) {
        const auto info = Services().GetProvider<IGovernanceMenuInfoService>();
        info->SelectedSector = planet->SectorEntity() ? planet->SectorEntity()->UniqueId() : EntityId::Empty;
        info->SelectedPlanet = planet->SpaceNodeEntityId;
        info->SelectedPlanetTemplate = planet->SpaceNodeTemplate;
    } else {
        SubscribeToSector(row->SectorEntity());
    }
}

ActionResult GovernanceListMenuDataProvider::OnSelect(const DataAction& action) {
    const auto row = action.Model ? action.Model->Cast<GovernableModel>() : nullptr;
    if (!row) return ActionResult::PassOn;
    SelectRow(row);
    return ActionResult::Handled;
}

void GovernanceListMenuDataProvider::GoToSelected() {
    GoToSelection(m_selectedGovernorship->TryCastReferencedModel<GovernableModel>());
}

void GovernanceListMenuDataProvider::OpenSelectedSectorEvent() {
    const auto sectorRow = m_selectedGovernorship->TryCastReferencedModel<GovernableSectorModel>();
    if (sectorRow && sectorRow->SectorEntity()) OpenSectorEvent(sectorRow->SectorEntity());
}

// Accepts a row only if it is the very object held in the map. This turns away the placeholder,
// which has no sector, and a row that was replaced when its sector was added again.
Ref<TreeGovernableSectorModel> GovernanceListMenuDataProvider::ListedSectorRow(const Ref<ModelBase>& model) const {
    const auto sectorRow = model ? model->Cast<TreeGovernableSectorModel>() : nullptr;
    const bool listed = sectorRow && sectorRow->SectorEntity() && RowOf(sectorRow->SectorEntity()) == sectorRow;
    return listed ? sectorRow : nullptr;
}

ActionResult GovernanceListMenuDataProvider::ExpandSector(const DataAction& action) {
    const auto sectorRow = ListedSectorRow(action.Model);
    if (!sectorRow) return ActionResult::PassOn;
    sectorRow->SetIsCollapsed(false);
    SubscribeToSector(sectorRow->SectorEntity());
    return ActionResult::Handled;
}

ActionResult GovernanceListMenuDataProvider::CollapseSector(const DataAction& action) {
    const auto sectorRow = ListedSectorRow(action.Model);
    if (!sectorRow) return ActionResult::PassOn;
    // The subscription is kept, so the planets go on being updated while the row is closed and are
    // there when it opens again.
    sectorRow->SetIsCollapsed(true);
    return ActionResult::Handled;
}

void GovernanceListMenuDataProvider::GoToSelection(const Ref<GovernableModel>& row) {
    // The placeholder row has no sector to go to.
    const auto sector = row ? row->SectorEntity() : nullptr;
    if (!sector) return;
    const auto localization = Services().GetProvider<ILocalizationService>();
    const auto sectorName = localization->Translate(DisplayNameOf(sector->Current<UIDisplayData>()));
    const auto sectorId = sector->UniqueId().Id();
    if (row.As<GovernableSectorModel>()) {
        GoToUtils::GoToSectorWithConfirmation(
            Services(), sectorId, localization->Translate("txt_governance_goto_sector_confirm_title", {sectorName}),
            localization->Translate("txt_governance_goto_sector_confirm_body", {sectorName}));
        return;
    }
    const auto planet = row.As<GovernablePlanetModel>();
    if (!planet) return;
    const auto planetName =
        planet->SpaceNodeTemplate
            ? localization->Translate(DisplayNameOf(planet->SpaceNodeTemplate->Current<UIDisplayData>()))
            : String();
    GoToUtils::GoToSpaceNodeWithConfirmation(
        Services(), sectorId, planet->SpaceNodeEntityId.Id(),
        localization->Translate("txt_governance_goto_planet_confirm_title", {planetName, sectorName}),
        localization->Translate("txt_governance_goto_planet_confirm_body", {planetName, sectorName}));
}

// The first match decides the destination. A faction's capital sector opens the leadership event
// whatever its summary says; otherwise an active conflict comes before an SLE summary, so a sector
// with both opens the sector events menu. A sector with neither opens nothing.
void GovernanceListMenuDataProvider::OpenSectorEvent(const Ref<RuntimeEntity>& sector) {
    const auto navigation = Services().GetProvider<INavigationService>();
    const auto factions = Services().GetProvider<IFactionConfigProviderService>();
    const auto templateName = sector->TemplateName();
    if (templateName == factions->Dominion()->CapitalSector() ||
        templateName == factions->Commonwealth()->CapitalSector()) {
        navigation->HandleNavigationRequest("open_leadership_event");
        return;
    }
    const auto summary = sector->Current<SectorSummaryData>();
    if (!summary) return;
    if (summary->ConflictSummary && summary->ConflictSummary->Active) {
        // The two branches store different types: the string id here, the EntityId itself for
        // SLEMenuCurrentSector.
        navigation->PropertyBlock()->SetProperty("SectorEventsSector", sector->UniqueId().Id());
        navigation->HandleNavigationRequest("open_sector_events_menu");
    } else if (summary->SLESummary) {
        navigation->PropertyBlock()->SetProperty("SLEMenuCurrentSector", sector->UniqueId());
        navigation->HandleNavigationRequest("open_sle");
    }
}

}  // namespace Brask
