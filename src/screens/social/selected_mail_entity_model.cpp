/*
 * Turns the open mail and its layout record into a tree of binding models, and carries out what
 * the mail's buttons ask for. An update clears the contents and builds them anew: one container
 * per section, filled with widgets except those whose data the mail lacks. Each widget registers
 * an action per button name; a press ends in `ButtonPressed`, which may read an argument below the
 * mail's data path and then navigates or sends a request. A pledge review is answered later, and
 * its callbacks keep the widget alive until then.
 */
#include "screens/social/selected_mail_entity_model.h"

#include "components/definitions/presentation.h"
#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "components/messages/event_mail.h"
#include "components/messages/mail.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "core/engine_log.h"
#include "core/format.h"
#include "screens/shared/alliance/alliance_model.h"
#include "server_api/requests/i_alliance_requests_service.h"
#include "server_api/requests/i_faction_switch_requests_service.h"
#include "ui/binding/localized_ui_string_data_extension.h"

namespace Brask {

namespace {

/// A container of the open mail's body; the section templates are chosen by "TemplateType".
Ref<NamedModelCollection> Container(const char* templateType) {
    // Starts with the template name alone; `UpdateInternalModels` has the lists of widgets added
    // to it afterwards.
    auto container = Make<NamedModelCollection>(String());
    container->AddModel(StringModel::Create("TemplateType", templateType));
    return container;
}

/// The key text appended to the path of the open mail.
std::optional<UIDataKey> Below(const UIDataKey& root, std::string_view key) {
    // With a root of "A.B" and the key "Sector.Id" the path is "A.B.Sector.Id". The result is
    // optional, so the caller has to test it before use.
    return UIDataKey::CreateDataKey(root.ToString() + "." + std::string(key));
}

}  // namespace

// The services are held weakly and the mail strongly, so a widget keeps its mail for as long as it
// lives. The mail may be null: the one button that uses it tests for that.
WidgetModel::WidgetModel(IServiceContext& services, String name, Ref<RuntimeEntity> mailEntity,
                         const Behaviours& buttonBehaviours, UIDataKey dataPath)
    : NamedModelCollection(std::move(name)),
      m_services(&services),
      m_mailEntity(std::move(mailEntity)),
      m_dataPath(std::move(dataPath)) {
    // The layout names the buttons. Added from the last, so that of two of one name the first is kept.
    for (auto each = buttonBehaviours.rbegin(); each != buttonBehaviours.rend(); ++each) {
        // Null entries in the layout's list are skipped. The loop copies the reference, so the
        // handler below shares ownership of the behaviour record and can outlive the list it came
        // from.
        if (const auto behaviour = *each) {
            // The widget holds this handler itself, so a strong reference here would form a cycle
            // and keep widgets alive after the mail has been rebuilt.
            HandleAction(behaviour->ButtonName, [self = WeakRef(this), behaviour] {
                if (const auto widget = self.Lock()) widget->ButtonPressed(*behaviour);
            });
        }
    }
}

// "WidgetType" is added by `AddWidgets` after construction, so it is looked up on each call; until
// then the answer is an empty string.
String WidgetModel::UITemplateType() const {
    const auto type = const_cast<WidgetModel*>(this)->TryGetModel<PrimitiveModel>(String("WidgetType"));
    return type ? type->AsString() : String();
}

// Looks the value up when asked and stores nothing, so a press sees what the data path holds at
// that moment. Null means that the path could not be formed or that no primitive model lies there.
Ref<PrimitiveModel> WidgetModel::ResolveDataKey(std::string_view dataKeyString) const {
    const auto key = Below(m_dataPath, dataKeyString);
    if (!key) return nullptr;
    return m_services->GetProvider<IUIDataProvidingService>()->TryGetModel<PrimitiveModel>(*key);
}

// Reads the first additional argument and ignores further ones. A missing argument and a key
// without a model both give an empty string, which the sector and pledge buttons take as a reason
// to do nothing.
String WidgetModel::ValueOf(const MailButtonBehaviourData& buttonData) const {
    if (buttonData.AdditionalArgs.empty()) return "";
    const auto model = ResolveDataKey(buttonData.AdditionalArgs.front().Str());
    return model ? model->AsString() : "";
}

// Follows the links in the order given. The sector's prize track relies on it: the sector is
// visited first and its events menu opened after.
void WidgetModel::Goto(const std::vector<String>& links) {
    const auto flow = m_services->GetProvider<INavigationFlowService>();
    for (const auto& link : links) flow->Goto(link);
}

// Without a navigation service the request is dropped silently.
void WidgetModel::Navigate(const char* request) {
    if (const auto navigation = m_services->TryGetServiceProvider<INavigationService>())
        navigation->HandleNavigationRequest(request);
}

// Chooses the action by the button's type. Cases that need an id read it through `ValueOf`; the
// others go to fixed places or call a service.
void WidgetModel::ButtonPressed(const MailButtonBehaviourData& buttonData) {
    // Holds the widget until the call returns: navigating or claiming may lead to a rebuild of the
    // mail's contents, which would drop the list's reference while this code still runs.
    const Ref self(this);
    auto& services = *m_services.Lock();
    switch (buttonData.ButtonType) {
        case MailButtonType::GotoSector: {
            const String value = ValueOf(buttonData);
            if (!value.IsNullOrEmpty()) Goto({Format("goto://sector/sectorId={0}", value)});
            return;
        }
        case MailButtonType::GotoFactionGovernance:
            Goto({BraskGotoLinkUtils::GetGlobalTransitionLink("open_governance_hub")});
            return;
        case MailButtonType::GotoSectorGovernance:
            Goto({BraskGotoLinkUtils::GetGlobalTransitionLink("open_leadership_event_hub")});
            return;
        // With false, a player without a coalition gets a message box and stays on the mail.
        case MailButtonType::GotoCoallition: GoToCoalition(false); return;
        case MailButtonType::GotoAlliance:
            Goto({BraskGotoLinkUtils::GetGlobalTransitionLink("open_alliances_hub")});
            return;
        case MailButtonType::GotoFactionPrizetrack: Goto({BraskGotoLinkUtils::GetGotoFactionPrizeTrack()}); return;
        case MailButtonType::GotoSectorPrizetrack: {
            const String value = ValueOf(buttonData);
            if (value.IsNullOrEmpty()) return;
            // Both links carry the same sector: a value of "7" goes to sector 7, then opens the
            // events menu for sector 7 with the rewards tab selected.
            Goto({Format("goto://sector/sectorId={0}", value),
                  Format("goto://global/transition={0}/sectorId={1}/tab_model=SectorEvent.SelectedTab/tab=RewardsTab",
                         "open_sector_events_menu", value)});
            return;
        }
        case MailButtonType::FactionSwitch:
            services.GetProvider<IFactionSwitchRequestsService>()->RequestFactionSwitch();
            return;
        case MailButtonType::CollectRewards:
            // The claim names the mail by its entity id. The menu then goes back at once, without
            // waiting for an answer and even when there is no mail to claim from.
            if (m_mailEntity) {
                services.GetProvider<IMailRequests>()->ClaimGifts(services, m_mailEntity->UniqueId().Id());
            }
            Navigate("global_menu_back");
            return;
        case MailButtonType::GotoGovernanceHub: Navigate("open_governance_hub"); return;
        // Both answers need the id of the alliance that applied, so they share the lookup and part
        // after it.
        case MailButtonType::AcceptPledgeApplication:
        case MailButtonType::DeclinePledgeApplication: {
            const String value = ValueOf(buttonData);
            if (value.IsNullOrEmpty()) return;
            if (buttonData.ButtonType == MailButtonType::AcceptPledgeApplication) {
                ApprovePledgeApplication(value);
            } else {
                DeclinePledgeApplication(value);
            }
            return;
        }
        case MailButtonType::GenericGoto: Goto({ValueOf(buttonData)}); return;
        default:
            // Offers of governorship are answered on their own screen; a mail's button for them does nothing.
            EngineLog::Warning(
                fmt::format("A mail button of type {} has no action", static_cast<int>(buttonData.ButtonType)));
            return;
    }
}

// Finds out whether the player's alliance belongs to a coalition by borrowing the alliance's model
// through a proxy. A missing model, a missing summary and an empty id all count as no coalition;
// `goToAlliancesOnFail` then decides between the alliances hub and a message box.
void WidgetModel::GoToCoalition(bool goToAlliancesOnFail) {
    auto& services = *m_services.Lock();
    const EntityId allianceId = services.GetProvider<ILocalPlayerService>()->PlayerAllianceId();
    const auto proxy = services.GetProvider<ISharedModelService>()->GetAllianceModelProxy("Alliance", allianceId);
    const auto alliance = proxy->TryCastReferencedModel<AllianceModel>();
    const auto summary = alliance ? alliance->Summary() : nullptr;
    // The id is copied out before the proxy is disposed, because the summary is reached through
    // the proxy's model.
    const EntityId coalition = summary ? summary->CoalitionId.EntityId() : EntityId();
    proxy->Dispose();
    if (!coalition.IsEmpty() && coalition != EntityId::Empty) {
        Goto({"goto://global/transition=open_coalition_menu"});
    } else if (goToAlliancesOnFail) {
        Goto({BraskGotoLinkUtils::GetGlobalTransitionLink("open_alliances_hub")});
    } else {
        services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
            {.Layer = UILayerId::GlobalPopupLayer,
             .Title = "txt_mail_action_unavailable_title",
             .Message = "txt_mail_action_unavailable_body"});
    }
}

void WidgetModel::ApprovePledgeApplication(const String& allianceId) {
    ReviewPledgeApplication(allianceId, true);
}

void WidgetModel::DeclinePledgeApplication(const String& allianceId) {
    ReviewPledgeApplication(allianceId, false);
}

// Sends one review at a time per widget: the flag is raised before the request, so a second press,
// on the same button or on the opposite one, is ignored until the answer or the failure has
// lowered it again.
void WidgetModel::ReviewPledgeApplication(const String& allianceId, bool approve) {
    if (m_buttonActionInProgress) return;
    m_buttonActionInProgress = true;
    const auto requests = m_services->GetProvider<IAllianceRequestsService>();
    // The widgets are rebuilt on every change of the mail, so the answer may reach a widget no longer shown: it still
    // tells the player how the review went.
    auto onComplete = [self = Ref(this), approve](const Ref<CoalitionApplicationReviewResultData>& result) {
        self->OnPledgeReviewed(result, approve);
    };
    auto onFailed = [self = Ref(this)](const Ref<Engine::HttpRequest>&) { self->OnPledgeReviewFailed(); };
    if (approve)
        requests->ApprovePledgeApplication(allianceId, onComplete, onFailed);
    else
        requests->DeclinePledgeApplication(allianceId, onComplete, onFailed);
}

void WidgetModel::OnPledgeReviewed(const Ref<CoalitionApplicationReviewResultData>& result, bool approve) {
    // An answer without a body counts as an unknown error and so ends in the general error popup.
    const auto status = result ? result->ApprovalResult : AllianceOperationStatus::UnknownError;
    if (status == AllianceOperationStatus::Success) {
        if (approve) {
            // The player is expected to have a coalition now; should the summary not name one yet,
            // true sends them to the alliances hub instead of telling them the action is
            // unavailable.
            GoToCoalition(true);
        } else {
            m_services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
                {.Layer = UILayerId::LocalPopupLayer,
                 .Title = "txt_coalition_application_decline_success_title",
                 .Message = "txt_coalition_application_decline_success_message",
                 .Options = {{"txt_btn_ok", nullptr}}});
            Navigate("global_menu_back");
        }
    } else if (status == AllianceOperationStatus::ApplicationNotFound) {
        ShowErrorPopup("txt_err_coalition_application_not_found");
    } else {
        ShowErrorPopup("txt_err_approve_coalition_application_general");
    }
    // Reached after success and refusal alike. Left raised, the flag would make this widget ignore
    // further pledge presses.
    m_buttonActionInProgress = false;
}

// Runs when the request itself failed, whereas an answer that carries a bad status goes through
// `OnPledgeReviewed`.
void WidgetModel::OnPledgeReviewFailed() {
    m_buttonActionInProgress = false;
    ShowErrorPopup("txt_err_approve_coalition_application_general");
}

// Takes the text key of the message, not a finished text.
void WidgetModel::ShowErrorPopup(const String& errorKey) {
    m_services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox(
        {.Layer = UILayerId::GlobalPopupLayer, .Title = "txt_general_error_title", .Message = errorKey});
}

namespace {

/// The layout's widget of the items to claim, and whether the mail still holds any: a battle that left nothing, or a
/// claimed mail, shows no attachment and offers no claim that the server could only refuse.
bool IsRewardsWidget(const MailLayoutElementData& element) {
    return element.Type == "Rewards";
}
bool HasItemsToClaim(const RuntimeEntity& mail) {
    // Either kind of data is enough. A record that is absent and one with an empty list both count
    // as nothing to claim.
    const auto items = mail.Current<ItemListMailData>();
    const auto gift = mail.Current<GiftMailData>();
    return (items && !items->Items.empty()) || (gift && !gift->Items.empty());
}
/// Whether a widget of the layout stays out of this mail: the rewards while nothing is left to claim, the
/// commander's part in a mail that names no commander, and a result or a piece of news in a mail that reports none,
/// so that one layout serves the kinds of mail whose results differ. A sector is shown where the mail's model named
/// one (`namesSector`): the sector of a sector's mail, or the faction's capital in a leadership mail.
bool IsLeftOut(const MailLayoutElementData& element, const RuntimeEntity& mail, bool namesSector) {
    if (IsRewardsWidget(element)) return !HasItemsToClaim(mail);
    if (element.Type == "Commander") return !mail.ContainsData<CommanderMailData>();
    // This widget serves both kinds of battle, so it is left out when neither result is there; the
    // two types after it each ask for one kind.
    if (element.Type == "BattleResult")
        return !mail.ContainsData<BattleResultMailData>() && !mail.ContainsData<PVEBattleResultMailData>();
    if (element.Type == "PlayerBattle") return !mail.ContainsData<BattleResultMailData>();
    if (element.Type == "ComputerBattle") return !mail.ContainsData<PVEBattleResultMailData>();
    if (element.Type == "Rally") return !mail.ContainsData<RallyMailData>();
    if (element.Type == "FactionLeadershipEvent") return !mail.ContainsData<FactionLeadershipMailData>();
    if (element.Type == "SectorLeadershipEvent") return !mail.ContainsData<SectorLeadershipMailData>();
    if (element.Type == "SpecialProjectEnded") return !mail.ContainsData<SpecialProjectEndedMailData>();
    if (element.Type == "SpecialProjectCompletion") return !mail.ContainsData<SpecialProjectCompletionMailData>();
    if (element.Type == "ContributionRewards") return !mail.ContainsData<ContributionRewardsMailData>();
    // The news that the default layout gathers, each shown by the mail that carries it.
    if (element.Type == "NewLeader") {
        // A governorship that passed to nobody, such as a planet's whose governor was removed, names no new leader.
        const auto names = [](const auto& lost, const auto field) { return lost && !((*lost).*field).IsNullOrEmpty(); };
        // `names` is false for a missing record as well as for an empty name, so the widget stays
        // as soon as one of the three records names a successor, and goes when none does.
        return !names(mail.Current<LostFactionLeadershipMailData>(), &LostFactionLeadershipMailData::NewLeader) &&
               !names(mail.Current<LostSectorGovernorshipMailData>(), &LostSectorGovernorshipMailData::NewGovernor) &&
               !names(mail.Current<LostPlanetGovernorshipMailData>(), &LostPlanetGovernorshipMailData::NewGovernor);
    }
    if (element.Type == "AwardedBy") return !mail.ContainsData<ReceivingPlanetGovernorshipMailData>();
    if (element.Type == "GovernorshipOffer") return !mail.ContainsData<GovernorshipOfferMailData>();
    if (element.Type == "Alliance") return !mail.ContainsData<AllianceMailData>();
    if (element.Type == "Contribution") return !mail.ContainsData<ContributionMailData>();
    if (element.Type == "PreviousAlliance") return !mail.ContainsData<PreviousAllianceMailData>();
    if (element.Type == "Coalition") return !mail.ContainsData<CoalitionMailData>();
    if (element.Type == "SupportWithdrawn") return !mail.ContainsData<AllianceWithdrawingSupportMailData>();
    if (element.Type == "ResourceTransfer") return !mail.ContainsData<ResourceTransferMailData>();
    if (element.Type == "SpecialProject") return !mail.ContainsData<SpecialProjectMailData>();
    if (element.Type == "Fleet") return !mail.ContainsData<FleetMailData>();
    // The reports of the world's events.
    if (element.Type == "Mining") return !mail.ContainsData<MiningMailData>();
    if (element.Type == "Building") return !mail.ContainsData<BuildingMailData>();
    if (element.Type == "Operation") return !mail.ContainsData<OperationMailData>();
    if (element.Type == "Relocation") return !mail.ContainsData<ForcedToRelocateMailData>();
    if (element.Type == "Sector") return !namesSector;
    // A type not listed above depends on no data of the mail and is shown in any mail whose layout
    // has it.
    return false;
}

}  // namespace

// The contents are added in the body because the member is made after the base class has been
// constructed. The model added here stays the same one; updates change what is in it.
SelectedMailEntityModel::SelectedMailEntityModel(IServiceContext& services, String name, UIDataKey dataPath)
    : MailEntityModel(services, std::move(name), std::move(dataPath)) {
    AddModel(m_contents);
}

void SelectedMailEntityModel::UpdateInternalModels() {
    // The base goes first: `AddWidgets` asks whether a "Sector" model exists, so the mail's own
    // models have to be up to date before the widgets are picked.
    MailEntityModel::UpdateInternalModels();
    // Cleared before the test for a mail, so closing the mail leaves empty contents and not the
    // widgets of the last one.
    m_contents->Clear();
    if (!Entity()) return;
    const auto layout = Wrapper() ? Wrapper()->MailLayout() : nullptr;
    // A mail without a wrapper ends here too. The contents are already empty when this throws.
    if (!layout) throw InvalidOperationError("Cannot display mail with no layout!");
    for (const auto& section : layout->Layout) {
        // The left column is required and the right one optional, so a section with entries on the
        // right alone is refused like an empty one.
        if (!section || section->Left.empty())
            throw InvalidOperationError("Invalid mail layout has no entries in section");
        Ref<NamedModelCollection> container;
        // The right column decides the template and the names of the lists. Two entries on the
        // left and none on the right give a "full" container with two in "Widgets"; two and one
        // give a "half" container with two in "LeftWidgets" and one in "RightWidgets".
        if (section->Right.empty()) {
            container = Container("full");
            AddWidgets(container, section->Left, "Widgets");
        } else {
            container = Container("half");
            AddWidgets(container, section->Left, "LeftWidgets");
            AddWidgets(container, section->Right, "RightWidgets");
        }
        m_contents->Add(container);
    }
    // Closes the contents and carries nothing but its template name. It is added for a layout
    // without sections as well.
    m_contents->Add(Container("buttons"));
}

// Makes one widget per element that belongs in this mail and puts the list under the given name.
// The list is added even when it stays empty, so a binding to that name finds a list with no
// entries.
void SelectedMailEntityModel::AddWidgets(const Ref<NamedModelCollection>& containerModel,
                                         const std::vector<Ref<MailLayoutElementData>>& elementList,
                                         String widgetModelName) {
    auto widgets = Make<ListModelCollection>(std::move(widgetModelName));
    for (const auto& element : elementList) {
        if (!element || IsLeftOut(*element, *Entity(), ContainsModel("Sector"))) continue;
        // Each widget gets the same mail and data path; what sets them apart are the buttons given
        // here and the values added below.
        auto widget = Make<WidgetModel>(*Services.Lock(), String(), Entity(), element->ButtonBehaviours, DataPath());
        widget->AddModel(StringModel::Create("WidgetType", element->Type));
        for (const auto& key : element->AdditionalKeys) {
            // The values become models named by their key. The record's own flag says whether the
            // value is a text to localize or is to be taken as it stands.
            if (key) widget->AddModel(StringModel::Create(key->Key, key->Value, key->Localize));
        }
        AddAdditionalLocalizedKeys(*element, widget);
        widgets->Add(widget);
    }
    containerModel->AddModel(widgets);
}

// Translates the texts while the widget is built, with the mail's data path handed along so that
// they can refer to its values. A later change of the mail shows because the widgets are then
// built again.
void SelectedMailEntityModel::AddAdditionalLocalizedKeys(const MailLayoutElementData& element,
                                                         const Ref<NamedModelCollection>& widget) {
    for (const auto& [name, text] : element.AdditionalLocalizedKeys) {
        // A null text leaves the widget without a model of that name.
        if (!text) continue;
        widget->AddModel(
            StringModel::Create(name, LocalizedUIStringDataExtension::Translate(*text, *Services.Lock(), DataPath())));
    }
}

}  // namespace Brask
