/*
 * Builds the models that compare the two fleets of a battle mail, and picks the banner for its
 * result. The constructor writes both total strengths and groups each side's ships by class. It
 * then walks the displayed classes in their fixed order and adds an entry wherever either side has
 * ships. Both halves of an entry come from one helper, which adds up the amounts, joins the
 * translated names and relates the class's strength to the side's total.
 */
#include "screens/social/mail_ship_matchup_model.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/shared.h"
#include "components/instances/fleet_strength.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "core/numbers.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_manager.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"
#include "ui/binding/models/image_models.h"

namespace Brask {

namespace {

/// One side of one class: its ships' names, their number and their share of the side's strength.
Ref<NamedModelCollection> Side(String name, const std::vector<Ref<ItemWithAmountData>>& items, double classStrength,
                               double totalStrength, bool isNegative, IServiceContext& services) {
    // Works on a copy, as the caller's groups are const. Items are dereferenced unchecked from
    // here on, which holds because the grouping in the constructor lets no null through.
    auto sorted = items;
    StableSort(sorted, [](const auto& a, const auto& b) {
        // Smallest amount first, so the names are listed in that order: 2 of one ship come before
        // 9 of another.
        return a->Amount < b->Amount ? -1 : a->Amount > b->Amount ? 1 : 0;
    });
    const auto templates = services.EntityManager()->EntityTemplateProvider();
    const auto& loc = *services.GetProvider<ILocalizationService>();
    std::vector<String> names;
    int64_t quantity = 0;
    for (const auto& item : sorted) {
        quantity += item->Amount;
        const auto display = templates ? templates->FindData<UIDisplayData>(item->Item) : nullptr;
        const auto fields = DisplaySource(display).DisplayFields;
        // A ship without display fields adds to the quantity but has no name to list.
        if (fields) names.push_back(loc.Translate(fields->DisplayName));
    }
    auto side = Make<NamedModelCollection>(std::move(name));
    side->AddModel(StringModel::Create("Ships", Join("\n", names)));
    // Losses are shown below zero: 12 lost ships give -12.
    side->Add<FloatModel>("Count", static_cast<float>(isNegative ? -quantity : quantity));
    // A class strength of 250 in a total of 1000 gives 0.25. A total of 0, as for a side left
    // empty, gives 0 instead of a division by zero.
    const float ratio =
        totalStrength == 0 ? 0.0f : static_cast<float>(classStrength) / static_cast<float>(totalStrength);
    // Anything not finite also falls back to 0, and the sign is dropped, so the ratio is a
    // magnitude whatever the sign of the strengths.
    side->Add<FloatModel>("Ratio", std::isfinite(ratio) ? std::fabs(ratio) : 0.0f);
    side->Add<BoolModel>("IsEmpty", names.empty());
    return side;
}

}  // namespace

MailShipMatchupModel::MailShipMatchupModel(String name, const FleetStrength& allyStrength,
                                           const FleetStrength& enemyStrength, const Ships& alliedShips,
                                           const Ships& enemyShips, bool isNegative, IServiceContext& services)
    : NamedModelCollection(std::move(name)) {
    Add<NamedModelCollection>("Ally")->Add<LongModel>("FleetStrength", allyStrength.GetRoundedTotalStrength());
    Add<NamedModelCollection>("Enemy")->Add<LongModel>("FleetStrength", enemyStrength.GetRoundedTotalStrength());
    const auto list = Add<ListModelCollection>("List");
    const auto byClass = [&](const Ships& ships) {
        Map<ShipClass, Ships> groups;
        for (const auto& item : ships) {
            if (!item) continue;
            const ShipClass shipClass = UnitClassModel::GetShipClassFromUnitTemplateName(item->Item, services);
            // The group must exist before the lookup below can append to it.
            if (!groups.Contains(shipClass)) groups.Set(shipClass, {});
            groups.At(shipClass).push_back(item);
        }
        return groups;
    };
    const auto allies = byClass(alliedShips);
    const auto enemies = byClass(enemyShips);
    const auto allyClasses = FleetStrength::CalculateUnitStrength(allyStrength.DamageStrengths);
    const auto enemyClasses = FleetStrength::CalculateUnitStrength(enemyStrength.DamageStrengths);
    const auto shared = services.GetProvider<ISharedModelService>();
    // Iterating the fixed list rather than the groups sets the order of the entries. Ships of
    // other classes are grouped but get no entry, and the side's total is not reduced for them, so
    // the shown ratios need not add up to 1.
    for (const ShipClass shipClass : DISPLAYED_CLASSES) {
        if (!allies.Contains(shipClass) && !enemies.Contains(shipClass)) continue;
        auto entry = Make<NamedModelCollection>(String());
        entry->AddModel(shared->GetUnitClassModelProxy("ShipClass", shipClass));
        // If only the enemy has this class, the defaults leave the allied half with no names, a
        // count of 0 and a ratio of 0. The enemy half works the same way.
        entry->AddModel(Side("Ally", allies.GetOrDefault(shipClass), allyClasses.GetOrDefault(shipClass),
                             static_cast<double>(allyStrength.GetRoundedTotalStrength()), isNegative, services));
        entry->AddModel(Side("Enemy", enemies.GetOrDefault(shipClass), enemyClasses.GetOrDefault(shipClass),
                             static_cast<double>(enemyStrength.GetRoundedTotalStrength()), isNegative, services));
        list->Add(entry);
    }
}

void MailEntityModelUtils::AddResultBannerModel(const ILocalPlayerService& localPlayerService, bool didWin,
                                                NamedModelCollection& containerModel) {
    // The faction picks the image set and the outcome the picture within it; a player outside the
    // Dominion faction gets the other set, whatever their faction.
    const bool first = localPlayerService.PlayerIsDominionFaction();
    const char* image =
        first ? (didWin ? "bnr_Victory_dom" : "bnr_Defeat_dom") : (didWin ? "bnr_Victory_cmw" : "bnr_Defeat_cmw");
    containerModel.AddModel(Make<SimpleImageModel>("Image", image));
}

}  // namespace Brask
