#pragma once

#include <string>

#include "core/json.h"

namespace Brask {

/// The promotion engine's interstitials, in the engine's own file format: one message with the supply week's texts
/// whose button follows `url`.
inline Json SupplyWeekInterstitials(const std::string& actionId, const std::string& url) {
    return Json::array({{
        {"actionid", actionId},
        {"type", "message"},
        {"subtype", "FREEFORM"},
        {"braskItems", Json::array({{{"interstitialItem",
                                      {{"items", Json::array({{{"title", "txt_promo_supply_week_title"},
                                                               {"subTitle", "txt_promo_supply_week_body"},
                                                               {"buttonText", "txt_promo_supply_week_button"},
                                                               {"url", url}}})}}}}})},
    }});
}

}  // namespace Brask
