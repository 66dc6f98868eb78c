/*
 * Lets a governor pick an alliance to receive one planet's governorship, and sends the
 * appointment. Initialize builds a tree with a coalition and a leaderboard section, reads the
 * selected planet and sector, then asks for the first page. Replies come back through RequestPage
 * to OnCandidatesReceived, which refills one section and updates the paging state that
 * ShowPrevPage and ShowNextPage read. Assign sends the chosen row's alliance leader to the server,
 * and its reply ends in navigation or in a message box. Callbacks hold a reference to the
 * provider, so they can run after it is disposed and have to check for that, or lock the weakly
 * held services, before touching anything.
 */
#include "screens/governance/planet_governor_assignment_data_provider.h"

#include "components/definitions/shared.h"
#include "components/messages/alliances.h"
#include "components/messages/governance.h"
#include "components/messages/leaderboards.h"
#include "components/messages/players.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/property_block.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "screens/events/leaderboard_entry_model.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "server_api/requests/i_governance_requests.h"
#include "services/game/ui/screen_selections.h"

namespace Brask {
namespace {

// Names both the handler and the entry in the action registry. The two must stay the same string,
// or enabling the action would affect a different one.
constexpr const char* ASSIGN_ACTION = "AssignPlanetaryGovernor";

// Display data without display fields gives an empty string, so callers can put the result
// straight into a model.
String TranslatedName(IServiceContext& services, const Ref<UIDisplayData>& display) {
    const auto fields = DisplaySource(display).DisplayFields;
    return fields ? services.GetProvider<ILocalizationService>()->Translate(fields->DisplayName) : String();
}

}  // namespace

// EligibleGovernorsSectionModel

EligibleGovernorsSectionModel::EligibleGovernorsSectionModel(String name, String templateType)
    : ModelBase(std::move(name)) {
    // Headers, candidate rows and the paging row each carry a TemplateType entry, which tells the
    // kinds apart within the one tree.
    Add<StringModel>("TemplateType", std::move(templateType));
    m_numberOfEntries = Add<IntModel>("Count", 0);
    m_name = Add<StringModel>("Name", "");
    m_title = Add<StringModel>("Title", "");
    m_isCollapsedModel = Add<BoolModel>("IsCollapsed", true);
}

// Changes only the flag in the model. The node itself is expanded later, when OnCandidatesReceived
// calls SetIsExpanded.
void EligibleGovernorsSectionModel::SetTreeNode(Ref<TreeModelCollection::Node> node) {
    TreeNode = std::move(node);
    m_isCollapsedModel->SetValue(false);
}

// Section and node refer to each other, a cycle that reference counting alone would not free. Once
// the node is dropped, the methods that work on the tree skip it, because each tests TreeNode
// first.
void EligibleGovernorsSectionModel::OnDispose() {
    TreeNode = nullptr;
    ModelBase::OnDispose();
}

void EligibleGovernorsSectionModel::AddChildNode(const Ref<ModelBase>& model) {
    if (TreeNode) TreeNode->AddChild(model);
}

void EligibleGovernorsSectionModel::ClearChildren() {
    if (TreeNode) TreeNode->ClearChildren();
}

// The expanded state lives in two places, the tree node and the bound flag, and the flag is its
// inverse: expanded true stores IsCollapsed false. Change both together, or header and children
// disagree.
void EligibleGovernorsSectionModel::SetIsExpanded(bool expanded) {
    if (TreeNode) TreeNode->SetIsExpanded(expanded);
    m_isCollapsedModel->SetValue(!expanded);
}

// PlanetGovernorAssignmentDataProvider

PlanetGovernorAssignmentDataProvider::PlanetGovernorAssignmentDataProvider()
    : m_playersTreeModel(Make<TreeModelCollection>("EligiblePlayers", true)) {}

void PlanetGovernorAssignmentDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Expand", Bind(this, &PlanetGovernorAssignmentDataProvider::Expand));
    HandleAction("Collapse", Bind(this, &PlanetGovernorAssignmentDataProvider::Collapse));
    HandleAction(ASSIGN_ACTION, Bind(this, &PlanetGovernorAssignmentDataProvider::Assign));
    HandleAction("Prev", Bind(this, &PlanetGovernorAssignmentDataProvider::ShowPrevPage));
    HandleAction("Next", Bind(this, &PlanetGovernorAssignmentDataProvider::ShowNextPage));
    AddModel(m_playersTreeModel);
    const auto assignment = Add<NamedModelCollection>("GovernorshipAssignment");
    m_spaceNodeNameModel = assignment->Add<StringModel>("SelectedSpaceNode", "");
    // The helper needs the assignment collection, which exists only from here on, hence the
    // optional member. It has to be filled before a page arrives or a paging action runs, since
    // both dereference it unchecked.
    m_paginationHelper.emplace(*assignment);
    const auto capital = assignment->AddModel(Make<UIDisplayDataModel>("CapitalDisplayData"));
    // The context is kept in the registry under the action's name, not in this provider, so it is
    // set on opening; EnableAssignment sets it again after each reply to an appointment.
    services.GetProvider<IUIActionRegistry>()->SetActionContext(ASSIGN_ACTION, ActionContextValue::Valid);

    const auto player = services.GetProvider<ILocalPlayerService>();
    const auto shared = services.GetProvider<ISharedModelService>();
    const auto localization = services.GetProvider<ILocalizationService>();
    const auto playerEntity = player->LocalPlayerEntity();
    const auto summary = playerEntity ? playerEntity->Current<PlayerSummaryData>() : nullptr;
    // A missing player entity, summary or contents leaves the id empty instead of failing. The
    // coalition title is then filled only if the proxy still resolves to an alliance.
    const String allianceId = summary && summary->Contents ? summary->Contents->AllianceId : String();
    const auto own = shared->GetAllianceModelProxy("", EntityId(allianceId));
    const auto alliance = own->TryCastReferencedModel<AllianceModel>();

    m_coalitionSection = Make<EligibleGovernorsSectionModel>("Coalition", "CoalitionHeader");
    // AddChild returns the node made for the section. The section keeps it so that it can later
    // add, clear and expand its own children without searching the tree.
    m_coalitionSection->SetTreeNode(m_playersTreeModel->GetRoot()->AddChild(m_coalitionSection));
    m_coalitionSection->SetTitle(alliance ? alliance->AllianceName() : String());
    m_coalitionSection->SetName(localization->Translate(COALITION_STRING));
    m_leaderboardSection = Make<EligibleGovernorsSectionModel>("Leaderboard", "LeaderboardHeader");
    m_leaderboardSection->SetTreeNode(m_playersTreeModel->GetRoot()->AddChild(m_leaderboardSection));
    const auto config = player->PlayerFactionConfig();
    m_leaderboardSection->SetTitle(config ? TranslatedName(services, config->DisplayData()) : String());
    // The proxy is needed only for the alliance's name, so it is released once the title has been
    // set.
    own->Dispose();

    const auto info = services.GetProvider<IGovernanceMenuInfoService>();
    // Without a selected planet template the name stays empty and the capital's display data
    // unset. The ids below are read either way.
    if (const auto& planet = info->SelectedPlanetTemplate) {
        const auto display = planet->Current<UIDisplayData>();
        m_spaceNodeNameModel->SetValue(TranslatedName(services, display));
        capital->SetData(DisplaySource(display));
    }
    m_strSpaceNodeId = info->SelectedPlanet.Id();
    m_sectorId = info->SelectedSector.Id();
    // Comes last because the reply handlers use both sections, the pagination helper and the
    // sector id, which must all be in place by then.
    RequestPage(0, true);
}

// Fetches one page of leaderboard candidates for the sector. When first is true, the reply starts
// a second request, for the coalition, and carries the page along until that one answers; later
// pages go straight to the leaderboard section.
void PlanetGovernorAssignmentDataProvider::RequestPage(int startIndex, bool first) {
    const auto onError = [self = Ref(this)](const Ref<Engine::HttpRequest>& request) {
        if (const auto services = self->m_services.Lock()) {
            services->GetProvider<IErrorHandlerService>()->HandleError(Make<RestErrorInfo>(
                RestInfoErrorType::ServerError, "Error retrieving planetary governor candidates.", request));
        }
    };
    Services().GetProvider<IGovernanceRequests>()->GetPlanetaryGovernorCandidates(
        Services(), m_sectorId, startIndex,
        [self = Ref(this), first](const Ref<LeaderBoardAllianceViewData>& page) {
            // The captured reference keeps the object alive but does not stop it from being
            // disposed, so a late reply is dropped here.
            if (self->IsDisposed() || !page) return;
            // Paging leaves the coalition section as the first load filled it.
            if (!first) return self->OnCandidatesReceived(*self->m_leaderboardSection, *page);
            // The first page waits for the coalition's candidates, so that both sections fill together.
            const auto services = self->m_services.Lock();
            if (!services) return;
            services->GetProvider<IGovernanceRequests>()->GetPlanetaryGovernorCandidatesFromCoalition(
                *services, self->m_sectorId,
                [self, page](const Ref<LeaderBoardAllianceViewData>& coalition) {
                    if (self->IsDisposed()) return;
                    // The leaderboard goes second on purpose. Both calls write to the same
                    // pagination helper, so the last one decides what Prev and Next work from, and
                    // that has to be the leaderboard's range. An empty coalition reply skips only
                    // its own section.
                    if (coalition) self->OnCandidatesReceived(*self->m_coalitionSection, *coalition);
                    self->OnCandidatesReceived(*self->m_leaderboardSection, *page);
                },
                [self](const Ref<Engine::HttpRequest>&) {
                    const auto services = self->m_services.Lock();
                    if (!services) return;
                    const auto text =
                        services->GetProvider<ILocalizationService>()->Translate("txt_err_retrieve_coalition_tree");
                    services->GetProvider<IErrorHandlerService>()->HandleError(
                        Make<GenericErrorInfo>(ErrorPriority::Rest, text, nullptr, true));
                });
        },
        onError);
}

// An alliance whose summary can't be resolved counts as eligible, and null governorships are
// ignored. A list of SpaceNode and null gives true, an empty list gives true, and a single
// governorship of another type gives false.
bool PlanetGovernorAssignmentDataProvider::IsCandidateEligibleForTitle(const Ref<ProxyModel>& allianceProxy) {
    const auto alliance = allianceProxy ? allianceProxy->TryCastReferencedModel<AllianceModel>() : nullptr;
    const auto summary = alliance ? alliance->Summary() : nullptr;
    if (!summary) return true;
    return std::ranges::all_of(summary->Governorships, [](const auto& governorship) {
        return !governorship || governorship->GovernorshipType == GovernorshipTypeEnum::SpaceNode;
    });
}

// Replaces the content of one section with the given record: old children go first, then come the
// rows, then the paging row for the leaderboard. The entry count comes from the size of the whole
// board, not from the rows of this page.
void PlanetGovernorAssignmentDataProvider::OnCandidatesReceived(EligibleGovernorsSectionModel& section,
                                                                const LeaderBoardAllianceViewData& record) {
    section.ClearChildren();
    m_paginationHelper->UpdatePaginationModels(record.StartIndex, record.EndIndex, record.LeaderboardSize);
    const auto shared = Services().GetProvider<ISharedModelService>();
    const auto localPlayer = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId();
    // Entries and summaries are parallel lists matched by index, so the shorter one sets the
    // limit. With 10 entries and 9 summaries, 9 pairs are looked at and neither list is read past
    // its end.
    const int count = std::min(CountOf(record.Entries), CountOf(record.AllianceSummaries));
    for (int i = 0; i < count; ++i) {
        const auto& summary = record.AllianceSummaries[static_cast<size_t>(i)];
        const auto& entry = record.Entries[static_cast<size_t>(i)];
        // Leaves out the alliance led by the local player, and incomplete pairs. Ranks come from
        // the index, so a skipped pair leaves a gap: with StartIndex 20 and the second pair
        // skipped, the rows show 21, 23, 24.
        if (!summary || !entry || summary->LeaderId.EntityId() == localPlayer) continue;
        const auto alliance = shared->GetAllianceModelProxy(summary, shared->GetEmptyAllianceModelProxy("Alliance"));
        auto row = Make<LeaderboardEntryModel>("Entry", Services());
        // Ranks in a page count from 0 at the board's start; rows show them from 1.
        row->SetData(record.StartIndex + i + 1, *entry);
        row->AddExtraData(StringModel::Create("TemplateType", "EligiblePlayers"));
        row->AddExtraData(BoolModel::Create("CanOfferGovernorship", IsCandidateEligibleForTitle(alliance)));
        // The proxy served only the eligibility check, whose result is already stored in the row
        // as a plain flag.
        alliance->Dispose();
        section.AddChildNode(row);
    }
    // Each arriving page opens its section again, even if the player had collapsed it while
    // waiting.
    section.SetIsExpanded(true);
    // Only the leaderboard is paged. The row is added after the candidates so that it ends the
    // list, and ClearChildren removes it with them, so page changes don't pile up paging rows.
    if (&section == m_leaderboardSection.Get()) {
        auto paging = NamedModelCollection::Create("Entry");
        paging->Add<StringModel>("TemplateType", "Paging");
        section.AddChildNode(paging);
    }
    // The player's own alliance is counted in the size but never listed; an empty board has no entries, not -1.
    section.SetNumEntries(std::max(record.LeaderboardSize - 1, 0));
}

// Matches the model names given in Initialize, not the translated text set through SetName, so it
// doesn't depend on the language.
void PlanetGovernorAssignmentDataProvider::SetHeaderExpanded(const ModelBase& header, bool expanded) {
    if (header.Name() == "Leaderboard") m_leaderboardSection->SetIsExpanded(expanded);
    if (header.Name() == "Coalition") m_coalitionSection->SetIsExpanded(expanded);
}

// For a header, OnExpand or OnCollapse changes the flag alone and SetHeaderExpanded then moves the
// tree node too. A candidate's row keeps its own state and needs no such second step.
ActionResult PlanetGovernorAssignmentDataProvider::SetExpanded(const Ref<ModelBase>& model, bool expanded) {
    if (const auto section = model->Cast<EligibleGovernorsSectionModel>()) {
        expanded ? section->OnExpand() : section->OnCollapse();
        SetHeaderExpanded(*section, expanded);
        return ActionResult::Handled;
    }
    if (const auto row = model->Cast<LeaderboardEntryModel>()) {
        expanded ? row->OnExpand() : row->OnCollapse();
        return ActionResult::Handled;
    }
    return ActionResult::NotHandled;
}

// The appointment is addressed to the alliance's leader, not to the alliance. A row whose proxy
// doesn't resolve to an alliance is left unhandled and nothing is sent.
ActionResult PlanetGovernorAssignmentDataProvider::Assign(const DataAction& action) {
    const auto proxy = action.Model->TryGetModel<ProxyModel>("Alliance");
    const auto alliance = proxy ? proxy->TryCastReferencedModel<AllianceModel>() : nullptr;
    const auto summary = alliance ? alliance->Summary() : nullptr;
    if (!alliance) return ActionResult::NotHandled;
    // Kept until the reply, because OnAppointmentRequestComplete passes it to the next screen on
    // success.
    m_allianceId = alliance->AllianceId().Id();
    const String leader = summary ? summary->LeaderId.EntityId().Id() : String();
    Services().GetProvider<IGovernanceRequests>()->AppointPlanetaryGovernor(
        Services(), m_sectorId, m_strSpaceNodeId, leader,
        [self = Ref(this)](const Ref<AppointPlanetaryGovernorResultData>& result) {
            if (result) self->OnAppointmentRequestComplete(*result);
            self->EnableAssignment();
        },
        [self = Ref(this)](const Ref<Engine::HttpRequest>& request) {
            if (const auto services = self->m_services.Lock()) {
                services->GetProvider<IErrorHandlerService>()->HandleError(Make<RestErrorInfo>(
                    RestInfoErrorType::ServerError, "Error assigning planetary governship.", request));
            }
            // Reply and failure both end here, so the action is valid again for another candidate.
            self->EnableAssignment();
        });
    return ActionResult::Handled;
}

// The start index comes from the range last given to the pagination helper, so paging follows the
// most recent page received, not the one most recently requested.
void PlanetGovernorAssignmentDataProvider::ShowPrevPage() {
    RequestPage(m_paginationHelper->GetPrevPageStartIndex(), false);
}

void PlanetGovernorAssignmentDataProvider::ShowNextPage() {
    RequestPage(m_paginationHelper->GetNextPageStartIndex(), false);
}

// Runs from callbacks that may outlive the services, hence the lock instead of Services().
void PlanetGovernorAssignmentDataProvider::EnableAssignment() {
    if (const auto services = m_services.Lock()) {
        services->GetProvider<IUIActionRegistry>()->SetActionContext(ASSIGN_ACTION, ActionContextValue::Valid);
    }
}

void PlanetGovernorAssignmentDataProvider::OnAppointmentRequestComplete(
    const AppointPlanetaryGovernorResultData& result) {
    const auto services = m_services.Lock();
    if (!services) return;
    using Outcome = AppointPlanetaryGovernorResultData::AppointOutcomeEnum;
    // Stands for each outcome without a case of its own; the cases below replace it with a more
    // exact text.
    const char* message = "txt_err_appoint_general";
    switch (result.AppointOutcome) {
        case Outcome::Success: {
            const auto navigation = services->GetProvider<INavigationService>();
            // The property is set before the navigation request, so the alliance is already there
            // when the advance is handled. Success returns at once and never reaches the message
            // box.
            navigation->PropertyBlock()->SetProperty("SelectedAlliance", m_allianceId);
            navigation->HandleNavigationRequest("global_menu_advance");
            return;
        }
        case Outcome::InvalidOfferTarget: message = "txt_err_appoint_invalid_target"; break;
        case Outcome::NotSectorGovernor: message = "txt_err_appoint_not_sector_governor"; break;
        case Outcome::CannotOfferWithExistingOffer: message = "txt_err_appoint_existing_offer"; break;
        case Outcome::CannotOfferWithIncumbent: message = "txt_err_appoint_existing_incumbent"; break;
        default: break;
    }
    ShowAppointPlanetaryGovernorErrorMessage(services->GetProvider<ILocalizationService>()->Translate(message));
}

// Expects text that is already translated, since it is passed on as plain text; the caller turns
// the key into a message first.
void PlanetGovernorAssignmentDataProvider::ShowAppointPlanetaryGovernorErrorMessage(const String& message) {
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Layer = UILayerId::GlobalPopupLayer,
        .Title = "txt_general_error_title",
        .Message = PopupText::Plain(message),
        .ShowCloseButton = true,
    });
}

}  // namespace Brask
