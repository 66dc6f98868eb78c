#include "screens/store/register_types.h"

#include "screens/store/inventory_store_data_provider.h"
#include "screens/store/offer_data_model.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterStoreScreenTypes() {
    DataProviderFactories::Add<InventoryStoreDataProvider, OffersDataProvider, OffersSummaryDataProvider,
                               PurchasedOffersDataProvider>();
}

}  // namespace Brask
