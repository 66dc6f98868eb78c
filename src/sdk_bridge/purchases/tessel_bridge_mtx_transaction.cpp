/*
 * Shows one purchase by asking the SDK object behind the handle. Each getter is a new call, so two
 * reads in a row may differ if the purchase moves on between them. Only `ValidateReceiptLocally`
 * answers through a callback; the other methods return their result directly.
 */
#include "sdk_bridge/purchases/tessel_bridge_mtx_transaction.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

TesselBridge_MTXTransaction::TesselBridge_MTXTransaction(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_MTXTransaction_Dispose) {}

String TesselBridge_MTXTransaction::GetTransactionId() const {
    return Call<String>(TesselBridge_MTXTransaction_getTransactionId, *this);
}

String TesselBridge_MTXTransaction::GetItemSku() const {
    return Call<String>(TesselBridge_MTXTransaction_getItemSku, *this);
}

TesselBridge_MTXTransaction::State TesselBridge_MTXTransaction::GetTransactionState() const {
    return Call<State>(TesselBridge_MTXTransaction_getState, *this);
}

TesselBridge_MTXTransaction::Type TesselBridge_MTXTransaction::GetTransactionType() const {
    return Call<Type>(TesselBridge_MTXTransaction_getType, *this);
}

float TesselBridge_MTXTransaction::GetPriceDecimal() const {
    return Call<float>(TesselBridge_MTXTransaction_getPriceDecimal, *this);
}

// A double is needed here: near 1.7 billion seconds a float can only step by 128.
double TesselBridge_MTXTransaction::GetTimestamp() const {
    return Call<double>(TesselBridge_MTXTransaction_getTimestamp, *this);
}

String TesselBridge_MTXTransaction::GetReceipt() const {
    return Call<String>(TesselBridge_MTXTransaction_getReceipt, *this);
}

String TesselBridge_MTXTransaction::GetAdditionalInfo() const {
    return Call<String>(TesselBridge_MTXTransaction_getAdditionalInfo, *this);
}

ValueMap TesselBridge_MTXTransaction::GetAdditionalInfoDictionary() const {
    // Calls the same entry as `GetAdditionalInfo` and has `Call` turn the JSON text into a map.
    return Call<ValueMap>(TesselBridge_MTXTransaction_getAdditionalInfo, *this);
}

Ref<TesselBridge_Error> TesselBridge_MTXTransaction::GetError() const {
    return Call<Ref<TesselBridge_Error>>(TesselBridge_MTXTransaction_getError, *this);
}

// The outcome goes to `callback` as an error object; nothing is returned here.
void TesselBridge_MTXTransaction::ValidateReceiptLocally(const MTXValidateReceiptLocallyCallback& callback) {
    Call(TesselBridge_MTXTransaction_validateReceiptLocally, *this, callback);
}

}  // namespace Brask
