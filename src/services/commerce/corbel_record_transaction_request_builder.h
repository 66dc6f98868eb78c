#pragma once

#include <optional>

#include "components/messages/purchases.h"
#include "core/date_time.h"
#include "sdk_bridge/purchases/tessel_bridge_mtx_transaction.h"

namespace Brask {

class IUserPreferenceService;

/// Turns a finished store transaction into the record that the server platform keeps of it. The record travels to the
/// game server inside the purchase's completion request.
class CorbelRecordTransactionRequestBuilder final : public Object {
public:
    static constexpr int32_t DEFAULT_REDEEM_VALUE = 0;
    static constexpr const char* ADDITIONAL_INFO_CURRENCY_KEY = "localCurrency";
    static constexpr const char* ADDITIONAL_INFO_TOKEN_KEY = "token";
    static constexpr const char* APP_INFO_TIMESTAMP = "timestamp";
    static constexpr const char* APP_INFO_BUNDLE_ID = "bundleId";
    static constexpr const char* APP_INFO_APP_NAME = "appName";
    static constexpr const char* APP_INFO_APP_VERSION = "appVersion";
    static constexpr const char* APP_INFO_APP_LANGUAGE = "appLanguage";
    static constexpr const char* APP_INFO_COUNTRY_CODE = "countryCode";
    static constexpr const char* DEVICE_INFO_SYSTEM_NAME = "systemName";
    static constexpr const char* DEVICE_INFO_LIMIT_AD_TRACKING = "limitAdTracking";
    static constexpr const char* DID_MAP_KIVO_DEVICE_ID = "kivoDeviceId";
    static constexpr const char* DID_MAP_MAC_HASH = "macHash";
    static constexpr const char* DID_MAP_ADVERTISER_ID = "advertiserId";
    static constexpr const char* DID_MAP_ANDROID_ID = "androidId";
    static constexpr const char* ITEM_SELL_ID_PREFIX = "";
    static constexpr const char* PLATFORM = "google";
    static constexpr const char* SYSTEM_NAME = "Android";

    /// Null texts where the platform has no advertising identifier.
    struct AdvertisingData final : Object {
        String AdvertiserId;
        /// "true" or "false".
        String LimitAdTracking;
    };
    struct AsyncData final : Object {
        Ref<AdvertisingData> Advertising;
    };
    using AsyncDataCallback = std::function<void(const Ref<AsyncData>&)>;
    using AsyncDataHandler = std::function<void(const Ref<AsyncData>&, AsyncDataCallback)>;
    using RequestCallback = std::function<void(const Ref<CorbelRecordTransactionRequestData>&)>;
    /// Answers with the identifier and whether tracking is enabled; returns false, and never answers, when the
    /// platform has no advertising identifier.
    using AdvertisingIdSource = std::function<bool(std::function<void(String id, bool trackingEnabled, String error)>)>;

    explicit CorbelRecordTransactionRequestBuilder(Ref<IUserPreferenceService> userPreferenceService);

    /// Calls `callback` once, with the finished record: at once, or when the platform has answered.
    void BuildRequestAsync(const Ref<TesselBridge_MTXTransaction>& transaction, RequestCallback callback);

    int32_t GetMasterSellId() const;
    int32_t GetItemSellId(const TesselBridge_MTXTransaction& transaction) const;
    String GetUid() const;
    /// In hundredths, rounded to the nearest: the store's price is a float, and 4.99 times 100 is 498.99997.
    int32_t GetPrice(const TesselBridge_MTXTransaction& transaction) const;
    String GetCurrency(const TesselBridge_MTXTransaction& transaction) const;
    String GetPlatform() const { return PLATFORM; }
    bool GetRestore(const TesselBridge_MTXTransaction& transaction) const;
    int32_t GetHwId() const;
    StringMap BuildDidMap(const AdvertisingData& advertisingData) const;
    String GetPurchaseToken(const TesselBridge_MTXTransaction& transaction) const;
    int32_t GetRedeem() const { return DEFAULT_REDEEM_VALUE; }
    StringMap BuildAppInfo(const TesselBridge_MTXTransaction& transaction) const;
    String GetTimestamp(const TesselBridge_MTXTransaction& transaction) const;
    DateTime GetTransactionDateTime(const TesselBridge_MTXTransaction& transaction) const;
    StringMap BuildDeviceInfo(const AdvertisingData& advertisingData) const;
    String GetSystemVersion() const;

    /// A decimal 32-bit number, or 0.
    static int32_t ParseInt(std::string_view text);
    /// The desktop has no advertising identifier; tests put a source in its place.
    static AdvertisingIdSource& AdvertisingIdentifier();

private:
    void GetAsyncData(AsyncDataCallback callback);
    void GetAdvertisingDataAsync(const Ref<AsyncData>& asyncData, AsyncDataCallback callback);
    Ref<CorbelRecordTransactionRequestData> Build(const TesselBridge_MTXTransaction& transaction,
                                                  const AsyncData& data) const;

    Ref<IUserPreferenceService> m_userPreferenceService;
    std::vector<AsyncDataHandler> m_asyncDataHandlers;
};

}  // namespace Brask
