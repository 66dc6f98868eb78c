/*
 * Prices the instant finish of timed work and tells the player when currency is short. A price is
 * settled in a fixed order: the free threshold from the VIP settings, then the fraction of a
 * custom item, then the price per second. Settings and constants are looked up when a price is
 * asked for, so no cost is cached here. The message box is separate from the pricing and shows the
 * cost its caller hands in.
 */
#include "services/game/progress/rush.h"

#include "components/common.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/store.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_popup_service.h"
#include "contracts/ui/message_box_types.h"
#include "contracts/ui/ui_layer_types.h"
#include "core/numbers.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

Ref<VIPSettingsDefinitionData> VipService::Settings() const {
    return m_services->GetProvider<IDefinitionDatabase>()->FindData<VIPSettingsDefinitionData>(VIP_SETTINGS_DEFINITION);
}

int VipService::GetCurrentFreeRushThreshold() const {
    const auto settings = Settings();
    return settings ? settings->FreeRushThreshold.GetOrDefault(0) : 0;
}

// Missing settings make no type eligible, which GetRushCost turns into a threshold of 0.
bool VipService::IsEligibleForFreeRush(RushType rushType) const {
    const auto settings = Settings();
    return settings && Contains(settings->RushTypesEligibleForFreeRush, rushType);
}

void GetMoreService::ShowGetMoreItem(const String& itemName, int64_t cost) {
    const auto localization = m_services->GetProvider<ILocalizationService>();
    // The item's name is translated first because it goes into the body text as the second
    // argument, after the cost.
    const String message =
        localization->Translate("txt_crystals_insufficient_body", {cost, localization->Translate(itemName)});
    m_services->GetProvider<IUIPopupService>()->ActivateGenericMessageBox({
        .Layer = UILayerId::LocalPopupLayer,
        .Title = "txt_crystals_insufficient_title",
        .Message = PopupText::Plain(message),
        .Options = {{"txt_btn_close", [] {}}},
    });
}

int RushUtils::GetRushCost(IServiceContext& services, float timeSeconds, RushType rushType,
                           const Ref<ItemWithAmountData>& rushCostItem, float rushCostItemPercentToUse) {
    const auto vip = services.GetProvider<IVipService>();
    const int freeThreshold = vip->IsEligibleForFreeRush(rushType) ? vip->GetCurrentFreeRushThreshold() : 0;
    // Only a time strictly below the threshold is free: with 300, work with 299 seconds left costs
    // 0 and work with 300 is charged. An ineligible type has threshold 0, which no time of 0 or
    // more falls below.
    if (static_cast<float>(freeThreshold) > timeSeconds) return 0;
    if (rushCostItem && rushCostItemPercentToUse > 0) {
        // The time left plays no part here. Rounding up charges a part of an item as a whole one:
        // 25 items at 0.5 give 12.5, hence 13.
        return CeilToInt(static_cast<float>(rushCostItem->Amount) * rushCostItemPercentToUse);
    }
    return CeilToInt(services.GetProvider<ISharedConstantsService>()->RushCostSeconds() * timeSeconds);
}

Ref<ItemWithAmountData> RushUtils::GetRushItemWithAmountData(IServiceContext& services, float timeSeconds,
                                                             RushType rushType,
                                                             const Ref<ItemWithAmountData>& rushCostItem,
                                                             float rushCostItemPercentToUse) {
    // A new object carries the result, so the caller's rushCostItem keeps its own amount.
    auto cost = Make<ItemWithAmountData>();
    cost->Item = rushCostItem ? rushCostItem->Item : services.GetProvider<ISharedConstantsService>()->RushItemType();
    cost->Amount = GetRushCost(services, timeSeconds, rushType, rushCostItem, rushCostItemPercentToUse);
    return cost;
}

float RushUtils::RemainingShare(int64_t remainingSeconds, int64_t durationSeconds) {
    if (remainingSeconds <= 0) return 0.0f;
    // Besides the unknown duration, this keeps a zero out of the division below and the result
    // from rising above 1.
    if (durationSeconds <= 0 || durationSeconds <= remainingSeconds) return 1.0f;
    const float duration = static_cast<float>(durationSeconds);
    // With 50 of 200 seconds left this gives 1 - 150 / 200 = 0.25.
    return 1.0f - (duration - static_cast<float>(remainingSeconds)) / duration;
}

}  // namespace Brask
