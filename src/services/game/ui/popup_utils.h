#pragma once

#include "components/forward.h"
#include "core/delegate.h"
#include "core/value.h"
#include "foundation/service_context.h"

namespace Brask {

/// Takes the player to a place in the world. The titles and texts are translated already.
namespace GoToUtils {

void GoToSector(IServiceContext& services, const String& sectorId);
void GoToSpaceNode(IServiceContext& services, const String& sectorId, const String& spaceNodeId);
void GoToSectorWithConfirmation(IServiceContext& services, const String& sectorId, const String& title,
                                const String& body);
void GoToSpaceNodeWithConfirmation(IServiceContext& services, const String& sectorId, const String& spaceNodeId,
                                   const String& title, const String& body);
void ShowGoToConfirmation(IServiceContext& services, const String& title, const String& message, Action gotoAction);

}  // namespace GoToUtils

/// The standard yes/no questions. The titles and bodies are text ids.
namespace PopupUtils {

/// The price of a rush as it stands now; null once the work that it would finish is over.
using RushPrice = Delegate<Ref<ItemWithAmountData>()>;

/// Asks before a rush whose price follows the time left. While the box is open it shows what a tap on yes is charged:
/// the price falls with the time left, the box says so once the rush is free, and it closes by itself, sending
/// nothing, once the work is over. A free rush, and a player who chose not to be asked again, run the action at once.
/// Gives the box's instance id, or `IPopupManager::INVALID_ID` when no box was shown.
int ShowRushPopupWithConfirm(IServiceContext& services, RushPrice price, Action yesAction, const String& messageBody,
                             const String& messageTitle, Action noAction = nullptr);
/// The same for a price that stands, such as that of work bought at once before it starts.
int ShowRushPopupWithConfirm(IServiceContext& services, const Ref<ItemWithAmountData>& rushCost, Action yesAction,
                             const String& messageBody, const String& messageTitle);
void ShowConfirmPopup(IServiceContext& services, Action yesAction, const String& messageBody,
                      const String& messageTitle, const Values& parameters = {});
void ShowConfirmPopup(IServiceContext& services, Action yesAction, Action noAction, const String& messageBody,
                      const String& messageTitle, const Values& parameters = {});
bool CostContainsPremiumCurrency(IServiceContext& services, const Ref<ItemWithAmountData>& cost);

}  // namespace PopupUtils

/// The standard error boxes.
namespace ErrorPopup {

void ShowErrorPopup(const String& message, bool localize, IServiceContext& services);
void ShowAllianceErrorMessage(const String& messageId, IServiceContext& services);

}  // namespace ErrorPopup

}  // namespace Brask
