/*
 * Registers the tech shop and crafting table providers with the data provider factories, in one
 * call for both.
 */
#include "screens/base/crafting/register_types.h"

#include "screens/base/crafting/craft_table_data_provider.h"
#include "screens/base/crafting/tech_shop_data_provider.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterCraftingScreenTypes() {
    DataProviderFactories::Add<TechShopDataProvider, CraftTableDataProvider>();
}

}  // namespace Brask
