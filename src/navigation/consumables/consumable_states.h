#pragma once

#include <optional>

#include "components/enums.h"
#include "contracts/navigation/hierarchical_navigation_state.h"
#include "core/containers.h"
#include "core/delegate.h"

namespace Brask {

class ITransitionCoordinatorService;

/// One use of an inventory item, as the inventory store hands it on under "StoreTransactionData".
struct ConsumableUse {
    /// The item's template name.
    String ConsumableName;
    ConsumableTargetEntityType TargetType = ConsumableTargetEntityType::Player;
    /// The target's id text; null without one.
    String TargetEntity;
    Map<String, String> Parameters;
    int Quantity = 1;
};

/// Reads a use out of the store's transaction record, which belongs to the store screens; the application fills it.
/// None for a record that holds no use.
using ConsumableUseReader = Delegate<std::optional<ConsumableUse>(const Ref<Object>& transaction)>;

/// The base of the states that a consumable's use leads to: they take the store's transaction when they load.
class ConsumableTransactionNavState : public HierarchicalNavigationState {
public:
    static constexpr const char* TransactionProperty = "StoreTransactionData";

    static void Describe(Fields<ConsumableTransactionNavState>& fields);
    static void SetUseReader(ConsumableUseReader reader);

    /// The store's record of the use, as it was injected.
    Ref<Object> TransactionData;

protected:
    /// None without a transaction, or without a reader.
    std::optional<ConsumableUse> Use() const;
    void OnLeave() override { TransactionData = nullptr; }
};

/// Sends the use of an item whose work is done on the server between two screens, behind a loading screen, then goes
/// on with "advance".
class DeferredConsumeState final : public ConsumableTransactionNavState {
public:
    static constexpr const char* ErrorTitle = "txt_consumable_cant_use_title";

    static void Describe(Fields<DeferredConsumeState>& fields);

private:
    void OnEnter() override;
    void OnLeave() override;
    void OnUsed(int entry);
    void OnUseFailed(int entry, const String& message);

    Ref<ITransitionCoordinatorService> m_transitionCoordinatorService;
    /// Counts the entries, so that an answer that comes after the state was left moves nothing.
    int m_entry = 0;
};

/// Asks the player to confirm a faction switch, or says how long its cooldown still runs.
class FactionSwitchState final : public ConsumableTransactionNavState {
public:
    static constexpr const char* POPUP_TITLE = "txt_popup_faction_switch_title";
    static constexpr const char* POPUP_BODY = "txt_popup_faction_switch_body";
    static constexpr const char* POPUP_COOLDOWN_TITLE = "txt_popup_faction_switch_cooldown_title";
    static constexpr const char* POPUP_COOLDOWN_BODY = "txt_popup_faction_switch_cooldown_body";

    static void Describe(Fields<FactionSwitchState>& fields);

    /// The universe time in milliseconds at which the player may switch again; 0 for one who never switched.
    static int64_t GetFactionSwitchCooldownTime(IServiceContext& services);
    static bool IsFactionSwitchOnCooldown(IServiceContext& services);

    /// Fired on yes; nothing when empty.
    String OnOKAction;
    /// Fired on no, and on the cooldown box's button; nothing when empty.
    String OnCancelAction;

private:
    void OnEnter() override;
    void ShowCooldownBox(int64_t cooldownEnd);
    void ShowConfirmationBox();
    void OnYes();
    void OnNo();
    void Fire(const String& transition);
};

/// Carries the transaction while the galaxy switch screen, whose provider does the switch, is up.
class GalaxySwitchState final : public ConsumableTransactionNavState {
public:
    static void Describe(Fields<GalaxySwitchState>& fields);
};

}  // namespace Brask
