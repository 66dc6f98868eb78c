/*
 * Runs the tech shop, the crafting table and the blueprint models over a pushed inventory, with
 * craft and preview requests kept for the test to answer. A test owns items, opens the shop, lets
 * it select a blueprint and hands that very model to the table, which fills its slots and asks for
 * a preview. The preview's chances travel back to the shop's quality headers, so the shop is
 * opened before the table and closed after it. Since answers come by hand, late, reordered and
 * empty ones can be played out. The later fixture adds buffs and reward lists to check a
 * blueprint's stat ranges and highest rarity.
 */
#include <map>

#include "components/definitions/buffs.h"
#include "components/definitions/items.h"
#include "components/definitions/units.h"
#include "components/messages/inventory.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/property_block.h"
#include "processors/player/item_processors.h"
#include "screens/base/base_fixture.h"
#include "screens/base/crafting/blueprint_models.h"
#include "screens/base/crafting/craft_slots.h"
#include "screens/base/crafting/craft_table_data_provider.h"
#include "screens/base/crafting/tech_shop_data_provider.h"
#include "screens/base/rarity_service.h"
#include "screens/register_types.h"
#include "screens/shared/base/rarity.h"
#include "screens/shared/fleet/unit_modification_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "server_api/requests/i_player_request_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/game/player_requests_stand_in.h"
#include "support/game/shown_keys.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

/// Keeps the craft and preview requests, so that a test can answer them in any order.
class RecordingCraftRequests final : public PlayerRequestsStandIn {
public:
    void CraftUnitModification(const String& blueprint, const Ref<BlueprintIngredientListData>& ingredients,
                               AnswerCallback<CraftBlueprintResultData> callback) override {
        // The callback is stored and not called, so the request stays in flight until a test
        // answers it.
        Crafts.push_back({blueprint, ingredients, std::move(callback)});
    }
    void PreviewCraftRarities(const String& blueprint, const Ref<BlueprintIngredientListData>& ingredients,
                              AnswerCallback<PreviewCraftBlueprintResponseData> callback) override {
        Previews.push_back({blueprint, ingredients, std::move(callback)});
    }

    // One request as it was sent. Answer is the type its callback takes, so crafts and previews
    // can share the shape.
    template <class Answer>
    struct Sent {
        String Blueprint;
        Ref<BlueprintIngredientListData> Ingredients;
        AnswerCallback<Answer> Callback;
    };
    // Entries stay in the order of sending: an index names a given request and back() the latest.
    // Nothing removes an entry once it is answered, so sizes count every request since the fixture
    // was made.
    std::vector<Sent<CraftBlueprintResultData>> Crafts;
    std::vector<Sent<PreviewCraftBlueprintResponseData>> Previews;
};

/// Rarities common < rare < epic for mods and materials; the alloys "alloy_common" and "alloy_rare"; the blueprint
/// "bp_laser" (level 3, 100 credits and 2 alloy, yielding a common or a rare laser) and "bp_plate" (level 5, two
/// lots of 2 alloy).
class Crafting : public BaseScreensFixture {
protected:
    // Definitions and texts go in before the services that are set up over them: the rarity sets
    // precede the rarity service's Initialize, and the rarity service is registered before the
    // shared models are initialized. Keep that order when adding a service.
    Crafting() {
        RegisterScreenTypes();
        // The field takes what Register gives back, so the tests read the requests of the same
        // recorder that the screens navigate through.
        Navigation = Services->Register<INavigationService>(Make<RecordingNavigation>(Make<PropertyBlock>()));
        Services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*Services));
        Services->Register<IUIActionRegistry>(Actions);
        Services->Register<IUIPopupService>(Popups);
        Services->Register<IPlayerRequestService>(Requests);
        Services->Register<IUIDataProvidingService>(Providers);
        // The pattern turns a whole percent into the header's text, so 25 reads as "25%".
        Localization->LocalizedTextTable().AddTable({{"txt_droptable_chance_label", "{0}%"}});
        Services->Register<ILocalizationService>(Localization);
        // Both sets rank the rarities alike, which fixes the index that a rarity's model shows:
        // common 0, rare 1, epic 2.
        for (const char* set : {"ordered_rarity_set_upgrades", "ordered_rarity_set_materials"}) {
            Define(set,
                   {With<OrderedRaritySetDefinitionData>([](auto& d) { d.Rarities = {"common", "rare", "epic"}; })});
        }
        Services->Register<IRarityService>(Rarities)->Initialize();
        Services->Register<ISharedModelService>(Shared);
        Shared->Initialize();
        for (const char* tier : {"common", "rare"}) {
            Define(String("alloy_") + tier, {With<ItemDefinitionData>([&](auto& d) {
                       d.ItemType = ItemType::Material;
                       d.MaterialInfo = With<MaterialInfoData>([&](auto& m) {
                           // The subclass is what a recipe's MaterialType asks for, so both alloys
                           // fit the same slot and differ in tier alone.
                           m.SubClass = "alloy";
                           m.Tier = tier;
                       });
                   })});
            Define(String("mod_laser_") + tier, {With<ItemDefinitionData>([&](auto& d) {
                       d.ItemType = ItemType::UnitModification;
                       d.UnitModification = With<UnitModificationData>([&](auto& m) {
                           m.Type = UnitModificationType::Armament;
                           m.Rarity = tier;
                           // Level 1 keeps both lasers below a minimum level of 2, on which the
                           // slot and requirement tests rely.
                           m.Level = 1;
                       });
                   })});
        }
        // The last list holds one entry per lot of alloy: the laser takes a single lot of 2, the
        // plate two lots of 2.
        DefineBlueprint("bp_laser", 3, {Cost("credits", 100)}, {2});
        DefineBlueprint("bp_plate", 5, {}, {2, 2});
    }
    ~Crafting() override {
        // The kept callbacks hold their screens, as a request in flight does.
        Requests->Crafts.clear();
        Requests->Previews.clear();
        // This body runs before the base fixture is torn down, so screens let go by the cleared
        // callbacks still have their services.
        Shared->Reset();
    }

    void DefineBlueprint(const String& name, int64_t level, std::vector<Ref<ItemWithAmountData>> resources,
                         std::vector<int64_t> alloy, UnitModificationType type = UnitModificationType::Armament) {
        Define(name, {With<ItemDefinitionData>([&](auto& d) {
                   d.ItemType = ItemType::ModBlueprint;
                   d.ModificationBlueprint = With<ModificationBlueprintData>([&](auto& b) {
                       b.Type = type;
                       b.Level = level;
                       b.Recipe = With<BlueprintRecipeData>([&](auto& r) {
                           r.Resources = resources;
                           // Each amount becomes a requirement of its own, so {2, 2} asks for two
                           // lots that are filled separately, and not for one lot of 4.
                           for (int64_t amount : alloy) {
                               r.Materials.push_back(With<MaterialRequirementsData>([&](auto& m) {
                                   m.MaterialType = "alloy";
                                   m.Amount = amount;
                               }));
                           }
                       });
                       // The rewards are the same whatever the blueprint's type. Their order is
                       // also that of the shop's quality headers, which makes index 1 the rare
                       // one.
                       for (const char* tier : {"common", "rare"}) {
                           b.Modifications.push_back(With<TierRewardData>([&](auto& t) {
                               t.Rarity = tier;
                               t.Modification = String("mod_laser_") + tier;
                           }));
                       }
                   });
               })});
    }
    // Lists the blueprints held at this point, so a test owns them first. The shop is initialized
    // before it joins the provider service, and the caller undoes this in reverse:
    // RemoveDataProvider, then Dispose.
    Ref<TechShopDataProvider> OpenShop() {
        auto shop = Make<TechShopDataProvider>();
        shop->Initialize(*Services);
        Providers->AddDataProvider(shop);
        return shop;
    }
    /// As the tech shop opens the table: the blueprint is selected and handed over.
    Ref<CraftTableDataProvider> OpenTable(const Ref<TechShopDataProvider>& shop, const String& blueprint) {
        auto table = Make<CraftTableDataProvider>();
        const auto list = Blueprints(*shop);
        for (int i = 0; i < list->Count(); ++i) {
            // The blueprint is found by name because its place in the list depends on craftability
            // and level. If the name is not listed, the table is left without a blueprint and
            // nothing here reports it.
            if (list->Item(i).CastTo<BlueprintModel>()->DefinitionName() != blueprint) continue;
            shop->HandleDataAction(UIDataKey::CreateDataKey(fmt::format("TechShop.Blueprints[{}]", i)).value(),
                                   "SelectRecipe", {});
            // The shop keeps the one chosen; the table is handed it as the navigation's.
            EXPECT_EQ(shop->TryGetModel<ModelBase>("TechShop")
                          ->TryGetModel<ProxyModel>("SelectedBlueprint")
                          ->ReferencedModel(),
                      list->Item(i));
            table->Blueprint = list->Item(i);
        }
        // Initialize comes after the blueprint is set, since it lays the slots from it and sends
        // the first preview, which tests find as Previews[0].
        table->Initialize(*Services);
        return table;
    }
    static Ref<ListModelCollection> Blueprints(TechShopDataProvider& shop) {
        return shop.TryGetModel<ModelBase>("TechShop")->TryGetModel<ListModelCollection>("Blueprints");
    }
    static Ref<ModelBase> Filters(TechShopDataProvider& shop) {
        return shop.TryGetModel<ModelBase>("TechShop")->TryGetModel<ModelBase>("Filters");
    }
    // The headers are the children of the tree's root. For blueprints made by DefineBlueprint,
    // index 0 is common and index 1 is rare.
    static Ref<ModelBase> Header(TechShopDataProvider& shop, int index) {
        return shop.TryGetModel<ModelBase>("TechShop")
            ->TryGetModel<TreeModelCollection>("Qualities")
            ->GetRoot()
            ->GetChild(index)
            ->Model();
    }
    // The index follows the recipe's list of materials, so a plate has slots 0 and 1, one for each
    // lot.
    static Ref<CraftSlotBase> Slot(CraftTableDataProvider& table, int index) {
        return table.TryGetModel<ModelBase>("CraftTable")
            ->TryGetModel<ListModelCollection>("MaterialSlots")
            ->Item(index)
            .CastTo<CraftSlotBase>();
    }
    // Takes the chances as fractions of 1, as the server's answer carries them: Chances(0.75,
    // 0.25) ends up as "25%" on the rare header.
    static Ref<PreviewCraftBlueprintResponseData> Chances(double common, double rare) {
        auto answer = Make<PreviewCraftBlueprintResponseData>();
        for (const auto& [rarity, chance] :
             std::vector<std::pair<String, double>>{{"common", common}, {"rare", rare}}) {
            answer->ModRarityResultChances.push_back(With<RarityChanceData>([&](auto& c) {
                c.Rarity = rarity;
                c.Chance = chance;
            }));
        }
        return answer;
    }

    // These members are made before the constructor's body runs, which is why it can register
    // them. Those that take *Services rely on the base fixture having set it up already.
    Ref<UIActionRegistry> Actions = Make<UIActionRegistry>();
    Ref<RecordingPopups> Popups = Make<RecordingPopups>();
    Ref<RecordingCraftRequests> Requests = Make<RecordingCraftRequests>();
    Ref<UIDataProvidingService> Providers = Make<UIDataProvidingService>();
    Ref<BraskLocalizationManager> Localization = Make<BraskLocalizationManager>(*Services);
    Ref<RarityService> Rarities = Make<RarityService>(*Services);
    Ref<SharedModelService> Shared = Make<SharedModelService>(nullptr, *Services);
};

TEST_F(Crafting, CraftableBlueprintsComeFirstAndMaterialsAreAllocatedFirstFit) {
    // The inventory's record of what the player has seen, as the server pushes it: nothing yet.
    Start<MetaInfoDataProcessor>();
    Push("inv", {With<InventoryMetaInfoSummaryData>([](auto& d) { d.Summary = Make<ItemMetaInfoSummaryData>(); })});
    Own("credits", 500);
    Own("alloy_common", 3);
    Own("bp_laser", 1);
    Own("bp_plate", 1);
    const auto shop = OpenShop();
    const auto list = Blueprints(*shop);
    ASSERT_EQ(list->Count(), 2);
    // The plate needs two lots of 2 from one stack of 3: only one lot is covered.
    const auto first = list->Item(0).CastTo<BlueprintModel>();
    const auto second = list->Item(1).CastTo<BlueprintModel>();
    EXPECT_EQ(first->DefinitionName(), "bp_laser");
    EXPECT_TRUE(first->IsCraftable());
    EXPECT_EQ(second->DefinitionName(), "bp_plate");
    EXPECT_FALSE(second->IsCraftable());
    // MaterialCount counts the lots that are covered, not the pieces held.
    EXPECT_EQ(second->TryGetModel<IntModel>("MaterialCount")->Get(), 1);
    EXPECT_EQ(Filters(*shop)->TryGetModel<IntModel>("Count")->Get(), 1);
    // The price shown is the recipe's 100 credits, whatever the 500 held would allow.
    EXPECT_EQ(first->TryGetModel<LongModel>("Cost")->Get(), 100);

    // More alloy arrives: the plate becomes craftable and, at the higher level, comes first.
    Own("alloy_common", 4);
    EXPECT_EQ(Blueprints(*shop)->Item(0).CastTo<BlueprintModel>()->DefinitionName(), "bp_plate");
    // Each blueprint is weighed against the whole stock. The laser's 2 and the plate's 4 make 6,
    // more than the 4 held, yet both count as craftable.
    EXPECT_EQ(Filters(*shop)->TryGetModel<IntModel>("Count")->Get(), 2);
    // The materials for a craft are placed on the crafting table's slots, never in the shop's own list.
    // Both blueprints are unseen, so both carry the "New" badge until one is chosen.
    const auto isNew = [](const Ref<ListModelCollection>& blueprints, int index) {
        return blueprints->Item(index).CastTo<BlueprintModel>()->TryGetModel<BoolModel>("IsNew")->AsBool();
    };
    EXPECT_TRUE(isNew(Blueprints(*shop), 0));
    EXPECT_TRUE(isNew(Blueprints(*shop), 1));
    // Index 0 is the plate by now, so choosing it must clear the plate's badge and leave that of
    // the laser.
    shop->HandleDataAction(UIDataKey::CreateDataKey("TechShop.Blueprints[0]").value(), "SelectRecipe", {});
    EXPECT_EQ(shop->TryGetModel<ModelBase>("TechShop")->TryGetModel<ListModelCollection>("SelectedMaterials")->Count(),
              0);
    EXPECT_FALSE(isNew(Blueprints(*shop), 0));
    EXPECT_TRUE(isNew(Blueprints(*shop), 1));
    Providers->RemoveDataProvider(shop);
    shop->Dispose();
    // The inventory keeps it seen: the shop opened again lists only the other as new.
    const auto again = OpenShop();
    // Both blueprints are still craftable, so the order is unchanged and index 0 is again the
    // plate that was chosen.
    const auto relisted = Blueprints(*again);
    ASSERT_EQ(relisted->Count(), 2);
    EXPECT_EQ(relisted->Item(0).CastTo<BlueprintModel>()->DefinitionName(), "bp_plate");
    EXPECT_FALSE(isNew(relisted, 0));
    EXPECT_TRUE(isNew(relisted, 1));
    Providers->RemoveDataProvider(again);
    again->Dispose();
}

// A blueprint's mod requirement is met by the first held stack of its subclass, types and least level that still holds
// its amount, which is then set aside; a requirement that names none of them takes any mod.
TEST_F(Crafting, AModRequirementIsMetByTheFirstFittingStackThatStillHoldsItsAmount) {
    // The one mod here with a subclass, the hull type and a level above 1, so each kind of
    // condition below can be met by it alone.
    Define("mod_beam", {With<ItemDefinitionData>([](auto& d) {
               d.ItemType = ItemType::UnitModification;
               d.UnitModification = With<UnitModificationData>([](auto& m) {
                   m.Type = UnitModificationType::Hull;
                   m.SubClass = "beam";
                   m.Rarity = "rare";
                   m.Level = 3;
               });
           })});
    Own("mod_laser_common", 2);
    Own("mod_beam", 1);
    // The defaults ask for one mod of whatever kind; a case names just the conditions it is about.
    struct Need {
        const char* SubClass = "";
        std::vector<UnitModificationType> Types;
        int64_t MinimumLevel = 0;
        int64_t Amount = 1;
    };
    // The stock is a stack of two lasers and one beam. Stacks are not added up, so a need of three
    // fails although 2 + 1 are held. Two single needs are both met, since the laser stack still
    // holds one after the first. Of two pairs the first uses up the lasers, and the beam alone
    // cannot fill the second.
    const struct {
        const char* Blueprint;
        std::vector<Need> Needs;
        // How many of the needs are met, which ModCount shows. The blueprint is craftable when
        // this equals the number of needs.
        int Met;
    } cases[] = {
        {"bp_any_two", {{.Amount = 2}}, 1},
        {"bp_any_three", {{.Amount = 3}}, 0},
        {"bp_hull", {{.Types = {UnitModificationType::Hull}}}, 1},
        {"bp_auxiliary", {{.Types = {UnitModificationType::Auxiliary}}}, 0},
        {"bp_beam", {{.SubClass = "beam"}}, 1},
        {"bp_plate", {{.SubClass = "plate"}}, 0},
        {"bp_level_three", {{.MinimumLevel = 3}}, 1},
        {"bp_level_four", {{.MinimumLevel = 4}}, 0},
        {"bp_two_singles", {{}, {}}, 2},
        {"bp_two_pairs", {{.Amount = 2}, {.Amount = 2}}, 1},
    };
    for (const auto& each : cases) {
        Define(each.Blueprint, {With<ItemDefinitionData>([&](auto& d) {
                   d.ItemType = ItemType::ModBlueprint;
                   d.ModificationBlueprint = With<ModificationBlueprintData>([&](auto& b) {
                       b.Type = UnitModificationType::Armament;
                       b.Recipe = With<BlueprintRecipeData>([&](auto& r) {
                           for (const Need& need : each.Needs) {
                               r.Modifications.push_back(With<ModificationRequirementsData>([&](auto& m) {
                                   m.ModificationType = need.SubClass;
                                   m.Type = need.Types;
                                   m.MinimiumLevel = need.MinimumLevel;
                                   m.Amount = need.Amount;
                               }));
                           }
                       });
                   });
               })});
        Own(each.Blueprint, 1);
    }
    const auto shop = OpenShop();
    const auto list = Blueprints(*shop);
    // Keyed by name, because the shop's order depends on craftability and level and says nothing
    // about the order of the cases.
    std::map<std::string, Ref<BlueprintModel>> shown;
    for (int i = 0; i < list->Count(); ++i) {
        const auto blueprint = list->Item(i).CastTo<BlueprintModel>();
        shown[blueprint->DefinitionName().Str()] = blueprint;
    }
    // The same three mods serve every case: what one blueprint sets aside is not missing for the
    // next.
    for (const auto& each : cases) {
        // Indexing the map gives a null entry for a blueprint that the shop does not list, which
        // the assertion below then reports by name.
        const auto blueprint = shown[each.Blueprint];
        ASSERT_TRUE(blueprint) << each.Blueprint;
        EXPECT_EQ(blueprint->TryGetModel<IntModel>("ModCount")->Get(), each.Met) << each.Blueprint;
        EXPECT_EQ(blueprint->IsCraftable(), each.Met == CountOf(each.Needs)) << each.Blueprint;
    }
    // Lets go of the test's own references before the shop that lists these models is closed.
    shown.clear();
    Providers->RemoveDataProvider(shop);
    shop->Dispose();
}

// A blueprint's row in the tech shop lists what its recipe takes: each material with its amount and look, then each
// mod with its amount, least level and look, in the recipe's order.
TEST_F(Crafting, ABlueprintsRowListsTheMaterialsAndModsItsRecipeTakes) {
    const auto looks = [](const char* name) {
        return With<UIDisplayData>(
            [&](auto& d) { d.UIDisplayFields = With<UIDisplayFieldsData>([&](auto& f) { f.DisplayName = name; }); });
    };
    // These definitions carry a look and no item data, which is enough for the rows to show a
    // name.
    Define("ore_red", {looks("txt_ore_red")});
    Define("ore_blue", {looks("txt_ore_blue")});
    Define("mod_beam", {looks("txt_mod_beam")});
    Define("bp_recipe", {With<ItemDefinitionData>([](auto& d) {
               d.ItemType = ItemType::ModBlueprint;
               d.ModificationBlueprint = With<ModificationBlueprintData>([](auto& b) {
                   b.Type = UnitModificationType::Armament;
                   b.Recipe = With<BlueprintRecipeData>([](auto& r) {
                       for (const auto& [material, amount] : {std::pair{"ore_red", 4}, {"ore_blue", 7}}) {
                           r.Materials.push_back(With<MaterialRequirementsData>([&](auto& m) {
                               m.MaterialType = material;
                               m.Amount = amount;
                           }));
                       }
                       r.Modifications.push_back(With<ModificationRequirementsData>([](auto& m) {
                           m.ModificationType = "mod_beam";
                           m.MinimiumLevel = 2;
                           m.Amount = 3;
                       }));
                   });
               });
           })});
    // The blueprint is all the player holds, so the rows show what the recipe takes whether or not
    // it is in stock.
    Own("bp_recipe", 1);
    const auto shop = OpenShop();
    ASSERT_EQ(Blueprints(*shop)->Count(), 1);
    // A key one past the end reads "(none)", which pins the lengths as well: two materials and one
    // mod, with nothing listed twice.
    const ShownKey rows[] = {
        {"Recipe.MaterialRequirements[0].Amount", "4"},
        {"Recipe.MaterialRequirements[0].DisplayData.Name", "txt_ore_red"},
        {"Recipe.MaterialRequirements[1].Amount", "7"},
        {"Recipe.MaterialRequirements[1].DisplayData.Name", "txt_ore_blue"},
        {"Recipe.MaterialRequirements[2].Amount", "(none)"},
        {"Recipe.ModRequirements[0].Amount", "3"},
        {"Recipe.ModRequirements[0].MinLevel", "2"},
        {"Recipe.ModRequirements[0].DisplayData.Name", "txt_mod_beam"},
        {"Recipe.ModRequirements[1].Amount", "(none)"},
    };
    ExpectShown(*shop, "TechShop.Blueprints[0].", rows);
    Providers->RemoveDataProvider(shop);
    shop->Dispose();
}

// Credits are no item the shop watches; an update of its lists takes them in and keeps the models it shows.
TEST_F(Crafting, AnUpdateOfTheListsCountsAgainAndKeepsTheBlueprintsShown) {
    Own("alloy_common", 2);
    Own("bp_laser", 1);
    Own("mod_laser_common", 2);
    const auto shop = OpenShop();
    // This model is kept across the update below, so the test also shows that the count changes in
    // place and is not replaced by another model.
    const auto count = Filters(*shop)->TryGetModel<IntModel>("Count");
    const auto laser = Blueprints(*shop)->Item(0).CastTo<BlueprintModel>();
    EXPECT_FALSE(laser->IsCraftable()) << "100 credits short";
    Own("credits", 500);
    // The credits would cover the price by now, but the count stays at 0 until the lists are
    // updated.
    EXPECT_EQ(count->Get(), 0);

    shop->UpdateBlueprintsAndUpgrades();
    EXPECT_EQ(count->Get(), 1);
    ASSERT_EQ(Blueprints(*shop)->Count(), 1);
    EXPECT_EQ(Blueprints(*shop)->Item(0), laser) << "the model shown is kept, not made again";
    EXPECT_FALSE(laser->IsDisposed());
    EXPECT_TRUE(laser->IsCraftable());
    // The upgrades are counted afresh, one row a unit, however often the lists are updated.
    shop->TryGetModel<ModelBase>("TechShop")->TryGetModel<TabGroupModel>("SelectedTab")->SetValue("UpgradesTab");
    // The stack holds two lasers, so two rows are right. An update that added rows without
    // clearing the earlier ones would show more.
    shop->UpdateBlueprintsAndUpgrades();
    EXPECT_EQ(shop->TryGetModel<ModelBase>("TechShop")->TryGetModel<ListModelCollection>("Upgrades")->Count(), 2);
    Providers->RemoveDataProvider(shop);
    shop->Dispose();
}

TEST_F(Crafting, TheTabsListOneTypeAtOnceWhileTheCountTakesTheCraftablesOfEveryType) {
    // A recipe with no resources and no alloy can be made from an empty stock, which gives the
    // count a craftable blueprint outside the armament tab.
    DefineBlueprint("bp_hull", 4, {}, {}, UnitModificationType::Hull);
    Define("mod_plate", {With<ItemDefinitionData>([](auto& d) {
               d.ItemType = ItemType::UnitModification;
               d.UnitModification = With<UnitModificationData>([](auto& m) { m.Type = UnitModificationType::Hull; });
           })});
    for (const char* blueprint : {"bp_laser", "bp_plate", "bp_hull"}) Own(blueprint, 1);
    Own("mod_laser_common", 3);
    Own("mod_plate", 1);
    const auto shop = OpenShop();
    const auto shopModels = shop->TryGetModel<ModelBase>("TechShop");
    // Reads either list through one function. As gives null for a row that is no blueprint, and
    // the row is then taken as a mod, where CastTo insists on the type.
    const auto shown = [&](const char* list) {
        std::vector<std::string> names;
        const auto rows = shopModels->TryGetModel<ListModelCollection>(list);
        for (int i = 0; i < rows->Count(); ++i) {
            const auto blueprint = rows->Item(i).As<BlueprintModel>();
            names.push_back(blueprint ? blueprint->DefinitionName().Str()
                                      : rows->Item(i).CastTo<UnitModificationModel>()->GetDefinitionName().Str());
        }
        return names;
    };
    // Two tab groups go by the key "SelectedTab": this one, under Filters, picks the type, while
    // the one on the shop itself switches between blueprints and upgrades.
    const auto typeTab = Filters(*shop)->TryGetModel<TabGroupModel>("SelectedTab");
    // Armament at first: neither armament blueprint can be made, so the higher level leads; the hull one, which needs
    // nothing, is counted though not listed.
    EXPECT_THAT(shown("Blueprints"), testing::ElementsAre("bp_plate", "bp_laser"));
    EXPECT_EQ(Filters(*shop)->TryGetModel<IntModel>("Count")->Get(), 1);

    // A type tab lists its blueprints in the same frame; an unknown tab keeps the type before it.
    typeTab->SetValue("Hull");
    EXPECT_THAT(shown("Blueprints"), testing::ElementsAre("bp_hull"));
    // "Engines" matches no type, so the list stays on the hull blueprints and is not emptied.
    typeTab->SetValue("Engines");
    EXPECT_THAT(shown("Blueprints"), testing::ElementsAre("bp_hull"));

    // Only what can be made: no armament blueprint, while the count still holds the hull one.
    typeTab->SetValue("Armament");
    Filters(*shop)->TryGetModel<BoolModel>("CanCraft")->SetValue(true);
    // The type tabs above are read straight after they are set; for the craftable filter the data
    // providers are updated once before the list is read.
    UIDataProviderDispatcher::Update();
    EXPECT_THAT(shown("Blueprints"), testing::IsEmpty());
    EXPECT_EQ(Filters(*shop)->TryGetModel<IntModel>("Count")->Get(), 1);

    // The upgrades tab lists one row a unit: three lasers of one stack, and the plate under its own type.
    shopModels->TryGetModel<TabGroupModel>("SelectedTab")->SetValue("UpgradesTab");
    // The craftable filter is still on, and it does not thin out the upgrades.
    EXPECT_THAT(shown("Upgrades"), testing::ElementsAre("mod_laser_common", "mod_laser_common", "mod_laser_common"));
    typeTab->SetValue("Hull");
    EXPECT_THAT(shown("Upgrades"), testing::ElementsAre("mod_plate"));
    typeTab->SetValue("Auxiliary");
    EXPECT_THAT(shown("Upgrades"), testing::IsEmpty()) << "the player holds no auxiliary mod";
    Providers->RemoveDataProvider(shop);
    shop->Dispose();
}

TEST_F(Crafting, AModSlotOffersTheModsOfItsTypesAndLevelLowestRarityFirst) {
    // The epic laser has the right type and a higher level than the fixture's lasers. The hull
    // plate has the highest level but the wrong type, so it must stay out of both offers.
    for (const auto& [name, type, rarity, level] :
         std::vector<std::tuple<const char*, UnitModificationType, const char*, int64_t>>{
             {"mod_laser_epic", UnitModificationType::Armament, "epic", 2},
             {"mod_plate_rare", UnitModificationType::Hull, "rare", 3}}) {
        Define(name, {With<ItemDefinitionData>([&](auto& d) {
                   d.ItemType = ItemType::UnitModification;
                   d.UnitModification = With<UnitModificationData>([&](auto& m) {
                       m.Type = type;
                       m.Rarity = rarity;
                       m.Level = level;
                   });
               })});
    }
    // The mods are owned in an order that differs from that of their rarities, so the sorted
    // result cannot come from the inventory's order.
    for (const char* mod : {"mod_laser_epic", "mod_plate_rare", "mod_laser_rare", "mod_laser_common"}) Own(mod, 1);
    // Makes a slot on its own, without a table, and lists the names it offers. At minimum level 1
    // the three lasers fit; at 2 the two lasers of level 1 drop out and the epic one is left.
    const auto offered = [&](int64_t minimumLevel) {
        const auto requirement = With<ModificationRequirementsData>([&](auto& r) {
            r.Type = {UnitModificationType::Armament};
            r.MinimiumLevel = minimumLevel;
            r.Amount = 1;
        });
        // The empty ItemsBeingUsed means that no other slot has placed anything, so the full stock
        // is on offer.
        const auto slot = Make<ModCraftSlotModel>(ItemsBeingUsed{}, requirement, *Services, "");
        std::vector<std::string> names;
        for (int i = 0; i < slot->AvailableItems()->Count(); ++i) {
            names.push_back(slot->AvailableItems()->Item(i).CastTo<AvailableItemModel>()->Item()->ItemName().Str());
        }
        slot->Dispose();
        return names;
    };
    EXPECT_THAT(offered(1), testing::ElementsAre("mod_laser_common", "mod_laser_rare", "mod_laser_epic"));
    EXPECT_THAT(offered(2), testing::ElementsAre("mod_laser_epic"));

    // A mod's model shows its level and its rarity's place, and needs the mod's own data.
    const auto epic = Make<ModItemModel>("mod_laser_epic", EntityId("inv"), *Services, "Item");
    EXPECT_EQ(epic->TryGetModel<IntModel>("Level")->Get(), 2);
    // The rarity is a proxy onto a shared rarity model. Its index is the place in the ordered set,
    // and epic is third, so 2.
    EXPECT_EQ(epic->TryGetModel<ProxyModel>("Rarity")->ReferencedModel()->TryGetModel<IntModel>("Index")->Get(), 2);
    epic->Dispose();
    try {
        // Construction itself must throw. The fixture's alloy is a real item with material data
        // but no mod data, so this is a different case from an unknown name.
        Make<ModItemModel>("alloy_common", EntityId("inv"), *Services, "Item");
        ADD_FAILURE() << "a material became a mod";
    } catch (const InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "Cannot create ModItemModel for a template without unit modification info");
    }
}

TEST_F(Crafting, ChancesAreWholePercentsRoundedToEven) {
    Own("bp_laser", 1);
    const auto shop = OpenShop();
    // Choosing the blueprint comes first, as the headers read below are those of its rewards.
    shop->HandleDataAction(UIDataKey::CreateDataKey("TechShop.Blueprints[0]").value(), "SelectRecipe", {});
    EXPECT_EQ(Navigation->Requests.back(), "open_craft_table");
    struct Case {
        double Chance;
        const char* Text;
        bool HasChance;
    };
    // 0.125 and 0.375 are exact in binary, so 12.5 and 37.5 are true halves and show the rounding:
    // down to 12 and up to 38, the even neighbour each time. 0.004 is 0.4 percent, which rounds to
    // 0 and counts as no chance at all.
    for (const auto& c :
         std::vector<Case>{{0.004, "0%", false}, {0.125, "12%", true}, {0.375, "38%", true}, {0.5, "50%", true}}) {
        shop->UpdateChanceForRarity("rare", c.Chance);
        const auto header = Header(*shop, 1);
        EXPECT_EQ(header->TryGetModel<StringModel>("Chance")->AsString(), c.Text) << c.Chance;
        EXPECT_EQ(header->TryGetModel<BoolModel>("HasChance")->AsBool(), c.HasChance) << c.Chance;
        // A header with no chance is collapsed, so the two flags are each other's opposite
        // throughout these cases.
        EXPECT_EQ(header->TryGetModel<BoolModel>("IsCollapsed")->AsBool(), !c.HasChance) << c.Chance;
    }
    shop->UpdateChanceForRarity("epic", 0.5);  // no header of that rarity: nothing happens

    // A new preview first hides every chance, and keeps its text.
    const auto qualities = shop->TryGetModel<ModelBase>("TechShop")->TryGetModel<TreeModelCollection>("Qualities");
    shop->HideAllRarities();
    // The hidden state is kept in two places, on the tree node and in the header's own model, and
    // both must change together.
    EXPECT_FALSE(qualities->GetRoot()->GetChild(1)->IsExpanded());
    EXPECT_FALSE(Header(*shop, 1)->TryGetModel<BoolModel>("HasChance")->AsBool());
    EXPECT_TRUE(Header(*shop, 1)->TryGetModel<BoolModel>("IsCollapsed")->AsBool());
    // The text is that of the last case, 0.5. HideAllRarities changes the flags and leaves the
    // text alone until the next answer replaces it.
    EXPECT_EQ(Header(*shop, 1)->TryGetModel<StringModel>("Chance")->AsString(), "50%");
    Providers->RemoveDataProvider(shop);
    shop->Dispose();
}

TEST_F(Crafting, TheTableFillsItsSlotsShowsOnlyTheLatestPreviewAndCrafts) {
    Own("credits", 500);
    Own("alloy_common", 5);
    Own("alloy_rare", 3);
    Own("bp_plate", 1);
    const auto shop = OpenShop();
    const auto table = OpenTable(shop, "bp_plate");
    // The first slot takes the rarer alloy; the second finds only 1 rare left and takes the common.
    EXPECT_EQ(Slot(*table, 0)->CurrentItemName(), "alloy_rare");
    EXPECT_EQ(Slot(*table, 1)->CurrentItemName(), "alloy_common");
    // Slot 0 has placed 2 of the 3 rare alloys. The 1 left is less than the lot of 2, which is why
    // slot 1 turned to the common stack.
    EXPECT_EQ(table->ItemsBeingUsed.GetOrDefault("alloy_rare", 0), 2);
    EXPECT_EQ(Slot(*table, 0)->AmountInInventory(), 3) << "all that the player holds, not the 2 placed";
    EXPECT_EQ(Actions->GetActionContext("Craft")->Context(), ActionContextValue::Valid);
    ASSERT_EQ(Requests->Previews.size(), 1u);
    // The request carries one material entry for each slot, so two lots of alloy are sent as two
    // entries.
    EXPECT_EQ(Requests->Previews[0].Ingredients->Materials.size(), 2u);

    // The player moves slot 2 onto the rare alloy: only 1 is free, so it holds too little.
    table->HandleDataAction(UIDataKey::CreateDataKey("CraftTable.MaterialSlots[1]").value(), "ShowAvailableMaterials",
                            {});
    EXPECT_EQ(Navigation->Requests.back(), "show_available_materials");
    // The offers run from the lowest rarity up, so index 0 is the common alloy and index 1 the
    // rare one.
    const auto rare = Slot(*table, 1)->AvailableItems()->Item(1).CastTo<AvailableItemModel>();
    // Select marks the choice and leaves the slot as it is; the item is placed when FillSlot is
    // triggered.
    EXPECT_TRUE(RaiseAction(rare, "Select"));
    EXPECT_EQ(Slot(*table, 1)->SelectedItem(), rare);
    EXPECT_EQ(Actions->GetActionContext("FillSlot")->Context(), ActionContextValue::Invalid);
    // The trigger goes through although the context is Invalid. The slot asks for 2, finds 1 free
    // and takes that 1.
    Actions->TriggerAction("FillSlot");
    EXPECT_EQ(Slot(*table, 1)->CurrentAmount(), 1);
    EXPECT_EQ(Actions->GetActionContext("Craft")->Context(), ActionContextValue::Invalid);
    // Filling a slot changes the ingredients, so a new preview is requested and the one before it
    // is out of date.
    ASSERT_EQ(Requests->Previews.size(), 2u);

    // The answers come back in the wrong order: the late answer to the first preview is dropped.
    Requests->Previews[1].Callback(Chances(0.75, 0.25));
    Requests->Previews[0].Callback(Chances(0.0, 1.0));
    EXPECT_EQ(Header(*shop, 1)->TryGetModel<StringModel>("Chance")->AsString(), "25%");

    // A refused craft names the reason; a craft that succeeds shows the result and refreshes the shop.
    Actions->TriggerAction("Craft");
    ASSERT_EQ(Requests->Crafts.size(), 1u);
    Requests->Crafts[0].Callback(With<CraftBlueprintResultData>(
        [](auto& d) { d.Result = CraftBlueprintResultEnum::MaterialRequirementsNotMet; }));
    ASSERT_EQ(Popups->Open.Count(), 1);
    EXPECT_EQ(Popups->Front().Message.Text, "txt_err_craft_material_requirements_not_met");
    // Cleared so that the next check counts just the popup of the following answer.
    Popups->Open.Clear();
    // An answer that says nothing is a failed grant.
    Actions->TriggerAction("Craft");
    Requests->Crafts[1].Callback(nullptr);
    ASSERT_EQ(Popups->Open.Count(), 1);
    EXPECT_EQ(Popups->Front().Message.Text, "txt_err_craft_failed_to_grant_item");
    const auto crafted = table->TryGetModel<ModelBase>("CraftTable")->TryGetModel<ProxyModel>("CraftedItem");
    // After two failed crafts the proxy must still show no result, which gives the successes below
    // a clean start.
    EXPECT_FALSE(crafted->TryCastReferencedModel<ModItemModel>());
    // Triggers a craft and answers the request that it has just sent, which is why back() is used
    // and not a fixed index.
    const auto succeed = [&](const char* mod) {
        Actions->TriggerAction("Craft");
        Requests->Crafts.back().Callback(With<CraftBlueprintResultData>([&](auto& d) {
            d.Result = CraftBlueprintResultEnum::Success;
            d.ResultModification = mod;
        }));
    };
    succeed("mod_laser_rare");
    EXPECT_EQ(Navigation->Requests.back(), "craft");
    // The reference is kept past the second craft, so that the test can see whether the table
    // disposed the model it replaced.
    const auto first = crafted->TryCastReferencedModel<ModItemModel>();
    ASSERT_TRUE(first);
    // "Craft another" shows the new result in place of the first, which is let go.
    succeed("mod_laser_common");
    const auto second = crafted->TryCastReferencedModel<ModItemModel>();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->IsDisposed());

    // The table goes before the shop, since it is the one that still listens to the actions.
    table->Dispose();
    Actions->TriggerAction("Craft");
    // The four are the refusal, the empty answer and the two successes; the trigger after Dispose
    // must add no fifth.
    EXPECT_EQ(Requests->Crafts.size(), 4u) << "a closed table takes no more actions";
    Providers->RemoveDataProvider(shop);
    shop->Dispose();
}

// After a craft the table shows what is left, whether the inventory tells of the spent alloy before the craft's answer
// or after it: "Craft another" must not offer a craft of what is gone.
// Each refusal of a craft has its text, an unknown one that of a failed grant; and a slot filled again with the item
// it holds gives back its own share first, so that it keeps the whole of it.
TEST_F(Crafting, ARefusalNamesItsReasonAndASlotFilledAgainWithItsItemKeepsItsAmount) {
    using R = CraftBlueprintResultEnum;
    // Success is listed although it is no refusal: asked for its text, the function gives that of
    // a failed grant, as it does for a value outside the named results.
    for (const auto& [reason, text] : std::vector<std::pair<R, const char*>>{
             {R::MaterialRequirementsNotMet, "txt_err_craft_material_requirements_not_met"},
             {R::ModificationRequirementsNotMet, "txt_err_craft_mod_requirements_not_met"},
             {R::ResourceRequirementsNotMet, "txt_err_craft_resource_requirements_not_met"},
             {R::FailedToGrantItem, "txt_err_craft_failed_to_grant_item"},
             {R::Success, "txt_err_craft_failed_to_grant_item"},
             {static_cast<R>(5), "txt_err_craft_failed_to_grant_item"}}) {
        EXPECT_EQ(CraftTableDataProvider::GetErrorMessageForCraftingFailureReason(reason), text)
            << static_cast<int>(reason);
    }
    // Exactly the two lots of 2, so the slots together use up the whole stack.
    Own("alloy_rare", 4);
    Own("bp_plate", 1);
    const auto shop = OpenShop();
    const auto table = OpenTable(shop, "bp_plate");
    ASSERT_EQ(Slot(*table, 0)->CurrentItemName(), "alloy_rare");
    ASSERT_EQ(Slot(*table, 1)->CurrentAmount(), 2);
    EXPECT_EQ(table->ItemsBeingUsed.GetOrDefault("alloy_rare", 0), 4) << "nothing is free";
    table->HandleDataAction(UIDataKey::CreateDataKey("CraftTable.MaterialSlots[1]").value(), "ShowAvailableMaterials",
                            {});
    EXPECT_EQ(Slot(*table, 1)->SelectedItem()->Item()->ItemName(), "alloy_rare") << "the held item is chosen";
    // Of 4 held, 4 are placed. Slot 1's own 2 are counted back in, which leaves 2 free for it,
    // just what it needs.
    EXPECT_EQ(Actions->GetActionContext("FillSlot")->Context(), ActionContextValue::Valid)
        << "what the slot holds counts as free to it";
    // Were the free amount worked out before the slot returned its share, it would find 0 and
    // empty itself.
    Actions->TriggerAction("FillSlot");
    EXPECT_EQ(Slot(*table, 1)->CurrentAmount(), 2);
    EXPECT_EQ(table->ItemsBeingUsed.GetOrDefault("alloy_rare", 0), 4);
    EXPECT_EQ(Actions->GetActionContext("Craft")->Context(), ActionContextValue::Valid);
    table->Dispose();
    Providers->RemoveDataProvider(shop);
    shop->Dispose();
}

TEST_F(Crafting, AfterACraftTheTableIsLaidAgainFromWhatTheInventoryStillHolds) {
    // The server's inventory push and its answer to the craft may come in either order, and both
    // must leave the table in the same state.
    for (const bool inventoryFirst : {true, false}) {
        SCOPED_TRACE(inventoryFirst ? "the inventory tells first" : "the answer comes first");
        // Own sets the held amount and does not add to it, so the second pass starts from the same
        // stock as the first.
        Own("alloy_common", 2);
        Own("alloy_rare", 5);
        Own("bp_plate", 1);
        const auto shop = OpenShop();
        const auto table = OpenTable(shop, "bp_plate");
        ASSERT_EQ(Slot(*table, 0)->CurrentItemName(), "alloy_rare");
        // With 5 rare alloys both lots of 2 fit in one stack, so the craft spends 4 and leaves 1.
        ASSERT_EQ(Slot(*table, 1)->CurrentItemName(), "alloy_rare");
        Actions->TriggerAction("Craft");
        ASSERT_FALSE(Requests->Crafts.empty());
        // Answers the latest craft. The record keeps the first pass's request too, so a fixed
        // index would pick the wrong one in the second pass.
        const auto answer = [&] {
            Requests->Crafts.back().Callback(With<CraftBlueprintResultData>([](auto& d) {
                d.Result = CraftBlueprintResultEnum::Success;
                d.ResultModification = "mod_laser_rare";
            }));
        };
        const auto spend = [&] { Own("alloy_rare", 1); };
        if (inventoryFirst) {
            spend();
            answer();
        } else {
            answer();
            spend();
        }
        // One rare alloy is left and two common: the first slot takes the common, the second finds nothing.
        EXPECT_EQ(Slot(*table, 0)->CurrentItemName(), "alloy_common");
        EXPECT_EQ(Slot(*table, 0)->CurrentAmount(), 2);
        EXPECT_TRUE(Slot(*table, 1)->IsEmpty());
        EXPECT_EQ(Slot(*table, 1)->AmountInInventory(), 0) << "an empty slot holds no item to count";
        // An entry of 0 and no entry read the same here; what matters is that the old placement of
        // 4 is gone.
        EXPECT_EQ(table->ItemsBeingUsed.GetOrDefault("alloy_rare", 0), 0);
        EXPECT_EQ(Actions->GetActionContext("Craft")->Context(), ActionContextValue::Invalid);
        // Table and shop are closed within the pass, so the next one opens its own over a store
        // that no earlier screen listens to.
        table->Dispose();
        Providers->RemoveDataProvider(shop);
        shop->Dispose();
    }
}

TEST_F(Crafting, TheShopAndTableClosedWithAPreviewAndACraftOutstandingLetGoAndTakeTheLateAnswersSafely) {
    Own("credits", 500);
    Own("alloy_common", 5);
    Own("alloy_rare", 3);
    Own("bp_plate", 1);
    // Taken before the shop opens, so the fixture's own processors are part of the figure and what
    // the screens add must be gone again at the end.
    const size_t processors = Store()->Processors().size();
    const auto shop = OpenShop();
    const auto table = OpenTable(shop, "bp_plate");
    ASSERT_EQ(Requests->Previews.size(), 1u);
    Actions->TriggerAction("Craft");
    ASSERT_EQ(Requests->Crafts.size(), 1u);
    // Both requests are still unanswered. Their callbacks stay in the record and keep the screens'
    // objects alive, disposed but not destroyed, until they are called below.
    table->Dispose();
    Providers->RemoveDataProvider(shop);
    shop->Dispose();
    EXPECT_EQ(Store()->Processors().size(), processors) << "no processor is left behind";
    EXPECT_EQ(Requirements->Watchers(), 0);

    // The answers reach screens that are gone: nothing is shown, and the inventory's changes reach no one.
    Requests->Previews[0].Callback(Chances(0.5, 0.5));
    Requests->Crafts[0].Callback(With<CraftBlueprintResultData>([](auto& d) {
        d.Result = CraftBlueprintResultEnum::Success;
        d.ResultModification = "mod_laser_rare";
    }));
    Own("alloy_rare", 1);
    // One frame is run, so that work put off to the next update would also show up in the checks.
    StepFrames(1);
    EXPECT_EQ(Popups->Open.Count(), 0);
    // The emptiness is tested first because back() needs at least one entry.
    EXPECT_TRUE(Navigation->Requests.empty() || Navigation->Requests.back() != "craft")
        << "a closed table goes nowhere";
}

// What a blueprint's result can carry: one row per stat, from the lowest-rarity reward that yields it up to the
// highest; the rarity table's range and the highest rarity it can give.
class BlueprintBuffs : public Crafting {
protected:
    // Runs after the constructor of Crafting, so the services and the localization are in place
    // and this adds definitions and texts to them.
    BlueprintBuffs() {
        // The damage name has a "{0}" and the mining name has none. The rows show plain "Damage"
        // for the first, with the amounts in Min and Max.
        Localization->LocalizedTextTable().AddTable({{"txt_buff_stat_value_percentage", "{0}%"},
                                                     {"txt_stat_damage", "Damage{0}"},
                                                     {"txt_stat_mining", "Mining"},
                                                     {"txt_lootchance_label", "{0} in 100"}});
        const auto stat = [](const char* name) {
            return With<BuffStatEntryData>([&](auto& e) {
                e.UIDisplayFields = With<UIDisplayFieldsData>([&](auto& f) { f.DisplayName = name; });
            });
        };
        // The table's keys are spelled like the GlobalStatModifierId names that the buffs below
        // use.
        Define("buffstat_table", {With<BuffStatTableData>([&](auto& t) {
                   t.Stats.Set("Damage", stat("txt_stat_damage"));
                   t.Stats.Set("MiningSpeed", stat("txt_stat_mining"));
               })});
        // The amount is a fraction, so 0.1 is shown as "10%". It is stored as a percentage bonus
        // for the fleet.
        const auto buff = [&](const char* name, GlobalStatModifierId id, float amount) {
            Define(name, {With<BuffDefinitionData>([&](auto& b) {
                       auto mods = Make<StatModifierSetData>();
                       mods->PercentageBonuses.push_back(With<StatModifierData>([&](auto& m) {
                           m.Stat = id;
                           m.Amount = amount;
                       }));
                       auto entry = Make<EntitySpecificBuffInfoData>();
                       entry->Mods = mods;
                       b.EntitySpecificInfo.Set(BuffableEntityType::Fleet, entry);
                   })});
        };
        buff("buff_damage_10", GlobalStatModifierId::Damage, 0.1f);
        buff("buff_damage_25", GlobalStatModifierId::Damage, 0.25f);
        buff("buff_damage_40", GlobalStatModifierId::Damage, 0.4f);
        buff("buff_mining_5", GlobalStatModifierId::MiningSpeed, 0.05f);
        // The mod itself gets no rarity here. What ranks it in these tests is the rarity of the
        // reward that names it.
        const auto mod = [&](const String& name, std::vector<String> buffs) {
            Define(name, {With<ItemDefinitionData>([&](auto& d) {
                       d.ItemType = ItemType::UnitModification;
                       d.UnitModification = With<UnitModificationData>([&](auto& m) { m.Buffs = buffs; });
                   })});
        };
        mod("mod_gun_common", {"buff_damage_10", "buff_mining_5"});
        // "buff_unknown" has no definition. It must be passed over without an error and without a
        // row.
        mod("mod_gun_rare", {"buff_damage_25", "buff_unknown"});
        mod("mod_gun_epic", {"buff_damage_40"});
    }
    /// A blueprint whose rewards are these (rarity, modification) pairs, in this order.
    void DefineRewards(const String& name, std::vector<std::pair<const char*, const char*>> rewards) {
        Define(name, {With<ItemDefinitionData>([&](auto& d) {
                   d.ItemType = ItemType::ModBlueprint;
                   d.ModificationBlueprint = With<ModificationBlueprintData>([&](auto& b) {
                       // The recipe is present but empty, so these blueprints ask for nothing and
                       // the tests are about their rewards alone.
                       b.Recipe = Make<BlueprintRecipeData>();
                       for (const auto& [rarity, modification] : rewards) {
                           b.Modifications.push_back(With<TierRewardData>([&](auto& t) {
                               t.Rarity = rarity;
                               t.Modification = modification;
                           }));
                       }
                   });
               })});
    }
    /// Each row as "name min..max".
    static std::vector<std::string> Rows(ModelBase& blueprint) {
        std::vector<std::string> rows;
        const auto list = blueprint.TryGetModel<ListModelCollection>("Buffs");
        for (int i = 0; i < list->Count(); ++i) {
            const auto row = list->Item(i);
            rows.push_back(fmt::format("{} {}..{}", row->TryGetModel<StringModel>("Name")->AsString().Str(),
                                       row->TryGetModel<StringModel>("Min")->AsString().Str(),
                                       row->TryGetModel<StringModel>("Max")->AsString().Str()));
        }
        return rows;
    }
    // Gives the model behind the proxy, or null when the blueprint or table has no highest rarity.
    Ref<ModelBase> MaxRarity(ModelBase& model) const {
        return model.TryGetModel<ProxyModel>("MaxRarity")->ReferencedModel();
    }
    // The rarity service hands out the model it shares, so the tests can compare references and
    // need not compare contents.
    Ref<ModelBase> Rarity(const char* name) const {
        return Rarities->GetRarityModel("ordered_rarity_set_upgrades", name);
    }
};

TEST_F(BlueprintBuffs, EachStatRunsFromItsFirstRewardToItsHighestRaritysReward) {
    DefineRewards("bp_up", {{"common", "mod_gun_common"}, {"rare", "mod_gun_rare"}, {"epic", "mod_gun_epic"}});
    // The same rewards from the top down. Damage is first met on the epic one, which is also the
    // highest, so the range starts and ends at 40%. Mining comes from the common reward alone and
    // reads 5%..5% either way.
    DefineRewards("bp_down", {{"epic", "mod_gun_epic"}, {"rare", "mod_gun_rare"}, {"common", "mod_gun_common"}});
    // Two rewards of equal rarity: the later one does not replace the earlier, so damage ends at
    // 25% although the epic gun would give 40%.
    DefineRewards("bp_rare_twice", {{"common", "mod_gun_common"}, {"rare", "mod_gun_rare"}, {"rare", "mod_gun_epic"}});
    DefineRewards("bp_none", {});
    const struct {
        const char* Blueprint;
        std::vector<std::string> Rows;
        // Null stands for no rarity at all, as with a blueprint that has no definition. One that
        // is defined but has no rewards shows the lowest, common.
        const char* MaxRarity;
        bool IsHighest;
    } cases[] = {
        {"bp_up", {"Damage 10%..40%", "Mining 5%..5%"}, "epic", true},
        {"bp_down", {"Damage 40%..40%", "Mining 5%..5%"}, "epic", true},
        {"bp_rare_twice", {"Damage 10%..25%", "Mining 5%..5%"}, "rare", false},  // the earlier of two as high
        {"bp_none", {}, "common", false},
        {"bp_unknown", {}, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Blueprint);
        const auto blueprint = Make<BlueprintModel>("Blueprint", c.Blueprint, *Services);
        EXPECT_THAT(Rows(*blueprint), testing::ElementsAreArray(c.Rows));
        // An equal reference is expected here, not just an equal name.
        EXPECT_EQ(MaxRarity(*blueprint), c.MaxRarity ? Rarity(c.MaxRarity) : nullptr);
        EXPECT_EQ(blueprint->TryGetModel<BoolModel>("IsHighestRarity")->AsBool(), c.IsHighest);
        blueprint->Dispose();
    }
}

// A mod whose two buffs raise one stat gives that stat one row; a recipe that asks no resource costs nothing; and the
// blueprint list's order compares blueprints only.
TEST_F(BlueprintBuffs, OneRowAStatAndNoPriceWithoutResourcesAndOnlyBlueprintsAreOrdered) {
    Define("mod_gun_twin", {With<ItemDefinitionData>([](auto& d) {
               d.ItemType = ItemType::UnitModification;
               d.UnitModification =
                   With<UnitModificationData>([](auto& m) { m.Buffs = {"buff_damage_10", "buff_damage_25"}; });
           })});
    DefineRewards("bp_twin", {{"common", "mod_gun_twin"}});
    const auto blueprint = Make<BlueprintModel>("Blueprint", "bp_twin", *Services);
    // The first buff of the mod settles the stat: neither the larger 25% nor the sum of 35% is
    // shown.
    EXPECT_THAT(Rows(*blueprint), testing::ElementsAre("Damage 10%..10%"));
    EXPECT_EQ(blueprint->TryGetModel<LongModel>("Cost")->Get(), 0);
    const auto other = Make<NamedModelCollection>("Other");
    try {
        // The first argument is a proper blueprint, so one model of another kind is enough to be
        // refused.
        BlueprintCraftabilityAndLevelComparer().Compare(blueprint, other);
        ADD_FAILURE() << "a model of another kind is compared";
    } catch (const InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "Can only compare BlueprintModel models");
    }
    blueprint->Dispose();
}

TEST_F(BlueprintBuffs, TheRarityTableGivesItsRangeAndTheHighestRarityWithAChance) {
    const auto table = [&](const char* name, std::vector<std::pair<const char*, float>> tiers) {
        Define(name, {With<BlueprintRarityTableDefinitionData>([&](auto& t) {
                   t.RandomMin = 2;
                   t.RandomMax = 7;
                   // The modifier scales both ends of the range: 2 times 1.5 is 3, and 7 times 1.5
                   // is 10.5, the figures in the texts below.
                   t.Modifier = 1.5f;
                   for (const auto& [rarity, chance] : tiers) {
                       t.Tiers.push_back(With<BlueprintTierData>([&](auto& tier) {
                           tier.Rarity = rarity;
                           tier.Chance = chance;
                       }));
                   }
               })});
    };
    // Epic is listed with a chance of 0 and must be skipped, which leaves rare as the highest
    // although epic stands before it.
    table("rt_rare", {{"common", 0.7f}, {"epic", 0}, {"rare", 0.3f}});
    // A small chance is enough, and the highest rarity counts even when it is listed first.
    table("rt_epic", {{"epic", 0.1f}, {"common", 0.9f}});
    // With no chance above 0 the result falls back to common, the lowest of the set, although this
    // table does not list it.
    table("rt_nothing", {{"rare", 0}, {"epic", 0}});
    // One model is filled again for each case. The unknown table comes last, so its empty texts
    // and missing rarity show that an update clears what the table before it left.
    const auto model = Make<BlueprintRarityTableModel>("RarityTable", *Services);
    const struct {
        const char* Table;
        const char* Min;
        const char* Max;
        const char* MaxRarity;
        bool IsHighest;
    } cases[] = {
        {"rt_rare", "3 in 100", "10.5 in 100", "rare", false},
        {"rt_epic", "3 in 100", "10.5 in 100", "epic", true},
        {"rt_nothing", "3 in 100", "10.5 in 100", "common", false},
        {"rt_unknown", "", "", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Table);
        model->UpdateData(c.Table);
        EXPECT_EQ(model->TryGetModel<StringModel>("Min")->AsString(), c.Min);
        EXPECT_EQ(model->TryGetModel<StringModel>("Max")->AsString(), c.Max);
        EXPECT_EQ(MaxRarity(*model), c.MaxRarity ? Rarity(c.MaxRarity) : nullptr);
        EXPECT_EQ(model->TryGetModel<BoolModel>("IsHighestRarity")->AsBool(), c.IsHighest);
    }
    model->Dispose();
}

}  // namespace
}  // namespace Brask
