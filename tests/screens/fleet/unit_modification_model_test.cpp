/*
 * Follows one unit modification model through its life: loaded from a template, given another
 * type, cleared, pointed at an unknown mod and disposed. The fixture supplies the mod's template,
 * its two buffs, its subclass and the names of two types.
 */
#include "screens/shared/fleet/unit_modification_model.h"
#include "components/definitions/items.h"
#include "screens/fleet/fleet_test_fixture.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/profile/models/ui_display_data_model.h"

namespace Brask {
namespace {

class UnitModifications : public FleetModelsFixture {
protected:
    UnitModifications() {
        m_localization->LocalizedTextTable().AddTable(
            {{"txt_ui_unit_mod_type_armament", "Armament"}, {"txt_ui_unit_mod_type_hull", "Hull"}});
        AddPercentBuff("buff_damage", GlobalStatModifierId::Damage, 0.1f);
        AddPercentBuff("buff_mining", GlobalStatModifierId::MiningSpeed, 0.2f);
        auto subclass = AddTemplate("subclass_lance")->AddData<UIDisplayData>();
        subclass->UIDisplayFields = Make<UIDisplayFieldsData>();
        subclass->UIDisplayFields->DisplayName = "txt_lance";
        auto mod = AddTemplate("mod_lance");
        auto modification = Make<UnitModificationData>();
        modification->Type = UnitModificationType::Armament;
        modification->SubClass = "subclass_lance";
        // The stored level counts from zero, so this mod is shown as level 1.
        modification->Level = 0;
        modification->Rarity = "rare";
        // The buffs are referred to by name, so both templates have to exist before a model loads
        // the mod.
        modification->Buffs = {"buff_damage", "buff_mining"};
        mod->AddData<ItemDefinitionData>()->UnitModification = modification;
    }
};

TEST_F(UnitModifications, AModShowsItsLevelTypeSubclassAndBuffsUntilCleared) {
    auto model = Make<UnitModificationModel>(*m_services, "Mod", "mod_lance");
    EXPECT_EQ(model->GetLevel(), 1);
    EXPECT_EQ(model->GetInternalLevel(), 0);
    EXPECT_EQ(model->TryGetModel<StringModel>("ModType")->AsString(), "Armament");
    EXPECT_EQ(model->TryGetModel<StringModel>("ModName")->AsString(), "mod_lance");
    EXPECT_EQ(model->TryGetModel<UIDisplayDataModel>("ModSubclass")->DisplayName(), "txt_lance");
    EXPECT_EQ(model->Buffs()->GetNumBuffs(), 2);
    EXPECT_FALSE(model->IsEmpty());

    // Changes the type without loading another mod; the name and the number of the type both
    // follow.
    model->SetModType(UnitModificationType::Hull);
    EXPECT_EQ(model->TryGetModel<StringModel>("ModType")->AsString(), "Hull");
    EXPECT_EQ(model->TryGetModel<LongModel>("ModTypeNumber")->Get(), 1);

    model->ClearModItem();
    EXPECT_TRUE(model->IsEmpty());
    EXPECT_TRUE(model->TryGetModel<BoolModel>("IsEmpty")->AsBool());
    // An empty slot shows level 0, not the 1 that a stored level of 0 would give.
    EXPECT_EQ(model->GetLevel(), 0);
    EXPECT_EQ(model->Buffs()->GetNumBuffs(), 0);
    // Clearing does not reset the type, so an empty slot still says which type it is for.
    EXPECT_EQ(model->GetModType(), UnitModificationType::Hull);

    // An unknown mod has no data, but it is not an empty slot.
    model->SetModItem("mod_unknown");
    // Emptiness depends on whether a mod was set, not on whether its template was found.
    EXPECT_FALSE(model->IsEmpty());
    EXPECT_EQ(model->GetLevel(), 0);

    // Disposing tells those who show it, so that a screen does not keep a dead selection.
    int disposed = 0;
    // Counts the calls, since a listener must hear of the disposal exactly once.
    model->ModelDisposed.Add([&](const Ref<ModelBase>&) { ++disposed; });
    model->Dispose();
    EXPECT_EQ(disposed, 1);
}

}  // namespace
}  // namespace Brask
