/*
 * Drives three alliance screens: the member list with its leave, disband, apply and report
 * actions, the form that creates or edits an alliance, and the info screen with its join button.
 * Each provider registers its models and actions in Initialize, turns a press into a call on the
 * alliance requests service, and lets the answer restore the button, refresh, navigate or show an
 * error. The member list and the info screen also watch the local player's entity, so a change in
 * that record reaches them while they are open. Answers can arrive after a screen has closed, so
 * the callbacks reach the services through weak references.
 */
#include "screens/alliance/alliance_screen_providers.h"

#include "components/definitions/constants.h"
#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "components/messages/players.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/popup_types.h"
#include "core/numbers.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "screens/alliance/alliance_popups.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "server_api/requests/i_alliance_requests_service.h"
#include "services/account/lumio_desk_service.h"
#include "services/account/mail/mail_utils.h"
#include "services/game/platform/name_validation_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/ui/display_utils.h"
#include "services/game/ui/popup_utils.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

namespace {

// These names key both the listeners and the button contexts in the action registry. A listener
// has to be removed under the name it was added with.
constexpr const char* LEAVE_ALLIANCE = "LeaveAlliance";
constexpr const char* APPLY = "AllianceApplicationSubmit";
constexpr const char* OPEN_REPORT = "OpenReportMenu";
constexpr const char* REPORT = "ReportContent";
constexpr const char* JOIN = "Join";
// Unlike the names above, this one is not used with the registry: it names the form's model
// collection and the action handled on it.
constexpr const char* CREATE_EDIT = "CreateEditAlliance";

// Each gap on the way, be it no entity, no summary, no contents or a null id, gives the same empty
// string. Callers can therefore test for "no alliance" in one way.
String AllianceIdOf(const Ref<RuntimeEntity>& player) {
    const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
    return summary && summary->Contents && !summary->Contents->AllianceId.IsNull() ? summary->Contents->AllianceId
                                                                                   : String("");
}

/// The player model that a member or application row stands for.
Ref<PlayerModel> PlayerOf(const Ref<ModelBase>& model) {
    if (!model) return nullptr;
    // The model may be the player itself or a row that refers to one through a proxy, so both are
    // tried in turn. A proxy that refers to no player gives null, and the row handlers then do
    // nothing.
    if (auto player = model->Cast<PlayerModel>()) return player;
    const auto row = model->Cast<AlliancePlayerRowModel>();
    return row ? row->PlayerProxyModel()->TryCastReferencedModel<PlayerModel>() : nullptr;
}

// The summary record has the first say; the model's own name serves while no summary is there.
String DisplayNameOf(const PlayerModel& player) {
    return player.PlayerSummaryData() ? player.PlayerSummaryData()->DisplayName : player.DisplayName();
}

// Without a localization service the text id itself comes back, so a message is never left empty
// for that reason.
String TranslateIn(IServiceContext& services, std::string_view id, const Values& parameters) {
    const auto localization = services.TryGetServiceProvider<ILocalizationService>();
    return localization ? localization->Translate(id, parameters) : String(id);
}

// The services are locked only when the error occurs, so an answer that comes after they are gone
// shows nothing. Leave, disband, apply and join report their errors this way.
void ShowAllianceError(const WeakRef<IServiceContext>& services, const String& id) {
    if (const auto context = services.Lock()) ErrorPopup::ShowAllianceErrorMessage(id, *context);
}

// Same weak lock, but the error goes to the global popup layer through AlliancePopups. Kick,
// promote and the review of applications use this one.
void ShowScreenError(const WeakRef<IServiceContext>& services, const char* id) {
    if (const auto context = services.Lock()) AlliancePopups::ShowError(*context, id);
}

}  // namespace

// The members screen

void AllianceMembersUIDataProvider::Describe(Fields<AllianceMembersUIDataProvider>& fields) {
    // Because the injection is optional, the screen can open without an alliance id. An empty
    // value then means the local player's own alliance.
    fields.Inject("CurrentAlliance", &AllianceMembersUIDataProvider::CurrentAlliance, Injection::Optional);
}

// Picks the alliance to show and returns a proxy to its shared model. A given CurrentAlliance
// wins; otherwise the id comes from the local player's record, and it is empty for a player
// without an alliance. Initialize and each refresh go through here.
Ref<ProxyModel> AllianceMembersUIDataProvider::ChooseAlliance() {
    auto& services = Services();
    String id;
    if (CurrentAlliance.IsNullOrEmpty()) {
        id = AllianceIdOf(services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity());
    } else {
        id = CurrentAlliance;
        // The property is cleared once it has been used, because a later visit that names no
        // alliance would otherwise still find this id in the navigation properties.
        if (const auto navigation = services.TryGetServiceProvider<INavigationService>())
            navigation->PropertyBlock()->ClearProperty("CurrentAlliance");
    }
    return services.GetProvider<ISharedModelService>()->GetAllianceModelProxy("Alliance", EntityId::FromString(id));
}

// The proxy is looked through on each call and the result is not stored, since FollowOwnAlliance
// can turn the same proxy to another alliance. Null when there is no proxy or it refers to no
// alliance model, so callers must check.
Ref<AllianceModel> AllianceMembersUIDataProvider::ShownAlliance() const {
    return m_allianceModel ? m_allianceModel->TryCastReferencedModel<AllianceModel>() : nullptr;
}

void AllianceMembersUIDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    HandleAction("Kick", Bind(this, &AllianceMembersUIDataProvider::OnKick));
    HandleAction("Promote", Bind(this, &AllianceMembersUIDataProvider::OnPromote));
    HandleAction("AllianceApplicationApprove", Bind(this, &AllianceMembersUIDataProvider::OnApproveApplication));
    HandleAction("AllianceApplicationDecline", Bind(this, &AllianceMembersUIDataProvider::OnDeclineApplication));
    HandleAction("ViewCoalition", Bind(this, &AllianceMembersUIDataProvider::ViewCoalition));
    // Remembered for FollowOwnAlliance, which may turn the page to another alliance only when the
    // screen was not opened for a particular one.
    m_showsOwnAlliance = CurrentAlliance.IsNullOrEmpty();
    // This first proxy joins the provider's own models, and views bind to it as "Alliance". A
    // later refresh replaces only m_allianceModel, so from then on the two can be different
    // objects.
    m_allianceModel = AddModel(ChooseAlliance());
    if (const auto alliance = ShownAlliance()) alliance->ForceMembersUpdate();
    m_buttonLabel = Add<StringModel>("LeaveAllianceButtonLabel", "", true);
    m_leadsAlliance = Add<BoolModel>("LocalPlayerLeadsAlliance", false);
    m_applyButtonText = Add<StringModel>("ApplyButtonText", APPLY_TXT, true);

    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_actionRegistry->AddActionListener(OPEN_REPORT, Bind(this, &AllianceMembersUIDataProvider::OnReportPopup));
    m_actionRegistry->AddActionListener(REPORT, Bind(this, &AllianceMembersUIDataProvider::OnReportAlliance));
    m_actionRegistry->SetActionContext(OPEN_REPORT, ActionContextValue::Valid);
    m_actionRegistry->SetActionContext(REPORT, ActionContextValue::Valid);
    m_actionRegistry->AddActionListener(APPLY, Bind(this, &AllianceMembersUIDataProvider::OnApplyToAlliance));
    // Set valid before the check at the end of this method, which may turn the button off again
    // through SetApplicationSent. In the reverse order an application already sent could be
    // submitted once more.
    m_actionRegistry->SetActionContext(APPLY, ActionContextValue::Valid);

    const auto localPlayer = services.GetProvider<ILocalPlayerService>();
    if (const auto player = localPlayer->LocalPlayerEntity()) {
        // The id is kept so that OnDispose can end the watch. It stays empty when there is no
        // player entity, and then nothing is watched.
        m_watchedPlayerId = player->UniqueId();
        services.EntityManager()->WatchEntity(m_watchedPlayerId, this);
        // Called once by hand to set up the leave or disband button for the present state. It uses
        // the registry, the button label and the leader flag, so all of them have to exist before
        // this point.
        WatchedEntityModified(player);
    }

    const auto report = Add<NamedModelCollection>("Report");
    m_reportComplaintTypes = report->AddModel(Make<SelectionListModel>("Options"));
    ModelList types;
    for (const auto& type : ReportContentUtil::ComplaintTypes()) types.push_back(type);
    m_reportComplaintTypes->SetRange(std::move(types));
    // The first complaint type is the default, so a report sent without a choice carries that
    // type.
    m_reportComplaintTypes->SetSelectedIndex(0);

    // An application from an earlier visit shows as sent from the start, with the button turned
    // off.
    if (localPlayer->HasAppliedToAlliance(EntityId::FromString(CurrentAlliance))) SetApplicationSent();
}

// Runs for each change of the watched player. It first lets the page follow the player's alliance,
// then decides anew whether the one shared button leaves or disbands the alliance, and updates the
// label and the leader flag to match.
void AllianceMembersUIDataProvider::WatchedEntityModified(const Ref<RuntimeEntity>& playerEntity) {
    if (IsDisposed()) return;
    FollowOwnAlliance(playerEntity);
    const bool leads = Services().GetProvider<ILocalPlayerService>()->IsLocalPlayerAllianceLeader();
    UIActionDelegate handler = leads ? Bind(this, &AllianceMembersUIDataProvider::OnDisbandButtonPressed)
                                     : Bind(this, &AllianceMembersUIDataProvider::OnLeaveButtonPressed);
    // The old handler goes before the new one is added, so a press runs just one of them, however
    // often the record changes. m_buttonDelegate keeps the registered delegate because either
    // method may be the current one when it has to be removed.
    if (m_buttonDelegate) m_actionRegistry->RemoveActionListener(LEAVE_ALLIANCE, m_buttonDelegate);
    m_actionRegistry->AddActionListener(LEAVE_ALLIANCE, handler);
    m_buttonDelegate = handler;
    m_buttonLabel->SetValue(leads ? "txt_btn_alliancelist_disband_label" : "txt_btn_alliancelist_leave_label");
    m_leadsAlliance->SetValue(leads);
}

void AllianceMembersUIDataProvider::FollowOwnAlliance(const Ref<RuntimeEntity>& playerEntity) {
    // The answer that founds or joins an alliance can come before the player's own record names it: the page that
    // opened on the answer showed no alliance, and turns to the one the record now names.
    if (!m_showsOwnAlliance) return;
    const auto id = EntityId::FromString(AllianceIdOf(playerEntity));
    const auto shown = TryGetNamedModel("Alliance").As<ProxyModel>();
    // An empty id leaves the page as it is, so a player who has just left still sees the alliance
    // here until a refresh chooses again.
    if (id.IsEmpty() || !shown) return;
    // Changes to the record that keep the same alliance end here, without asking the shared
    // service again.
    if (const auto alliance = shown->TryCastReferencedModel<AllianceModel>(); alliance && alliance->AllianceId() == id)
        return;
    // The proxy that views bind to, and the one that serves the actions when a refresh made another.
    const auto shared = Services().GetProvider<ISharedModelService>();
    // Handing over an existing proxy turns that object to the new id, so views keep their binding.
    // Until the first refresh both entries are the same proxy, and it is simply passed twice with
    // the same id.
    for (const auto& proxy : {shown, m_allianceModel}) {
        if (proxy) shared->GetAllianceModelProxy(id, proxy);
    }
}

// The four row handlers only find the player behind the row and pass it on; a row without one is
// ignored.
void AllianceMembersUIDataProvider::OnKick(const Ref<ModelBase>& row) {
    if (const auto player = PlayerOf(row)) Kick(player);
}

void AllianceMembersUIDataProvider::OnPromote(const Ref<ModelBase>& row) {
    if (const auto player = PlayerOf(row)) Promote(player);
}

void AllianceMembersUIDataProvider::OnApproveApplication(const Ref<ModelBase>& row) {
    if (const auto player = PlayerOf(row)) ReviewApplication(player, true);
}

void AllianceMembersUIDataProvider::OnDeclineApplication(const Ref<ModelBase>& row) {
    if (const auto player = PlayerOf(row)) ReviewApplication(player, false);
}

// Called when a kick or leave succeeded and after each answer to a review. The callbacks hold a
// strong reference to the provider, so it can still be alive here after the screen was disposed,
// which is why that is checked first.
void AllianceMembersUIDataProvider::RefreshAllianceProxyModel() {
    if (IsDisposed()) return;
    const auto previous = m_allianceModel;
    m_allianceModel = ChooseAlliance();
    // The proxy that views bind to stays; the one that served the actions goes unless it is that one.
    if (previous && previous != TryGetNamedModel("Alliance")) previous->Dispose();
    // Looks through the new proxy, so the applications belong to the alliance that was just chosen
    // and not to the one shown before.
    if (const auto alliance = ShownAlliance()) alliance->FetchAllianceMembershipApplicationsIfNeeded(true);
}

void AllianceMembersUIDataProvider::Kick(const Ref<PlayerModel>& member) {
    auto& services = Services();
    // The id is taken before the box opens, so the request concerns the very member whose name the
    // player was asked about.
    const String playerId = member->PlayerId().Id();
    const String message = TranslateIn(services, "txt_kick_alliance_member_confirmation", {DisplayNameOf(*member)});
    // The message contains a display name, so it goes in as plain text. Nothing is sent unless the
    // confirm button is pressed.
    AlliancePopups::Confirm(
        services, "txt_kick_alliance_member_title", PopupText::Plain(message), "txt_btn_ok",
        [self = Ref(this), playerId] {
            // The weak reference is enough to show an error. The failure callback takes only this
            // and not the provider, as it has nothing to refresh.
            const WeakRef<IServiceContext> context = self->m_services;
            self->Services().GetProvider<IAllianceRequestsService>()->KickMember(
                playerId,
                [self, context](const Ref<AllianceKickResultData>& result) {
                    using enum AllianceKickResultData::AllianceKickOutcomeEnum;
                    // MissingPermission merely fills the variable when there is no result. Both
                    // uses below test the result first, so a missing answer gets the general text
                    // and not the one about permissions.
                    const auto outcome = result ? result->AllianceKickOutcome : MissingPermission;
                    if (result && outcome == Success) return self->RefreshAllianceProxyModel();
                    ShowScreenError(context, !result                        ? "txt_err_kick_alliance_general"
                                             : outcome == MissingPermission ? "txt_err_kick_alliance_missing_permission"
                                             : outcome == AllianceLeaderCannotLeave
                                                 ? "txt_err_kick_alliance_leader_cannot_leave"
                                                 : "txt_err_kick_alliance_general");
                },
                [context](const auto&) { ShowScreenError(context, "txt_err_kick_alliance_general"); });
        });
}

void AllianceMembersUIDataProvider::Promote(const Ref<PlayerModel>& member) {
    auto& services = Services();
    // An underage member is refused on the spot, with no confirmation and no request, under the
    // same text as a general failure.
    if (member->IsUnderage()) return AlliancePopups::ShowError(services, "txt_err_promote_general");
    const String playerId = member->PlayerId().Id();
    const String message = TranslateIn(services, "txt_alliance_transferleadership_body", {DisplayNameOf(*member)});
    AlliancePopups::Confirm(
        services, "txt_alliance_transferleadership_title", PopupText::Plain(message),
        "txt_btn_alliance_transferleadership", [self = Ref(this), playerId] {
            const WeakRef<IServiceContext> context = self->m_services;
            self->Services().GetProvider<IAllianceRequestsService>()->PromoteMember(
                playerId,
                [context](const Ref<AlliancePromoteResultData>& result) {
                    using enum AlliancePromoteResultData::PromotionResultEnum;
                    // With no result the outcome is UnknownError, which matches none of the tests
                    // below and ends in the general text.
                    const auto outcome = result ? result->PromotionResult : UnknownError;
                    if (outcome == Success) {
                        // A successful transfer of leadership also deletes the governorship offer
                        // mails, as a successful disband does. If the services are gone by then,
                        // this is skipped.
                        if (const auto services = context.Lock()) MailUtils::DeleteGovernorshipOfferMails(*services);
                        return;
                    }
                    ShowScreenError(context, outcome == PlayerDoesNotHaveAlliance
                                                 ? "txt_err_promote_player_does_not_have_alliance"
                                             : outcome == PlayerNotAuthorized ? "txt_err_promote_player_not_authorized"
                                             : outcome == TargetNotInAlliance ? "txt_err_promote_target_not_in_alliance"
                                                                              : "txt_err_promote_general");
                },
                [context](const auto&) { ShowScreenError(context, "txt_err_promote_general"); });
        });
}

// Approving and declining share their callbacks and differ only in the request sent and in the
// general error text. Neither asks for confirmation.
void AllianceMembersUIDataProvider::ReviewApplication(const Ref<PlayerModel>& applicant, bool approve) {
    const auto requests = Services().GetProvider<IAllianceRequestsService>();
    // Both texts are string literals, which last as long as the program, so the callbacks can hold
    // the bare pointer.
    const char* general =
        approve ? "txt_err_approve_alliance_application_general" : "txt_err_decline_alliance_application_general";
    const WeakRef<IServiceContext> context = m_services;
    const auto onAnswer = [self = Ref(this), context, general](const Ref<AllianceApplicationReviewResultData>& result) {
        const auto status = result ? result->ApprovalResult : AllianceOperationStatus::UnknownError;
        if (status != AllianceOperationStatus::Success) {
            ShowScreenError(context, status == AllianceOperationStatus::ApplicationNotFound
                                         ? "txt_err_alliance_application_not_found"
                                         : general);
        }
        // The refresh follows a refusal as well as a success: after "application not found", for
        // example, the list on screen is out of date. A request that failed altogether gives no
        // answer to act on, so onFailure only reports it.
        self->RefreshAllianceProxyModel();
    };
    const auto onFailure = [context, general](const auto&) { ShowScreenError(context, general); };
    const String playerId = applicant->PlayerId().Id();
    if (approve) {
        requests->ApproveMembershipApplication(playerId, onAnswer, onFailure);
    } else {
        requests->DeclineMembershipApplication(playerId, onAnswer, onFailure);
    }
}

void AllianceMembersUIDataProvider::ViewCoalition() {
    auto& services = Services();
    const auto alliance = ShownAlliance();
    const auto navigation = services.GetProvider<INavigationService>();
    // The choice travels in the SelectedCoalition property, which is why it is set before the
    // navigation request. An alliance in a coalition passes its own alliance id, not the
    // coalition's; one without a coalition, or no alliance, passes "AllianceOnly".
    const String coalition =
        !alliance || alliance->CoalitionId().IsNullOrEmpty() ? String("AllianceOnly") : alliance->AllianceIdAsString();
    navigation->PropertyBlock()->SetProperty("SelectedCoalition", coalition);
    navigation->HandleNavigationRequest(String("open_coalition_menu"));
}

void AllianceMembersUIDataProvider::OnLeaveButtonPressed(std::string_view, const Values&) {
    auto& services = Services();
    // The button spins from the moment the box opens, so every way out has to set it back to
    // valid: the answer, the failure and the cancel. A path that left this out would leave the
    // button spinning.
    m_actionRegistry->SetActionContext(LEAVE_ALLIANCE, ActionContextValue::Spinning);
    // The registry is captured on its own, so the callbacks can restore the button without going
    // through the provider.
    const auto registry = m_actionRegistry;
    AlliancePopups::Confirm(
        services, "txt_leave_alliance_title", "txt_leave_alliance_confirmation", "txt_btn_ok",
        [self = Ref(this), registry] {
            const WeakRef<IServiceContext> context = self->m_services;
            self->Services().GetProvider<IAllianceRequestsService>()->LeaveAlliance(
                [self, registry, context](const Ref<AllianceLeaveResultData>& result) {
                    registry->SetActionContext(LEAVE_ALLIANCE, ActionContextValue::Valid);
                    const auto status = result ? result->AllianceLeaveOutcome : AllianceOperationStatus::UnknownError;
                    // After leaving, the refresh chooses the alliance again, which also replaces
                    // the proxy that serves the actions.
                    if (status == AllianceOperationStatus::Success) return self->RefreshAllianceProxyModel();
                    ShowAllianceError(context, status == AllianceOperationStatus::PlayerIsAnAllianceLeader
                                                   ? "txt_err_leave_alliance_leader_cannot_leave"
                                                   : "txt_err_leave_alliance_general");
                },
                [registry, context](const auto&) {
                    registry->SetActionContext(LEAVE_ALLIANCE, ActionContextValue::Valid);
                    ShowAllianceError(context, "txt_err_leave_alliance_general");
                });
        },
        [registry] { registry->SetActionContext(LEAVE_ALLIANCE, ActionContextValue::Valid); });
}

void AllianceMembersUIDataProvider::OnDisbandButtonPressed(std::string_view, const Values&) {
    auto& services = Services();
    const auto localPlayer = services.GetProvider<ILocalPlayerService>();
    // The disband handler is registered only while the player leads the alliance. Arriving here
    // without leading it means that the button and the player's role are out of step, so this
    // throws and sends nothing.
    if (!localPlayer->IsLocalPlayerAllianceLeader()) {
        throw InvalidOperationError(
            "Player is trying to disband an alliance but is not the leader - this should not be possible.");
    }
    const auto alliance = ShownAlliance();
    if (!alliance) return;
    // The fetch is not waited for: the next check uses whatever summary is there at this moment.
    // With no summary the governorships go unnoticed here, and the CannotBeHoldingGovernorship
    // answer handled below is what reports them.
    alliance->FetchAllianceSummaryIfNeeded(false, nullptr);
    // An alliance that holds governorships gets an explanation in place of the confirmation,
    // worded by the player's faction. This returns before the button spins and before the model is
    // marked, so there is nothing to undo.
    if (const auto summary = alliance->Summary(); summary && !summary->Governorships.empty()) {
        AlliancePopups::ShowMessage(services, UILayerId::LocalPopupLayer, "txt_alliance_disband_title",
                                    localPlayer->PlayerFaction() == "Insurgency" ? "txt_alliance_disband_help_cmw"
                                                                                 : "txt_alliance_disband_help_dom");
        return;
    }
    m_actionRegistry->SetActionContext(LEAVE_ALLIANCE, ActionContextValue::Spinning);
    // The model is marked before the box opens. Cancel, refusal and failure each take the mark
    // back, while a success leaves it set because the alliance is gone.
    alliance->SetIsDisbanding(true);
    const auto registry = m_actionRegistry;
    AlliancePopups::Confirm(
        services, "txt_alliance_disband_title", "txt_alliance_disband_body", "txt_btn_ok",
        [self = Ref(this), registry, alliance] {
            const WeakRef<IServiceContext> context = self->m_services;
            // The answer callbacks work on the registry, the alliance model and the weak services
            // alone. They hold no reference to the provider, so waiting for the answer does not
            // itself keep a closed screen alive.
            self->Services().GetProvider<IAllianceRequestsService>()->DisbandAlliance(
                [registry, alliance, context](const Ref<AllianceDisbandResultData>& result) {
                    using enum AllianceDisbandResultData::AllianceDisbandOutcomeEnum;
                    registry->SetActionContext(LEAVE_ALLIANCE, ActionContextValue::Valid);
                    // NotInAlliance stands in for a missing result only to give the variable a
                    // value; the choice of text tests the result first and uses the general
                    // message.
                    const auto outcome = result ? result->AllianceDisbandOutcome : NotInAlliance;
                    if (result && outcome == Success) {
                        if (const auto services = context.Lock()) MailUtils::DeleteGovernorshipOfferMails(*services);
                        return;
                    }
                    // A refused disband leaves the alliance in place: its model fetches again.
                    alliance->SetIsDisbanding(false);
                    ShowAllianceError(context, !result                        ? "txt_err_disband_alliance_general"
                                               : outcome == NotInAlliance     ? "txt_err_disband_alliance_not_member"
                                               : outcome == NotAllianceLeader ? "txt_err_disband_alliance_not_leader"
                                               : outcome == CannotBeHoldingGovernorship
                                                   ? "txt_err_disband_alliance_holding_governorship"
                                                   : "txt_err_disband_alliance_general");
                },
                [registry, alliance, context](const auto&) {
                    registry->SetActionContext(LEAVE_ALLIANCE, ActionContextValue::Valid);
                    alliance->SetIsDisbanding(false);
                    ShowAllianceError(context, "txt_err_disband_alliance_general");
                });
        },
        [registry, alliance] {
            alliance->SetIsDisbanding(false);
            registry->SetActionContext(LEAVE_ALLIANCE, ActionContextValue::Valid);
        });
}

// Shows the application as sent, both for one found in Initialize and for one just submitted. The
// context lives in the registry and not in this screen; the next Initialize sets it valid again
// before its own check.
void AllianceMembersUIDataProvider::SetApplicationSent() {
    m_actionRegistry->SetActionContext(APPLY, ActionContextValue::Invalid);
    m_applyButtonText->SetValue(APPLICATION_SENT_TXT);
}

void AllianceMembersUIDataProvider::OnApplyToAlliance(std::string_view, const Values& actionParams) {
    // The alliance comes from the action's parameters and not from ShownAlliance. Without one the
    // press is dropped before the button starts to spin.
    const auto alliance = UIActionUtils::GetModelFromActionWithKeyParams<AllianceModel>(actionParams);
    if (!alliance) return;
    m_actionRegistry->SetActionContext(APPLY, ActionContextValue::Spinning);
    const auto registry = m_actionRegistry;
    const WeakRef<IServiceContext> context = m_services;
    Services().GetProvider<IAllianceRequestsService>()->SubmitMembershipApplication(
        alliance->AllianceIdAsString(),
        [self = Ref(this), registry, context](const Ref<SubmitAllianceApplicationResultData>& result) {
            // Each answer first turns the button off. It stays off after a success, a reached
            // limit or a duplicate, where pressing again would not help. Only the general error at
            // the end makes it valid again for another try.
            registry->SetActionContext(APPLY, ActionContextValue::Invalid);
            const auto status = result ? result->SubmitResult : AllianceOperationStatus::UnknownError;
            if (status == AllianceOperationStatus::Success) {
                if (const auto services = context.Lock()) {
                    AlliancePopups::ShowMessage(*services, UILayerId::LocalPopupLayer,
                                                "txt_alliance_application_success_title",
                                                "txt_alliance_application_success_message");
                }
                return self->SetApplicationSent();
            }
            if (status == AllianceOperationStatus::ApplicationLimitExceeded) {
                return ShowAllianceError(context, "txt_err_alliance_application_limit_exceeded");
            }
            if (status == AllianceOperationStatus::DuplicateApplication) {
                return ShowAllianceError(context, "txt_err_alliance_application_duplicate");
            }
            ShowAllianceError(context, "txt_err_alliance_application_general");
            registry->SetActionContext(APPLY, ActionContextValue::Valid);
        },
        [registry, context](const auto&) {
            ShowAllianceError(context, "txt_err_alliance_application_general");
            // No answer came, so the application may be tried again.
            registry->SetActionContext(APPLY, ActionContextValue::Valid);
        });
}

void AllianceMembersUIDataProvider::OnReportPopup(std::string_view, const Values&) {
    auto& services = Services();
    // The id identifies the popup that this screen opened. OnReportAlliance compares against it
    // before it files anything.
    m_reportPopupId = services.GetProvider<IUIPopupService>()->ActivatePopup(
        "ReportBehaviourMenu", UILayerId::GlobalPopupLayer, Make<BraskPopupInitializationDetails>());
    // The report action is shared with reports about players, so the local player's model is told
    // that this one is not about a player. OnDispose sets the status to true again.
    UpdateReportBehaviourContext(false);
}

void AllianceMembersUIDataProvider::OnReportAlliance(std::string_view, const Values&) {
    auto& services = Services();
    // A player's tooltip files its reports through the same action; only the popup that this screen opened reports
    // the alliance.
    const auto popups = services.GetProvider<IUIPopupService>();
    // An id below zero means that no report popup of this screen is pending, as after a report was
    // sent. The second test catches a popup that was closed without sending one.
    if (m_reportPopupId < 0 || !popups->IsPopupActive(m_reportPopupId)) return;
    const auto alliance = ShownAlliance();
    if (!alliance) return;
    // A report can be sent before the summary has arrived; it then carries a default, empty String
    // as the description.
    const String description = alliance->Summary() ? alliance->Summary()->Description : String();
    auto petition = ILumioDeskService::AllianceDescriptionPetition(
        ReportContentUtil::GetCompaintTypeName(m_reportComplaintTypes->SelectedIndex()), alliance->AllianceIdAsString(),
        alliance->AllianceName(), description);
    popups->DeactivatePopup(UILayerId::GlobalPopupLayer, m_reportPopupId);
    // With the id back at -1, the next report action is not taken for one from this popup.
    m_reportPopupId = -1;
    services.GetProvider<ILumioDeskService>()->ReportAllianceDescription(std::move(petition));
}

void AllianceMembersUIDataProvider::UpdateReportBehaviourContext(bool status) {
    auto& services = Services();
    const auto localPlayer = services.GetProvider<ILocalPlayerService>();
    // The proxy is made only to reach the local player's model and is disposed before returning,
    // so repeated calls leave none behind. If it refers to no player model, the status is not
    // changed.
    const auto proxy =
        services.GetProvider<ISharedModelService>()->GetPlayerModelProxy("LocalPlayer", localPlayer->LocalPlayerId());
    if (const auto player = proxy->TryCastReferencedModel<PlayerModel>()) player->UpdateIsReportingPlayer(status);
    proxy->Dispose();
}

void AllianceMembersUIDataProvider::OnDispose() {
    // Disposal can come after the services are gone. The watch, the listeners and the reporting
    // status are then left alone, and only the proxy and the base class are dealt with.
    if (const auto services = m_services.Lock()) {
        if (!m_watchedPlayerId.IsEmpty()) services->EntityManager()->UnwatchEntity(m_watchedPlayerId, this);
        if (m_actionRegistry) {
            if (m_buttonDelegate) m_actionRegistry->RemoveActionListener(LEAVE_ALLIANCE, m_buttonDelegate);
            // These removals rely on Bind giving an equal delegate for the same object and method,
            // so no copy is kept. A listener left behind would point to a provider that is already
            // disposed.
            m_actionRegistry->RemoveActionListener(APPLY,
                                                   Bind(this, &AllianceMembersUIDataProvider::OnApplyToAlliance));
            m_actionRegistry->RemoveActionListener(OPEN_REPORT,
                                                   Bind(this, &AllianceMembersUIDataProvider::OnReportPopup));
            m_actionRegistry->RemoveActionListener(REPORT,
                                                   Bind(this, &AllianceMembersUIDataProvider::OnReportAlliance));
        }
        m_buttonDelegate = nullptr;
        // UpdateReportBehaviourContext asks for the shared model service as a required one, so it
        // runs only if that service is still there.
        if (services->TryGetServiceProvider<ISharedModelService>()) UpdateReportBehaviourContext(true);
    }
    // A proxy made by a refresh is not among the provider's own models and must be disposed here,
    // while the bound one is left to the base class. The comparison looks up a named model, so it
    // comes before the base class disposes.
    if (m_allianceModel && m_allianceModel != TryGetNamedModel("Alliance")) m_allianceModel->Dispose();
    BraskUIDataProviderBase::OnDispose();
}

// The create and edit form

void AllianceCreateEditDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_modelCollection = Add<NamedModelCollection>(CREATE_EDIT);
    m_allianceName = m_modelCollection->Add<StringModel>("AllianceName");
    m_allianceDescription = m_modelCollection->Add<StringModel>("Description");
    // One action serves both purposes of the form; OnCreateEdit decides between them when it is
    // pressed.
    HandleAction(CREATE_EDIT, Bind(this, &AllianceCreateEditDataProvider::OnCreateEdit));
    HandleAction("SetNewAllianceName", Bind(this, &AllianceCreateEditDataProvider::SetNewAllianceName));
    HandleAction("SetNewAllianceDescription", Bind(this, &AllianceCreateEditDataProvider::SetNewAllianceDescription));
    HandleAction("Modify", m_allianceName, Bind(this, &AllianceCreateEditDataProvider::ModifyText));
    HandleAction("Modify", m_allianceDescription, Bind(this, &AllianceCreateEditDataProvider::ModifyText));
    HandleAction("Set", Bind(this, &AllianceCreateEditDataProvider::OnStatusSet));
    // Both lists share these two entries, open at index 0 and closed at index 1. The selected
    // index is cast straight to the membership enums when the form is sent, so the order here has
    // to follow the values of those enums.
    const ModelList options{StringModel::Create("", OPEN, true), StringModel::Create("", CLOSED, true)};
    m_membershipStatusOptions = m_modelCollection->AddModel(Make<SelectionListModel>("AllianceMembershipStatus"));
    m_membershipStatusOptions->SetRange(options);
    m_membershipStatusOptions->SetSelectedIndex(0);
    m_coalitionMembershipStatusOptions =
        m_modelCollection->AddModel(Make<SelectionListModel>("CoalitionMembershipStatus"));
    m_coalitionMembershipStatusOptions->SetRange(options);
    m_coalitionMembershipStatusOptions->SetSelectedIndex(0);
    // The starting text fits index 0 selected above; UpdateCoalitionMessage keeps message and
    // selection together from then on.
    m_coalitionOpenClosedMessage =
        m_modelCollection->Add<StringModel>("CoalitionOpenClosedMessage", COALITION_OPEN_MESSAGE, true);
    m_invalidReason = m_modelCollection->Add<StringModel>("InvalidReason");
    m_tagHint = m_modelCollection->Add<StringModel>("TagHint", TagRule());

    const auto player = services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
    // Membership at the time the form opens decides whether it creates or edits. The value goes
    // into UpdatingAlliance, which OnCreateEdit reads later.
    const bool inAlliance = summary && !summary->Alliance.IsNullOrEmpty();
    m_updatingAlliance = m_modelCollection->Add<BoolModel>("UpdatingAlliance", inAlliance);
    // The values are filled in before the button is evaluated below, so an alliance that has both
    // a valid name and a description starts with a button that can be pressed.
    if (inAlliance) SetModelsToCurrentAllianceValues();
    // The name can be modified only while founding an alliance; the update request does not carry
    // a name.
    m_allianceName->SetActionContextValue("Modify", ActionContext::ConvertToValid(!inAlliance));
    UpdateCreateEditActionContext();
}

// Copies the current alliance into the form, so that an edit starts from what is there. Summary
// and details are tested separately, because either can be missing while the other has arrived.
void AllianceCreateEditDataProvider::SetModelsToCurrentAllianceValues() {
    auto& services = Services();
    const auto allianceId = services.GetProvider<ILocalPlayerService>()->PlayerAllianceId();
    const auto entity = services.EntityManager()->GetEntity(allianceId);
    const auto data = entity ? entity->Current<AllianceSubscriptionData>() : nullptr;
    // Until the alliance's view has arrived the form starts empty, and the edit sends what the player types.
    if (!data) return;
    if (data->Summary) {
        m_allianceName->SetValue(data->Summary->DisplayName);
        m_allianceDescription->SetValue(data->Summary->Description);
    }
    if (data->Details) {
        // This is the reverse of the cast made when sending: the enum value becomes the index of
        // the option.
        m_membershipStatusOptions->SetSelectedIndex(static_cast<int>(data->Details->AllianceMembershipStatus));
        const int coalition = static_cast<int>(data->Details->CoalitionMembershipStatus);
        m_coalitionMembershipStatusOptions->SetSelectedIndex(coalition);
        // A choice by the player updates the message through OnStatusSet. The selection is made in
        // code here, so the message is set along with it.
        UpdateCoalitionMessage(coalition);
    }
}

// Without a name validation service the form counts as invalid, so no unchecked name can be sent.
// The description only has to contain something.
bool AllianceCreateEditDataProvider::AreFieldsValid() const {
    const auto names = Services().TryGetServiceProvider<INameValidationService>();
    return names && names->IsAllianceNameValid(m_allianceName->AsString().Str()) &&
           !m_allianceDescription->AsString().IsNullOrEmpty();
}

void AllianceCreateEditDataProvider::UpdateCreateEditActionContext() {
    // While a request is on its way the button keeps spinning, whatever the player types. Whoever
    // ends the request must therefore clear m_isSending before calling this.
    if (m_isSending) return;
    const bool valid = AreFieldsValid();
    m_modelCollection->SetActionContextValue(CREATE_EDIT, ActionContext::ConvertToValid(valid));
    m_invalidReason->SetValue(valid ? String("") : InvalidReason());
}

// Explains why the button is off, and is asked only when AreFieldsValid said no. The name is
// examined first and the description last, so a form with both wrong speaks of the name until that
// is right. An empty text comes back when there is no validation service to ask.
String AllianceCreateEditDataProvider::InvalidReason() const {
    const String name = m_allianceName->AsString();
    const auto names = Services().TryGetServiceProvider<INameValidationService>();
    if (!names) return "";
    // A form with no tag yet says what a tag is: a dim Create that said nothing would leave the player guessing.
    if (name.IsNullOrEmpty()) return TagRule();
    if (!names->IsAllianceNameValid(name.View())) {
        const NameLengths lengths = names->AllianceNameLengths();
        // The length counts UTF-16 units, not bytes: "ÄB" takes three bytes in UTF-8 but counts as
        // two.
        const int length = ToInt(Utf16Length(name.View()));
        // A refused name of allowed length must fail for its characters. With limits of 2 and 4, a
        // refused name of 3 units gets the rule on characters, while "ABCDE" with 5 units gets the
        // rule on length.
        if (length >= lengths.Min && length <= lengths.Max)
            return TranslateIn(Services(), "txt_alliances_rule_tag_characters", {});
        if (lengths.Min == lengths.Max)
            return TranslateIn(Services(), "txt_alliances_rule_tag_length", {lengths.Min, name, length});
        return TranslateIn(Services(), "txt_alliances_rule_tag_lengths", {lengths.Min, lengths.Max, name, length});
    }
    // The name passed, so the missing description is the only reason left.
    return TranslateIn(Services(), "txt_alliances_rule_description", {});
}

// Serves both as the standing hint of the form and as the reason shown while the name is empty.
String AllianceCreateEditDataProvider::TagRule() const {
    const auto names = Services().TryGetServiceProvider<INameValidationService>();
    if (!names) return "";
    const NameLengths lengths = names->AllianceNameLengths();
    // Equal limits are told as one number: 4 and 4 give a text with a single 4, while 2 and 4 give
    // the text that names both.
    if (lengths.Min == lengths.Max) return TranslateIn(Services(), "txt_alliances_name_hint", {lengths.Min});
    return TranslateIn(Services(), "txt_alliances_name_hint_lengths", {lengths.Min, lengths.Max});
}

// Index 0 is the open option, as in the list built by Initialize; any other index shows the closed
// message.
void AllianceCreateEditDataProvider::UpdateCoalitionMessage(int selectedIndex) {
    m_coalitionOpenClosedMessage->SetValue(selectedIndex != 0 ? COALITION_CLOSED_MESSAGE : COALITION_OPEN_MESSAGE);
}

namespace {

/// Drops every character above U+FFFF, such as emoji, which the server's text handling refuses.
String WithoutSupplementaryCharacters(const String& text) {
    std::string kept;
    const std::string_view bytes = text.View();
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte tells how long a UTF-8 sequence is, and characters above U+FFFF are the
        // ones that take four bytes. For "a", U+1F600 and "b", the bytes are 61 F0 9F 98 80 62:
        // the index goes from 0 to 1 to 5, the four bytes in between are skipped, and "ab"
        // remains.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length < 4) kept.append(bytes.substr(i, length));
        i += length;
    }
    return String(kept);
}

}  // namespace

namespace {

// An action without parameters counts as empty text, so it clears the field and does not read past
// the end of the list.
String FirstParameterText(const Values& params) {
    return params.empty() ? String("") : params[0].ToString();
}

}  // namespace

void AllianceCreateEditDataProvider::OnCreateEdit() {
    // A second create would be refused as coming from a member, and its refusal shown over the founded alliance.
    if (m_isSending) return;
    if (m_updatingAlliance->AsBool()) {
        OnUpdateButtonPressed();
    } else {
        OnCreateButtonPressed();
    }
}

void AllianceCreateEditDataProvider::SetNewAllianceName(const Values& params) {
    // The upper-case form is what gets stored, so the check that follows and the request both see
    // the same text.
    m_allianceName->SetValue(ToUpper(FirstParameterText(params).View()));
    UpdateCreateEditActionContext();
}

void AllianceCreateEditDataProvider::SetNewAllianceDescription(const Values& params) {
    // The text is filtered before it is stored and checked. A description of nothing but emoji
    // becomes empty and turns the button off.
    m_allianceDescription->SetValue(WithoutSupplementaryCharacters(FirstParameterText(params)));
    UpdateCreateEditActionContext();
}

// Serves both text fields, with the action's model telling which one was changed. The button and
// the reason are worked out again after each change.
ActionResult AllianceCreateEditDataProvider::ModifyText(const DataAction& action) {
    action.Model.CastTo<StringModel>()->SetValue(FirstParameterText(action.Params));
    UpdateCreateEditActionContext();
    return ActionResult::Handled;
}

ActionResult AllianceCreateEditDataProvider::OnStatusSet(const DataAction& action) {
    // Only the coalition list has a message beside it, so a change of the alliance's own status
    // passes through without effect here.
    if (action.Model && action.Model->Name() == "CoalitionMembershipStatus") {
        // A missing parameter is read as index 0 and shows the open message; a parameter of 1
        // shows the closed one.
        UpdateCoalitionMessage(action.Params.empty() ? 0 : static_cast<int>(action.Params[0].ToInt64()));
    }
    // This handler only keeps the message up to date. Passing the action on leaves the selection
    // itself to the next handler.
    return ActionResult::PassOn;
}

void AllianceCreateEditDataProvider::OnCreateButtonPressed() {
    // Set before the request goes out, so that OnCreateEdit ignores another press and typing does
    // not stop the spinning. Each path through the callbacks ends in OnSucceeded or
    // OnCreateEditAllianceFailed, and both clear it.
    m_isSending = true;
    m_modelCollection->SetActionContextValue(CREATE_EDIT, ActionContextValue::Spinning);
    auto request = Make<CreateAllianceRequestData>();
    request->DisplayName = m_allianceName->AsString();
    request->Description = m_allianceDescription->AsString();
    request->AllianceMembershipStatus =
        static_cast<AllianceMembershipStatus>(m_membershipStatusOptions->SelectedIndex());
    request->CoalitionMembershipStatus =
        static_cast<CoalitionMembershipStatus>(m_coalitionMembershipStatusOptions->SelectedIndex());
    // The submitted name is kept for the error texts, because the field can be changed while the
    // request is under way.
    const String name = request->DisplayName;
    Services().GetProvider<IAllianceRequestsService>()->CreateAlliance(
        request,
        [self = Ref(this), name](const Ref<AllianceCreationResultData>& result) {
            using enum AllianceCreationResultData::AllianceCreationOutcomeEnum;
            // A missing result is treated as PlayerIsUnderage. That outcome has no case of its
            // own, so it ends in the general text of the default.
            const auto outcome = result ? result->AllianceCreationOutcome : PlayerIsUnderage;
            switch (result ? outcome : PlayerIsUnderage) {
                case Success: return self->OnSucceeded();
                case DuplicateName:
                    return self->OnCreateEditAllianceFailed("txt_err_create_alliance_duplicate_name", {name});
                case BlacklistedName:
                case InvalidName: return self->OnCreateEditAllianceFailed("txt_err_create_blacklisted_name");
                case BlacklistedDescription:
                    return self->OnCreateEditAllianceFailed("txt_err_create_alliance_blacklisted_desc");
                default: return self->OnCreateEditAllianceFailed("txt_err_join_alliance_general", {name});
            }
        },
        [self = Ref(this), name](const auto&) {
            self->OnCreateEditAllianceFailed("txt_err_join_alliance_general", {name});
        });
}

void AllianceCreateEditDataProvider::OnUpdateButtonPressed() {
    m_isSending = true;
    m_modelCollection->SetActionContextValue(CREATE_EDIT, ActionContextValue::Spinning);
    // Only the description and the two membership settings are sent. The name below is used for
    // the general error text alone.
    auto request = Make<UpdateAllianceRequestData>();
    request->Description = m_allianceDescription->AsString();
    request->AllianceMembershipStatus =
        static_cast<AllianceMembershipStatus>(m_membershipStatusOptions->SelectedIndex());
    request->CoalitionMembershipStatus =
        static_cast<CoalitionMembershipStatus>(m_coalitionMembershipStatusOptions->SelectedIndex());
    const String name = m_allianceName->AsString();
    auto& services = Services();
    services.GetProvider<IAllianceRequestsService>()->UpdateAlliance(
        services.GetProvider<ILocalPlayerService>()->PlayerAllianceId().Id(), request,
        [self = Ref(this), name](const Ref<UpdateAllianceResultData>& result) {
            using enum UpdateAllianceResultData::UpdateAllianceOutcomeEnum;
            // A missing result enters the switch as NotLeader, fails the test inside that case and
            // breaks out to the general error below. Only a real NotLeader answer gets the text
            // about not being the leader.
            switch (result ? result->UpdateAllianceOutcome : NotLeader) {
                case Success:
                    if (result) return self->OnSucceeded();
                    break;
                case BlacklistedDescription:
                    return self->OnCreateEditAllianceFailed("txt_err_update_blacklisted_description");
                case NotLeader:
                    if (result) return self->OnCreateEditAllianceFailed("txt_err_update_not_leader");
                    break;
                default: break;
            }
            self->OnCreateEditAllianceFailed("txt_err_update_alliance_general", {name});
        },
        [self = Ref(this), name](const auto&) {
            self->OnCreateEditAllianceFailed("txt_err_update_alliance_general", {name});
        });
}

void AllianceCreateEditDataProvider::OnSucceeded() {
    // This has to come before UpdateCreateEditActionContext, which returns at once while a request
    // is running and would leave the button spinning.
    m_isSending = false;
    m_allianceName->SetValue("");
    m_allianceDescription->SetValue("");
    UpdateCreateEditActionContext();
    // The callbacks keep the provider alive, so this can run after the form was closed. The
    // navigation is then skipped, and a player who has moved on is not pulled to the alliance
    // page.
    if (IsDisposed()) return;
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(String("open_alliance_info_state"));
}

// Ends a failed create or update. The fields keep their contents, so the player can correct them
// and send again.
void AllianceCreateEditDataProvider::OnCreateEditAllianceFailed(const char* messageId, const Values& parameters) {
    m_isSending = false;
    if (const auto services = m_services.Lock()) {
        // Names are the player's own text, so the message is shown as it is translated, not as markup.
        const String message = TranslateIn(*services, messageId, parameters);
        if (const auto popups = services->TryGetServiceProvider<IUIPopupService>()) {
            popups->ActivateGenericMessageBox({.Layer = UILayerId::GlobalPopupLayer,
                                               .Title = "txt_general_error_title",
                                               .Message = PopupText::Plain(message),
                                               .ShowCloseButton = true});
        }
    }
    // Runs even when the services are gone and no box was shown, so the button does not keep
    // spinning.
    UpdateCreateEditActionContext();
}

// The info screen

void AllianceInfoUIDataProvider::Initialize(IServiceContext& services) {
    BraskUIDataProviderBase::Initialize(services);
    m_actionRegistry = services.GetProvider<IUIActionRegistry>();
    m_playerIsInAllianceModel = Add<BoolModel>("PlayerIsInAlliance");
    m_playersAllianceNameModel = Add<StringModel>("PlayersAllianceName");
    const auto settings = services.GetProvider<ISharedConstantsService>()->AllianceSettings();
    // Without alliance settings a coalition has no depth to show.
    Add<IntModel>("MaxCoalitionDepth",
                  settings && IsSet(settings->MaxTiersPerCoalition) ? settings->MaxTiersPerCoalition : 0);
    m_actionRegistry->AddActionListener(JOIN, Bind(this, &AllianceInfoUIDataProvider::OnJoinAlliance));
    if (const auto player = services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity()) {
        m_watchedPlayerId = player->UniqueId();
        services.EntityManager()->WatchEntity(m_watchedPlayerId, this);
        // Fills both models right away from the present record. They were added above, since this
        // call writes to them.
        WatchedEntityModified(player);
    }
}

void AllianceInfoUIDataProvider::WatchedEntityModified(const Ref<RuntimeEntity>& playerEntity) {
    // Both models come from the alliance id in the player's record. An empty id gives false and an
    // empty text, so they change together when the player joins or leaves.
    const String allianceId = AllianceIdOf(playerEntity);
    m_playerIsInAllianceModel->SetValue(!allianceId.IsNullOrEmpty());
    m_playersAllianceNameModel->SetValue(allianceId);
}

void AllianceInfoUIDataProvider::OnJoinAlliance(std::string_view, const Values& actionParams) {
    const auto alliance = UIActionUtils::GetModelFromActionWithKeyParams<AllianceModel>(actionParams);
    // A press that brings no alliance model is ignored before the button starts to spin.
    if (!alliance) return;
    m_actionRegistry->SetActionContext(JOIN, ActionContextValue::Spinning);
    const auto registry = m_actionRegistry;
    const WeakRef<IServiceContext> context = m_services;
    Services().GetProvider<IAllianceRequestsService>()->JoinAlliance(
        alliance->AllianceIdAsString(),
        [registry, context](const Ref<AllianceJoinResultData>& result) {
            using enum AllianceJoinResultData::AllianceJoinOutcomeEnum;
            // Unlike the apply button, this one becomes valid after each answer, whether the
            // player joined or not.
            registry->SetActionContext(JOIN, ActionContextValue::Valid);
            // Nothing is shown or refreshed for a success here; the models of this screen are
            // written only in WatchedEntityModified, when the player's record changes.
            if (result && result->AllianceJoinOutcome == Success) return;
            // Only a full alliance has a text of its own. A missing result and all other refusals
            // share the general one.
            ShowAllianceError(context, result && result->AllianceJoinOutcome == AllianceFull
                                           ? "txt_err_join_alliance_full"
                                           : "txt_err_join_alliance_general");
        },
        [registry, context](const auto&) {
            ShowAllianceError(context, "txt_err_join_alliance_general");
            registry->SetActionContext(JOIN, ActionContextValue::Valid);
        });
}

void AllianceInfoUIDataProvider::OnDispose() {
    // The registry is held directly, so the listener can be removed even when the services are
    // gone. Left in place, it would call a disposed provider at the next press.
    if (m_actionRegistry)
        m_actionRegistry->RemoveActionListener(JOIN, Bind(this, &AllianceInfoUIDataProvider::OnJoinAlliance));
    // The watch can be ended only through the services, and only if one was started: the id is
    // empty when Initialize found no player entity.
    if (const auto services = m_services.Lock(); services && !m_watchedPlayerId.IsEmpty())
        services->EntityManager()->UnwatchEntity(m_watchedPlayerId, this);
    BraskUIDataProviderBase::OnDispose();
}

}  // namespace Brask
