#include "screens/social/fleet_mail_model.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/items.h"
#include "components/messages/mail.h"
#include "components/messages/unit_stacks.h"
#include "core/containers.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/service_context.h"
#include "screens/shared/fleet/unit_class_strength_model.h"

namespace Brask {

FleetMailModel::FleetMailModel(IServiceContext& services, String name)
    : ModelBase(std::move(name)), m_services(&services) {}

void FleetMailModel::SetupFromEntity(const Ref<RuntimeEntity>& mailEntity) {
    RemoveAllModels();
    const auto fleet = mailEntity ? mailEntity->Current<FleetMailData>() : nullptr;
    if (fleet) AddModels(*fleet);
}

void FleetMailModel::AddModels(const FleetMailData& fleet) {
    auto strength = Make<UnitClassStrengthModel>("FleetStrength");
    if (fleet.Strength) strength->SetValue(*fleet.Strength);
    AddModel(strength);
    const auto database = m_services->GetProvider<IDefinitionDatabaseService>()->DefinitionDatabase();
    int mining = 0, cargo = 0, ships = 0;
    for (const auto& stack : fleet.Stacks) {
        const auto definition = stack ? database->FindData<UnitDefinitionData>(stack->Type) : nullptr;
        // A stack of a unit that no definition names counts nowhere.
        if (!definition) continue;
        ships += stack->ActiveCount;
        const auto& unit = definition->Unit;
        if (!unit) continue;
        // Every ship carries a little, combat ships their loot, so a cargo ship is one of the hauler class, as the
        // shipyard tells it from the ships that fight.
        if (unit->ResourcesPerSecond > 0)
            mining += stack->ActiveCount;
        else if (unit->CargoCapacity > 0 && Contains(unit->Classes, ShipClass::Cargo))
            cargo += stack->ActiveCount;
    }
    Add<IntModel>("MiningShips", mining);
    Add<IntModel>("CargoShips", cargo);
    Add<LongModel>("Capacity", fleet.CargoCapacity);
    Add<IntModel>("ShipCount", ships);
}

}  // namespace Brask
