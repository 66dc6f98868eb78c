#pragma once

#include "core/format.h"
#include "foundation/entity/runtime_entity_ref.h"

namespace Brask {

/// The keys that the client sets for crash reports.
namespace GameStateLoggerKeys {
inline constexpr const char* NETWORK_REACHABILITY = "network_reachability";
inline constexpr const char* NETWORK_DATA_ALLOWED = "network_data_allowed";
inline constexpr const char* NETWORK_IS_MOBILE_DATA = "network_is_mobile_data";
inline constexpr const char* NETWORK_AIRPLANE_MODE = "network_is_airplane_mode";
inline constexpr const char* NETWORK_SERVER_REACHABLE = "network_server_reachable";
inline constexpr const char* PLAYER_ID = "player_id";
inline constexpr const char* PREVIOUS_STATE = "previous_state";
inline constexpr const char* CURRENT_STATE = "current_state";
inline constexpr const char* LAST_BUTTON_PRESSED_ACTION_NAME = "last_button_pressed_action_name";
inline constexpr const char* LAST_BUTTON_PRESSED_TRANSITION_NAME = "last_button_pressed_transition_name";
inline constexpr const char* CURRENT_DLC_URL = "current_dlc_url";
inline constexpr const char* CURRENT_SERVER_ADDRESS = "current_server_address";
inline constexpr const char* CURRENT_GALAXY = "current_galaxy";
inline constexpr const char* LAST_TIME_PAUSED = "last_time_paused";
inline constexpr const char* LAST_TIME_UNPAUSED = "last_time_unpaused";
inline constexpr const char* LOW_MEMORY_WARNING = "low_memory_warning";
// A traffic key is one of these two prefixes, followed by one of the six suffixes.
inline constexpr const char* NETSTATS_WIFI = "netstats_wifi_";
inline constexpr const char* NETSTATS_MOBILE = "netstats_mobile_";
inline constexpr const char* NETSTATS_DLC_UP = "dlc_up";
inline constexpr const char* NETSTATS_DLC_DOWN = "dlc_down";
inline constexpr const char* NETSTATS_WEBSOCKET_UP = "websocket_up";
inline constexpr const char* NETSTATS_WEBSOCKET_DOWN = "websocket_down";
inline constexpr const char* NETSTATS_HTTP_UP = "http_up";
inline constexpr const char* NETSTATS_HTTP_DOWN = "http_down";
}  // namespace GameStateLoggerKeys

/// Feeds the crash reporter with breadcrumbs and with keys that describe the game's state. It passes nothing on while
/// usage sharing is off or the player is not age-compliant, and the reporter's errors never reach the caller. Main
/// thread only.
class GameStateLogger {
public:
    GameStateLogger() = delete;

    static void LogMessage(std::string_view message);
    static void SetKeyValue(std::string_view key, std::string_view value);
    /// Whole numbers in decimal, bools as "True" or "False".
    static void SetKeyValue(std::string_view key, std::integral auto value) { SetKeyValue(key, FormatValue(value)); }
    /// Eight decimals, with the device culture's separator.
    static void SetKeyValue(std::string_view key, float value);
    static void SetKeyValue(std::string_view key, const RuntimeEntityRef& value) {
        SetKeyValue(key, value.EntityId().Id());
    }
    static void SetKeyValue(std::string_view key, const std::type_info& value) { SetKeyValue(key, TypeName(value)); }

    static void LogPauseState(bool pause);
};

}  // namespace Brask
