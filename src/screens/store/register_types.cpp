/*
 * Registers the data providers of the store screens with DataProviderFactories in a single call,
 * so a new provider for these screens has to join this list to be available through those
 * factories.
 */
#include "screens/store/register_types.h"

#include "screens/store/inventory_store_data_provider.h"
#include "screens/store/offer_data_model.h"
#include "screens/store/resource_gifting_provider.h"
#include "screens/store/store_menus.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterStoreScreenTypes() {
    DataProviderFactories::Add<InventoryStoreDataProvider, OffersDataProvider, OffersSummaryDataProvider,
                               PurchasedOffersDataProvider, MtxDataProvider, StoreCategoryDataProvider,
                               InterstitialDataProvider, CreditsMenuDataProvider, DLCDataProvider, SystemDataProvider,
                               ResourceGiftingProvider>();
}

}  // namespace Brask
