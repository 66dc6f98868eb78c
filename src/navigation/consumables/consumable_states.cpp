/*
 * Handles the states that a consumable's use leads to. The store's transaction is injected into
 * the common base class, which has one shared reader turn it into a use and drops it on leaving.
 * The deferred state sends that use to the server behind a loading screen and goes on whether it
 * succeeds or fails. The faction switch state opens a confirmation or a cooldown box and turns the
 * chosen button into a navigation request. The reader must be set before a deferred state is
 * entered, or that state advances without sending anything.
 */
#include "navigation/consumables/consumable_states.h"

#include "components/definitions/shared.h"
#include "components/messages/players.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "core/global.h"
#include "definitions/i_faction_config.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "navigation/recoverable_state.h"
#include "server_api/requests/i_consumable_requests_service.h"

namespace Brask {
namespace {

// One reader serves all transaction states; it is held outside any instance, so SetUseReader can
// fill it before a state exists.
ConsumableUseReader& UseReader() {
    return Global<ConsumableUseReader, ConsumableTransactionNavState>::Get();
}

/// The server's refusals come as sent, and may hold colons or spaces that a lookup would take apart: only a text id
/// of our own is translated.
PopupText ErrorText(const String& message) {
    const std::string_view text = message.View();
    // For example, "txt_consumable_cant_use_title" counts as a text id, while "txt_error: 5" has a
    // colon and a space and is shown as it stands. An empty message lacks the prefix and is plain
    // too.
    const bool isTextId = text.starts_with("txt_") && text.find_first_of(" :,\t\n") == std::string_view::npos;
    return isTextId ? PopupText(message) : PopupText::Plain(message);
}

String Translate(IServiceContext& services, std::string_view id, const Values& parameters = {}) {
    return services.GetProvider<ILocalizationService>()->Translate(id, parameters);
}

}  // namespace

void ConsumableTransactionNavState::Describe(Fields<ConsumableTransactionNavState>& fields) {
    fields.Base<HierarchicalNavigationState>().Inject(TransactionProperty,
                                                      &ConsumableTransactionNavState::TransactionData);
}

void ConsumableTransactionNavState::SetUseReader(ConsumableUseReader reader) {
    UseReader() = std::move(reader);
}

std::optional<ConsumableUse> ConsumableTransactionNavState::Use() const {
    const auto& reader = UseReader();
    // The reader itself may also return none, so callers can't tell a missing transaction from a
    // record without a use.
    if (!TransactionData || !reader) return std::nullopt;
    return reader(TransactionData);
}

// DeferredConsumeState

void DeferredConsumeState::Describe(Fields<DeferredConsumeState>& fields) {
    fields.Base<ConsumableTransactionNavState>();
}

void DeferredConsumeState::OnEnter() {
    // Each request carries the number of its entry. If entry 1 is left and the state is entered
    // again, m_entry is 2, so a late answer for 1 fails the comparison even though IsEntered is
    // true again.
    const int entry = ++m_entry;
    m_transitionCoordinatorService = Services().GetProvider<ITransitionCoordinatorService>();
    // The request goes up before the use is read, so the early "advance" below takes the same way
    // out as the others, through OnLeave, which withdraws it.
    m_transitionCoordinatorService->RegisterLoadingScreenRequest(TransitionId::DEFERRED_CONSUME);
    const auto use = Use();
    // Without a use there is nothing to wait for: stopping here would keep the loading screen up for good.
    if (!use) return DoTransition("advance");
    // The callbacks hold a strong reference, so the state outlives the request even if the graph
    // lets go of it first.
    const auto self = Ref(this);
    Services().GetProvider<IDeferredConsumableRequestService>()->UseConsumable(
        use->ConsumableName, use->TargetType, use->TargetEntity, use->Parameters, use->Quantity,
        [self, entry] { self->OnUsed(entry); },
        [self, entry](const String& message) { self->OnUseFailed(entry, message); });
}

void DeferredConsumeState::OnUsed(int entry) {
    // This runs even when the state has been left, since the use did succeed and its recovery
    // record is no longer needed. The player service may be gone by then, hence the lookup that
    // tolerates its absence.
    if (const auto player = Services().TryGetServiceProvider<ILocalPlayerService>()) {
        RecoverableStateUtility::ClearState(player->LocalPlayerId().ToString());
    }
    if (IsEntered() && entry == m_entry) DoTransition("advance");
}

void DeferredConsumeState::OnUseFailed(int entry, const String& message) {
    // The box is raised before the entry check, so the player learns of the failure even after
    // leaving the state. The recovery record is not cleared on this path.
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Layer = UILayerId::GlobalPopupLayer,
        .Title = ErrorTitle,
        .Message = ErrorText(message),
        .ShowCloseButton = false,
        .Position = PopupPosition::NextInLine,
    });
    if (IsEntered() && entry == m_entry) DoTransition("advance");
}

void DeferredConsumeState::OnLeave() {
    ConsumableTransactionNavState::OnLeave();
    // The exchange empties the field, so one registration is withdrawn at most once, and a leave
    // without a service held does nothing.
    if (const auto transitions = std::exchange(m_transitionCoordinatorService, nullptr)) {
        transitions->UnregisterLoadingScreenRequest(TransitionId::DEFERRED_CONSUME);
    }
}

// FactionSwitchState

void FactionSwitchState::Describe(Fields<FactionSwitchState>& fields) {
    fields.Base<ConsumableTransactionNavState>()
        .Add("OnOKAction", &FactionSwitchState::OnOKAction)
        .Add("OnCancelAction", &FactionSwitchState::OnCancelAction);
}

int64_t FactionSwitchState::GetFactionSwitchCooldownTime(IServiceContext& services) {
    const auto player = services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    const auto internal = player ? player->Current<PlayerInternalUpdateData>() : nullptr;
    // A missing player entity or missing data is treated like a player who never switched.
    // Otherwise a switch at 1,000,000 with a duration of 60,000 gives 1,060,000.
    if (!internal || internal->LastFactionSwitchTime == 0) return 0;
    return internal->LastFactionSwitchTime + internal->LastFactionSwitchCooldownDuration;
}

bool FactionSwitchState::IsFactionSwitchOnCooldown(IServiceContext& services) {
    // The comparison is strict: with an end of 1,060,000 the cooldown holds at 1,059,999 and is
    // over at 1,060,000.
    return services.GetProvider<ITimeProvider>()->NowMillis() < GetFactionSwitchCooldownTime(services);
}

void FactionSwitchState::OnEnter() {
    if (!TransactionData) return;
    if (IsFactionSwitchOnCooldown(Services())) return ShowCooldownBox(GetFactionSwitchCooldownTime(Services()));
    ShowConfirmationBox();
}

// The only button leads to OnNo, so acknowledging the cooldown takes the same transition as
// declining the switch.
void FactionSwitchState::ShowCooldownBox(int64_t cooldownEnd) {
    // The remaining time is turned into text once, when the box opens, so the text does not count
    // down while the box is up.
    const String remaining = Services().GetProvider<ITimeProvider>()->TimeRemainingString(TimeStamp(cooldownEnd));
    const auto self = Ref(this);
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Layer = UILayerId::LocalPopupLayer,
        .Title = PopupText::Plain(Translate(Services(), POPUP_COOLDOWN_TITLE)),
        .Message = PopupText::Plain(Translate(Services(), POPUP_COOLDOWN_BODY, {remaining})),
        .ShowCloseButton = false,
        .Options = {{"txt_btn_ok", [self] { self->OnNo(); }, true}},
    });
}

void FactionSwitchState::ShowConfirmationBox() {
    const auto opposing = Services().GetProvider<ILocalPlayerService>()->OpposingFactionConfig();
    const auto display = opposing ? opposing->DisplayData() : nullptr;
    // The name falls back to an empty string if the opposing faction or any part of its display
    // data is missing; the box still opens.
    const String name = display && display->UIDisplayFields
                            ? Translate(Services(), display->UIDisplayFields->DisplayName.View())
                            : String();
    const auto self = Ref(this);
    // The texts are translated here because they take the faction's name as a parameter, and are
    // then passed as plain so that they aren't looked up a second time.
    Services().GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Layer = UILayerId::LocalPopupLayer,
        .Title = PopupText::Plain(Translate(Services(), POPUP_TITLE, {name})),
        .Message = PopupText::Plain(Translate(Services(), POPUP_BODY, {name})),
        .ShowCloseButton = false,
        .Options = {{"txt_btn_yes", [self] { self->OnYes(); }}, {"txt_btn_no", [self] { self->OnNo(); }, true}},
    });
}

void FactionSwitchState::OnYes() {
    Fire(OnOKAction);
}

void FactionSwitchState::OnNo() {
    Fire(OnCancelAction);
}

void FactionSwitchState::Fire(const String& transition) {
    if (transition.IsNullOrEmpty()) return;
    Services().GetProvider<INavigationService>()->HandleNavigationRequest(transition);
}

// GalaxySwitchState

void GalaxySwitchState::Describe(Fields<GalaxySwitchState>& fields) {
    fields.Base<ConsumableTransactionNavState>();
}

}  // namespace Brask
