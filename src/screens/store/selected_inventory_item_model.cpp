/*
 * Holds the state of the item picked in the inventory store: how many can be bought and at what
 * total, how many can be used and what that yields. SetItemModel points a proxy at the item and
 * runs OnItemModelChanged, which finds the reward per item and then resets both amounts. Later
 * changes arrive through amount actions and inventory events, whose handlers do nothing while no
 * item is selected. UpdateRewardDescription writes three per-item reward values, and
 * OnUseAmountChanged turns one of them into text.
 */
#include "screens/store/selected_inventory_item_model.h"

#include "components/definitions/buffs.h"
#include "components/definitions/i_definition_database.h"
#include "components/definitions/presentation.h"
#include "components/definitions/reward_extensions.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/format.h"
#include "foundation/service_context.h"
#include "foundation/time/time_util.h"
#include "screens/shared/fleet/buff_utility.h"
#include "screens/store/inventory_store_item_model.h"

namespace Brask {

namespace {

// Counts are 64-bit while the amount models are filled with ints, so counts are capped here before
// they are narrowed.
constexpr int64_t MaxCount = std::numeric_limits<int32_t>::max();

Ref<SoftBoundedNumberModel> AmountModel(String name) {
    auto amounts = Make<SoftBoundedNumberModel>(std::move(name), Value(1), Value(1), Value(1));
    // The hard minimum drops to 0 while the model starts at 1. An item that cannot be afforded
    // needs 0 as a valid amount.
    amounts->SetMinValue(Value(0));
    return amounts;
}

// Accepts a text only if all of it is one int: "250" gives 250, while "250x", an empty text or a
// number out of range throws. The item name serves only the error message.
int ParseWhole(const String& text, const String& item) {
    int value = 0;
    const std::string_view view = text.Str();
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size()) {
        throw Error(std::string("Failed to find item: ") + item.Str());
    }
    return value;
}

/// A faction rally item is spent by opening a rally, at the node it gathers on; used on its own it does nothing, and
/// the server refuses it.
bool IsUsableFromTheStore(const Ref<ConsumableData>& consumable) {
    // An item without a consumable definition has nothing to use.
    if (!consumable) return false;
    return !(consumable->Type == ConsumableType::Functional && consumable->Function &&
             consumable->Function->Type == FunctionalConsumableType::FactionRally);
}

}  // namespace

SelectedInventoryItemModel::SelectedInventoryItemModel(String modelName, IServiceContext& services)
    : ModelBase(std::move(modelName)),
      m_services(&services),
      m_definitionDatabaseService(services.GetProvider<IDefinitionDatabaseService>()),
      m_inventoryService(services.GetProvider<IInventoryService>()),
      m_playerService(services.GetProvider<ILocalPlayerService>()),
      m_localizationService(services.GetProvider<ILocalizationService>()) {
    m_itemModel = AddModel(ProxyModel::Create("Item"));
    m_purchaseAmounts = AddModel(AmountModel("PurchaseAmounts"));
    m_totalCostModel = Add<LongModel>("TotalCost", 0);
    m_useAmounts = AddModel(AmountModel("UseAmounts"));
    m_rewardDesc = Add<StringModel>("RewardDescription", "");
    m_rewardDesc->SetRequiresLocalization(true);
    m_rewardAmount = Add<StringModel>("RewardAmount", "");
    m_rewardName = Add<StringModel>("RewardName", "");
    m_rewardName->SetRequiresLocalization(true);
    // This label is translated here because it contains the number. It is therefore not marked for
    // localization, unlike the key for UseAll below.
    m_useLabel = Add<StringModel>("Use", m_localizationService->Translate("txt_btn_use_x", {1}));
    m_useAllLabel = Add<StringModel>("UseAll", "txt_btn_use_all");
    m_useAllLabel->SetRequiresLocalization(true);
    m_canUse = Add<BoolModel>("CanUse", false);

    // Setting, incrementing and decrementing all lead to the one handler of the amount concerned.
    // These events follow the player's actions, so code that sets an amount itself has to call the
    // handler or update the total.
    for (const auto& amounts : {m_purchaseAmounts, m_useAmounts}) {
        const auto handler = amounts == m_purchaseAmounts
                                 ? Bind(this, &SelectedInventoryItemModel::OnPurchaseAmountChanged)
                                 : Bind(this, &SelectedInventoryItemModel::OnUseAmountChanged);
        m_subscriptions.Add(amounts->SetActionHandled, handler);
        m_subscriptions.Add(amounts->IncrementActionHandled, handler);
        m_subscriptions.Add(amounts->DecrementActionHandled, handler);
    }
    m_inventoryId = m_playerService->InventoryId();
    // The listener is stored because OnDispose has to pass the same one, with the same inventory
    // id, to unsubscribe.
    m_resourceListener = Bind(this, &SelectedInventoryItemModel::OnResourceChanged);
    // Resources and premium currency are both watched, since a change in either can alter how many
    // items are affordable.
    m_inventoryService->SubscribeToItemTypeAddOrRemove(m_inventoryId, ItemType::Resource, m_resourceListener);
    m_inventoryService->SubscribeToItemTypeAddOrRemove(m_inventoryId, ItemType::PremiumCurrency, m_resourceListener);
}

void SelectedInventoryItemModel::OnDispose() {
    ModelBase::OnDispose();
    m_inventoryService->UnsubscribeToItemTypeAddOrRemove(m_inventoryId, ItemType::Resource, m_resourceListener);
    m_inventoryService->UnsubscribeToItemTypeAddOrRemove(m_inventoryId, ItemType::PremiumCurrency, m_resourceListener);
}

Ref<InventoryStoreItemModel> SelectedInventoryItemModel::ItemModel() const {
    return m_itemModel->TryCastReferencedModel<InventoryStoreItemModel>();
}

void SelectedInventoryItemModel::SetItemModel(const Ref<InventoryStoreItemModel>& item) {
    m_itemModel->ChangeReferencedModel(item);
    // A null item only empties the proxy. The amounts keep their values until another item is set.
    if (item) OnItemModelChanged();
}

int64_t SelectedInventoryItemModel::AffordableCount(InventoryStoreItemModel& item) const {
    const auto cost = item.GetCost();
    // A price of nothing is a content error: such an entry cannot be bought rather than be bought without end.
    if (!cost || cost->Amount <= 0) return 0;
    const int64_t owned = m_inventoryService->GetItemCount(m_playerService->InventoryId(), cost->Item.Str());
    // Whole division rounds down: 250 owned at a price of 100 allows 2.
    return std::min(MaxCount, owned / cost->Amount);
}

void SelectedInventoryItemModel::OnItemModelChanged() {
    const auto item = ItemModel();
    if (!item) return;
    // Has to run before OnUseAmountChanged at the end, which would otherwise describe the new item
    // with the reward values of the previous one.
    UpdateRewardDescription();
    const int affordable = ToInt(AffordableCount(*item));
    // The maximum is set before the current amount, so that the new amount is not measured against
    // the previous item's limit.
    m_purchaseAmounts->SetMaxValue(Value(affordable));
    m_purchaseAmounts->SetSoftMaxValue(Value(affordable));
    // Starts at 1, or at 0 when not even one is affordable. The soft minimum follows the same
    // rule, so it never exceeds the maximum.
    m_purchaseAmounts->SetCurrentValue(Value(std::min(1, affordable)));
    m_purchaseAmounts->SetSoftMinValue(Value(std::min(1, affordable)));
    // Called by hand, as setting the amount from code is not one of the actions subscribed to in
    // the constructor.
    OnPurchaseAmountChanged(m_purchaseAmounts);
    const int owned = ToInt(std::min(MaxCount, item->GetAmountOwned()));
    // Using needs at least one owned item as well as a kind that the store may use.
    m_canUse->SetValue(owned > 0 && IsUsableFromTheStore(item->ConsumableDefinition));
    m_useAmounts->SetMaxValue(Value(owned));
    m_useAmounts->SetSoftMaxValue(Value(owned));
    m_useAmounts->SetCurrentValue(Value(1));
    OnUseAmountChanged(m_useAmounts);
}

void SelectedInventoryItemModel::OnResourceChanged(const Ref<RuntimeEntity>&) {
    const auto item = ItemModel();
    if (!item) return;
    const int affordable = ToInt(AffordableCount(*item));
    m_purchaseAmounts->SetMaxValue(Value(affordable));
    m_purchaseAmounts->SetSoftMaxValue(Value(affordable));
    // Keeps the player's choice where it still fits, unlike a change of item, which starts again
    // at 1. With 5 chosen and only 3 still affordable, the amount becomes 3.
    m_purchaseAmounts->SetCurrentValue(Value(std::min(m_purchaseAmounts->AsInt(), affordable)));
    m_purchaseAmounts->SetSoftMinValue(Value(std::min(1, affordable)));
    // The total follows the amount that the change may have lowered.
    UpdateTotalCost();
}

void SelectedInventoryItemModel::UpdateTotalCost() {
    const auto item = ItemModel();
    const auto cost = item ? item->GetCost() : nullptr;
    // The product wraps on overflow instead of being undefined, as plain signed multiplication
    // would be.
    if (cost) m_totalCostModel->SetValue(WrappingMultiply(cost->Amount, int64_t{m_purchaseAmounts->AsInt()}));
}

void SelectedInventoryItemModel::OnPurchaseAmountChanged(const Ref<BoundedNumberModel>&) {
    if (ItemModel()) UpdateTotalCost();
}

// Shows what using n items yields. The first positive value wins, in the order amount, time,
// multiplier, and with none of them the text is empty.
void SelectedInventoryItemModel::OnUseAmountChanged(const Ref<BoundedNumberModel>&) {
    if (!ItemModel()) return;
    const int n = m_useAmounts->AsInt();
    const auto& culture = m_localizationService->CurrentCultureInfo();
    String amount("");
    if (m_rewardAmountPerItem > 0) {
        // Three items worth 250 each give 750, written without decimals in the player's culture.
        amount = Format(culture, "{0:n0}", WrappingMultiply(int64_t{n}, m_rewardAmountPerItem));
    } else if (m_rewardTimeSecondsPerItem >= 1) {
        // The product is formed in 64 bits and narrowed afterwards, so the multiplication itself
        // does not overflow an int.
        amount = TimeUtil::TimeString(ToInt(int64_t{n} * m_rewardTimeSecondsPerItem), 4);
    } else if (m_rewardMultiplierPerItem > 0) {
        // Each use multiplies what is left, and the text gives the share taken off in percent. A
        // multiplier of 0.5 used twice leaves 0.25, so 75.0 is shown.
        amount = Format(culture, "{0:n1}", (1.0 - std::pow(double{m_rewardMultiplierPerItem}, n)) * 100.0);
    }
    m_rewardAmount->SetValue(amount);
    m_useLabel->SetValue(m_localizationService->Translate("txt_btn_use_x", {n}));
}

// Starts from a generic text, refines it by the kind of consumable, then lets the item's custom
// models override the result.
void SelectedInventoryItemModel::UpdateRewardDescription() {
    const auto item = ItemModel();
    if (!item) return;
    const auto& database = *m_definitionDatabaseService->DefinitionDatabase();
    String description = "txt_store_use_desc_generic";
    String name = "";
    // With this default, an item that no case below refines shows the number of uses itself as its
    // amount.
    int64_t amountPerItem = 1;
    float multiplierPerItem = 0;
    int timePerItem = 0;
    if (const auto& consumable = item->ConsumableDefinition) {
        switch (consumable->Type) {
            case ConsumableType::Reward: {
                const auto items = ConsumableDataExtension::GetAllItemsContainedInRewards(*consumable, database);
                // Only a reward holding exactly one item can be named. With several, or none, the
                // generic text stays.
                if (items.size() == 1) {
                    const auto display = database.FindData<UIDisplayData>(items.front()->Item);
                    // A reward pointing at an item unknown to the database is an error in the
                    // definitions, so it stops here instead of showing an empty name.
                    if (!database.TryGetDefinition(items.front()->Item)) {
                        throw Error(std::string("Failed to find item: ") + items.front()->Item.Str());
                    }
                    description = "txt_store_use_desc_reward_con";
                    name = display && display->UIDisplayFields ? display->UIDisplayFields->DisplayName : String("");
                    amountPerItem = items.front()->Amount;
                }
                break;
            }
            case ConsumableType::Buff: {
                const auto buff = database.FindData<BuffDefinitionData>(consumable->Buff);
                const int duration = buff ? BuffUtility::GetBuffDuration(*buff) : 0;
                // A buff without a definition or a positive duration keeps the generic text and
                // the amount of 1.
                if (duration > 0) {
                    description = "txt_store_use_desc_buff_con";
                    // The amount takes precedence in OnUseAmountChanged, so it has to be 0 for the
                    // time to be shown.
                    amountPerItem = 0;
                    timePerItem = duration;
                }
                break;
            }
            case ConsumableType::Rush:
                if (const auto& rush = consumable->Rush) {
                    description = "txt_store_use_desc_timer_con";
                    amountPerItem = 0;
                    // A rush that lists types takes off a fixed time per use. One with an empty
                    // list works by multiplier instead.
                    if (!rush->AvailableRushTypes.empty()) {
                        timePerItem = ToInt(rush->TimeReduction);
                    } else {
                        multiplierPerItem = rush->TimeMultiplier;
                    }
                }
                break;
            case ConsumableType::Functional:
                if (consumable->Function && consumable->Function->Type == FunctionalConsumableType::CommanderAddXP) {
                    description = "txt_store_use_desc_add_commander_xp";
                    name = "txt_commanders_experience_label";
                    // The experience per item is stored as text in the definition, and a malformed
                    // one throws.
                    amountPerItem = ParseWhole(consumable->Function->Param, item->Name());
                }
                break;
            default: break;
        }
    }
    if (const auto custom = item->TryGetCustomModel<StringModel>("RewardDescription")) description = custom->AsString();
    if (const auto custom = item->TryGetCustomModel<StringModel>("RewardName")) name = custom->AsString();
    // Each of these three overrides sets all three values, so that only its own kind of reward
    // remains. If an item carries more than one, the last wins: time over multiplier over size.
    if (const auto custom = item->TryGetCustomModel<LongModel>("RewardSize")) {
        std::tie(amountPerItem, multiplierPerItem, timePerItem) = std::tuple(custom->Get(), 0.0f, 0);
    }
    if (const auto custom = item->TryGetCustomModel<FloatModel>("RewardMultiplier")) {
        std::tie(amountPerItem, multiplierPerItem, timePerItem) = std::tuple(int64_t{0}, custom->Get(), 0);
    }
    if (const auto custom = item->TryGetCustomModel<IntModel>("RewardTime")) {
        std::tie(amountPerItem, multiplierPerItem, timePerItem) = std::tuple(int64_t{0}, 0.0f, custom->Get());
    }
    // Everything is gathered in locals and published only here, so an error thrown above leaves
    // the previous texts and values unmixed with new ones.
    m_rewardDesc->SetValue(description);
    m_rewardName->SetValue(name);
    m_rewardAmountPerItem = amountPerItem;
    m_rewardMultiplierPerItem = multiplierPerItem;
    m_rewardTimeSecondsPerItem = timePerItem;
}

}  // namespace Brask
