/*
 * Checks how blueprints are crafted: the chances a preview shows, what a successful craft takes
 * and grants, and the reason given when one is refused. Previews and malformed requests go through
 * the server's routes with Order, while most crafts call CraftOrders directly so that the random
 * draw can be fixed. Both work for the same player, whose holdings are then read with Count.
 * Within a test each craft starts from what the one before it left, so the order of crafts and the
 * amounts in the starter kit matter.
 */
#include "devserver/game/craft_orders.h"

#include "devserver/game/live_world.h"
#include "devserver/player_fixture.h"

namespace Brask::DevServer {
namespace {

/// A new player, who holds the starter crafting kit: two rail cannon blueprints (2 alloy and 1 circuitry and 500
/// credits each), one layered plating blueprint (4 alloy and one plating mod), 6 common and 2 rare alloy and 3 circuit
/// boards; no mod.
class CraftOrdersTest : public DevServerPlayerTest {
protected:
    using Result = CraftBlueprintResultEnum;

    // Builds the list as the client would send it and checks nothing. Each pair becomes an entry
    // of its own, so a test can place the same item twice or place items the player does not hold.
    static Ref<BlueprintIngredientListData> Ingredients(std::vector<std::pair<const char*, int64_t>> materials,
                                                        std::vector<std::pair<const char*, int64_t>> mods = {}) {
        auto list = Make<BlueprintIngredientListData>();
        // Pairs each source with the list it fills, so materials and mods go through the same
        // loop.
        for (const auto& [items, into] :
             {std::pair{&materials, &list->Materials}, std::pair{&mods, &list->Modifications}}) {
            for (const auto& [item, amount] : *items) {
                auto entry = Make<ItemWithAmountData>();
                entry->Item = item;
                entry->Amount = amount;
                into->push_back(entry);
            }
        }
        return list;
    }
    /// The chance of each result rarity that the server gives to a preview, as the client asks for it.
    std::map<std::string, double> Chances(const char* blueprint, const Ref<BlueprintIngredientListData>& ingredients,
                                          bool* craftable = nullptr) {
        const Response answer =
            Order(fmt::format("/player/craft/preview/{}", blueprint), Serializer::Serialize(ingredients).Str());
        EXPECT_EQ(answer.Status, 200) << answer.Body;
        const auto preview = Serializer::Deserialize<Ref<PreviewCraftBlueprintResponseData>>(answer.Body);
        std::map<std::string, double> chances;
        // An unreadable answer gives an empty map and leaves `craftable` as it was. A rarity
        // looked up with [] then reads 0, which fails the caller's comparison instead of crashing.
        if (!preview) return chances;
        if (craftable) *craftable = preview->CanBeCrafted;
        for (const auto& chance : preview->ModRarityResultChances) chances[chance->Rarity.Str()] = chance->Chance;
        return chances;
    }
    // Goes to CraftOrders directly, because the draw can be replaced only on the object. With the
    // cannon's common materials the default of 0.5 falls below 0.7 and so within the common share.
    // The world is flushed before the result is returned, ahead of whatever the test reads or
    // orders next.
    Ref<CraftBlueprintResultData> Craft(const char* blueprint, const Ref<BlueprintIngredientListData>& ingredients,
                                        double draw = 0.5) {
        CraftOrders orders(m_game->Live(), m_session->PlayerId.Str());
        orders.Random = [draw] { return draw; };
        auto result = orders.Craft(blueprint, *ingredients);
        m_game->Live().Flush();
        return result;
    }
};

TEST_F(CraftOrdersTest, ThePreviewWeighsTheRarerResultsByTheMaterialsPlaced) {
    bool craftable = false;
    auto chances =
        Chances("bp_cannon", Ingredients({{"material_alloy_common", 2}, {"material_circuit_common", 1}}), &craftable);
    EXPECT_TRUE(craftable);
    EXPECT_NEAR(chances["rarity_common"], 0.7, 1e-6) << "common materials leave the table's chances";
    EXPECT_NEAR(chances["rarity_rare"], 0.25, 1e-6);
    EXPECT_NEAR(chances["rarity_prime"], 0.05, 1e-6);

    // Rare alloy (2) with a common board (1): a mean value of 5/3, so the weights are 0.7, 0.25 x 5/3, 0.05 x 25/9.
    chances = Chances("bp_cannon", Ingredients({{"material_alloy_rare", 2}, {"material_circuit_common", 1}}));
    // A common material has the value 1 and a rare one 2, so the mean is (2 x 2 + 1) / 3 = 5/3.
    // The common weight stays as it is, the rare one is multiplied by the mean and the prime one
    // by its square. The weights sum to about 1.256, which gives chances of about 0.558, 0.332 and
    // 0.111.
    const double total = 0.7 + 0.25 * 5 / 3 + 0.05 * 25 / 9;
    EXPECT_NEAR(chances["rarity_common"], 0.7 / total, 1e-6);
    EXPECT_NEAR(chances["rarity_prime"], 0.05 * 25 / 9 / total, 1e-6);
    EXPECT_GT(chances["rarity_rare"], 0.25);

    // An empty table still shows the chances, and says that nothing can be crafted.
    chances = Chances("bp_cannon", Ingredients({}), &craftable);
    // The first preview left this true and the second did not pass it, so false can only come from
    // the empty table's answer.
    EXPECT_FALSE(craftable);
    EXPECT_NEAR(chances["rarity_common"], 0.7, 1e-6);
    EXPECT_EQ(Order("/player/craft/preview/material_alloy_rare", "{}").Status, 400) << "not a blueprint";
}

TEST_F(CraftOrdersTest, ACraftSpendsTheBlueprintAndWhatTheRecipeAsksAndGrantsTheDrawnMod) {
    // Read before the craft, so that the check below is on the 500 spent and not on what a new
    // player starts with.
    const int64_t credits = Count("credits");
    // A draw of 0.8 lands past the common 0.7 and within the rare 0.25.
    const auto made =
        Craft("bp_cannon", Ingredients({{"material_alloy_common", 2}, {"material_circuit_common", 1}}), 0.8);
    ASSERT_EQ(made->Result, Result::Success);
    // The shares lie end to end: common up to 0.7, rare up to 0.95, prime above that. A draw of
    // 0.8 is therefore rare.
    EXPECT_EQ(made->ResultModification, "mod_cannon_rare");
    EXPECT_EQ(Count("mod_cannon_rare"), 1);
    EXPECT_EQ(Count("bp_cannon"), 1);
    // 6 - 2 = 4 common alloy are left, exactly what the plating craft below needs.
    EXPECT_EQ(Count("material_alloy_common"), 4);
    EXPECT_EQ(Count("material_circuit_common"), 2);
    EXPECT_EQ(Count("credits"), credits - 500);

    // A mod of the recipe's kind goes in as well, and comes out improved.
    m_game->Live().FindPlayer(m_session->PlayerId.Str())->Inventory->AddItem("mod_plating_common", 1);
    const auto elite =
        Craft("bp_plating_elite", Ingredients({{"material_alloy_common", 4}}, {{"mod_plating_common", 1}}));
    ASSERT_EQ(elite->Result, Result::Success);
    EXPECT_EQ(elite->ResultModification, "mod_plating_elite");
    // The mod placed is used up like a material, and so is the only plating blueprint.
    EXPECT_EQ(Count("mod_plating_common"), 0);
    EXPECT_EQ(Count("bp_plating_elite"), 0);
}

TEST_F(CraftOrdersTest, ACraftThatTheIngredientsDoNotMeetSaysWhyAndChangesNothing) {
    // The cannon cases are, in order: one alloy too few; three boards, all of them held, but no
    // alloy; an alloy the kit does not contain; and the full recipe with one held rare alloy too
    // many. A surplus is refused just as a shortage is. The plating cases place no mod, a mod of
    // the wrong kind, and the right one without holding it.
    const struct {
        const char* Blueprint;
        Ref<BlueprintIngredientListData> Ingredients;
        Result Reason;
    } cases[] = {
        {"bp_cannon", Ingredients({{"material_alloy_common", 1}, {"material_circuit_common", 1}}),
         Result::MaterialRequirementsNotMet},
        {"bp_cannon", Ingredients({{"material_circuit_common", 2}, {"material_circuit_common", 1}}),
         Result::MaterialRequirementsNotMet},
        {"bp_cannon", Ingredients({{"material_alloy_prime", 2}, {"material_circuit_common", 1}}),
         Result::MaterialRequirementsNotMet},
        {"bp_cannon",
         Ingredients({{"material_alloy_common", 2}, {"material_circuit_common", 1}, {"material_alloy_rare", 1}}),
         Result::MaterialRequirementsNotMet},
        {"bp_plating_elite", Ingredients({{"material_alloy_common", 4}}), Result::ModificationRequirementsNotMet},
        {"bp_plating_elite", Ingredients({{"material_alloy_common", 4}}, {{"mod_cannon_rare", 1}}),
         Result::ModificationRequirementsNotMet},
        // The plating the recipe takes, placed but not held.
        {"bp_plating_elite", Ingredients({{"material_alloy_common", 4}}, {{"mod_plating_common", 1}}),
         Result::ModificationRequirementsNotMet},
    };
    // All cases run against the same player. Since a refused craft takes nothing, the kit is still
    // whole for the two cannons made afterwards.
    for (const auto& each : cases) {
        EXPECT_EQ(Craft(each.Blueprint, each.Ingredients)->Result, each.Reason)
            << each.Blueprint << " " << Serializer::Serialize(each.Ingredients).Str();
    }
    // A third cannon lacks its blueprint.
    ASSERT_EQ(Craft("bp_cannon", Ingredients({{"material_alloy_common", 2}, {"material_circuit_common", 1}}))->Result,
              Result::Success);
    ASSERT_EQ(Craft("bp_cannon", Ingredients({{"material_alloy_common", 2}, {"material_circuit_common", 1}}))->Result,
              Result::Success);
    // Two cannons used 4 common alloy and 2 boards, so the 2 rare alloy and the 1 board placed
    // here are still held. The materials therefore meet the recipe, and the refusal has another
    // reason than in the cases above.
    EXPECT_EQ(Craft("bp_cannon", Ingredients({{"material_alloy_rare", 2}, {"material_circuit_common", 1}}))->Result,
              Result::ResourceRequirementsNotMet);
    // Both counts are the same as before the refused third craft.
    EXPECT_EQ(Count("material_alloy_rare"), 2);
    EXPECT_EQ(Count("material_circuit_common"), 1);
    // A negative amount is turned down as a bad request, with status 400, and not answered with a
    // craft result.
    EXPECT_EQ(
        Order("/player/craft/bp_cannon", R"({"Materials": [{"Item": "material_alloy_rare", "Amount": -2}]})").Status,
        400);
    // The text null is valid JSON but holds no ingredient list, so it has to be caught after
    // parsing and answered with a message of its own.
    const Response unread = Order("/player/craft/bp_cannon", "null");
    EXPECT_EQ(unread.Status, 400);
    EXPECT_EQ(unread.Body, "A craft needs its ingredients");
}

}  // namespace
}  // namespace Brask::DevServer
