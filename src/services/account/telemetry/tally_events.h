#pragma once

#include "services/account/telemetry/tally_event.h"

// The kinds of event that the game logs. A constructor takes what is required; each optional key has a setter.

namespace Brask {

class TallyAccountEvent final : public TallyEvent {
public:
    struct Type {
        static constexpr const char* CREATE = "create";
        static constexpr const char* SUSPEND = "suspend";
        static constexpr const char* BAN = "ban";
        static constexpr const char* DELETE_TYPE = "delete";
        static constexpr const char* REACTIVATE = "reactivate";
        static constexpr const char* SANCTION = "sanction";
        static constexpr const char* FLAG = "flag";
        static constexpr const char* VALIDATE = "validate";
        static constexpr const char* ACTIVE = "active";
        static constexpr const char* VOLATILE = "volatile";
        static constexpr const char* PENDING = "pending";
        static constexpr const char* DEACTIVATED = "deactivated";
        static constexpr const char* DISABLED = "disabled";
        static constexpr const char* TENTATIVE = "tentative";
        static constexpr const char* CHILD_PENDING = "child_pending";
        static constexpr const char* CHILD_APPROVED = "child_approved";
        static constexpr const char* INCOMPLETE = "incomplete";
        static constexpr const char* INCOMPLETE_PHONE = "incomplete_phone";
    };
    struct Metadata {
        static constexpr const char* METHOD_NAME = "method_name";
        static constexpr const char* DESCRIPTION = "description";
        static constexpr const char* OWNER = "owner";
        static constexpr const char* METHOD_PARAM = "method_param";
    };

    TallyAccountEvent(const String& type, const String& accountType) : TallyEvent("account") {
        addRequiredParameterAsString("type", type);
        addParameterAsString("account_type", accountType, true);
    }

    void setSource(const String& value) { addParameterAsString("source", value); }
    void setReason(const String& value) { addParameterAsString("reason", value); }
    void setDuration(uint32_t value) { addParameterAsUInt("duration", value); }
    void setMetadata(const Json& value) { addParameterAsJsonNode("metadata", value); }
    void setAccountIds(const StringMap& value) { addParameterAsStringMap("acntid", value); }
    void setLoadTime(uint32_t value) { addParameterAsUInt("ldur", value); }
};

class TallyErrorEvent final : public TallyEvent {
public:
    struct Type {
        static constexpr const char* CRASH = "crash";
        static constexpr const char* DESYNC = "desync";
        static constexpr const char* DISCONNECT = "disconnect";
        static constexpr const char* CONNECTION_FAILURE = "connection_failure";
    };

    TallyErrorEvent(const String& type, const String& sid) : TallyEvent("error") {
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("sid", sid);
    }

    void setErrorId(const String& value) { addParameterAsString("errId", value); }
    void setCategory(const String& value) { addParameterAsString("catgid", value); }
    void setServerType(const String& value) { addParameterAsString("server_type", value); }
    void setServerName(const String& value) { addParameterAsString("server_name", value); }
    void setEndpoint(const String& value) { addParameterAsString("rest_endpoint", value); }
};

class TallyLoginEvent final : public TallyEvent {
public:
    struct Status {
        static constexpr const char* START_FLOW = "start_flow";
        static constexpr const char* SUCCESS = "success";
        static constexpr const char* ERROR = "error";
        static constexpr const char* CANCEL = "cancel";
    };

    TallyLoginEvent(const String& type, const String& status) : TallyEvent("login") {
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("status", status);
    }

    void setSource(const String& value) { addParameterAsString("source", value); }
};

class TallyLogoutEvent final : public TallyEvent {
public:
    struct EndReason {
        static constexpr const char* NORMAL = "normal";
        static constexpr const char* ERROR = "error";
        static constexpr const char* OPT_OUT_TEL = "opt_out_tel";
        static constexpr const char* BACKGROUND = "background";
        static constexpr const char* UNKNOWN = "unknown";
    };

    TallyLogoutEvent(const String& type, const String& endReason) : TallyEvent("logout") {
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("end_reason", endReason);
    }

    void setRealCurrentSessionDuration(uint32_t value) { addParameterAsUInt("sdur", value); }
};

class TallyMessageEvent final : public TallyEvent {
public:
    struct Type {
        static constexpr const char* PN = "pn";
        static constexpr const char* IN_GAME = "in_game";
        static constexpr const char* EMAIL = "email";
        static constexpr const char* THIRD_PARTY = "third_party";
    };
    struct Format {
        static constexpr const char* INTERSTITIAL = "interstitial";
        static constexpr const char* VIDEO = "video";
        static constexpr const char* BANNER = "banner";
        static constexpr const char* NATIVE = "native";
        static constexpr const char* LIVE_TILE = "live_tile";
        static constexpr const char* PERSISTENCE = "persistence";
        static constexpr const char* CAROUSEL = "carousel";
        static constexpr const char* AD_3D = "3d_ad";
        static constexpr const char* DIG_ASSET = "dig_asset";
        static constexpr const char* PN = "pn";
        static constexpr const char* EMAIL = "email";
    };
    struct Media {
        static constexpr const char* IMAGE = "image";
        static constexpr const char* TEXT = "text";
        static constexpr const char* IMAGE_WITH_TEXT = "image_with_text";
        static constexpr const char* RICH_MEDIA = "rich_media";
        static constexpr const char* VIDEO = "video";
        static constexpr const char* TEXT_WITH_LINK = "text_with_link";
    };
    struct ClientState {
        static constexpr const char* FOREGROUND = "foreground";
        static constexpr const char* BACKGROUND = "background";
    };
    struct Status {
        static constexpr const char* SENT = "sent";
        static constexpr const char* RECEIVED = "received";
        static constexpr const char* CLICK = "click";
        static constexpr const char* DEEP_LINK_CLICK = "deep_link_click";
        static constexpr const char* CONVERSION = "conversion";
        static constexpr const char* ERROR_STATUS = "error";
        static constexpr const char* OPENED = "opened";
        static constexpr const char* STARTED = "started";
        static constexpr const char* PARTIAL_VIEW = "partial_view";
        static constexpr const char* COMPLETE = "complete";
        static constexpr const char* END_CLICK = "end_click";
        static constexpr const char* IMPRESSION = "impression";
        static constexpr const char* CANCELED = "canceled";
        static constexpr const char* TIME_OUT = "time_out";
    };
    struct Option {
        static constexpr const char* OPTION_YES = "yes";
        static constexpr const char* OPTION_NO = "no";
        static constexpr const char* OPTION_CANCEL = "cancel";
        static constexpr const char* OPTION_INFO = "info";
    };
    struct Place {
        static constexpr const char* TOP = "top";
        static constexpr const char* TOP_LEFT = "top_left";
        static constexpr const char* TOP_RIGHT = "top_right";
        static constexpr const char* BOTTOM = "bottom";
        static constexpr const char* BOTTOM_LEFT = "bottom_left";
        static constexpr const char* BOTTOM_RIGHT = "bottom_right";
    };

    TallyMessageEvent(const String& type, const String& service, const String& status) : TallyEvent("message") {
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("service", service);
        addRequiredParameterAsString("status", status);
    }

    void setContentType(const String& value) { addParameterAsString("content_type", value); }
    void setContent(const String& value) { addParameterAsString("content", value); }
    void setOption(const String& value) { addParameterAsString("option", value); }
    void setFormat(const String& value) { addParameterAsString("format", value); }
    void setClientState(const String& value) { addParameterAsString("client_state", value); }
    void setMessageId(const String& value) { addParameterAsString("msg_id", value); }
    void setCampaignId(const String& value) { addParameterAsString("campaign_id", value); }
    void setSegmentId(const String& value) { addParameterAsString("segment_id", value); }
    void setDestinationName(const String& value) { addParameterAsString("destination_name", value); }
    void setMedia(const String& value) { addParameterAsString("media", value); }
    void setPlace(const String& value) { addParameterAsString("place", value); }
    void setDestinationId(int64_t value) { addParameterAsLong("destination_id", value); }
    void setCount(uint32_t value) { addParameterAsUInt("count", value); }
    void setLoc(const std::vector<float>& value) { addParameterAsFloatArray("loc", value); }
    void setSize(const std::vector<float>& value) { addParameterAsFloatArray("size", value); }
    void setTrack(const Json& value) { addParameterAsJsonNode("track", value); }
    void setRealCurrentSessionDuration(uint32_t value) { addParameterAsUInt("sdur", value); }
};

class TallyPageViewEvent final : public TallyEvent {
public:
    TallyPageViewEvent(const String& type, const String& pgid) : TallyEvent("page_view") {
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("pgid", pgid);
    }

    void setTimeSpent(uint32_t value) { addParameterAsUInt("pgdur", value); }
    void setNavigatedFrom(const String& value) { addParameterAsString("fromid", value); }
    void setLoadDuration(uint32_t value) { addParameterAsUInt("ldur", value); }
};

class TallyTransactionEvent final : public TallyEvent {
public:
    struct Code {
        static constexpr const char* GAIN = "gain";
        static constexpr const char* DRAIN = "drain";
        static constexpr const char* TRANSFER = "transfer";
        static constexpr const char* EXCHANGE = "exchange";
        static constexpr const char* ENTITLEMENT = "entitlement";
    };
    struct Type {
        static constexpr const char* COMMISSION = "commission";
        static constexpr const char* ENGAGEMENT_REWARD = "engagement_reward";
        static constexpr const char* ITEM_PURCHASE = "item_purchase";
        static constexpr const char* CURRENCY_PURCHASE = "currency_purchase";
        static constexpr const char* SELL_BACK = "sell_back";
        static constexpr const char* BONUS = "bonus";
        static constexpr const char* ADVERTISEMENT_REWARD = "advertisement_reward";
        static constexpr const char* ADMIN_ACTION = "admin_action";
        static constexpr const char* PREORDER_REWARD = "preorder_reward";
        static constexpr const char* AUCTION_SALE = "auction_sale";
        static constexpr const char* CURRENCY_EXCHANGE = "currency_exchange";
        static constexpr const char* TRANSFER_FROM_PREVIOUS_TITLE = "transfer_from_previous_title";
        static constexpr const char* RUSH = "rush";
        static constexpr const char* UPGRADE = "upgrade";
        static constexpr const char* BOOST = "boost";
        static constexpr const char* ENTITLEMENT_PURCHASE = "entitlement_purchase";
        static constexpr const char* ENTRY_PURCHASE = "entry_purchase";
        static constexpr const char* ESCROW = "escrow";
        static constexpr const char* UNESCROW = "unescrow";
        static constexpr const char* BUY_NOW = "buy_now";
        static constexpr const char* EXPIRED = "expired";
        static constexpr const char* GIFT = "gift";
        static constexpr const char* GIFT_REDEEMED = "gift_redeemed";
        static constexpr const char* PACK_OPEN = "pack_open";
        static constexpr const char* RECOVERY_ATTEMPT = "recovery_attempt";
        static constexpr const char* RECOVERY = "recovery";
        static constexpr const char* TRADE = "trade";
        static constexpr const char* PURCHASE = "purchase";
        static constexpr const char* SANDBOX_PURCHASE = "sandbox_purchase";
        static constexpr const char* RESTORE = "restore";
        static constexpr const char* AUTO_PACK_OPEN = "auto_pack_open";
        static constexpr const char* REAL_MONEY_AUTO_PACK_OPEN = "real_money_auto_pack_open";
        static constexpr const char* REAL_MONEY_PACK_OPEN = "real_money_pack_open";
    };
    struct RevenueModel {
        static constexpr const char* BASE_GAME = "base_game";
        static constexpr const char* PDLC = "pdlc";
        static constexpr const char* MTX = "mtx";
        static constexpr const char* SUBSCRIPTION = "subscription";
        static constexpr const char* BUNDLE = "bundle";
        static constexpr const char* VIRTUAL = "virtual";
    };
    struct Status {
        static constexpr const char* COMPLETE = "complete";
        static constexpr const char* ERROR_STATUS = "error";
        static constexpr const char* INPROGRESS = "inprogress";
        static constexpr const char* INITIATED = "initiated";
        static constexpr const char* CANCELED = "canceled";
        static constexpr const char* RECEIPT_CONSUMED = "receipt_consumed";
        static constexpr const char* RESTORED = "restored";
    };
    struct AssetBalance {
        static constexpr const char* PREMIUM = "premium";
        static constexpr const char* GRIND = "grind";
        static constexpr const char* REAL = "real";
        static constexpr const char* CATEGORY = "category";
        static constexpr const char* NAME = "name";
        static constexpr const char* ID = "id";
        static constexpr const char* QUANTITY = "quantity";
        static constexpr const char* QUANTITY_INT = "quantity_int";
        static constexpr const char* DURABLE = "durable";
        static constexpr const char* CONSUMABLE = "consumable";
        static constexpr const char* PACK = "pack";
        static constexpr const char* ID_TYPE = "id_type";
        static constexpr const char* GUID = "guid";
        static constexpr const char* FP_ID = "fp_id";
        static constexpr const char* OFFER_ID = "offer_id";
    };

    /// The taxonomy has no keys for the first party's ids and balances, so they are not recorded.
    TallyTransactionEvent(const String& code, const String& type, const String& revenueModel, const String& status,
                          const StringMap& /*party1Id*/, const Json& /*party1Balances*/)
        : TallyEvent("transaction") {
        addRequiredParameterAsString("code", code);
        addRequiredParameterAsString("type", type);
        addRequiredParameterAsString("revenue_model", revenueModel);
        addRequiredParameterAsString("status", status);
    }

    void setSource(const String& value) { addParameterAsString("source", value); }
    void setParty2Id(const StringMap& value) { addParameterAsStringMap("party2id", value); }
    void setAssetIn(const Json& value) { addParameterAsJsonNode("asset_in", value); }
    void setAssetOut(const Json& value) { addParameterAsJsonNode("asset_out", value); }
    void setParty2Balances(const Json& value) { addParameterAsJsonNode("bal2", value); }
    void setMetadata(const Json& value) { addParameterAsJsonNode("meta", value); }
    void setTransactionId(const String& value) { addParameterAsString("txid", value); }
    void setSubType(const String& value) { addParameterAsString("sub_type", value); }
};

namespace Tally {

/// The keys of a map of player ids.
struct PlayerId {
    static constexpr const char* HUBLINE = "hubline";
    static constexpr const char* PERSONA = "persona";
    static constexpr const char* CORBEL = "corbel";
    static constexpr const char* ACCOUNT_ID = "account_id";
    static constexpr const char* GAME_ID = "game_id";
    static constexpr const char* STORE_ID = "store_id";
};

/// The keys of an event's context.
struct ContextParameters {
    static constexpr const char* LEV = "lev";
    static constexpr const char* LEV_NAME = "lev_name";
    static constexpr const char* MODE_TYPE = "mode_type";
    static constexpr const char* GAME_TYPE = "game_type";
    static constexpr const char* GAME_MODE = "game_mode";
    static constexpr const char* MAP = "map";
    static constexpr const char* PSID = "psid";
    static constexpr const char* EXP_INFO = "exp_info";
    static constexpr const char* SUBS = "subs";
};

}  // namespace Tally

}  // namespace Brask
