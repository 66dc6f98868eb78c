/*
 * Checks how a flagship's mod slots are laid out, counted, changed and torn down by the slot
 * container and its per-type rows. The fixture registers one flagship, two buffs and three mods; a
 * test then builds a summary of equipped mods, hands it to the container through SetData, and
 * reads the rows back as plain strings. Removals go straight to a row model, and their effect is
 * read through the container again. The last test adds player and inventory services, so that
 * owned items can change what a slot reports.
 */
#include "components/definitions/items.h"
#include "components/definitions/units.h"
#include "components/messages/fleets.h"
#include "components/messages/inventory.h"
#include "components/messages/players.h"
#include "screens/fleet/fleet_test_fixture.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/fleet/flagship_mod_slots_model.h"
#include "screens/shared/fleet/unit_modification_model.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/player/local_player_service.h"

namespace Brask {
namespace {

using Type = UnitModificationType;

class FlagshipModSlots : public FleetModelsFixture {
protected:
    FlagshipModSlots() {
        m_localization->LocalizedTextTable().AddTable({{"txt_ui_unit_mod_type_armament", "Armament"},
                                                       {"txt_ui_unit_mod_type_hull", "Hull"},
                                                       {"txt_ui_unit_mod_type_auxiliary", "Auxiliary"}});
        // Two armament slots and one hull slot are unlocked, and auxiliary has no entry. As the
        // tests expect three slots per row, armament ends in one locked slot, hull in two, and
        // auxiliary is locked throughout; the total of unlocked slots is 2 + 1 = 3.
        auto flagship = AddTemplate("flagship_mk1")->AddData<FlagshipDefinitionData>();
        flagship->Slots = Make<FlagshipSlotsData>();
        flagship->Slots->ModSlots = {{Type::Armament, 2}, {Type::Hull, 1}};
        AddPercentBuff("buff_damage", GlobalStatModifierId::Damage, 0.1f);
        AddPercentBuff("buff_mining", GlobalStatModifierId::MiningSpeed, 0.2f);
        AddMod("mod_a", Type::Armament, "buff_damage");
        AddMod("mod_b", Type::Armament, "buff_mining");
        // Shares its buff with mod_b on purpose of type only: the hull mod differs in slot type,
        // which lets a test count one buff coming from two mods.
        AddMod("mod_h", Type::Hull, "buff_mining");
    }

    // The template name given here is the string that summaries, rows and removals use to refer to
    // the mod.
    void AddMod(const String& name, Type type, const String& buff) {
        auto modification = Make<UnitModificationData>();
        modification->Type = type;
        modification->Buffs = {buff};
        auto item = AddTemplate(name)->AddData<ItemDefinitionData>();
        item->ItemType = ItemType::UnitModification;
        item->UnitModification = modification;
    }
    // Slots are pushed in the order of the list, which matters when more mods are given than are
    // unlocked. An empty list still yields a summary, unlike null, which clears the container.
    static Ref<FlagshipSummaryData> Summary(std::vector<std::pair<const char*, Type>> mods) {
        auto summary = Make<FlagshipSummaryData>();
        summary->FlagshipDefinitionTemplate = "flagship_mk1";
        for (const auto& [mod, type] : mods) {
            auto slot = Make<ModSlotSummaryData>();
            slot->EquippedMod = mod;
            slot->ModSlotType = type;
            summary->ModSlotSummaries.push_back(slot);
        }
        return summary;
    }
    /// Each slot of a row as "locked", "empty" or its mod.
    static std::vector<String> Row(FlagshipModSlotsContainerModel& container, Type type) {
        // The row is used without a null check, so call this only while the container holds a row
        // for the type, not after SetData(nullptr).
        const auto slots =
            container.TryGetModel<FlagshipModSlotsModel>(FlagshipModSlotsContainerModel::GetModSlotsTypeKey(type));
        std::vector<String> row;
        const auto list = slots->TryGetModel<ListModelCollection>("FlagshipMods");
        for (int i = 0; i < list->Count(); ++i) {
            const auto slot = list->Item(i).CastTo<UnitModificationModel>();
            // Locked is asked first, so a slot that is both locked and empty reads as "locked".
            row.push_back(slot->IsLocked()  ? String("locked")
                          : slot->IsEmpty() ? String("empty")
                                            : slot->GetDefinitionName());
        }
        return row;
    }
    static int Total(ModelBase& model, std::string_view key) { return model.TryGetModel<IntModel>(key)->Get(); }
};

TEST_F(FlagshipModSlots, RowsShowUnlockedFilledAndLockedSlotsAndTheTotalsAddUp) {
    auto container = Make<FlagshipModSlotsContainerModel>(*m_services, "ModSlots");
    for (int pass = 0; pass < 2; ++pass) {  // The same summary twice gives the same rows.
        container->SetData(Summary({{"mod_a", Type::Armament}}));
        EXPECT_EQ(Row(*container, Type::Armament), (std::vector<String>{"mod_a", "empty", "locked"}));
        EXPECT_EQ(Row(*container, Type::Hull), (std::vector<String>{"empty", "locked", "locked"}));
        EXPECT_EQ(Row(*container, Type::Auxiliary), (std::vector<String>{"locked", "locked", "locked"}));
        // Three slots are unlocked and mod_a fills one, leaving 3 - 1 = 2 free; locked slots count
        // in none of the totals.
        EXPECT_EQ(Total(*container, "ModSlotsFree"), 2);
        EXPECT_EQ(Total(*container, "ModSlotsUsed"), 1);
        EXPECT_EQ(Total(*container, "ModSlotsTotal"), 3);
    }
    // This reference is kept across the later SetData calls, so the checks on it also rely on the
    // container refilling the same row rather than replacing it.
    const auto armament = container->ModSlotModels().At(Type::Armament);
    EXPECT_EQ(armament->TryGetModel<StringModel>("ModType")->AsString(), "Armament");
    EXPECT_EQ(armament->TryGetModel<ListModelCollection>("EquippedFlagshipMods")->Count(), 1);

    // A mod beyond the unlocked slots is not shown.
    container->SetData(Summary(
        {{"mod_a", Type::Armament}, {"mod_b", Type::Armament}, {"mod_a", Type::Armament}, {"mod_h", Type::Hull}}));
    EXPECT_EQ(Row(*container, Type::Armament), (std::vector<String>{"mod_a", "mod_b", "locked"}));
    EXPECT_EQ(armament->GetSlotsFree(), 0);
    const auto buffs = container->GetAggregateBuffSetModel();
    // One buff each from mod_a, mod_b and mod_h. The surplus mod_a adds nothing, or there would be
    // 4, and buff_mining counts twice because two mods carry it.
    EXPECT_EQ(buffs->GetNumBuffs(), 3);
    buffs->Dispose();

    // Removing the first mod moves its empty slot behind the filled one; locked slots stay last.
    armament->RemoveModSlotEntry("mod_a");
    EXPECT_EQ(Row(*container, Type::Armament), (std::vector<String>{"mod_b", "empty", "locked"}));
    // Two unlocked slots less the remaining mod_b leaves 1, up from 0 before the removal.
    EXPECT_EQ(armament->GetSlotsFree(), 1);
    EXPECT_EQ(armament->TryGetModel<ListModelCollection>("EquippedFlagshipMods")->Count(), 1);

    // The mod in the second slot goes from its slot and from the equipped list; a mod that no slot holds changes
    // nothing.
    container->SetData(Summary({{"mod_a", Type::Armament}, {"mod_b", Type::Armament}}));
    armament->RemoveModSlotEntry("mod_b");
    EXPECT_EQ(Row(*container, Type::Armament), (std::vector<String>{"mod_a", "empty", "locked"}));
    EXPECT_EQ(armament->TryGetModel<ListModelCollection>("EquippedFlagshipMods")->Count(), 1);
    armament->RemoveModSlotEntry("mod_z");
    EXPECT_EQ(Row(*container, Type::Armament), (std::vector<String>{"mod_a", "empty", "locked"}));
    EXPECT_EQ(armament->GetSlotsFree(), 1);

    // Slots alike keep the order in which they were made: the hull's two locked slots stay as they were as its mod
    // goes.
    container->SetData(Summary({{"mod_h", Type::Hull}}));
    const auto hull = container->ModSlotModels().At(Type::Hull);
    const auto hullSlots = hull->TryGetModel<ListModelCollection>(String("FlagshipMods"));
    ASSERT_TRUE(hullSlots);
    // With one hull slot unlocked, items 1 and 2 are the locked ones. Their references are taken
    // before the removal because Row would give the same strings even if the two had swapped
    // places.
    const std::vector<Ref<ModelBase>> locked{hullSlots->Item(1), hullSlots->Item(2)};
    hull->RemoveModSlotEntry("mod_h");
    EXPECT_EQ(Row(*container, Type::Hull), (std::vector<String>{"empty", "locked", "locked"}));
    EXPECT_EQ((std::vector<Ref<ModelBase>>{hullSlots->Item(1), hullSlots->Item(2)}), locked);

    container->SetData(nullptr);
    EXPECT_TRUE(container->ModSlotModels().IsEmpty());
    EXPECT_EQ(container->TryGetModel("FlagshipModSlots_Armament"), nullptr);
    // The total can still be read after the rows are gone, and falls to 0 instead of keeping its
    // last value.
    EXPECT_EQ(Total(*container, "ModSlotsTotal"), 0);
    container->Dispose();
}

TEST_F(FlagshipModSlots, AnUnknownFlagshipLocksEverySlot) {
    auto container = Make<FlagshipModSlotsContainerModel>(*m_services, "ModSlots");
    auto summary = Summary({{"mod_a", Type::Armament}});
    // No template has this name, so no slot counts are found and the equipped mod_a is neither
    // shown nor counted as used.
    summary->FlagshipDefinitionTemplate = "flagship_unknown";
    container->SetData(summary);
    EXPECT_EQ(Row(*container, Type::Armament), (std::vector<String>{"locked", "locked", "locked"}));
    EXPECT_EQ(Total(*container, "ModSlotsUsed"), 0);
    container->Dispose();
}

TEST_F(FlagshipModSlots, AModOfOneTypeInTheInventoryMarksOnlyThoseSlotsAndLeavesDisposedRowsAlone) {
    const auto entities = m_services->EntityManager();
    const EntityId me("me"), inventoryId("inventory");
    auto internals = Make<PlayerInternalUpdateData>();
    // The same inventory id goes into the player's data here and into each stack below, which ties
    // the added items to the local player.
    internals->Inventory = RuntimeEntityRef(inventoryId);
    entities->CreateEntity(me, nullptr, {internals});
    entities->Update();
    m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))->SetLocalPlayerId(me);
    const auto inventory = m_services->Register<IInventoryService>(Make<InventoryService>(*m_services));
    // Each call needs its own entity id. The item gets its definition from the mod's template, and
    // the entity manager is updated before the inventory is told of the item.
    auto addMod = [&](const char* id, const char* mod) {
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(inventoryId);
        stack->Count = 1;
        const auto item = entities->CreateEntity(EntityId(id), m_database->TryGetDefinition(mod), {stack});
        entities->Update();
        inventory->AddItem(item);
    };
    auto available = [](FlagshipModSlotsModel& slots) {
        const auto list = slots.TryGetModel<ListModelCollection>("FlagshipMods");
        // Looks at the first slot only, which is unlocked in both the hull and armament rows.
        return list->Item(0).CastTo<UnitModificationModel>()->HasItemAvailable();
    };

    auto container = Make<FlagshipModSlotsContainerModel>(*m_services, "ModSlots");
    container->SetData(Summary({}));
    const auto hull = container->ModSlotModels().At(Type::Hull);
    const auto armament = container->ModSlotModels().At(Type::Armament);
    // Sets the baseline: nothing is owned yet, so the change to true below comes from the added
    // item.
    EXPECT_FALSE(available(*hull));
    addMod("item_h", "mod_h");
    EXPECT_TRUE(available(*hull));
    EXPECT_FALSE(available(*armament));

    // Holding the slot itself allows it to be queried after its row has left the container.
    const auto armamentSlot =
        armament->TryGetModel<ListModelCollection>("FlagshipMods")->Item(0).CastTo<UnitModificationModel>();
    container->SetData(nullptr);  // Disposes the rows.
    // mod_a fits an armament slot, so a slot still following the inventory would turn true here;
    // staying false shows that the disposed one no longer reacts.
    addMod("item_a", "mod_a");
    EXPECT_FALSE(armamentSlot->HasItemAvailable());
    container->Dispose();
}

}  // namespace
}  // namespace Brask
