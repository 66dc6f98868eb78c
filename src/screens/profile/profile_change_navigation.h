#pragma once

#include "core/object.h"
#include "core/string.h"

namespace Brask {

class INavigationService;
class InventoryTransactionData;

/// Where the name and portrait change screens lead.
namespace ProfileChangeNavigation {

/// Back to the inventory as it was opened, when the screen came from there; otherwise back to the profile.
void Close(INavigationService& navigation, const Ref<InventoryTransactionData>& transaction);
/// The inventory on the shelf of the items that make the change.
void OpenInventory(INavigationService& navigation, const String& provider);

}  // namespace ProfileChangeNavigation

}  // namespace Brask
