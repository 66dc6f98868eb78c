/*
 * Gives read access to one store product, held through a native handle.
 */
#pragma once

#include "sdk_bridge/native_handle.h"

namespace Brask {

/// A product of the platform's store.
class TesselBridge_MTXCatalogItem final : public NativeHandle {
public:
    explicit TesselBridge_MTXCatalogItem(Tessel::Handle handle);

    // Numbered from 0 in this order, so new kinds belong at the end.
    enum class Type : int32_t { UNKNOWN, NONCONSUMABLE, CONSUMABLE };

    String GetSku() const;
    String GetTitle() const;
    String GetDescription() const;
    // A float holds 0.99 only approximately, so do not add up totals with it.
    float GetPriceDecimal() const;
    String GetPriceWithCurrencyAndFormat() const;
    Type GetItemType() const;
    String GetMetaDataUrl() const;
    /// A JSON object.
    String GetAdditionalInfo() const;
    ValueMap GetAdditionalInfoDictionary() const;
};

}  // namespace Brask
