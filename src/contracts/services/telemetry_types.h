/*
 * Gives C-string constants to code that names telemetry events and fills in their keys and values,
 * in two namespaces: one for event names, one for the words used with them. The constants hold no
 * state and need no set-up, and since they are `inline`, the header can be included in many source
 * files without duplicate definitions. They are plain pointers, so `==` between two of them
 * compares addresses; compare the text through `String` or `std::string_view`. The value is the
 * word itself, so a constant can be renamed with its uses, while editing the literal changes the
 * data.
 */
#pragma once

// The words of telemetry.

namespace Brask {

/// The names by which events are routed.
namespace TallyEventNames {
inline constexpr const char* BOOT_START = "boot_start";
inline constexpr const char* BOOT_END = "boot_end";
inline constexpr const char* LOGIN = "login";
inline constexpr const char* LOGOUT = "logout";
inline constexpr const char* UI_INTERACTION = "ui_interaction";
inline constexpr const char* PAGE_VIEW = "page_view";
inline constexpr const char* ACCOUNT = "account";
// `TelemetryConstants` has an `ERROR` too, with the same text. Code that opens both namespaces
// with `using namespace` must still qualify this name, or it is ambiguous.
inline constexpr const char* ERROR = "error";
// Also the beginning of the four names below, so events must be matched by the whole name: a
// prefix test for "message" would take "message_pn" as well.
inline constexpr const char* MESSAGE = "message";
inline constexpr const char* MESSAGE_PN = "message_pn";
inline constexpr const char* MESSAGE_MAIL = "message_mail";
inline constexpr const char* MESSAGE_TOAST = "message_toast";
inline constexpr const char* MESSAGE_PENNANT = "message_pennant";
inline constexpr const char* MILESTONE = "milestone";
inline constexpr const char* SETTINGS = "settings";
inline constexpr const char* TRANSACTION = "transaction";
}  // namespace TallyEventNames

namespace TelemetryConstants {
inline constexpr const char* BUTTON = "button";
inline constexpr const char* TAP = "tap";
inline constexpr const char* BUILDING = "building";
inline constexpr const char* SELECTABLE = "selectable";
inline constexpr const char* MENU = "menu";
inline constexpr const char* VIEW = "view";
inline constexpr const char* HALF_MENU = "half_menu";
inline constexpr const char* OVERLAY = "overlay";
inline constexpr const char* TAB_MENU = "tab_menu";
inline constexpr const char* CREATE = "create";
inline constexpr const char* TENTATIVE = "tentative";
// `ILoginService::GenerateGameLoginTelemetry` documents "success" as the status that logs the
// player in, so where this word is passed to it, a changed spelling would affect the login and not
// just the report.
inline constexpr const char* SUCCESS = "success";
inline constexpr const char* FILTERED = "filtered";
inline constexpr const char* GAME = "game";
inline constexpr const char* OPT_IN_TEL = "opt_in_tel";
inline constexpr const char* OPT_OUT_TEL = "opt_out_tel";
// Unlike the two words above, the values of this pair leave out the `OPT_` of their names:
// "accepted", not "opt_accepted".
inline constexpr const char* OPT_ACCEPTED = "accepted";
inline constexpr const char* OPT_DECLINED = "declined";
inline constexpr const char* SDUR = "sdur";
inline constexpr const char* MSTID = "mstid";
inline constexpr const char* MOMENT = "moment";
// Same text as `TYPE` further down. Within one event's map the two are a single key, so setting
// both leaves one value.
inline constexpr const char* MILESTONE_TYPE = "type";
inline constexpr const char* FTUE = "ftue";
inline constexpr const char* START = "start";
inline constexpr const char* COMPLETE = "complete";
inline constexpr const char* TOAST = "toast";
inline constexpr const char* MAIL = "mail";
inline constexpr const char* IN_GAME = "in_game";
inline constexpr const char* PN = "pn";
inline constexpr const char* ENGAGEMENT = "engagement";
inline constexpr const char* FOREGROUND = "foreground";
inline constexpr const char* RECEIVED = "received";
inline constexpr const char* IMPRESSION = "impression";
inline constexpr const char* CLICK = "click";
inline constexpr const char* ERROR = "error";
inline constexpr const char* SAVED = "saved";
inline constexpr const char* OFFER = "offer";
inline constexpr const char* INTERSTITIAL = "interstitial";
inline constexpr const char* ANDROID = "android";
// Mixed case, unlike "android" above; a case-sensitive comparison with "ios" fails.
inline constexpr const char* IOS = "iOS";
inline constexpr const char* SDK_VERSION = "sdkv";
inline constexpr const char* CLIENT_IP = "clientIP";
inline constexpr const char* MAC = "mac";
inline constexpr const char* TAXONOMY_VERSION = "taxv";
inline constexpr const char* ONLINE = "online";
inline constexpr const char* TIMESTAMP_POST = "ts_post";
inline constexpr const char* GAME_BUILD_VERSION = "v";
inline constexpr const char* CUSTOM = "custom";
inline constexpr const char* HARDWARE_ID = "hwID";
inline constexpr const char* UNDERAGE_FLAG = "underage_flag";
inline constexpr const char* CARRIER = "carrier";
inline constexpr const char* SYSTEM_VERSION = "systemVersion";
inline constexpr const char* TIMEZONE = "timezone";
inline constexpr const char* GALAXYID = "galaxy_id";
inline constexpr const char* FACTION = "faction";
inline constexpr const char* HQ_LEVEL = "hq_level";
inline constexpr const char* LEV = "lev";
inline constexpr const char* BUILDING_LEVEL_HQ = "building_level_hq";
inline constexpr const char* MAX_COMMANDER_LEVEL = "max_commander_level";
inline constexpr const char* RELEASE_TYPE = "rel";
inline constexpr const char* OTHER = "other";
inline constexpr const char* GAME_TYPE = "game_type";
inline constexpr const char* DATE_OF_BIRTH = "dob";
inline constexpr const char* IS_IN_SESSION = "is_sess";
inline constexpr const char* IS_PLAYER_SPECIFIC = "is_player";
// Text, not a number: a JSON writer given this puts out a quoted "2.0".
inline constexpr const char* TWO_POINT_ZERO = "2.0";
inline constexpr const char* CRASH = "crash";
inline constexpr const char* DESYNC = "desync";
inline constexpr const char* DISCONNECT = "disconnect";
inline constexpr const char* CONNECTION_FAILURE = "connection_failure";
inline constexpr const char* INTERNAL_SERVER_ERROR = "internal_server_error";
inline constexpr const char* SID = "sid";
inline constexpr const char* SERVER_NAME = "server_name";
inline constexpr const char* GAME_SERVER = "game_server";
inline constexpr const char* GAME_PLAYER_ID = "gamePlayerId";
// Same text as `KIVO_DEVICE_ID` below; a change to one literal has to be made in both, or the two
// names stop meaning the same key.
inline constexpr const char* KIVODEVICEID = "kivodeviceid";
inline constexpr const char* TITLE_ID = "tid";
inline constexpr const char* TITLE_ID_TYPE = "tidt";
inline constexpr const char* SELL_ID = "sellid";
inline constexpr const char* LOCATION = "loc";
// Ends in the separator, so a file name is appended directly: "norland/" and "a.json" give
// "norland/a.json".
inline constexpr const char* NORLAND_FOLDER = "norland/";
inline constexpr const char* GAME_SERVER_TIMEOUT = "game_server_timeout";
inline constexpr const char* INVALID_CREDENTIALS = "invalid_credentials";
inline constexpr const char* BACKGROUND = "background";
inline constexpr const char* NORMAL = "normal";
inline constexpr const char* EVENTS = "events";
inline constexpr const char* CONTEXTS = "contexts";
inline constexpr const char* DEVICE_ID_MAP = "didm";
inline constexpr const char* KIVO_DEVICE_ID = "kivodeviceid";
inline constexpr const char* EVENT_TYPE = "et";
inline constexpr const char* CLIENT = "client";
inline constexpr const char* PLATFORM = "plat";
// Does not begin with `CATEGORY_MTX`, while the next two do, so a prefix test for "mtx" finds
// those and misses this one.
inline constexpr const char* CRYSTAL_OFFER_PURCHASE = "crystal_offer_purchase";
inline constexpr const char* MTX_OFFER_PURCHASE = "mtx_offer_purchase";
inline constexpr const char* MTX_STORE_PURCHASE = "mtx_store_purchase";
inline constexpr const char* SOURCE_IN_GAME = "in_game";
inline constexpr const char* CURRENCIES = "currencies";
inline constexpr const char* CATEGORY_MTX = "mtx";
inline constexpr const char* LOCAL_CURRENCY = "localCurrency";
// Same text as `COMPLETE`, just as `STATUS_ERROR` repeats `ERROR`; the text alone does not tell a
// purchase status from the general word.
inline constexpr const char* STATUS_COMPLETE = "complete";
inline constexpr const char* STATUS_ERROR = "error";
// Spelled with one "l"; "cancelled" would not match it.
inline constexpr const char* STATUS_CANCELED = "canceled";
inline constexpr const char* STATUS_INITIATED = "initiated";
inline constexpr const char* STATUS = "status";
inline constexpr const char* TYPE = "type";
inline constexpr const char* UNKNOWN = "unknown";
}  // namespace TelemetryConstants

}  // namespace Brask
