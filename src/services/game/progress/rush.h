#pragma once

#include "components/enums.h"
#include "components/forward.h"
#include "foundation/service_context.h"

namespace Brask {

/// Which kinds of work can be finished for free when little time is left.
class IVipService : public virtual Object {
public:
    /// In seconds.
    virtual int GetCurrentFreeRushThreshold() const = 0;
    virtual bool IsEligibleForFreeRush(RushType rushType) const = 0;
};

/// Reads the VIP settings anew on every call. Without them nothing is free.
class VipService final : public IVipService {
public:
    static constexpr const char* VIP_SETTINGS_DEFINITION = "vip_settings_default";

    explicit VipService(IServiceContext& services) : m_services(&services) {}

    int GetCurrentFreeRushThreshold() const override;
    bool IsEligibleForFreeRush(RushType rushType) const override;

private:
    Ref<VIPSettingsDefinitionData> Settings() const;

    WeakRef<IServiceContext> m_services;
};

/// Tells the player that they lack the currency for an action.
class IGetMoreService : public virtual Object {
public:
    void ShowGetMore(int64_t cost) { ShowGetMoreItem("crystals", cost); }
    virtual void ShowGetMoreItem(const String& itemName, int64_t cost) = 0;
};

/// Does so in a message box.
class GetMoreService final : public IGetMoreService {
public:
    explicit GetMoreService(IServiceContext& services) : m_services(&services) {}

    void ShowGetMoreItem(const String& itemName, int64_t cost) override;

private:
    WeakRef<IServiceContext> m_services;
};

/// What finishing timed work at once costs, for display; the server settles the charge. With a custom `rushCostItem`
/// and a fraction above 0, the cost is that fraction of its amount instead of a price per second.
namespace RushUtils {

inline constexpr std::nullptr_t NO_CUSTOM_RUSH_COST_ITEM_AMOUNT = nullptr;
inline constexpr float NO_CUSTOM_RUSH_COST_ITEM_PERCENT = 0;

int GetRushCost(IServiceContext& services, float timeSeconds, RushType rushType,
                const Ref<ItemWithAmountData>& rushCostItem = NO_CUSTOM_RUSH_COST_ITEM_AMOUNT,
                float rushCostItemPercentToUse = NO_CUSTOM_RUSH_COST_ITEM_PERCENT);
Ref<ItemWithAmountData> GetRushItemWithAmountData(
    IServiceContext& services, float timeSeconds, RushType rushType,
    const Ref<ItemWithAmountData>& rushCostItem = NO_CUSTOM_RUSH_COST_ITEM_AMOUNT,
    float rushCostItemPercentToUse = NO_CUSTOM_RUSH_COST_ITEM_PERCENT);

/// The fraction of a fixed price that work still to run pays, from its whole seconds left of its whole duration: none
/// once nothing is left, all of it while the duration is unknown or no longer than what is left. The screens and the
/// server both price a running job's rush by it, so that what a card shows is what a rush takes.
float RemainingShare(int64_t remainingSeconds, int64_t durationSeconds);

}  // namespace RushUtils

}  // namespace Brask
