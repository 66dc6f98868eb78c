/*
 * Builds the game's standard boxes: go-to questions, rush and confirm questions, and error
 * notices. Most of them fill a `MessageBoxOptions` and pass through `Show`, while the rush
 * question uses the box with a "do not ask" tick. That one shares a `RushPrompt` between its
 * button callbacks and a task stepped each frame, which rewrites the message as the price changes.
 * Whichever side ends the question first sets `IsClosed`, and the task then stops. Actions run
 * later, from the box, so their callbacks hold copies or references of their own.
 */
#include "services/game/ui/popup_utils.h"

#include "components/common.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/definitions/shared.h"
#include "components/enums.h"
#include "contracts/navigation/brask_goto_link_utils.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "contracts/ui/popup_types.h"
#include "contracts/ui/ui_layer_types.h"
#include "core/routine.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/frame/i_application_manager.h"
#include "services/game/entity_util.h"
#include "services/game/preferences/i_user_preference_service.h"

namespace Brask {
namespace {

constexpr const char* ErrorTitle = "txt_general_error_title";

// For options that only close the box.
void DoNothing() {}

/// The back key answers No: a box left that way must not leave whoever waits on the answer waiting for good.
std::vector<GenericMessageBoxOption> YesAndNo(Action yesAction, Action noAction = DoNothing) {
    return {{"txt_btn_yes", std::move(yesAction)}, {"txt_btn_no", std::move(noAction), true}};
}

void Show(IServiceContext& services, MessageBoxOptions box) {
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox(std::move(box));
}

PopupText Translated(IServiceContext& services, const String& textId, const Values& parameters) {
    return PopupText::Plain(services.GetProvider<ILocalizationService>()->Translate(textId, parameters));
}

/// An open rush question, which follows the price of its rush from frame to frame.
class RushPrompt final : public Object {
public:
    // The caller must set `PopupId` once the box is activated and before the first `Follow`, which
    // looks the box up by it.
    RushPrompt(IServiceContext& services, PopupUtils::RushPrice price, String body)
        : Price(std::move(price)), m_services(&services), m_body(std::move(body)) {}

    /// The message for a price: the body with the amount, or the word that the rush is now free.
    PopupText MessageFor(int64_t amount) const {
        // Needs a living context; `Follow` checks for one first. An amount of 25 puts 25 into the
        // body's first parameter, while 0 drops the body for the free text.
        const auto localization = m_services.Lock()->GetProvider<ILocalizationService>();
        return PopupText::Plain(amount > 0 ? localization->Translate(m_body, {amount})
                                           : localization->Translate(FreeRushMessage));
    }

    /// Brings the box up to date; false once it is closed, or closed here since its work is over.
    bool Follow() {
        const auto services = m_services.Lock();
        if (IsClosed || !services) return false;
        const auto popups = services->GetProvider<IUIPopupService>();
        const bool isActive = popups->IsPopupActive(PopupId);
        // The box may have to wait its turn in the queue, so not being active counts as closed
        // only after it has been active once. Without `m_wasActive`, the price would stop being
        // followed before a waiting box appeared.
        if (m_wasActive && !isActive) return false;
        m_wasActive = m_wasActive || isActive;
        const auto price = Price();
        // A null price means that the work is over, unlike an amount of 0, which is a free rush
        // with the box still open.
        if (!price) {
            IsClosed = true;
            popups->DeactivatePopup(UILayerId::GlobalPopupLayer, PopupId);
            return false;
        }
        Message->SetText(MessageFor(price->Amount));
        return true;
    }

    // Asked anew on each frame and once more on yes, so it must stay callable for as long as the
    // box is open.
    const PopupUtils::RushPrice Price;
    const Ref<LivePopupText> Message = Make<LivePopupText>();
    int PopupId = IPopupManager::INVALID_ID;
    // Set by either answer, by the box's close action, or by `Follow` when the work ends.
    bool IsClosed = false;

private:
    static constexpr const char* FreeRushMessage = "txt_rush_free_confirmation_message";

    WeakRef<IServiceContext> m_services;
    const String m_body;
    bool m_wasActive = false;
};

// Takes the prompt by value: the coroutine's frame then owns a reference across each `co_await`,
// where a reference parameter could outlive what it refers to.
Routine FollowRushPrice(Ref<RushPrompt> prompt) {
    while (prompt->Follow()) co_await NextFrame();
}

/// A sector that the player's faction may not enter (the other faction's capital sector) is not gone to: the box says
/// why, in place of the question.
bool RefusedAsClosed(IServiceContext& services, const String& sectorId) {
    const auto sector = services.EntityManager()->GetEntity(EntityId(sectorId));
    // A sector whose entity is not found is not refused, so the player still gets the question.
    if (!sector || EntityUtil::CanVisitSector(sector, services)) return false;
    const auto display = sector->Current<UIDisplayData>();
    const auto fields = display ? display->UIDisplayFields : nullptr;
    const auto localization = services.GetProvider<ILocalizationService>();
    const String name = localization->Translate(fields ? fields->DisplayName : String());
    Show(services, {.Title = Translated(services, "txt_galaxy_sector_closed_title", {name}),
                    .Message = Translated(services, "txt_galaxy_sector_closed", {}),
                    .Options = {{"txt_btn_ok", DoNothing}}});
    return true;
}

void CloseMenuAndFollow(IServiceContext& services, const String& link) {
    services.GetProvider<INavigationService>()->HandleNavigationRequest("global_menu_close");
    services.GetProvider<INavigationFlowService>()->Goto(link);
}

}  // namespace

namespace GoToUtils {

// Goes at once and does not ask whether the sector may be entered; only the variants with
// confirmation check that.
void GoToSector(IServiceContext& services, const String& sectorId) {
    CloseMenuAndFollow(services, BraskGotoLinkUtils::GetGotoSectorLink(sectorId));
}

void GoToSpaceNode(IServiceContext& services, const String& sectorId, const String& spaceNodeId) {
    CloseMenuAndFollow(services, BraskGotoLinkUtils::GetGotoSpaceNodeLink(sectorId, spaceNodeId));
}

void GoToSectorWithConfirmation(IServiceContext& services, const String& sectorId, const String& title,
                                const String& body) {
    if (RefusedAsClosed(services, sectorId)) return;
    ShowGoToConfirmation(services, title, body,
                         [weak = WeakRef(&services), sectorId] { GoToSector(*weak.Lock(), sectorId); });
}

void GoToSpaceNodeWithConfirmation(IServiceContext& services, const String& sectorId, const String& spaceNodeId,
                                   const String& title, const String& body) {
    if (RefusedAsClosed(services, sectorId)) return;
    // The ids are captured by value because the answer comes after this call has returned, and the
    // context is held weakly so that an open box does not keep it alive.
    ShowGoToConfirmation(services, title, body, [weak = WeakRef(&services), sectorId, spaceNodeId] {
        GoToSpaceNode(*weak.Lock(), sectorId, spaceNodeId);
    });
}

void ShowGoToConfirmation(IServiceContext& services, const String& title, const String& message, Action gotoAction) {
    Show(services, {.Title = PopupText::Plain(title),
                    .Message = PopupText::Plain(message),
                    .Options = YesAndNo(std::move(gotoAction))});
}

}  // namespace GoToUtils

namespace PopupUtils {

int ShowRushPopupWithConfirm(IServiceContext& services, RushPrice price, Action yesAction, const String& messageBody,
                             const String& messageTitle, Action noAction) {
    // An empty delegate and a null price end alike: no box, and neither action runs.
    const auto now = price ? price() : nullptr;
    if (!now) return IPopupManager::INVALID_ID;
    const auto preferences = services.GetProvider<IUserPreferenceService>();
    // A free rush asks too, and says that it is free.
    if (preferences->DisablePromptOnPremiumCurrencySpend()) {
        // Runs before this function returns, so the caller must be ready for the action inside the
        // call. The invalid id afterwards means only that no box was shown, not that nothing was
        // rushed.
        yesAction();
        return IPopupManager::INVALID_ID;
    }
    const auto prompt = Make<RushPrompt>(services, price, messageBody);
    // Shared by the tick's callback and the yes action, both of which run after this function's
    // locals are gone.
    const auto isTicked = std::make_shared<bool>(false);
    const auto confirm = [isTicked, preferences, yesAction, prompt] {
        prompt->IsClosed = true;
        // The tick is stored on yes only; answering no leaves the preference as it was. It is
        // stored even if the work has just ended and the rush itself is skipped.
        preferences->SetDisablePromptOnPremiumCurrencySpend(*isTicked);
        // The work may have ended in the frame of the tap; then there is nothing left to rush.
        if (prompt->Price()) yesAction();
    };
    // Set before the box is activated, so that it opens with a price and not with an empty
    // message.
    prompt->Message->SetText(prompt->MessageFor(now->Amount));
    prompt->PopupId = services.GetProvider<IUIPopupService>()->ActivateRememberPrefMessageBox(
        {.Title = messageTitle,
         .LiveMessage = prompt->Message,
         .Options = YesAndNo(confirm,
                             [prompt, noAction] {
                                 // No also reaches the caller's `noAction`, which may be null. The
                                 // close action below only marks the prompt closed and tells the
                                 // caller nothing.
                                 prompt->IsClosed = true;
                                 if (noAction) noAction();
                             }),
         .Position = PopupPosition::NextInLine,
         .CloseAction = [prompt] { prompt->IsClosed = true; }},
        {.Message = "txt_rememberpref_donotask",
         .StateChangedCallback = [isTicked](bool ticked) { *isTicked = ticked; }});
    const auto application = services.TryGetServiceProvider<IApplicationManager>();
    // Started last, when `PopupId` is known. Without an application manager the box still works,
    // but its message keeps the opening price.
    if (application) application->StartSteppedTask(FollowRushPrice(prompt));
    return prompt->PopupId;
}

int ShowRushPopupWithConfirm(IServiceContext& services, const Ref<ItemWithAmountData>& rushCost, Action yesAction,
                             const String& messageBody, const String& messageTitle) {
    // Returns the same cost on each call, so the message never changes and the box does not close
    // by itself. A null cost shows no box.
    return ShowRushPopupWithConfirm(
        services, [rushCost] { return rushCost; }, std::move(yesAction), messageBody, messageTitle);
}

void ShowConfirmPopup(IServiceContext& services, Action yesAction, const String& messageBody,
                      const String& messageTitle, const Values& parameters) {
    // Names `DoNothing` as the no action, which selects the overload below.
    ShowConfirmPopup(services, std::move(yesAction), DoNothing, messageBody, messageTitle, parameters);
}

// Opens on the local popup layer, which the other boxes here do not ask for. An empty title id is
// not translated but gives a box with an empty title.
void ShowConfirmPopup(IServiceContext& services, Action yesAction, Action noAction, const String& messageBody,
                      const String& messageTitle, const Values& parameters) {
    // The title may name what the body names ("Block {0}"), so it gets the same parameters.
    Show(services,
         {.Layer = UILayerId::LocalPopupLayer,
          .Title = messageTitle.IsNullOrEmpty() ? PopupText() : Translated(services, messageTitle, parameters),
          .Message = Translated(services, messageBody, parameters),
          .Options = YesAndNo(std::move(yesAction), std::move(noAction))});
}

// The cost must not be null. An item without a definition counts as not premium.
bool CostContainsPremiumCurrency(IServiceContext& services, const Ref<ItemWithAmountData>& cost) {
    const auto item = services.GetProvider<IDefinitionDatabase>()->FindData<ItemDefinitionData>(cost->Item);
    return item && item->ItemType == ItemType::PremiumCurrency;
}

}  // namespace PopupUtils

void ErrorPopup::ShowErrorPopup(const String& message, bool localize, IServiceContext& services) {
    // The caller's flag goes along with the message, while the title is a fixed text id. A close
    // button stands in for options.
    Show(services, {.Title = ErrorTitle, .Message = {message, localize}, .ShowCloseButton = true});
}

void ErrorPopup::ShowAllianceErrorMessage(const String& messageId, IServiceContext& services) {
    Show(services, {.Title = ErrorTitle, .Message = messageId, .Options = {{"txt_btn_ok", DoNothing}}});
}

}  // namespace Brask
