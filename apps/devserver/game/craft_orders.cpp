/*
 * Turns a blueprint and a list of placed ingredients into one flagship mod, or into the reason why
 * it cannot be made. Preview and Craft both begin with `MatchIngredients`, which changes nothing
 * and returns a `Match` holding the outcome, the amounts to spend and the material value that
 * shifts the rarity odds. Preview reports those odds, while Craft draws from them and only then
 * touches the inventory. The two routes at the end build a new `CraftOrders` for each request, so
 * no match outlives the request that made it.
 */
#include "devserver/game/craft_orders.h"

#include <cmath>
#include <random>

#include "components/definitions.h"
#include "components/definitions/items.h"
#include "components/definitions/units.h"
#include "core/numbers.h"
#include "devserver/game/charges.h"
#include "devserver/game_backend.h"
#include "foundation/persistence/serializer.h"
#include "server_api/endpoints/player_endpoint.h"
#include "world_rules/content/ftue_definitions.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask::DevServer {
namespace {

using Result = CraftBlueprintResultEnum;

// A rarity's position in this set is the exponent in `Match::Chances`. Preview and Craft both pass
// it, so the odds shown are the odds drawn from.
constexpr const char* UpgradeRarities = "ordered_rarity_set_upgrades";

// The engine is seeded once, on the first call, and later calls continue the same sequence.
double RandomFraction() {
    static std::mt19937_64 engine{std::random_device()()};
    return std::uniform_real_distribution<double>(0, 1)(engine);
}

}  // namespace

/// How a list of ingredients meets a blueprint's recipe.
struct CraftOrders::Match {
    Ref<ModificationBlueprintData> Blueprint;
    // May be null. Each material then counts as value 1 and `Chances` is empty, so Craft finds no
    // rarity and answers `FailedToGrantItem`.
    Ref<BlueprintRarityTableDefinitionData> Table;
    /// The first reason that the craft cannot be made; `Success` when it can.
    Result Outcome = Result::Success;
    /// What the craft spends, by item.
    Map<String, int64_t> Spent;
    /// The materials' tier values summed by amount, and their amount.
    double MaterialValue = 0;
    int64_t MaterialAmount = 0;

    // Keeps the first reason and lets matching go on, so the order of the checks in
    // `MatchIngredients` decides which reason the player sees.
    void Fail(Result reason) {
        if (Outcome == Result::Success) Outcome = reason;
    }
    /// The chance of each tier of the rarity table, in the table's order.
    std::vector<Ref<RarityChanceData>> Chances(const OrderedRaritySetDefinitionData* rarities) const {
        std::vector<Ref<RarityChanceData>> chances;
        if (!Table) return chances;
        // Without materials the mean is 1, which leaves the table's own chances unweighted.
        const double value = MaterialAmount > 0 ? MaterialValue / static_cast<double>(MaterialAmount) : 1;
        double total = 0;
        for (const auto& tier : Table->Tiers) {
            if (!tier) continue;
            // A rarity missing from the set gets place 0, and so the factor 1.
            const int place = rarities ? std::max(IndexOf(rarities->Rarities, tier->Rarity), 0) : 0;
            auto chance = Make<RarityChanceData>();
            chance->Rarity = tier->Rarity;
            chance->Chance = IsSet(tier->Chance) ? std::max(0.0, static_cast<double>(tier->Chance)) : 0.0;
            // With a mean value of 2, base chances 0.75 and 0.25 at places 0 and 1 become 0.75 and
            // 0.5. The total is 1.25, so they end as 0.6 and 0.4.
            chance->Chance *= std::pow(value, place);
            total += chance->Chance;
            chances.push_back(chance);
        }
        // When all weights are 0 the chances stay 0 instead of dividing by zero, and Craft then
        // skips every tier.
        for (const auto& chance : chances) chance->Chance = total > 0 ? chance->Chance / total : 0;
        return chances;
    }
};

// `m_playerId` is declared before `m_player` and `m_host`, which both read it while they are
// initialized. Keep that order, because the parameter has been moved from by then.
CraftOrders::CraftOrders(LiveWorld& world, std::string playerId)
    : Random(RandomFraction),
      m_world(world),
      m_playerId(std::move(playerId)),
      m_player(world.FindPlayer(m_playerId)),
      m_host(world.HostOf(m_playerId)) {
    if (!m_player) throw RefusedOrder("The player has no place in the galaxy");
}

CraftOrders::Match CraftOrders::MatchIngredients(const std::string& blueprint,
                                                 const BlueprintIngredientListData& ingredients) const {
    const auto& templates = TemplatesOf(m_world.Services());
    const auto definition = templates.FindData<ItemDefinitionData>(String(blueprint));
    if (!definition || !definition->ModificationBlueprint || !definition->ModificationBlueprint->Recipe) {
        throw RefusedOrder(fmt::format("There is no blueprint \"{}\"", blueprint));
    }
    // Refused before matching, so the loops below can dereference each entry and rely on positive
    // amounts.
    for (const auto* list : {&ingredients.Materials, &ingredients.Modifications}) {
        for (const auto& entry : *list) {
            if (!entry || entry->Item.IsNullOrEmpty() || entry->Amount < 1) {
                throw RefusedOrder("An ingredient needs an item and an amount of at least 1");
            }
        }
    }
    Match match;
    match.Blueprint = definition->ModificationBlueprint;
    match.Table = templates.FindData<BlueprintRarityTableDefinitionData>(match.Blueprint->BlueprintRarityTable);
    const auto& recipe = *match.Blueprint->Recipe;

    std::vector<bool> used(ingredients.Materials.size());
    for (const auto& requirement : recipe.Materials) {
        if (!requirement) continue;
        bool met = false;
        // Each requirement takes the first unused entry that fits, and that choice is never
        // revisited, so the order of the recipe and of the entries matters.
        for (size_t i = 0; i < ingredients.Materials.size() && !met; ++i) {
            const auto& entry = ingredients.Materials[i];
            const auto item = templates.FindData<ItemDefinitionData>(entry->Item);
            if (used[i] || !item || !item->MaterialInfo || item->MaterialInfo->SubClass != requirement->MaterialType ||
                entry->Amount < requirement->Amount) {
                continue;
            }
            used[i] = met = true;
            int64_t& spent = match.Spent.GetOrAdd(entry->Item);
            // Only the required amount is spent: an entry of 5 against a requirement of 3 spends
            // 3, and the other 2 cannot meet another requirement. Entries of the same item add up
            // under one key.
            spent = WrappingAdd(spent, requirement->Amount);
            const float value =
                match.Table ? match.Table->MaterialTierValue.GetOrDefault(item->MaterialInfo->Tier, 1.f) : 1.f;
            // Two units of value 1 and two of value 3 give 8 over an amount of 4, a mean of 2.
            match.MaterialValue += static_cast<double>(value) * static_cast<double>(requirement->Amount);
            match.MaterialAmount = WrappingAdd(match.MaterialAmount, requirement->Amount);
        }
        if (!met) match.Fail(Result::MaterialRequirementsNotMet);
    }
    // An entry that no requirement took also fails the craft, rather than being ignored.
    if (std::ranges::find(used, false) != used.end()) match.Fail(Result::MaterialRequirementsNotMet);

    used.assign(ingredients.Modifications.size(), false);
    for (const auto& requirement : recipe.Modifications) {
        if (!requirement) continue;
        bool met = false;
        for (size_t i = 0; i < ingredients.Modifications.size() && !met; ++i) {
            const auto& entry = ingredients.Modifications[i];
            const auto item = templates.FindData<ItemDefinitionData>(entry->Item);
            const auto mod = item ? item->UnitModification : nullptr;
            // An empty `ModificationType` or an empty `Type` list in the requirement accepts any
            // mod in that respect.
            if (used[i] || !mod || entry->Amount < requirement->Amount || mod->Level < requirement->MinimiumLevel ||
                (!requirement->ModificationType.IsNullOrEmpty() && mod->SubClass != requirement->ModificationType) ||
                (!requirement->Type.empty() && !Contains(requirement->Type, mod->Type))) {
                continue;
            }
            used[i] = met = true;
            int64_t& spent = match.Spent.GetOrAdd(entry->Item);
            spent = WrappingAdd(spent, requirement->Amount);
        }
        if (!met) match.Fail(Result::ModificationRequirementsNotMet);
    }
    if (std::ranges::find(used, false) != used.end()) match.Fail(Result::ModificationRequirementsNotMet);

    const auto held = [&](const String& item) {
        const auto stack = m_player->Inventory->GetItemStack(item);
        return stack ? stack->Count : int64_t{0};
    };
    // Runs before the resources join `Spent`, so a shortage here is reported as one of materials
    // or mods. It compares totals, which catches one stack placed in two entries.
    for (const auto& [item, amount] : match.Spent) {
        if (held(item) >= amount) continue;
        const auto definition = templates.FindData<ItemDefinitionData>(item);
        match.Fail(definition && definition->MaterialInfo ? Result::MaterialRequirementsNotMet
                                                          : Result::ModificationRequirementsNotMet);
    }
    // The blueprint is spent with the recipe's resources.
    std::vector<Ref<ItemWithAmountData>> resources = recipe.Resources;
    // Added to a copy of the recipe's list, since the definition itself must not grow with each
    // craft. A player without the blueprint gets `ResourceRequirementsNotMet`.
    auto itself = Make<ItemWithAmountData>();
    itself->Item = String(blueprint);
    itself->Amount = 1;
    resources.push_back(itself);
    for (const auto& resource : resources) {
        if (!resource || resource->Amount <= 0) continue;
        int64_t& spent = match.Spent.GetOrAdd(resource->Item);
        spent = WrappingAdd(spent, resource->Amount);
        // `spent` already includes what the ingredients take of the same item: 3 as material and 2
        // as resource need 5 in stock.
        if (held(resource->Item) < spent) match.Fail(Result::ResourceRequirementsNotMet);
    }
    return match;
}

Ref<PreviewCraftBlueprintResponseData> CraftOrders::Preview(const std::string& blueprint,
                                                            const BlueprintIngredientListData& ingredients) const {
    const Match match = MatchIngredients(blueprint, ingredients);
    auto answer = Make<PreviewCraftBlueprintResponseData>();
    answer->CanBeCrafted = match.Outcome == Result::Success;
    // The chances are filled in even when the craft cannot be made.
    answer->ModRarityResultChances =
        match.Chances(TemplatesOf(m_world.Services()).FindData<OrderedRaritySetDefinitionData>(UpgradeRarities).Get());
    return answer;
}

Ref<CraftBlueprintResultData> CraftOrders::Craft(const std::string& blueprint,
                                                 const BlueprintIngredientListData& ingredients) {
    const Match match = MatchIngredients(blueprint, ingredients);
    auto answer = Make<CraftBlueprintResultData>();
    answer->Result = match.Outcome;
    if (match.Outcome != Result::Success) return answer;

    const auto& templates = TemplatesOf(m_world.Services());
    const auto chances = match.Chances(templates.FindData<OrderedRaritySetDefinitionData>(UpgradeRarities).Get());
    // With `Random` empty the draw is 0, which picks the first tier whose chance is above 0.
    const double draw = Random ? Random() : 0;
    String rarity;
    double below = 0;
    for (const auto& chance : chances) {
        if (chance->Chance <= 0) continue;
        rarity = chance->Rarity;
        below += chance->Chance;
        // With chances 0.6 and 0.4, a draw of 0.7 passes the first tier and stops at the second,
        // where `below` reaches 1. If rounding leaves the sum just under the draw, the last tier
        // with a chance stands.
        if (draw < below) break;
    }
    String modification;
    for (const auto& reward : match.Blueprint->Modifications) {
        // If several rewards share the rarity, the last one wins.
        if (reward && reward->Rarity == rarity) modification = reward->Modification;
    }
    const auto made = templates.FindData<ItemDefinitionData>(modification);
    // Must stay ahead of the removals below, so that a rarity without a usable mod costs the
    // player nothing.
    if (rarity.IsNullOrEmpty() || !made || !made->UnitModification) {
        answer->Result = Result::FailedToGrantItem;
        return answer;
    }
    // The removals and the grant write to the same buffers, so the player is sent them together in
    // one call.
    MessageBuffers bytes;
    MessageTypeList types;
    for (const auto& [item, amount] : match.Spent) m_player->Inventory->RemoveItem(item, amount, bytes, types);
    m_player->Inventory->AddItem(modification, 1, bytes, types);
    SendToPlayer(*m_host, bytes, types);
    answer->ResultModification = modification;
    return answer;
}

void GameBackend::MountCrafting(Router& router) {
    const auto answer = [](const auto& record) { return ParseJson(Serializer::Serialize(record).Str()); };
    const auto ingredients = [](const Request& request) {
        const auto body = Serializer::Deserialize<Ref<BlueprintIngredientListData>>(request.Body);
        // The handlers below dereference the result at once, so a null body has to be refused
        // here.
        if (!body) throw RefusedOrder("A craft needs its ingredients");
        return body;
    };
    AddOrder(router, PlayerEndpoint::PreviewCraftRarities,
             [this, answer, ingredients](Player& player, const Request& request) {
                 // The `Ref` from `ingredients(request)` lives until the full expression ends,
                 // which keeps the reference valid throughout the call.
                 return answer(
                     CraftOrders(m_live, player.Id).Preview(request.Parameters.at("blueprint"), *ingredients(request)));
             });
    AddOrder(router, PlayerEndpoint::CraftUnitModification,
             [this, answer, ingredients](Player& player, const Request& request) {
                 return answer(
                     CraftOrders(m_live, player.Id).Craft(request.Parameters.at("blueprint"), *ingredients(request)));
             });
}

}  // namespace Brask::DevServer
