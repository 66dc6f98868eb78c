#pragma once

namespace Brask {

/// The providers of the tech shop and its crafting table.
void RegisterCraftingScreenTypes();

}  // namespace Brask
