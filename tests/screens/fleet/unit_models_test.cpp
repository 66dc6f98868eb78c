/*
 * Tests the models behind a unit on screen: the shared template model, the buffed unit that lays
 * server stats over it, and the stacks in a fleet's list. The fixture puts a few units into the
 * database and starts the shared model service, which hands out one template model per name
 * through proxies. Tests read the values by key or through getters. Several of them set a model
 * twice, because what a second call keeps or replaces is part of the contract.
 */
#include "components/definitions/items.h"
#include "components/definitions/units.h"
#include "components/messages/unit_stacks.h"
#include "foundation/binding/action_context.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "screens/fleet/fleet_test_fixture.h"
#include "screens/register_types.h"
#include "screens/shared/fleet/ship_tier_model.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "screens/shared/profile/shared_model_service.h"

namespace Brask {
namespace {

class UnitModels : public FleetModelsFixture {
protected:
    UnitModels() {
        RegisterScreenTypes();
        m_services->Register<ISharedModelService>(m_shared);
        m_shared->Initialize();
        // The units join the database after the service was initialized, so their models must look
        // them up when they are asked for.
        AddUnit("bomber", {ShipClass::Bomber}, 0);
        AddUnit("freighter", {ShipClass::Cargo, ShipClass::Starfighter}, 0.5f);
        AddUnit("flagship", {ShipClass::Flagship}, 0);
        // CapitalShip alone gets a class template, with blank display fields. The other classes
        // the tests read have none.
        AddTemplate("unitclass_capitalship")->AddData<UIDisplayData>()->UIDisplayFields = Make<UIDisplayFieldsData>();
        AddTemplate("tier_2")->AddData<ShipTierDefinitionData>()->Level = 2;
        // Each of these two lacks the half that the other has, so that each failure message can be
        // provoked on its own.
        AddTemplate("not_a_unit")->AddData<ItemDefinitionData>();
        AddTemplate("not_an_item")->AddData<UnitDefinitionData>()->Unit = Make<UnitData>();
    }
    // Resets the service in the destructor body, while the proxies and the base fixture's services
    // still exist.
    ~UnitModels() override { m_shared->Reset(); }

    // Requires at least one class, since the first one decides whether the unit is armed. Only
    // bombers get damage and vulnerability, so the other units have no strength. Hull, cargo,
    // speed and size are the same for all of them.
    void AddUnit(const String& name, std::vector<ShipClass> classes, float resourcesPerSecond) {
        auto definition = AddTemplate(name);
        definition->AddData<ItemDefinitionData>()->SizeInfo = Make<ItemSizeInfoData>();
        definition->Current<ItemDefinitionData>()->SizeInfo->ItemSize = 3;
        auto unit = Make<UnitData>();
        // Has to be read before the next line moves the list away; afterwards front() would have
        // nothing to refer to.
        const bool isBomber = classes.front() == ShipClass::Bomber;
        unit->Classes = std::move(classes);
        unit->Hull = 400;
        unit->CargoCapacity = 250;
        unit->ResourcesPerSecond = resourcesPerSecond;
        unit->Speed = 1.5f;
        unit->Tier = "tier_2";
        unit->SubClass = "sub_" + name;
        if (isBomber) {
            unit->Damage = Make<DamageAmountsData>();
            unit->Damage->Amounts = {{DamageType::Torpedo, 100}};
            unit->Vulnerability = Make<DamageAmountsData>();
            unit->Vulnerability->Amounts = {{DamageType::Torpedo, 1}, {DamageType::Blaster, 1}};
        }
        definition->AddData<UnitDefinitionData>()->Unit = unit;
    }
    // Stores the proxy for the rest of the test, so the model stays referenced while the test uses
    // it. Each call adds another proxy, even for a name asked for before.
    Ref<UnitTemplateModel> Template(const String& name) {
        m_proxies.push_back(m_shared->GetUnitTemplateModelProxy("Unit", name));
        return m_proxies.back()->TryCastReferencedModel<UnitTemplateModel>();
    }
    // The class keys hold proxies, so a reader has to go through to the model they refer to. The
    // result is null if that is no UnitClassModel.
    static Ref<UnitClassModel> ClassBehind(ModelBase& model, std::string_view key) {
        return model.TryGetModel<ProxyModel>(key)->TryCastReferencedModel<UnitClassModel>();
    }
    static bool Flag(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsBool();
    }
    // Reads through the common base of the primitive models, so the caller need not know the exact
    // number type.
    static float Number(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsFloat();
    }

    // The base fixture is complete before this initialiser runs, so the service context it takes
    // is already there.
    Ref<SharedModelService> m_shared = Make<SharedModelService>(nullptr, *m_services);
    std::vector<Ref<ProxyModel>> m_proxies;
};

TEST_F(UnitModels, AUnitShowsItsDefinitionClassAndMatchUp) {
    const auto bomber = Template("bomber");
    EXPECT_EQ(bomber->TryGetModel<StringModel>("Name")->AsString(), "bomber");
    EXPECT_EQ(bomber->Tier(), 2);
    EXPECT_EQ(bomber->Subclass(), "sub_bomber");
    auto& stats = *bomber->GetStatsModel();
    EXPECT_EQ(stats.GetSize(), 3);
    EXPECT_EQ(stats.GetHull(), 400);
    EXPECT_EQ(stats.GetCargoCapacity(), 250);
    EXPECT_FLOAT_EQ(stats.GetSpeed(), 1.5f);
    // Its torpedoes over its hull against an average vulnerability of 1: the square root of 40000.
    EXPECT_EQ(stats.FleetStrength()->GetTotalStrength(), 200);
    EXPECT_TRUE(stats.IsCombatUnit());
    EXPECT_EQ(ClassBehind(*bomber, "UnitClass")->PrimaryShipClass(), ShipClass::Bomber);
    EXPECT_EQ(ClassBehind(*bomber, "UnitClassStrongVs")->PrimaryShipClass(), ShipClass::CapitalShip);
    EXPECT_EQ(ClassBehind(*bomber, "UnitClassWeakVs")->PrimaryShipClass(), ShipClass::Starfighter);
    EXPECT_TRUE(Flag(*bomber, "HasClassStrength") && Flag(*bomber, "HasClassWeakness"));
    EXPECT_EQ(Template("bomber"), bomber);  // One shared model per template.

    const auto freighter = Template("freighter");
    // Shown per hour: 0.5 a second times 3600 is 1800.
    EXPECT_FLOAT_EQ(Number(*freighter->GetStatsModel(), "MiningSpeed"), 1800);
    EXPECT_FALSE(Flag(*freighter, "HasClassStrength") || Flag(*freighter, "HasClassWeakness"));
    // A missing match-up is an empty class model, not a null proxy, so bindings still have
    // something to read.
    EXPECT_EQ(ClassBehind(*freighter, "UnitClassStrongVs").As<EmptyUnitClassModel>() != nullptr, true);

    // A flagship beats and loses to no class: it shows neither, instead of failing to show at all.
    const auto flagship = Template("flagship");
    EXPECT_EQ(ClassBehind(*flagship, "UnitClass")->PrimaryShipClass(), ShipClass::Flagship);
    EXPECT_FALSE(Flag(*flagship, "HasClassStrength") || Flag(*flagship, "HasClassWeakness"));
    EXPECT_FALSE(flagship->GetStatsModel()->IsCombatUnit());  // No strength, so no combat unit.

    // The same name again leaves the model as it is.
    auto probe = Make<UnitTemplateModel>(*m_services, "Probe");
    probe->SetData("bomber", *m_services);
    // Serves as a marker: a second load of the template would put "bomber" back over it.
    probe->TryGetModel<StringModel>("Name")->SetValue("renamed");
    probe->SetData("bomber", *m_services);
    EXPECT_EQ(probe->TryGetModel<StringModel>("Name")->AsString(), "renamed");
    probe->Dispose();

    // The name "bomber_x" begins with a known one and must still be missed, so names are matched
    // whole. The other two are found but lack one of the two data parts a unit needs.
    for (auto [name, message] : {std::pair{"missing", "Failed to find template: missing"},
                                 std::pair{"bomber_x", "Failed to find template: bomber_x"},
                                 std::pair{"not_a_unit", "Item not_a_unit does not have UnitDefinitionData"},
                                 std::pair{"not_an_item", "Template not_an_item does not have ItemDefinitionData"}}) {
        auto model = Make<UnitTemplateModel>(*m_services, "Probe");
        try {
            model->SetData(name, *m_services);
            // Reached only if SetData did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << name;
        } catch (const InvalidOperationError& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr(message));
        }
        model->Dispose();
    }
    // This static lookup does not throw for an unknown unit; it falls back to CapitalShip.
    EXPECT_EQ(UnitClassModel::GetShipClassFromUnitTemplateName("missing", *m_services), ShipClass::CapitalShip);
}

TEST_F(UnitModels, ABuffedUnitShowsTheServersStatsOverTheSharedTemplate) {
    auto unit = Make<BuffedUnitModel>(*m_services, "Unit");
    auto override = Make<UnitStatsOverrideData>();
    override->Strength = Make<FleetStrengthData>();
    // The server's strength is taken as it is: the total shows 12, with no hull or vulnerability
    // worked in, where the template has 200.
    override->Strength->DamageStrengths = {{DamageType::Torpedo, 12}};
    override->CargoCapacity = 900;
    override->TravelSpeed = 3;
    unit->SetData("bomber", override, *m_services);
    const auto& stats = *unit->StatsModel();
    EXPECT_EQ(stats.GetCargoCapacity(), 900);
    EXPECT_FLOAT_EQ(stats.GetSpeed(), 3);
    // The override names no hull, so the template's 400 shows through.
    EXPECT_EQ(stats.GetHull(), 400);
    EXPECT_EQ(stats.FleetStrength()->GetTotalStrength(), 12);
    EXPECT_TRUE(stats.IsCombatUnit());
    // Other keys come from the template, which keeps its own stats.
    EXPECT_EQ(unit->TryGetModel<StringModel>("Name")->AsString(), "bomber");
    EXPECT_EQ(unit->TryGetModel<ShipTierModel>("Tier")->Level(), 2);
    EXPECT_EQ(unit->TryGetModel<UnitStatsModel>("Stats"), unit->StatsModel());
    // The template model is shared between units, so an override must not write into it: its cargo
    // stays 250 while this unit shows 900.
    EXPECT_EQ(unit->TemplateModel()->GetStatsModel()->GetCargoCapacity(), 250);

    override->ResourcesPerSecond = 1;
    // Same name and same override object, yet the changed content must be applied. This differs
    // from UnitTemplateModel, which skips a name it already shows.
    unit->SetData("bomber", override, *m_services);
    EXPECT_FALSE(unit->StatsModel()->IsCombatUnit());  // A miner is no combat unit, whatever its strength.

    // With neither a template nor an override, the unit falls back to an empty template whose
    // stats read 0, so the getters stay usable without null checks.
    unit->SetData("", nullptr, *m_services);
    EXPECT_TRUE(unit->TemplateModel().As<EmptyUnitTemplateModel>());
    EXPECT_EQ(unit->StatsModel()->GetHull(), 0);
    EXPECT_EQ(unit->StatsModel()->FleetStrength()->GetTotalStrength(), 0);
    unit->Dispose();
}

TEST_F(UnitModels, AssignedUnitsFollowTheListsWithTheirAmountRanges) {
    // The last two arguments are the largest and the current amount, so the range runs from 0 to
    // 12 and starts at 0.
    auto stack = Make<UnitStackModel>("Stack", *m_services, "bomber", 12, 0);
    const auto& amounts = *stack->Amounts();
    EXPECT_EQ(amounts.Min->AsInt(), 0);
    EXPECT_EQ(amounts.Max->AsInt(), 12);
    EXPECT_EQ(amounts.Current->AsInt(), 0);
    // Moves both ends: the amount becomes the new maximum as well as the current value.
    stack->SetAmount(5);
    EXPECT_EQ(amounts.Max->AsInt(), 5);
    EXPECT_EQ(amounts.Current->AsInt(), 5);
    stack->Dispose();

    auto entry = [](const char* item, int64_t amount) {
        auto unit = Make<ItemWithAmountData>();
        unit->Item = item;
        unit->Amount = amount;
        return unit;
    };
    auto list = Make<FleetAssignedUnitsModel>(*m_services, "AssignedUnits");
    using Units = std::vector<Ref<ItemWithAmountData>>;
    // The first list gives the maximum of each stack and the second the amount chosen now, so the
    // freighter ends up with 0 out of 2.
    list->SetUnits(std::make_shared<Units>(Units{entry("bomber", 4), entry("freighter", 2)}),
                   std::make_shared<Units>(Units{entry("bomber", 1), entry("freighter", 0)}));
    ASSERT_EQ(list->Count(), 2);
    const auto second = list->Item(1).CastTo<UnitStackModel>();
    EXPECT_EQ(second->Unit()->TemplateModel()->UnitTemplateName(), "freighter");
    EXPECT_EQ(second->Amounts()->Max->AsInt(), 2);
    EXPECT_EQ(second->Amounts()->Current->AsInt(), 0);
    // Both actions stay valid even with nothing chosen yet.
    EXPECT_EQ(second->TryGetOwnActionContext("AddToFleet")->Context(), ActionContextValue::Valid);
    EXPECT_EQ(second->TryGetOwnActionContext("RemoveFromFleet")->Context(), ActionContextValue::Valid);
    // Without a second list the chosen amount equals the full one, here 3 of 3. The shorter list
    // also has to drop the surplus stack, and the first place now shows another unit.
    list->SetUnits(std::make_shared<Units>(Units{entry("freighter", 3)}));
    ASSERT_EQ(list->Count(), 1);
    const auto first = list->Item(0).CastTo<UnitStackModel>();
    EXPECT_EQ(first->Unit()->TemplateModel()->UnitTemplateName(), "freighter");
    EXPECT_EQ(first->Amounts()->Current->AsInt(), 3);
    list->Dispose();
}

}  // namespace
}  // namespace Brask
