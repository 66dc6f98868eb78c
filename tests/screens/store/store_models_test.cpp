#include <gmock/gmock.h>

#include "components/definitions/buffs.h"
#include "components/definitions/items.h"
#include "components/definitions/loot.h"
#include "components/definitions/objectives.h"
#include "components/definitions/shared.h"
#include "components/definitions/store.h"
#include "components/messages/inventory.h"
#include "components/messages/players.h"
#include "contracts/boot/i_downloader.h"
#include "contracts/navigation/i_navigation_flow_service.h"
#include "core/numbers.h"
#include "definitions/definition_database.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "foundation/time/server_time_util.h"
#include "foundation/time/time_provider.h"
#include "processors/player/item_processors.h"
#include "screens/base/rarity_service.h"
#include "screens/shared/profile/models/amount_models.h"
#include "screens/shared/store/reward_list_model.h"
#include "screens/store/inventory_store_item_model.h"
#include "screens/store/offer_data_model.h"
#include "screens/store/selected_inventory_item_model.h"
#include "screens/store/store_menus.h"
#include "services/commerce/interstitial_service.h"
#include "services/commerce/offer_service.h"
#include "services/commerce/pennant_service.h"
#include "services/commerce/store_service.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/platform/system_status_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/requirements/dynamic_amount_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/engine_fixture.h"
#include "support/game/starter_services.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

using testing::ElementsAre;

// Builds the tag list from key and type pairs, keeping their order. The local Ref points at the
// same element that was put in the list, so filling it in afterwards fills the list's entry.
Ref<UICustomTagsData> Tags(std::initializer_list<std::pair<const char*, UITagType>> elements) {
    auto tags = Make<UICustomTagsData>();
    for (const auto& [key, type] : elements) {
        auto tag = tags->TagElements.emplace_back(Make<UITagElementData>());
        tag->Key = key;
        tag->Type = type;
    }
    return tags;
}

// Serves both as a price and as a reward line, since both are an item id with an amount.
// Price("crystals", 5) is a cost of five crystals or a grant of five.
Ref<ItemWithAmountData> Price(const char* item, int64_t amount) {
    auto price = Make<ItemWithAmountData>();
    price->Item = item;
    price->Amount = amount;
    return price;
}

/// The starter definitions and a local player whose inventory the test fills.
class StoreModels : public EngineFixture {
protected:
    // The body can use the context and the database at once because their member initializers have
    // already run. Services that take the context are built from it one after another, with the
    // time, capacity and constants services in place before the inventory service.
    StoreModels() {
        m_localization = RegisterStarterServices(*m_services, m_database);
        // Text id txt_a is also the start of txt_ab, which the credits test relies on to tell
        // whole ids from prefixes. The {0} in the button text takes the number of uses.
        m_localization->LocalizedTextTable().AddTable(
            {{"txt_btn_use_x", "Use {0}"}, {"txt_a", "Alpha"}, {"txt_ab", "Beta"}});
        m_services->Register<ITimeProvider>(Make<LocalTimeProvider>());
        m_services->Register<ICapacityService>(Make<CapacityService>());
        m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
        m_inventory = m_services->Register<IInventoryService>(Make<InventoryService>(*m_services));
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(m_me);
        auto items = Make<ItemInventoryProcessor>(*m_services);
        items->Initialize();
        // The processor is initialized and added before any player or stack entity exists, so it
        // is present for the first update and for everything Hold creates later.
        Entities()->AddProcessor(items);
        auto internals = Make<PlayerInternalUpdateData>();
        // Ties the player to the same inventory id that Hold puts its stacks in. With a different
        // id here, the panels would look for the player's crystals in another bag.
        internals->Inventory = RuntimeEntityRef(m_bag);
        Entities()->CreateEntity(m_me, nullptr, {internals});
        Entities()->Update();
    }
    Ref<EntityManager> Entities() const { return m_services->EntityManager(); }
    // Sets the count of an item rather than adding to it: holding 100 crystals and then 35 leaves
    // 35. An existing stack is modified in place and a missing one is created under an id made
    // from the item, such as stack_crystals, so repeated calls keep one stack per item.
    void Hold(const char* item, int64_t count) {
        const auto existing = m_inventory->GetItem(m_bag, item);
        if (existing) {
            existing->Modify<ItemStackData>()->Count = count;
        } else {
            auto stack = Make<ItemStackData>();
            stack->InventoryId = RuntimeEntityRef(m_bag);
            stack->Count = count;
            Entities()->CreateEntity(EntityId(String("stack_") + item),
                                     Entities()->EntityTemplateProvider()->GetTemplate(item), {stack});
        }
        // Both branches end in an update, so a changed count is processed before the caller reads
        // a panel or the inventory again.
        Entities()->Update();
    }
    // The owned count also decides the entity id: above zero the entry gets an id equal to its
    // name, while at zero it gets a default id and stands for something only on sale. The
    // remaining arguments default to null so that a test names just what it examines.
    Ref<InventoryStoreItemModel> Entry(const char* name, int64_t owned, Ref<ItemWithAmountData> price = nullptr,
                                       Ref<UICustomTagsData> tags = nullptr, Ref<ConsumableData> consumable = nullptr,
                                       Ref<UICustomModelsData> custom = nullptr) {
        return Make<InventoryStoreItemModel>(name, owned > 0 ? EntityId(name) : EntityId(), owned, nullptr,
                                             std::move(custom), std::move(tags), std::move(price), *m_services,
                                             std::move(consumable), nullptr, RarityIdentifier::None);
    }
    // Custom values are carried as text together with a type, so the number is written as a string
    // and marked as an integer. The key must be SortValue, since that is the one the Value
    // criterion is tested against.
    static Ref<UICustomModelsData> SortValue(int value) {
        auto custom = Make<UICustomModelsData>();
        auto key = custom->CustomKeys.emplace_back(Make<UICustomModelData>());
        key->Key = "SortValue";
        key->Value = std::to_string(value);
        key->Type = UIModelType::IntegerModel;
        return custom;
    }

    const EntityId m_me{"me"};
    const EntityId m_bag{"bag"};
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<BraskLocalizationManager> m_localization;
    Ref<IInventoryService> m_inventory;
};

// Sorts four entries that differ in ownership, price, tag and sort value, first while they are
// unbuilt and then after some have been highlighted. Names start with a, b, c and d so that the
// tie-break by name is easy to see in each expected order.
TEST_F(StoreModels, EntriesSortByTheConfiguredCriteriaThenByName) {
    using Type = InventoryStoreSortComparisonData::TypeEnum;
    // Defaults give a plain criterion in its natural direction; the parameter matters to the Tag
    // criterion, which needs to know which tag to look for.
    const auto criterion = [](Type type, bool reverse = false, const char* param = "") {
        auto each = Make<InventoryStoreSortComparisonData>();
        each->Type = type;
        each->ReverseOrder = reverse;
        each->Param = param;
        return each;
    };
    // Sort values -4, 2, none and 7.
    const auto entries = std::vector{Entry("d_sold", 0, Price("crystals", 5), nullptr, nullptr, SortValue(-4)),
                                     Entry("b_owned", 3, nullptr, nullptr, nullptr, SortValue(2)),
                                     Entry("c_sold", 0, Price("crystals", 2), Tags({{"hot", UITagType::Flag}})),
                                     Entry("a_owned", 1, nullptr, nullptr, nullptr, SortValue(7))};
    struct Case {
        std::vector<Ref<InventoryStoreSortComparisonData>> criteria;
        std::vector<std::string> order;
    };
    // Owned entries come first under Owned, and cheaper ones first under Cost with unpriced ones
    // last. Reversing flips the criterion but not the tie-break: reversed Cost gives a and b,
    // still in name order, then d at 5 before c at 2. An entry without a sort value ranks as 0, so
    // Value gives -4, none, 2, 7. Tag puts c first, and the Owned criterion after it then orders
    // the rest as a, b, d.
    const Case cases[] = {
        {{}, {"a_owned", "b_owned", "c_sold", "d_sold"}},
        {{criterion(Type::Owned)}, {"a_owned", "b_owned", "c_sold", "d_sold"}},
        {{criterion(Type::Owned, true)}, {"c_sold", "d_sold", "a_owned", "b_owned"}},
        {{criterion(Type::Cost)}, {"c_sold", "d_sold", "a_owned", "b_owned"}},
        {{criterion(Type::Cost, true)}, {"a_owned", "b_owned", "d_sold", "c_sold"}},
        {{criterion(Type::AmountOwned)}, {"b_owned", "a_owned", "c_sold", "d_sold"}},
        {{criterion(Type::Tag, false, "hot"), criterion(Type::Owned)}, {"c_sold", "a_owned", "b_owned", "d_sold"}},
        {{criterion(Type::Value)}, {"d_sold", "c_sold", "b_owned", "a_owned"}},
        {{criterion(Type::Value, true)}, {"a_owned", "b_owned", "c_sold", "d_sold"}},
        {{criterion(Type::Highlighted)}, {"a_owned", "b_owned", "c_sold", "d_sold"}},
    };
    // Sorts a copy, so each case starts from the same input order. The comparer gives a three-way
    // result, while std::ranges::sort needs a strict less-than, hence the test against zero;
    // accepting equal entries as less would break the sort's contract.
    const auto sortedBy = [&](const std::vector<Ref<InventoryStoreSortComparisonData>>& criteria) {
        const InventoryStoreItemModelComparer comparer(criteria);
        auto sorted = entries;
        std::ranges::sort(sorted, [&](const auto& a, const auto& b) { return comparer.Compare(a, b) < 0; });
        std::vector<std::string> names;
        for (const auto& each : sorted) names.emplace_back(each->Name().Str());
        return names;
    };
    for (const auto& [criteria, order] : cases) EXPECT_EQ(sortedBy(criteria), order) << criteria.size();
    // This has to be checked before the highlighting below, which builds entries and would make it
    // fail for them.
    for (const auto& each : entries) EXPECT_FALSE(each->HasBeenLazilyInitialized()) << "sorting builds no sub-models";

    // Highlighting builds the entries; the sort values then come from their models.
    entries[1]->Highlight();
    entries[2]->Highlight();
    // Removing a highlight that was never set must leave the entry ranked with the plain ones, so
    // d_sold still comes last.
    entries[0]->Unhighlight();
    // The highlighted b and c move ahead of a and d, and inside each pair the name decides. Before
    // any highlight the same criterion gave plain name order.
    EXPECT_EQ(sortedBy({criterion(Type::Highlighted)}),
              (std::vector<std::string>{"b_owned", "c_sold", "a_owned", "d_sold"}));
    // Same order as in the table above, so an entry's sort value must read the same from its
    // definition data and from its built model.
    EXPECT_EQ(sortedBy({criterion(Type::Value)}), (std::vector<std::string>{"d_sold", "c_sold", "b_owned", "a_owned"}));
    // A criterion that the store does not know ends the comparison, before the next one and before the name.
    EXPECT_EQ(
        InventoryStoreItemModelComparer({criterion(Type(99)), criterion(Type::Owned)}).Compare(entries[3], entries[0]),
        0);
}

/// A clock that the test sets.
class SetClock final : public ITimeProvider {
public:
    // The 999 milliseconds are a constant offset that cancels out of any difference: from 1000 to
    // 1003 seconds is 1003999 - 1000999 = 3000 milliseconds. A stretch therefore comes out as
    // exactly the seconds a test added.
    int64_t NowMillis() const override { return Seconds * 1000 + 999; }
    int64_t Seconds = 1000;
};

// Follows one entry through several stretches on screen, each opened by pointing a proxy at the
// entry and closed by pointing it at nothing.
TEST_F(StoreModels, AnEntrysTimeOnScreenIsItsLongestStretchAndCountsTheOneUnderWay) {
    const auto clock = Make<SetClock>();
    // Takes the place of the local clock from the fixture, and does so before the entry is made so
    // that the entry is timed by this one.
    m_services->Register<ITimeProvider>(clock);
    const auto entry = Entry("con_rush_1m", 2);
    const auto row = ProxyModel::Create("Row");  // what a row's binder does to its entry
    // The ten seconds added after the row lets go are time off screen. If they counted, the first
    // stretch of 3 seconds would read as 13.
    const auto show = [&](int64_t seconds) {
        row->ChangeReferencedModel(entry);
        clock->Seconds += seconds;
        row->ChangeReferencedModel(nullptr);
        clock->Seconds += 10;
    };
    show(3);
    show(3);
    EXPECT_EQ(entry->TimeOnScreen(), 3) << "the longest stretch, not the sum";
    // A longer stretch replaces the record of 3, giving 4; adding them up would have given 10.
    show(4);
    EXPECT_EQ(entry->TimeOnScreen(), 4);
    row->ChangeReferencedModel(entry);
    // The row still refers to the entry, so nothing has closed this stretch. Its 6 seconds so far
    // already beat the finished 4, and the reading must include them.
    clock->Seconds += 6;
    EXPECT_EQ(entry->TimeOnScreen(), 6) << "the stretch still under way counts";
}

// Filters work from the tags and name given at construction. The entry owns nothing and has a
// price, which makes it a store entry for the check on IsNew further down.
TEST_F(StoreModels, FiltersAndHighlightsAnswerBeforeTheEntryIsBuilt) {
    const auto entry = Entry("con_rush_1m", 0, Price("crystals", 5), Tags({{"category_time", UITagType::Category}}));
    // The flag chooses the rule: false asks for at least one matching filter, true asks for all of
    // them. An empty list says no in both modes, although a plain "all of nothing" test would say
    // yes.
    InventoryStoreItemFilterList any(false), all(true);
    EXPECT_FALSE(any.IncludesItem(*entry)) << "an empty list includes nothing";
    EXPECT_FALSE(all.IncludesItem(*entry));
    any.AddFilter(Make<InventoryStoreItemTagFilter>("fleet_rush"));
    any.AddFilter(Make<InventoryStoreItemTagFilter>("category_time"));
    all.AddFilter(Make<InventoryStoreItemTagFilter>("category_time"));
    // The entry has the category tag but not this name, so one of the two filters fails and the
    // strict list rejects it. The other list also has one failing filter and still accepts the
    // entry.
    all.AddFilter(Make<InventoryStoreItemNameFilter>("other"));
    EXPECT_TRUE(any.IncludesItem(*entry));
    EXPECT_FALSE(all.IncludesItem(*entry));
    EXPECT_TRUE(InventoryStoreItemNameFilter("con_rush_1m").IncludesItem(*entry));
    EXPECT_TRUE(InventoryStoreItemTagFilter("category_time").IncludesItem(*entry));
    EXPECT_FALSE(InventoryStoreItemTagFilter("fleet_rush").IncludesItem(*entry));

    EXPECT_FALSE(entry->IsHighlighted());
    // The entry carries no custom models here, so the template falls back to the default.
    EXPECT_EQ(entry->UITemplateType(), "default_1x1");
    // Called before the first read of a sub-model, so the times have to survive until the entry's
    // models are built from them.
    entry->UpdateTimes(10, 5, 0, {}, 0);  // granted, never seen: new, but not for a store entry
    entry->Highlight();
    EXPECT_TRUE(entry->IsHighlighted());
    EXPECT_FALSE(entry->TryGetModel<BoolModel>("IsNew")->AsBool());
    EXPECT_EQ(entry->TryGetModel<ItemWithAmountModel>("Cost")->Amount(), 5);
}

// Covers two edges of buying: a price of zero, and a balance that drops after an amount has been
// chosen.
TEST_F(StoreModels, APriceOfNothingBuysNothingAndTheTotalFollowsALoweredAmount) {
    Hold("crystals", 100);
    auto panel = Make<SelectedInventoryItemModel>("Selected", *m_services);
    const auto free = Entry("store_free", 0, Price("crystals", 0));
    panel->SetItemModel(free);
    // Balance divided by price has no answer for a price of 0, so the count must be 0 rather than
    // unlimited, and the chosen quantity follows it to 0.
    EXPECT_EQ(panel->AffordableCount(*free), 0);
    EXPECT_EQ(panel->GetPurchaseQuantity(), 0);

    const auto rush = Entry("store_rush", 0, Price("crystals", 10));
    panel->SetItemModel(rush);
    const auto& amounts = panel->TryGetModel<SoftBoundedNumberModel>("PurchaseAmounts");
    // The upper bound is the number the balance can pay for: 100 crystals at 10 each allow 10.
    EXPECT_EQ(amounts->Max->AsInt(), 10);
    // The selector starts at 1, so five steps lead to 6, and 6 at 10 crystals cost 60.
    for (int i = 0; i < 5; ++i) RaiseAction(amounts, "Increment");
    ASSERT_EQ(panel->GetPurchaseQuantity(), 6);
    EXPECT_EQ(panel->TryGetModel<LongModel>("TotalCost")->Get(), 60);

    Hold("crystals", 35);  // spent elsewhere while the panel is open
    // With 35 crystals only 35 / 10 = 3 whole purchases fit, so the chosen 6 is pulled down to 3.
    // The total has to be worked out again from that lowered amount, giving 30.
    EXPECT_EQ(panel->GetPurchaseQuantity(), 3);
    EXPECT_EQ(panel->TryGetModel<LongModel>("TotalCost")->Get(), 30) << "not the 60 of before";
}

// A multiplier rush shortens the remaining time again with each use, so its savings compound
// instead of adding up.
TEST_F(StoreModels, TheRewardOfSeveralUsesOfARushIsTheTimeItSaves) {
    auto rush = Make<ConsumableData>();
    rush->Type = ConsumableType::Rush;
    rush->Rush = Make<RushConsumableData>();
    // One use leaves half the time and saves 50 percent. Three uses leave 0.5 * 0.5 * 0.5 = 0.125,
    // which saves 87.5 percent; simple addition would claim 150.
    rush->Rush->TimeMultiplier = 0.5f;
    auto panel = Make<SelectedInventoryItemModel>("Selected", *m_services);
    // Owning three caps the uses at three, which is the maximum checked at the end.
    panel->SetItemModel(Entry("con_half", 3, nullptr, nullptr, rush));
    // Looks the model up again on each call, so the text after the two increments is the current
    // one.
    const auto text = [&] { return panel->TryGetModel<StringModel>("RewardAmount")->AsString(); };
    EXPECT_EQ(text(), "50.0");
    const auto& uses = panel->TryGetModel<SoftBoundedNumberModel>("UseAmounts");
    // The use selector starts at 1, so two increments reach all 3 owned uses.
    RaiseAction(uses, "Increment");
    RaiseAction(uses, "Increment");
    EXPECT_EQ(text(), "87.5");
    EXPECT_EQ(panel->TryGetModel<StringModel>("Use")->AsString(), "Use 3");
    EXPECT_EQ(panel->GetMaxUseQuantity(), 3);
}

// Runs one table over the kinds of consumable and over entries that bring their own reward models.
// Each row gives the description id, the reward's name id and the amount shown for a number of
// uses.
TEST_F(StoreModels, WhatOneUseGivesFollowsTheConsumableAndTheEntrysOwnModels) {
    const auto consumable = [](ConsumableType type) {
        auto each = Make<ConsumableData>();
        each->Type = type;
        return each;
    };
    // A reward consumable names a reward definition. With a single item in it, that item's name
    // and amount are shown, so two uses of 100 show 200; with several there is no one name, and
    // the generic text with the number of uses appears.
    auto reward = consumable(ConsumableType::Reward);
    reward->Reward = "reward_account_link";  // 100 crystals
    auto severalRewards = consumable(ConsumableType::Reward);
    severalRewards->Reward = "reward_supply_crate";
    auto timed = consumable(ConsumableType::Rush);
    timed->Rush = Make<RushConsumableData>();
    timed->Rush->AvailableRushTypes = {RushType::BuildingUpgrade};
    // The fraction is dropped, not rounded: 90.9 seconds show as 90, which is 01m30s.
    timed->Rush->TimeReduction = 90.9f;
    // The experience per use arrives as text and has to be parsed before it can be multiplied:
    // "250" with three uses gives 750.
    const auto experience = [&](const char* param) {
        auto each = consumable(ConsumableType::Functional);
        each->Function = Make<FunctionalConsumableData>();
        each->Function->Type = FunctionalConsumableType::CommanderAddXP;
        each->Function->Param = param;
        return each;
    };
    // A buff that lasts an hour, and one that names no duration.
    for (const auto& [name, seconds] : {std::pair("buff_hour", "3600"), std::pair("buff_open", "")}) {
        auto buffTemplate = Make<EntityTemplate>(name);
        auto info = Make<EntitySpecificBuffInfoData>();
        // The duration exists only as an upkeep condition on the buff. Without characters in the
        // text no condition is added, and the panel falls back to the generic description instead
        // of showing a time.
        if (*seconds) {
            auto lasts = info->UpkeepConditions.emplace_back(Make<BuffConditionData>());
            lasts->ConditionId = BuffConditionId::DurationIsWithinXSeconds;
            lasts->Param = seconds;
        }
        // The info is filed under the player kind of buff target, which is where the panel must
        // look for the duration.
        buffTemplate->AddData<BuffDefinitionData>()->EntitySpecificInfo.Set(BuffableEntityType::Player, info);
        // The consumable refers to its buff by name, so the buff must be in the database before
        // the panel resolves it.
        m_database->AddDefinition(name, buffTemplate);
    }
    const auto buffing = [&](const char* buff) {
        auto each = consumable(ConsumableType::Buff);
        each->Buff = buff;
        return each;
    };
    // Creates typed key and value pairs of the kind an entry can bring along. The tie assigns key,
    // value and type together in the order of the tuple.
    const auto custom = [](std::initializer_list<std::tuple<const char*, const char*, UIModelType>> keys) {
        auto models = Make<UICustomModelsData>();
        for (const auto& [key, value, type] : keys) {
            auto each = models->CustomKeys.emplace_back(Make<UICustomModelData>());
            std::tie(each->Key, each->Value, each->Type) = std::tuple(key, value, type);
        }
        return models;
    };
    struct Case {
        const char* what;
        Ref<ConsumableData> consumable;
        Ref<UICustomModelsData> custom;
        int uses;
        std::string description, name, amount;
    };
    // An entry's own size is multiplied by the uses and grouped: 1500 * 2 shows as 3,000. Its own
    // time is multiplied as well, 60 * 2 = 120 seconds or 02m, and is shown in preference to the
    // size when both are present.
    const Case cases[] = {
        {"no consumable: the uses themselves", nullptr, nullptr, 1, "txt_store_use_desc_generic", "", "1"},
        {"one rewarded item", reward, nullptr, 2, "txt_store_use_desc_reward_con", "txt_crystals_name", "200"},
        {"several rewarded items", severalRewards, nullptr, 1, "txt_store_use_desc_generic", "", "1"},
        {"a rush of whole seconds", timed, nullptr, 1, "txt_store_use_desc_timer_con", "", "01m30s"},
        {"commander experience", experience("250"), nullptr, 3, "txt_store_use_desc_add_commander_xp",
         "txt_commanders_experience_label", "750"},
        {"a buff of an hour", buffing("buff_hour"), nullptr, 1, "txt_store_use_desc_buff_con", "", "01h"},
        {"a buff without a duration", buffing("buff_open"), nullptr, 1, "txt_store_use_desc_generic", "", "1"},
        {"the entry's own size, grouped", nullptr,
         custom({{"RewardDescription", "txt_own", UIModelType::StringModel},
                 {"RewardSize", "1500", UIModelType::LongModel}}),
         2, "txt_own", "", "3,000"},
        {"the entry's time wins over its size", nullptr,
         custom({{"RewardSize", "1500", UIModelType::LongModel}, {"RewardTime", "60", UIModelType::IntegerModel}}), 2,
         "txt_store_use_desc_generic", "", "02m"},
    };
    // Each row gets a new panel, so no chosen amount carries over from the row before.
    for (const auto& [what, each, models, uses, description, name, amount] : cases) {
        auto panel = Make<SelectedInventoryItemModel>("Selected", *m_services);
        // Five are owned, which leaves room for the three uses that the largest row asks for.
        panel->SetItemModel(Make<InventoryStoreItemModel>("con_x", EntityId("con_x"), 5, nullptr, models, nullptr,
                                                          nullptr, *m_services, each, nullptr, RarityIdentifier::None));
        // Counts from 1 because the selector already stands at one use; a row with uses of 1
        // raises no action.
        for (int i = 1; i < uses; ++i)
            RaiseAction(panel->TryGetModel<SoftBoundedNumberModel>("UseAmounts"), "Increment");
        EXPECT_EQ(panel->TryGetModel<StringModel>("RewardDescription")->AsString(), description) << what;
        EXPECT_EQ(panel->TryGetModel<StringModel>("RewardName")->AsString(), name) << what;
        EXPECT_EQ(panel->TryGetModel<StringModel>("RewardAmount")->AsString(), amount) << what;
    }

    auto panel = Make<SelectedInventoryItemModel>("Selected", *m_services);
    // A parameter of "25x" is not a whole number and must be refused, not read as 25. The error
    // comes out of SetItemModel itself and names the entry. The matcher runs the call, so it is
    // wrapped in a lambda.
    EXPECT_THAT([&] { panel->SetItemModel(Entry("con_broken", 1, nullptr, nullptr, experience("25x"))); },
                testing::ThrowsMessage<Error>(testing::HasSubstr("Failed to find item: con_broken")));
}

// First checks how text ids inside a credits line are replaced, then how the credits text is split
// into lines and each line is given a type.
TEST_F(StoreModels, CreditsReplaceWholeIdsFromTheEndAndClassifyTheirLines) {
    // Replacing txt_a wherever it occurs would turn txt_ab into "Alphab". Going by whole ids gives
    // Beta there and Alpha for the other two, with the separator left untouched.
    EXPECT_EQ(CreditsMenuDataProvider::LocalizeTxtStrings("txt_ab and txt_a|txt_a", m_localization.Get()),
              "Beta and Alpha|Alpha")
        << "an id that begins a longer one does not rewrite it";
    // An id with no text stays as it is, whereas a missing localization manager gives an empty
    // result.
    EXPECT_EQ(CreditsMenuDataProvider::LocalizeTxtStrings("txt_unknown", m_localization.Get()), "txt_unknown");
    EXPECT_EQ(CreditsMenuDataProvider::LocalizeTxtStrings("txt_a", nullptr), "");

    auto credits = Make<DeveloperCreditsModel>();
    // Mixes three line endings on purpose. The pair \r\n is a single break, otherwise a blank
    // paragraph would follow the header, and a lone \r also ends a line. The final \n leaves an
    // empty last line, which is the sixth entry and counts as a paragraph.
    credits->SetCreditsText("##Team\r\nAda|Design|dominion\nBo|Art|commonwealth\rCy|Code\nThanks\n");
    using enum CreditsMenuListEntryType;
    std::vector<CreditsMenuListEntryType> types;
    for (const auto& entry : credits->Entries()) types.push_back(entry.type);
    // A separator alone makes a line an Item, so "Cy|Code" is one even though it lacks the third
    // field.
    EXPECT_THAT(types, ElementsAre(Header, Item, Item, Item, Paragraph, Paragraph));
    const auto& list = credits->CreditsList();
    // Only the first # marks the header; the second stays part of its text.
    EXPECT_EQ(list->Item(0)->TryGetModel<StringModel>("Header")->AsString(), "#Team");
    EXPECT_EQ(list->Item(1)->TryGetModel<StringModel>("Name")->AsString(), "Ada");
    EXPECT_EQ(list->Item(1)->TryGetModel<StringModel>("Role")->AsString(), "Design");
    // The third field is a code that is turned into a display name: dominion gains a capital
    // letter, while commonwealth shows as a different word, Insurgency.
    EXPECT_EQ(list->Item(1)->TryGetModel<StringModel>("Id")->AsString(), "Dominion");
    EXPECT_EQ(list->Item(2)->TryGetModel<StringModel>("Id")->AsString(), "Insurgency");
    EXPECT_EQ(list->Item(3)->TryGetModel<StringModel>("Name")->AsString(), "") << "two fields are not a person";
}

// Covers two sources of loading text: download figures pushed in by a call, and an activity string
// taken from the status service.
TEST_F(StoreModels, TheLoadingScreensFollowTheDownloadsAndTheBootStepsActivity) {
    // Supplies the suffixes for shortened numbers, which the byte counts below need.
    m_localization->LocalizedTextTable().AddTable({{"txt_count_million", "M"}, {"txt_count_thousand", "K"}});
    auto downloads = Make<DLCDataModel>("DLCModel", *m_services);
    // Reads through the primitive base type, so number and text models can both be compared as
    // strings.
    const auto text = [&](const char* key) { return downloads->TryGetModel<PrimitiveModel>(key)->AsString(); };
    EXPECT_EQ(text("DownloadFileCount"), "0") << "nothing queued yet";
    EXPECT_EQ(text("DownloadRemaining"), "");
    // The 999 bytes stay below a thousand and show in full, while the remaining amount is
    // shortened with the M suffix. The progress is the given 0.25 and is not derived from the
    // bytes, whose ratio would be about 0.0004.
    downloads->UpdateData({.Count = 3, .DownloadedBytes = 999, .RequestedBytes = 2'500'000, .Progress = 0.25f});
    EXPECT_EQ(text("DownloadFileCount"), "3");
    EXPECT_EQ(text("DownloadCompleted"), "999");
    EXPECT_EQ(text("DownloadRemaining"), "2.5M");
    EXPECT_FLOAT_EQ(downloads->TryGetModel<BoundedNumberModel>("DownloadProgress")->AsFloat(), 0.25f);

    const auto status = m_services->Register<ISystemStatusService>(Make<SystemStatusService>());
    // Set before the provider is initialized, so the first reading proves that it picks up the
    // current state and does not wait for a change.
    status->SetActivityState("Loading definitions");
    auto system = Make<SystemDataProvider>();
    system->Initialize(*m_services);
    const auto activity = [&] {
        return system->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey("System.ActivityState"))->AsString();
    };
    EXPECT_EQ(activity(), "Loading definitions") << "the step under way as the screen opens";
    // Changes after initialization, including the change to idle, must reach the same provider
    // without setting it up again.
    status->SetActivityState("Validating DLC");
    EXPECT_EQ(activity(), "Validating DLC");
    status->SetActivityState("");
    EXPECT_EQ(activity(), "") << "idle";
    system->Dispose();
}

// The list keeps two collections: all rewards, and the leading ones that fit on the card. ShowMore
// tells whether the second is shorter than the first.
TEST_F(StoreModels, RewardListsShowTheFirstFewAndSayWhetherThereAreMore) {
    auto list = Make<RewardListModel>("Rewards", *m_services);
    // A contribution above zero becomes one more entry after the items, so four items with a
    // contribution of 5 make five entries.
    const auto rewards = [](std::vector<const char*> items, int contribution) {
        auto reward = Make<RewardDefinitionData>();
        for (const char* item : items) reward->Rewards.push_back(Price(item, 10));
        reward->Contribution = contribution;
        return reward;
    };
    struct Case {
        Ref<RewardDefinitionData> reward;
        int all, visible;
        bool showMore;
    };
    // The edge lies at four entries: three items plus a contribution just fit and need no
    // ShowMore, while four items plus a contribution are five and do.
    const Case cases[] = {
        {rewards({"credits", "ferralloy", "chromium", "polymerite", "xenthar_gas", "crystals"}, 0), 6, 4, true},
        {rewards({"credits", "ferralloy", "chromium", "polymerite"}, 5), 5, 4, true},
        {rewards({"credits", "ferralloy", "chromium"}, 5), 4, 4, false},
        {rewards({"credits"}, 0), 1, 1, false},
    };
    // The same list is filled again for each row, so a new reward has to replace the old one.
    // Entries left over from the first six would break the next row's count.
    for (const auto& [reward, all, visible, showMore] : cases) {
        list->SetRewardData(*reward, {});
        EXPECT_EQ(list->List()->Count(), all);
        EXPECT_EQ(list->Visible()->Count(), visible);
        EXPECT_EQ(list->TryGetModel<BoolModel>("ShowMore")->AsBool(), showMore);
    }

    // A configuration that leaves the count out shows as many as none does.
    auto config = Make<EntityTemplate>("operations_config");
    const auto counts = config->AddData<OperationsConfigDefinitionData>();
    counts->MaxInProgress.Set(OperationType::Standard, 1);
    counts->NumRewardsInList = UnsetInt;  // as the loader reads a count the table leaves out
    m_database->AddDefinition("operations_config", config);
    // Built after the config is in the database, unlike the list above, so that its limit comes
    // from a config whose count is unset. Taken literally, the unset marker would not give the
    // four entries expected here.
    const auto configured = Make<RewardListModel>("Rewards", *m_services);
    configured->SetRewardData(*cases[0].reward, {});
    EXPECT_EQ(configured->Visible()->Count(), 4);

    // An unknown item must neither stop the list nor drop out of it, because the known pack after
    // it is expected at index 1.
    list->SetRewardData(*rewards({"no_such_item", "con_supply_crate"}, 0), {});
    const auto missing = list->List()->Item(0);
    EXPECT_EQ(missing->TryGetModel<LongModel>("Count")->Get(), 10) << "a missing template still counts";
    const auto pack = list->List()->Item(1);
    EXPECT_TRUE(pack->TryGetModel<BoolModel>("HasQuantity")->AsBool());
    // Quantity tells what one pack holds, apart from the Count of 10 packs being given.
    EXPECT_EQ(pack->TryGetModel<LongModel>("Quantity")->Get(), 2000);
    list->Clear();
    // Neither count can be negative, so a sum of 0 proves that both collections were emptied.
    EXPECT_EQ(list->List()->Count() + list->Visible()->Count(), 0);
}

// The category bar's provider: every store category of the definitions, in their order, with its name's text id.
TEST_F(StoreModels, TheCategoryListHoldsEveryStoreCategoryOfTheDefinitionsInTheirOrder) {
    // Registered before the provider is initialized with this context.
    m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    // Sets up a new provider on each call, so the second call reads the definitions added in
    // between. It returns the text ids as stored, not the localized words.
    const auto names = [&] {
        auto provider = Make<StoreCategoryDataProvider>();
        provider->Initialize(*m_services);
        std::vector<String> shown;
        const auto list =
            provider->TryGetModel<ModelBase>("StoreCategories")->TryGetModel<ListModelCollection>("ItemList");
        for (const auto& item : list->GetIndexedModels())
            shown.push_back(
                item->TryGetModel<ModelBase>("DisplayData")->TryGetModel<PrimitiveModel>("Name")->AsString());
        provider->Dispose();
        return shown;
    };
    auto expected = names();
    EXPECT_THAT(expected, ElementsAre("txt_category_resources_name", "txt_category_time_name",
                                      "txt_category_fleets_name", "txt_category_misc_name"))
        << "the starter definitions' four";
    // Both the names and the texts are added against alphabetical order, so a list that sorted its
    // categories would fail the comparison.
    for (const auto& [name, text] : {std::pair{"cat_ships", "txt_ab"}, {"cat_crates", "txt_a"}}) {
        auto category = Make<EntityTemplate>(name);
        auto fields = Make<UIDisplayFieldsData>();
        fields->DisplayName = text;
        category->AddData<StoreCategoryDefinitionData>()->UIDisplayFields = fields;
        m_database->AddDefinition(name, category);
    }
    // This template has no store category data, and that data is what makes a definition a
    // category.
    m_database->AddDefinition("not_a_category", Make<EntityTemplate>("not_a_category"));
    expected.insert(expected.end(), {String("txt_ab"), String("txt_a")});
    EXPECT_EQ(names(), expected) << "those added come after, in their order, and a template of another kind is none";
}

/// Knows only "goto://" links.
class GotoLinksOnly final : public INavigationFlowService {
public:
    // The flow methods do nothing, as the models under test are asked only about link data.
    void Goto(const String&) override {}
    void CancelFlows(bool) override {}
    bool IsInFlow() const override { return false; }
    Ref<IFlow> BuildGotoFlow(std::string_view) override { return nullptr; }
    // Gives three different answers: an internal link for goto, an external one for https, and no
    // data at all for anything else. The caller must keep "no data" apart from a link known to be
    // external.
    std::optional<NavigationLinkData> GetLinkData(std::string_view link) const override {
        if (link.starts_with("goto://")) return NavigationLinkData{.isExternal = false};
        if (link.starts_with("https://")) return NavigationLinkData{.isExternal = true};
        return std::nullopt;
    }
};

TEST_F(StoreModels, AnInterstitialLinkOfAnUnknownKindIsNotAnOutsideOne) {
    m_services->Register<INavigationFlowService>(Make<GotoLinksOnly>());
    // Makes a new item and model for each address, so the answers do not influence one another.
    const auto external = [&](const char* url) {
        auto item = Make<InterstitialItem>("id", nullptr, "source", std::nullopt, url,
                                           Make<CommonInterstitialDisplayData>(), "prefab", "background");
        return Make<InterstitialDataModel>(item, *m_services)->TryGetModel<BoolModel>("IsExternalLink")->AsBool();
    };
    EXPECT_TRUE(external("https://example.org/news"));
    EXPECT_FALSE(external("goto://base/DefaultBase"));
    // The service has no data for this link, and the model must read that as not external.
    EXPECT_FALSE(external("weird://thing"));
    EXPECT_FALSE(external(""));
}

TEST_F(StoreModels, AStandardMessageIsLocalAndShowsItsTextureWhereAFreeFormOneShowsItsPrefab) {
    m_services->Register<INavigationFlowService>(Make<GotoLinksOnly>());
    // Holds the two parts of a standard message's render data: the address of its picture and the
    // fields of its text.
    const Json render = {{"asset", "https://example.com/a.png"}, {"data", {{"title", "Standard"}}}};
    const auto standard = Make<InterstitialDataModel>(
        Make<MobileStandardMessage>(Json{{"actionid", "std"}, {"render", render}}, nullptr, "interstitials"),
        *m_services);
    const auto freeForm = Make<InterstitialDataModel>(
        Make<InterstitialItem>("id", nullptr, "source", std::nullopt, "", Make<CommonInterstitialDisplayData>(),
                               "prefab_offer", "background"),
        *m_services);
    // A message built from JSON counts as local, while the plain interstitial item below does not.
    EXPECT_TRUE(standard->TryGetModel<BoolModel>("IsLocal")->AsBool());
    // A model that does not apply is absent rather than empty, so the two kinds can be told apart
    // by which of Texture and Prefab exists.
    EXPECT_TRUE(standard->TryGetModel<StringModel>("Texture"));
    EXPECT_FALSE(standard->TryGetModel<StringModel>("Prefab"));
    EXPECT_FALSE(freeForm->TryGetModel<BoolModel>("IsLocal")->AsBool());
    EXPECT_EQ(freeForm->TryGetModel<StringModel>("Prefab")->AsString(), "prefab_offer");
    EXPECT_FALSE(freeForm->TryGetModel<StringModel>("Texture"));
}

TEST_F(StoreModels, AnEntryIsConsumableExactlyWhenItHasAConsumableDefinition) {
    for (const bool consumable : {false, true}) {
        // The definition passed in has no fields set, so its mere presence decides the answer.
        // Name and owned count are the same in both rounds.
        const auto entry = Entry("con_rush_1m", 1, nullptr, nullptr, consumable ? Make<ConsumableData>() : nullptr);
        EXPECT_EQ(entry->TryGetModel<BoolModel>("IsConsumable")->AsBool(), consumable);
    }
}

// The price and the rarity show only on an entry that has them, a rarity only where the game knows it.
TEST_F(StoreModels, AnEntryShowsAPriceAndARarityOnlyWhereItHasThem) {
    // The service has to be registered and initialized before an entry can look its rarity up.
    m_services->Register<IRarityService>(Make<RarityService>(*m_services))->Initialize();
    // The last row names a known set with a rarity that it does not contain. That must behave like
    // no rarity, not like a rarity without data.
    const struct {
        bool priced;
        RarityIdentifier rarity;
        bool hasRarity;
    } cases[] = {{true, {"ordered_rarity_set_materials", "rarity_rare"}, true},
                 {false, RarityIdentifier::None, false},
                 {false, {"ordered_rarity_set_materials", "rarity_unheard_of"}, false}};
    for (const auto& [priced, rarity, hasRarity] : cases) {
        const auto entry = Make<InventoryStoreItemModel>("mat_alloy", EntityId(), 0, nullptr, nullptr, nullptr,
                                                         priced ? Price("crystals", 5) : nullptr, *m_services, nullptr,
                                                         nullptr, rarity);
        EXPECT_EQ(entry->TryGetModel<BoolModel>("HasCost")->AsBool(), priced) << rarity.Rarity;
        EXPECT_EQ(entry->TryGetModel<BoolModel>("HasRarity")->AsBool(), hasRarity) << rarity.Rarity;
        // The Rarity proxy exists on each entry; what differs is whether it refers to a model, so
        // a caller must test the reference and not the proxy.
        EXPECT_EQ(entry->TryGetModel<ProxyModel>("Rarity")->ReferencedModel() != nullptr, hasRarity) << rarity.Rarity;
    }
}

// Covers the optional parts of an offer: its expiry, its real-money price and its custom values.
// Each is missing from the model when the offer does not have it.
TEST_F(StoreModels, AnOffersEndIsItsWholeSecondsLeftAtTheStartOfItsCountdown) {
    auto item = Make<EntityTemplate>("store_item_offer");
    item->AddData(Make<StoreItemDefinitionData>());
    auto offerTemplate = Make<EntityTemplate>("offer_template");
    offerTemplate->AddData(Make<OfferDefinitionData>());
    const auto container = Make<StoreItemContainer>(item, offerTemplate, nullptr, nullptr, nullptr);
    // Read once, so that all the expiry times below are measured from the same moment.
    const DateTime now = ServerTimeUtil::Instance().ServerTime();
    struct Case {
        double secondsLeft;
        int64_t shown;
    };
    // Fractions are cut off, so 90.7 seconds show as 90. An offer with 0.4 seconds left shows 0
    // yet still has an expiry, which keeps it apart from an endless one.
    for (const auto& c : {Case{90.7, 90}, Case{3600, 3600}, Case{0.4, 0}}) {
        const auto offer = Make<OfferDataModel>(
            Make<Offer>(container, now + TimeSpan::FromSeconds(c.secondsLeft), nullptr, "id", "source"), *m_services,
            "Offer");
        EXPECT_TRUE(offer->TryGetModel<BoolModel>("HasExpiry")->AsBool());
        EXPECT_EQ(offer->TryGetModel<LongModel>("ExpirySeconds")->Get(), c.shown) << c.secondsLeft;
    }
    const auto endless =
        Make<OfferDataModel>(Make<Offer>(container, std::nullopt, nullptr, "id", "source"), *m_services, "Offer");
    EXPECT_FALSE(endless->TryGetModel<BoolModel>("HasExpiry")->AsBool());
    // There is no number that could be mistaken for an expired countdown: without an end the model
    // itself is absent.
    EXPECT_FALSE(endless->TryGetModel<LongModel>("ExpirySeconds"));

    // Only an item sold for real money shows the platform's price, which is empty until its catalogue has come.
    EXPECT_FALSE(endless->TryGetModel<ModelBase>("MTX"));
    // The third argument is the real-money item, which the first container left null. Its presence
    // alone makes the MTX part appear.
    const auto forMoney =
        Make<StoreItemContainer>(item, offerTemplate, Make<EntityTemplate>("mtx_item"), nullptr, nullptr);
    const auto sold =
        Make<OfferDataModel>(Make<Offer>(forMoney, std::nullopt, nullptr, "id", "source"), *m_services, "Offer");
    EXPECT_EQ(sold->TryGetModel<StringModel>(*UIDataKey::CreateDataKey("MTX.MTXPrice"))->AsString(), "");

    // The offer's own named values show under "Custom".
    auto badge = Make<UICustomModelData>();
    badge->Key = "Badge";
    badge->Value = "hot";
    badge->Type = UIModelType::StringModel;
    auto custom = Make<UIModelData>();
    custom->UICustomModels = Make<UICustomModelsData>();
    custom->UICustomModels->CustomKeys = {badge};
    auto dressed = Make<EntityTemplate>("offer_dressed");
    // The offer template carries the custom values as a second data component beside its offer
    // definition.
    dressed->AddData(Make<OfferDefinitionData>());
    dressed->AddData(custom);
    const auto shown =
        Make<OfferDataModel>(Make<Offer>(Make<StoreItemContainer>(item, dressed, nullptr, nullptr, nullptr),
                                         std::nullopt, nullptr, "id", "source"),
                             *m_services, "Offer");
    // Asserted before it is read, because a missing key gives a null model. The dotted key walks
    // from the Custom model to its Badge.
    const auto value = shown->TryGetModel<StringModel>(*UIDataKey::CreateDataKey("Custom.Badge"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->AsString(), "hot");
    EXPECT_FALSE(endless->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey("Custom.Badge")));
}

// An offer's reward shows the multiplier of its display, and 0 where the display leaves it out or is missing.
TEST_F(StoreModels, AnOffersRewardShowsItsMultiplierAndZeroWhereItsDisplayLeavesItOut) {
    // Separates three inputs: a display with a number, a display whose number is the unset marker,
    // and no display at all. The last two must both show 0, so the marker value itself never
    // reaches the screen.
    const auto shown = [](std::optional<int32_t> multiplier) {
        RewardWithDisplayData reward;
        if (multiplier) {
            reward.OfferRewardDisplay = Make<OfferRewardDisplayData>();
            reward.OfferRewardDisplay->MultiplierAmount = *multiplier;
        }
        return Make<OfferItemDataModel>(reward)->TryGetModel<IntModel>("Multiplier")->AsInt();
    };
    EXPECT_EQ(shown(3), 3);
    EXPECT_EQ(shown(UnsetInt), 0) << "left out";
    EXPECT_EQ(shown(std::nullopt), 0) << "no display";
}

/// Answers every rule with the same items, and notes the rule values it was handed.
class FixedDynamicRewards final : public IDynamicAmountService {
public:
    float EvaluateRule(const String&) const override { return 0; }
    float ProcessRule(const String&) override { return 0; }
    void RemoveProcessRule(const String&) override {}
    void RemoveProcessRules(const std::vector<String>&) override {}
    int64_t GetAmount(const DynamicAmountData&, const CachedDynamicRules&) const override { return 0; }
    // Records how many rules came in and the value cached for one named rule. The fallback of -1
    // would show up in the record if the cached values were not passed on.
    std::vector<Ref<ItemWithAmountData>> GetRewards(const std::vector<Ref<DynamicRuleRewardsData>>& data,
                                                    const CachedDynamicRules& cached) const override {
        Asked.push_back({CountOf(data), cached.GetOrDefault("rule_base_level", -1)});
        return Items;
    }
    Ref<DynamicRuleData> GetRuleData(const String&) const override { return nullptr; }

    std::vector<Ref<ItemWithAmountData>> Items;
    // Mutable because GetRewards is const in the interface and still has to note its calls.
    mutable std::vector<std::pair<int, float>> Asked;
};

TEST_F(StoreModels, DynamicRewardsComeBetweenTheFixedOnesAndTheContributionAndTheConfigSetsHowManyShow) {
    // Register hands back the object in its own type, so the test can fill Items and read Asked on
    // the very service the list will call.
    const auto dynamic = m_services->Register<IDynamicAmountService>(Make<FixedDynamicRewards>());
    dynamic->Items = {Price("chromium", 7), Price("polymerite", 8)};
    auto config = Make<EntityTemplate>("operations_config");
    // A limit of 3 differs from the four shown without a configured count, so the result proves
    // that the config is read.
    config->AddData<OperationsConfigDefinitionData>()->NumRewardsInList = 3;
    m_database->AddDefinition("operations_config", config);
    auto list = Make<RewardListModel>("Rewards", *m_services);

    auto reward = Make<RewardDefinitionData>();
    reward->Rewards = {Price("credits", 10), Price("ferralloy", 20)};
    reward->DynamicRewards = {Make<DynamicRuleRewardsData>()};
    reward->Contribution = 30;
    list->SetRewardData(*reward, {{"rule_base_level", 0.5f}});
    const auto counts = [](const Ref<ListModelCollection>& entries) {
        std::vector<int64_t> amounts;
        for (int i = 0; i < entries->Count(); ++i) {
            amounts.push_back(entries->Item(i)->TryGetModel<PrimitiveModel>("Count")->AsLong());
        }
        return amounts;
    };
    // The fixed rewards 10 and 20 come first, then the dynamic 7 and 8, then the contribution of
    // 30. The limit of 3 counts across these groups, so one dynamic reward still makes it onto the
    // card.
    EXPECT_THAT(counts(list->List()), ElementsAre(10, 20, 7, 8, 30));
    EXPECT_THAT(counts(list->Visible()), ElementsAre(10, 20, 7)) << "as many as the config says";
    EXPECT_TRUE(list->TryGetModel<BoolModel>("ShowMore")->AsBool());
    ASSERT_EQ(dynamic->Asked.size(), 1u);
    EXPECT_EQ(dynamic->Asked[0], std::pair(1, 0.5f)) << "the rules and their values as the card keeps them";

    // Without rules the service must not be called again, so the record stays at one entry. The
    // three entries left match the limit of 3 exactly, and ShowMore turns off.
    reward->DynamicRewards.clear();
    list->SetRewardData(*reward, {});
    EXPECT_EQ(dynamic->Asked.size(), 1u) << "no rules, no question";
    EXPECT_THAT(counts(list->List()), ElementsAre(10, 20, 30));
    EXPECT_FALSE(list->TryGetModel<BoolModel>("ShowMore")->AsBool());
    list->Dispose();
}

// A pack's quantity is how much its contents give, and it is worth showing only from two upwards.
TEST_F(StoreModels, ARewardPackShowsItsQuantityOnlyWhenItHoldsTwoOrMore) {
    // Adds two linked definitions: the reward under the name with rwd_ in front, and the
    // consumable item that refers to it by that id. Both must exist before the entry is made.
    const auto pack = [&](const char* name, std::vector<Ref<ItemWithAmountData>> contents) {
        auto reward = Make<EntityTemplate>(String("rwd_") + name);
        reward->AddData<RewardDefinitionData>()->Rewards = std::move(contents);
        m_database->AddDefinition(reward->Name(), reward);
        auto item = Make<EntityTemplate>(name);
        auto data = item->AddData<ItemDefinitionData>();
        data->ItemType = ItemType::Consumable;
        data->Consumable = Make<ConsumableData>();
        data->Consumable->Type = ConsumableType::Reward;
        data->Consumable->Reward = String("rwd_") + name;
        m_database->AddDefinition(name, item);
    };
    pack("con_single", {Price("credits", 1)});
    // The quantity comes from the first reward alone: 10, not the second one's 99 and not the sum
    // of 109.
    pack("con_ten", {Price("credits", 10), Price("ferralloy", 99)});
    pack("con_empty", {});
    const struct {
        const char* Item;
        bool HasQuantity;
        int64_t Quantity;
    } cases[] = {{"con_single", false, 1}, {"con_ten", true, 10}, {"con_empty", false, 0}, {"credits", false, 1}};
    for (const auto& c : cases) {
        // Three of each item are granted, and Count stays 3 in each row. Quantity is not
        // multiplied by it, so con_ten shows 10 and not 30.
        const auto entry = RewardItemModel::CreateRegularRewardItemModel("", *Price(c.Item, 3), *m_database);
        EXPECT_EQ(entry->TryGetModel<BoolModel>("HasQuantity")->AsBool(), c.HasQuantity) << c.Item;
        EXPECT_EQ(entry->TryGetModel<LongModel>("Quantity")->Get(), c.Quantity) << c.Item;
        EXPECT_EQ(entry->TryGetModel<LongModel>("Count")->Get(), 3) << c.Item;
        entry->Dispose();
    }
}

}  // namespace
}  // namespace Brask
