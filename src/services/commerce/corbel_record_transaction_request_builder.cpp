/*
 * Builds the record of a store transaction in two stages. First a chain of asynchronous steps
 * fills one shared `AsyncData`; then `Build` reads the transaction, the SDK's environment and that
 * data in one go. The constructor registers the chain's single step, which obtains the advertising
 * data, and `Build` relies on it having set `Advertising`. Numbers that arrive as text go through
 * `ParseInt`, which turns unusable text into 0 instead of failing.
 */
#include "services/commerce/corbel_record_transaction_request_builder.h"

#include <charconv>

#include "core/global.h"
#include "engine/platform/device.h"
#include "sdk_bridge/corbel/tessel_bridge_corbel_environment.h"
#include "sdk_bridge/tessel_bridge_application_environment.h"
#include "sdk_bridge/tessel_bridge_base.h"
#include "services/game/preferences/i_user_preference_service.h"

namespace Brask {
namespace {

/// The text under `key` in the transaction's additional information; empty when it is missing or no text.
String InfoText(const TesselBridge_MTXTransaction& transaction, const char* key) {
    // The type check covers both cases: a missing key gives a default value that holds no text,
    // and a value of another type is not converted.
    const auto value = transaction.GetAdditionalInfoDictionary().GetOrDefault(key);
    return value.Is<String>() ? value.As<String>() : String("");
}

/// What stands in for the device's advertising identifier: at first nothing, so the identifier stays empty.
struct AdvertisingIdentifierSource {
    // Returning false without calling the answer tells the caller to go on without an identifier.
    CorbelRecordTransactionRequestBuilder::AdvertisingIdSource Source = [](auto) { return false; };
};

}  // namespace

CorbelRecordTransactionRequestBuilder::CorbelRecordTransactionRequestBuilder(
    Ref<IUserPreferenceService> userPreferenceService)
    : m_userPreferenceService(std::move(userPreferenceService)) {
    // The step captures a plain `this`. It stays valid while an answer is awaited because the
    // final callback made in `BuildRequestAsync` holds a reference to the builder.
    m_asyncDataHandlers.push_back(
        [this](const Ref<AsyncData>& data, AsyncDataCallback next) { GetAdvertisingDataAsync(data, std::move(next)); });
}

CorbelRecordTransactionRequestBuilder::AdvertisingIdSource&
CorbelRecordTransactionRequestBuilder::AdvertisingIdentifier() {
    // Handing out a reference lets a caller replace the source, and the replacement then serves
    // every builder in the process.
    return Global<AdvertisingIdentifierSource>::Get().Source;
}

int32_t CorbelRecordTransactionRequestBuilder::ParseInt(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number. "42" gives 42 and "-7" gives -7, while "42a", " 42",
    // "+42", an empty text and "3000000000", which does not fit 32 bits, all give 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

void CorbelRecordTransactionRequestBuilder::BuildRequestAsync(const Ref<TesselBridge_MTXTransaction>& transaction,
                                                              RequestCallback callback) {
    // The lambda owns the builder, the transaction and the callback, since the answer may come
    // long after this method has returned.
    GetAsyncData([self = Ref(this), transaction, callback = std::move(callback)](const Ref<AsyncData>& data) {
        callback(self->Build(*transaction, *data));
    });
}

void CorbelRecordTransactionRequestBuilder::GetAsyncData(AsyncDataCallback callback) {
    // Each step wraps the ones before it, so the last one added runs first.
    for (const auto& handler : m_asyncDataHandlers) {
        // With steps A and then B, the result is B around A around the callback. Each step must
        // call `next` exactly once: leaving it out loses the record, and calling it twice delivers
        // two.
        callback = [handler, next = std::move(callback)](const Ref<AsyncData>& data) { handler(data, next); };
    }
    // All steps and the final callback share this one object, so a step passes on its results by
    // writing into it.
    callback(Make<AsyncData>());
}

void CorbelRecordTransactionRequestBuilder::GetAdvertisingDataAsync(const Ref<AsyncData>& asyncData,
                                                                    AsyncDataCallback callback) {
    // Created before the source is asked, because `Build` dereferences it even when there is no
    // identifier and its texts were never set.
    asyncData->Advertising = Make<AdvertisingData>();
    const auto answer = [asyncData, callback](String id, bool trackingEnabled, String) {
        asyncData->Advertising->AdvertiserId = std::move(id);
        // The meaning is reversed: tracking enabled means that it is not limited, so true becomes
        // "false".
        asyncData->Advertising->LimitAdTracking = trackingEnabled ? "false" : "true";
        callback(asyncData);
    };
    // Exactly one side continues the chain. A source that returns true has to call the answer, at
    // once or later; one that returns false must not, so the chain goes on from here. The answer
    // holds its own copy of `callback`, which leaves this one usable.
    if (!AdvertisingIdentifier()(answer)) callback(asyncData);
}

Ref<CorbelRecordTransactionRequestData> CorbelRecordTransactionRequestBuilder::Build(
    const TesselBridge_MTXTransaction& transaction, const AsyncData& data) const {
    auto record = Make<CorbelRecordTransactionRequestData>();
    record->MasterSellId = GetMasterSellId();
    record->ItemSellId = GetItemSellId(transaction);
    record->Uid = GetUid();
    record->Price = GetPrice(transaction);
    record->Currency = GetCurrency(transaction);
    record->Platform = GetPlatform();
    record->Restore = GetRestore(transaction);
    record->HwId = GetHwId();
    record->PurchaseToken = GetPurchaseToken(transaction);
    record->Redeem = GetRedeem();
    record->SystemVersion = GetSystemVersion();
    record->DidMap = BuildDidMap(*data.Advertising);
    record->AppInfo = BuildAppInfo(transaction);
    record->DeviceInfo = BuildDeviceInfo(*data.Advertising);
    return record;
}

int32_t CorbelRecordTransactionRequestBuilder::GetMasterSellId() const {
    return ParseInt(TesselBridge_CorbelEnvironment::GetSellId().Str());
}

int32_t CorbelRecordTransactionRequestBuilder::GetItemSellId(const TesselBridge_MTXTransaction& transaction) const {
    const String sku = transaction.GetItemSku();
    // The view points into `sku`, so that local must live until the parsing is done.
    std::string_view text = sku.Str();
    constexpr std::string_view prefix = ITEM_SELL_ID_PREFIX;
    // A sku without the prefix is parsed whole. What remains must be a plain number, so "gold_5"
    // gives 0.
    if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return ParseInt(text);
}

String CorbelRecordTransactionRequestBuilder::GetUid() const {
    return TesselBridge_CorbelEnvironment::GetCorbelId();
}

int32_t CorbelRecordTransactionRequestBuilder::GetPrice(const TesselBridge_MTXTransaction& transaction) const {
    const float hundredths = transaction.GetPriceDecimal() * 100.0f;
    // Rounding turns 498.99997 into 499, where a plain cast would cut it to 498.
    return RoundToInt(hundredths);
}

String CorbelRecordTransactionRequestBuilder::GetCurrency(const TesselBridge_MTXTransaction& transaction) const {
    return InfoText(transaction, ADDITIONAL_INFO_CURRENCY_KEY);
}

bool CorbelRecordTransactionRequestBuilder::GetRestore(const TesselBridge_MTXTransaction& transaction) const {
    // Any type other than a restore, a plain purchase included, gives false.
    return transaction.GetTransactionType() == TesselBridge_MTXTransaction::Type::RESTORE;
}

int32_t CorbelRecordTransactionRequestBuilder::GetHwId() const {
    return ParseInt(TesselBridge_CorbelEnvironment::GetKivoHardwareId().Str());
}

StringMap CorbelRecordTransactionRequestBuilder::BuildDidMap(const AdvertisingData& advertisingData) const {
    StringMap map;
    map.Set(DID_MAP_KIVO_DEVICE_ID, TesselBridge_CorbelEnvironment::GetKivoDeviceId());
    // The hardware address goes into the record only as its SHA-256 hash.
    map.Set(DID_MAP_MAC_HASH,
            TesselBridge_Utility::SHA256HashString(TesselBridge_ApplicationEnvironment::GetMACAddress()));
    // Stays unset when the source had no identifier; the other three entries do not depend on the
    // source.
    map.Set(DID_MAP_ADVERTISER_ID, advertisingData.AdvertiserId);
    map.Set(DID_MAP_ANDROID_ID, Engine::Device::Description().UniqueIdentifier);
    return map;
}

String CorbelRecordTransactionRequestBuilder::GetPurchaseToken(const TesselBridge_MTXTransaction& transaction) const {
    return InfoText(transaction, ADDITIONAL_INFO_TOKEN_KEY);
}

StringMap CorbelRecordTransactionRequestBuilder::BuildAppInfo(const TesselBridge_MTXTransaction& transaction) const {
    using Environment = TesselBridge_ApplicationEnvironment;
    StringMap map;
    // This is the time of the transaction, not of building the record, so a late answer from the
    // advertising source does not shift it.
    map.Set(APP_INFO_TIMESTAMP, GetTimestamp(transaction));
    map.Set(APP_INFO_BUNDLE_ID, Environment::GetApplicationBundleId());
    map.Set(APP_INFO_APP_NAME, Environment::GetApplicationName());
    map.Set(APP_INFO_APP_VERSION, Environment::GetApplicationVersion());
    map.Set(APP_INFO_APP_LANGUAGE, Environment::GetApplicationLanguageCode());
    map.Set(APP_INFO_COUNTRY_CODE, m_userPreferenceService->GetCurrentCountryCode());
    return map;
}

String CorbelRecordTransactionRequestBuilder::GetTimestamp(const TesselBridge_MTXTransaction& transaction) const {
    // A timestamp of 1700000000 becomes "20231114_221320", in UTC, as the seconds are counted from
    // the Unix epoch.
    return GetTransactionDateTime(transaction).ToString("yyyyMMdd_HHmmss");
}

DateTime CorbelRecordTransactionRequestBuilder::GetTransactionDateTime(
    const TesselBridge_MTXTransaction& transaction) const {
    // Only whole seconds are kept, so 86400.9 counts as 86400, which is midnight on 2 January
    // 1970.
    return DateTime::UnixEpoch().AddSeconds(std::trunc(transaction.GetTimestamp()));
}

StringMap CorbelRecordTransactionRequestBuilder::BuildDeviceInfo(const AdvertisingData& advertisingData) const {
    StringMap map;
    map.Set(DEVICE_INFO_SYSTEM_NAME, SYSTEM_NAME);
    // Sent as the text "true" or "false", not as a boolean, because the map holds only strings.
    map.Set(DEVICE_INFO_LIMIT_AD_TRACKING, advertisingData.LimitAdTracking);
    return map;
}

String CorbelRecordTransactionRequestBuilder::GetSystemVersion() const {
    return TesselBridge_ApplicationEnvironment::GetApplicationVersion();
}

}  // namespace Brask
