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
#include "foundation/entity/entity_manager.h"
#include "services/game/entity_util.h"
#include "services/game/preferences/i_user_preference_service.h"

namespace Brask {
namespace {

constexpr const char* ErrorTitle = "txt_general_error_title";

void DoNothing() {}

std::vector<GenericMessageBoxOption> YesAndNo(Action yesAction, Action noAction = DoNothing) {
    return {{"txt_btn_yes", std::move(yesAction)}, {"txt_btn_no", std::move(noAction)}};
}

void Show(IServiceContext& services, MessageBoxOptions box) {
    services.GetProvider<IUIPopupService>()->ActivateGenericMessageBox(std::move(box));
}

PopupText Translated(IServiceContext& services, const String& textId, const Values& parameters) {
    return PopupText::Plain(services.GetProvider<ILocalizationService>()->Translate(textId, parameters));
}

/// A sector that the player's faction may not enter (the other faction's capital sector) is not gone to: the box says
/// why, in place of the question.
bool RefusedAsClosed(IServiceContext& services, const String& sectorId) {
    const auto sector = services.EntityManager()->GetEntity(EntityId(sectorId));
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

void ShowRushPopupWithConfirm(IServiceContext& services, const Ref<ItemWithAmountData>& rushCost, Action yesAction,
                              const String& messageBody, const String& messageTitle) {
    const auto preferences = services.GetProvider<IUserPreferenceService>();
    if (preferences->DisablePromptOnPremiumCurrencySpend()) return yesAction();
    const auto isTicked = std::make_shared<bool>(false);
    const auto confirm = [isTicked, preferences, yesAction] {
        preferences->SetDisablePromptOnPremiumCurrencySpend(*isTicked);
        yesAction();
    };
    services.GetProvider<IUIPopupService>()->ActivateRememberPrefMessageBox(
        {.Title = messageTitle,
         .Message = Translated(services, messageBody, {rushCost->Amount}),
         .Options = YesAndNo(confirm),
         .Position = PopupPosition::NextInLine},
        {.Message = "txt_rememberpref_donotask",
         .StateChangedCallback = [isTicked](bool ticked) { *isTicked = ticked; }});
}

void ShowConfirmPopup(IServiceContext& services, Action yesAction, const String& messageBody,
                      const String& messageTitle, const Values& parameters) {
    ShowConfirmPopup(services, std::move(yesAction), DoNothing, messageBody, messageTitle, parameters);
}

void ShowConfirmPopup(IServiceContext& services, Action yesAction, Action noAction, const String& messageBody,
                      const String& messageTitle, const Values& parameters) {
    // The title may name what the body names ("Block {0}"), so it gets the same parameters.
    Show(services,
         {.Layer = UILayerId::LocalPopupLayer,
          .Title = messageTitle.IsNullOrEmpty() ? PopupText() : Translated(services, messageTitle, parameters),
          .Message = Translated(services, messageBody, parameters),
          .Options = YesAndNo(std::move(yesAction), std::move(noAction))});
}

bool CostContainsPremiumCurrency(IServiceContext& services, const Ref<ItemWithAmountData>& cost) {
    const auto item = services.GetProvider<IDefinitionDatabase>()->FindData<ItemDefinitionData>(cost->Item);
    return item && item->ItemType == ItemType::PremiumCurrency;
}

}  // namespace PopupUtils

void ErrorPopup::ShowErrorPopup(const String& message, bool localize, IServiceContext& services) {
    Show(services, {.Title = ErrorTitle, .Message = {message, localize}, .ShowCloseButton = true});
}

void ErrorPopup::ShowAllianceErrorMessage(const String& messageId, IServiceContext& services) {
    Show(services, {.Title = ErrorTitle, .Message = messageId, .Options = {{"txt_btn_ok", DoNothing}}});
}

}  // namespace Brask
