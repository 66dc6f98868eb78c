#pragma once

#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

using MTXValidateReceiptLocallyCallback = Delegate<void(const Ref<TesselBridge_Error>& error)>;

/// A view of one purchase. The transaction itself lives in the SDK until it is finalized.
class TesselBridge_MTXTransaction final : public NativeHandle {
public:
    explicit TesselBridge_MTXTransaction(Tessel::Handle handle);

    static constexpr const char* TESSEL_MTX_IOS6_FORMAT_RECEIPT_KEY = "iOS6Receipt";

    enum class State : int32_t {
        UNDEFINED,
        USER_INITIATED,
        WAITING_FOR_PREPURCHASE_INFO,
        WAITING_FOR_PLATFORM_RESPONSE,
        WAITING_FOR_VERIFICATION,
        WAITING_FOR_GAME_TO_CONFIRM_ITEM_GRANT,
        WAITING_FOR_PLATFORM_CONSUMPTION,
        COMPLETE,
    };
    enum class Type : int32_t { PURCHASE, RESTORE };

    String GetTransactionId() const;
    String GetItemSku() const;
    State GetTransactionState() const;
    Type GetTransactionType() const;
    float GetPriceDecimal() const;
    /// Seconds since 1970-01-01 UTC.
    double GetTimestamp() const;
    String GetReceipt() const;
    /// A JSON object.
    String GetAdditionalInfo() const;
    ValueMap GetAdditionalInfoDictionary() const;
    /// The outcome of the purchase.
    Ref<TesselBridge_Error> GetError() const;
    void ValidateReceiptLocally(const MTXValidateReceiptLocallyCallback& callback);
};

}  // namespace Brask
