/*
 * Tests the panel that shows a computer fleet at a node: its rewards, level, faction, strength and
 * the ship recommended against it. The fixture's constructor registers services, fills the
 * definition database with loot tables and a migration, and makes the panel last. NodeWith then
 * writes a fleet into the entity "node" and has the panel read it, and small readers such as
 * Rewards flatten what the panel shows into text. The feature switches sit in a process-wide
 * config instance, so a test sets them before the panel is updated and the destructor clears them
 * again.
 */
#include "components/definitions/constants.h"
#include "components/definitions/loot.h"
#include "components/definitions/presentation.h"
#include "components/messages/player_base.h"
#include "network/settings/brask_client_config.h"
#include "screens/activity/activity_fixture.h"
#include "screens/base/rarity_service.h"
#include "screens/shared/activity/activity_view_pve_fleet_model.h"
#include "screens/shared/activity/activity_view_units.h"
#include "screens/shared/fleet/unit_class_strength_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/player/player_base_utility_service.h"
#include "support/game/starter_services.h"

namespace Brask {
namespace {

/// A node's computer fleet: its loot, its rewards per hit and the ships to send against it.
class PveFleetPanel : public ActivityFixture {
protected:
    PveFleetPanel() {
        AddTexts(*m_services, {{"txt_lootchance_label", "{0}%"},
                               {"txt_ptdamage_label", "{0}|{1}|{2}"},
                               {"txt_pvefleetlevel_label", "Level {0}"},
                               {"txt_pvefleet_recommend_ship", "Send {0}"},
                               {"txt_pvefleet_recommend_mixed", "Mixed"},
                               {"txt_credits_name", "Credits"}});
        m_services->Register<ICapacityService>(Make<CapacityService>());
        m_services->Register<IRarityService>(Make<RarityService>(*m_services))->Initialize();
        m_services->Register<IPlayerBaseUtilityService>(Make<PlayerBaseUtilityService>(*m_services));
        TemplateList constants;
        m_database->GetTemplatesWithData<PVEFleetConstantsData>(constants);
        // Changes the constants already in the database instead of adding a second set. The scale
        // is a percentage: at 50, a reward of 10 for damage shows as 5.
        constants.at(0)->Current<PVEFleetConstantsData>()->PveFleetSettings->LootPerDamageUIScale = 50;
        DefineUnit("drone_a");
        AddLootTable("loot_fixed", 0.25F, 10, 0);
        AddLootTable("loot_fixed_xp", 0.5F, 10, 4);
        // The migration names the table by level that replaces a fixed one. It lists "loot_old"
        // alone, so TryConvertStaticLootTable gives "loot_fixed" back unchanged.
        auto migration = Make<EntityTemplate>("pvefleet_lootmigration_standard");
        auto entry = migration->AddData<PVEFleetLootMigrationTableData>()->Entries.emplace_back(
            Make<LootMigrationTableEntryData>());
        entry->LootTable = "loot_old";
        entry->DynamicLootTable = "loot_by_level";
        m_database->AddDefinition("pvefleet_lootmigration_standard", migration);
        auto dynamic = Make<EntityTemplate>("loot_by_level");
        // One entry is enough for a player without headquarters; the tests about levels put a
        // longer list in its place.
        dynamic->AddData<PVEFleetDynamicLootTableData>()->Levels = {String("loot_fixed")};
        m_database->AddDefinition("loot_by_level", dynamic);
        auto raiders = Make<EntityTemplate>("npc_raiders");
        raiders->AddData<UIDisplayData>()->UIDisplayFields = Make<UIDisplayFieldsData>();
        raiders->Current<UIDisplayData>()->UIDisplayFields->DisplayName = "Raiders";
        m_database->AddDefinition("npc_raiders", raiders);
        // Made after its units are defined: a panel lists the computer fleets' units that exist when it is made.
        m_panel = Make<ActivityViewPVEFleetModel>(*m_services, String("PVEFleet"), false);
    }
    ~PveFleetPanel() override {
        m_panel->Dispose();
        // Puts a config without switches in the shared instance, or a switch set here would still
        // be on for the next test.
        LoadSwitches({});
    }
    // Makes a table with 3 credits for the final blow at the given chance, perHit credits for
    // damage, and experience. An experience of 0 adds no reward to the panel: "loot_fixed" shows
    // one hit reward and "loot_fixed_xp" two.
    void AddLootTable(const char* name, float chance, int64_t perHit, int32_t experience) {
        auto definition = Make<EntityTemplate>(name);
        auto table = definition->AddData<PVEFleetLootTableData>();
        auto entry = table->LootFinalBlow.emplace_back(Make<LootTableEntryData>());
        entry->Chance = chance;
        auto item = entry->LootItem.emplace_back(Make<ItemWithAmountData>());
        item->Item = "credits";
        item->Amount = 3;
        auto hit = table->DamageRewards.emplace_back(Make<ItemWithAmountData>());
        hit->Item = "credits";
        hit->Amount = perHit;
        table->CommanderXPEarned = experience;
        m_database->AddDefinition(name, definition);
    }
    static void LoadSwitches(Map<String, bool> switches) {
        auto config = Make<ClientConfigData>();
        config->FeatureSwitches = std::move(switches);
        BraskClientConfig::Instance().SetConfigFromServer(config);
    }
    Ref<RuntimeEntity> NodeWith(const char* lootTable, std::vector<std::pair<DamageType, double>> strengths = {}) {
        auto status = Status("None", 1, 0, {{"drone_a", 4, 4, 1}});
        // Cleared first, so that the shares and the total come from the given strengths alone.
        status->FleetStrength->DamageStrengths.Clear();
        for (const auto& [type, strength] : strengths) status->FleetStrength->DamageStrengths.Set(type, strength);
        status->PveFleetSpawnDetails = Make<PVEFleetSpawnDetailsData>();
        status->PveFleetSpawnDetails->Level = 7;
        status->PveFleetSpawnDetails->LootTable = lootTable;
        status->PveFleetSpawnDetails->NpcFactionTemplate = "npc_raiders";
        Update("node", {NodeIn("sec_velmora"), Detail({status})});
        const auto node = Entities()->GetEntity(EntityId("node"));
        // The panel is updated by hand after the entity has changed; nothing in these tests relies
        // on it noticing the change itself.
        m_panel->UpdateFromSpaceNode(node);
        return node;
    }
    // Joins the final blow's rewards and then those for damage, each list closed by "/ ". A key
    // that an item lacks is skipped, so "25% 3 / 5|Credits|50 1 / " reads as chance and amount,
    // then description and amount. Two empty lists give "/ / ".
    std::string Rewards() const {
        std::string text;
        for (const auto& list : {m_panel->Rewards(), m_panel->HitRewards()}) {
            for (int i = 0; i < list->Count(); ++i) {
                for (const char* key : {"Chance", "RewardDescription", "Amount"}) {
                    if (const auto value = list->Item(i)->TryGetModel<PrimitiveModel>(key)) {
                        text += value->AsString().Str() + " ";
                    }
                }
            }
            text += "/ ";
        }
        return text;
    }
    String At(std::string_view key) const { return m_panel->TryGetModel<PrimitiveModel>(key)->AsString(); }
    String Faction() const { return m_panel->TryGetModel<UIDisplayDataModel>("DisplayData")->DisplayName(); }
    int Strength() const { return m_panel->TryGetModel<UnitClassStrengthModel>("FleetStrength")->GetTotalStrength(); }

    Ref<ActivityViewPVEFleetModel> m_panel;
};

TEST_F(PveFleetPanel, TheLootTableIsFoundByTheSwitchAndTheMigration) {
    struct Case {
        bool regular;
        const char* table;
        std::string rewards;
    };
    // Experience is scaled like credits, so 4 shows as 2. Its name appears as the bare key because
    // the fixture defines no text for it.
    const std::vector<Case> cases{
        // The fixed table, with the chance as a percentage and the scale of 50 halving each hit's amount.
        {true, "loot_fixed", "25% 3 / 5|Credits|50 1 / "},
        {true, "loot_fixed_xp", "50% 3 / 5|Credits|50 1 2|txt_commander_xp_name|50 1 / "},
        // By level: the headquarters level 0 of a player without base finds no level, and so no table.
        {false, "loot_old", "/ / "},
    };
    for (const auto& c : cases) {
        // The switch has to be set before NodeWith, since the panel picks the loot table while it
        // is updated.
        LoadSwitches({{String("regularPveLoot"), c.regular}});
        NodeWith(c.table);
        EXPECT_EQ(Rewards(), c.rewards) << c.table;
        EXPECT_EQ(At("Level"), String("Level 7"));
    }
    EXPECT_EQ(m_panel->TryConvertStaticLootTable("loot_old"), String("loot_by_level"));
    EXPECT_EQ(m_panel->TryConvertStaticLootTable("loot_fixed"), String("loot_fixed"));
}

TEST_F(PveFleetPanel, ALootTableByLevelTakesTheEntryBeforeTheHeadquartersLevelAndItsLastOneAbove) {
    LoadSwitches({});
    m_database->FindData<PVEFleetDynamicLootTableData>("loot_by_level")->Levels = {"loot_fixed", "loot_fixed_xp",
                                                                                   "loot_fixed"};
    const std::string fixed = "25% 3 / 5|Credits|50 1 / ";
    const std::string withExperience = "50% 3 / 5|Credits|50 1 2|txt_commander_xp_name|50 1 / ";
    // Level 1 takes entry 0, level 2 entry 1, and level 5, beyond the three entries, the last. The
    // middle table is the one that differs, so a lookup one entry off would show at level 1 or 2.
    for (const auto& [level, rewards] : {std::pair(1, fixed), std::pair(2, withExperience), std::pair(5, fixed)}) {
        // The one headquarters "hq" is given a new level in each round, and the panel is updated
        // after it.
        auto headquarters = Make<BuildingInstanceData>();
        headquarters->Owner = RuntimeEntityRef(EntityId("me"));
        headquarters->Level = level;
        Entities()->UpdateEntityData(EntityId("hq"), "bld_dominion_headquarters", {headquarters});
        Entities()->Update();
        NodeWith("loot_old");
        EXPECT_EQ(Rewards(), rewards) << "headquarters at level " << level;
    }
}

// Entry i of a table by level is that of headquarters level i + 1, and its last that of every level above.
TEST_F(PveFleetPanel, ATableByLevelTakesTheEntryOfTheHeadquartersLevelAndItsLastAboveIt) {
    AddLootTable("loot_third", 1.0F, 10, 0);
    m_database->FindData<PVEFleetDynamicLootTableData>(String("loot_by_level"))->Levels = {
        String("loot_fixed"), String("loot_fixed_xp"), String("loot_third")};
    const auto tableAt = [&] { return m_panel->TryGetDynamicPVELootTableData("loot_by_level"); };
    EXPECT_FALSE(tableAt()) << "no headquarters: level 0";
    const struct {
        int Level;
        const char* Table;
    } cases[] = {{1, "loot_fixed"}, {2, "loot_fixed_xp"}, {3, "loot_third"}, {5, "loot_third"}};
    // Each round adds another headquarters and keeps those before it. The levels rise, so the
    // newest is also the highest; keep them in this order when adding a case.
    for (const auto& each : cases) {
        auto instance = Make<BuildingInstanceData>();
        instance->Level = each.Level;
        AddEntity(fmt::format("hq_{}", each.Level), "bld_dominion_headquarters", {instance});
        EXPECT_EQ(tableAt(), m_panel->GetPVELootTableData(each.Table)) << "level " << each.Level;
    }
    // "loot_fixed" exists in the database but holds no list of levels, so the lookup gives
    // nothing, as it does for an empty name.
    EXPECT_FALSE(m_panel->TryGetDynamicPVELootTableData("loot_fixed")) << "not a table by level";
    EXPECT_FALSE(m_panel->TryGetDynamicPVELootTableData(""));
}

TEST_F(PveFleetPanel, AStaleFleetsRewardsGoWithIt) {
    LoadSwitches({{String("regularPveLoot"), true}});
    NodeWith("loot_fixed");
    // Makes sure that there were rewards to lose; without this, the empty text checked below would
    // prove nothing.
    ASSERT_NE(Rewards(), "/ / ");
    EXPECT_EQ(Faction(), String("Raiders")) << "the fleet shows as its faction";
    // A fleet whose loot is not found shows none, rather than the rewards of the fleet before it.
    NodeWith("loot_missing");
    EXPECT_EQ(Rewards(), "/ / ");
    // Without the computer fleet, strength and ships drop to nothing; its level stays.
    NodeWith("loot_fixed", {{DamageType::Blaster, 100}});
    ASSERT_GT(Strength(), 0);
    // Writes the node's detail with no fleets in it. The node itself stays, so the panel is
    // updated with a node that has no computer fleet.
    Update("node", {Detail({})});
    m_panel->UpdateFromSpaceNode(Entities()->GetEntity(EntityId("node")));
    EXPECT_EQ(Rewards(), "/ / ");
    EXPECT_EQ(Strength(), 0);
    EXPECT_EQ(At("Level"), String("Level 7"));
    EXPECT_EQ(Faction(), String("Raiders"));
    const auto units = m_panel->TryGetModel<ActivityViewUnitsModel>("Units");
    // The row for the unit is kept and its count falls to 0; the list itself does not shrink.
    ASSERT_EQ(units->Count(), 1);
    EXPECT_EQ(units->Item(0).As<ActivityViewUnitModel>()->UnitCount(), 0);
}

TEST_F(PveFleetPanel, AClassOfMoreThanHalfTheStrengthIsAnsweredByItsCounter) {
    struct Case {
        std::vector<std::pair<DamageType, double>> strengths;
        const char* shown;
    };
    // A class needs more than half of the total. Blaster with 60 of 100 has it and is answered by
    // capital ships, while 40 of 100 and exactly 50 of 100 do not. With no strength at all the
    // total is 0, which also shows as mixed.
    const std::vector<Case> cases{
        {{{DamageType::Blaster, 60}, {DamageType::Torpedo, 40}}, "Send txt_shipclass_capitalship_plural"},
        {{{DamageType::Blaster, 40}, {DamageType::Torpedo, 35}, {DamageType::HeavyBeam, 25}}, "Mixed"},
        {{{DamageType::Blaster, 50}, {DamageType::Torpedo, 50}}, "Mixed"},
        {{}, "Mixed"},
    };
    for (const auto& c : cases) {
        NodeWith("loot_fixed", c.strengths);
        EXPECT_EQ(At("RecommendedShip"), String(c.shown));
    }
}

}  // namespace
}  // namespace Brask
