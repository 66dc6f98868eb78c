/*
 * Reads the details of a store product from the SDK object behind the handle. Each getter calls
 * its entry anew with this object and converts the answer, so nothing is cached on this side. The
 * base class is given the entry that disposes of the handle.
 */
#include "sdk_bridge/purchases/tessel_bridge_mtx_catalog_item.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

TesselBridge_MTXCatalogItem::TesselBridge_MTXCatalogItem(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_MTXCatalogItem_Dispose) {}

String TesselBridge_MTXCatalogItem::GetSku() const {
    return Call<String>(TesselBridge_MTXCatalogItem_getSku, *this);
}

String TesselBridge_MTXCatalogItem::GetTitle() const {
    return Call<String>(TesselBridge_MTXCatalogItem_getTitle, *this);
}

String TesselBridge_MTXCatalogItem::GetDescription() const {
    return Call<String>(TesselBridge_MTXCatalogItem_getDescription, *this);
}

float TesselBridge_MTXCatalogItem::GetPriceDecimal() const {
    return Call<float>(TesselBridge_MTXCatalogItem_getPriceDecimal, *this);
}

// Use this for display: `GetPriceDecimal` is a bare number that names no currency.
String TesselBridge_MTXCatalogItem::GetPriceWithCurrencyAndFormat() const {
    return Call<String>(TesselBridge_MTXCatalogItem_getPriceWithCurrencyAndFormat, *this);
}

TesselBridge_MTXCatalogItem::Type TesselBridge_MTXCatalogItem::GetItemType() const {
    return Call<Type>(TesselBridge_MTXCatalogItem_getItemType, *this);
}

String TesselBridge_MTXCatalogItem::GetMetaDataUrl() const {
    return Call<String>(TesselBridge_MTXCatalogItem_getMetaDataUrl, *this);
}

String TesselBridge_MTXCatalogItem::GetAdditionalInfo() const {
    return Call<String>(TesselBridge_MTXCatalogItem_getAdditionalInfo, *this);
}

ValueMap TesselBridge_MTXCatalogItem::GetAdditionalInfoDictionary() const {
    // Calls the same entry as `GetAdditionalInfo`; only the type asked of `Call` differs, so the
    // JSON text arrives as a map.
    return Call<ValueMap>(TesselBridge_MTXCatalogItem_getAdditionalInfo, *this);
}

}  // namespace Brask
