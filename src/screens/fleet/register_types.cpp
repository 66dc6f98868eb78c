/*
 * Fills the model and data provider factories with the types that the fleet screens use. Types
 * listed as template arguments leave construction to the factory, while the named registrations
 * bring a lambda that builds the model. The factory's own template argument is the extra value
 * that the lambda receives besides the services and the name, such as a ship class.
 */
#include "screens/fleet/register_types.h"

#include "screens/fleet/commander_and_fleets_data_provider.h"
#include "screens/fleet/commander_screen_providers.h"
#include "screens/fleet/commander_slot_model.h"
#include "screens/fleet/create_fleet_units_data_provider.h"
#include "screens/shared/fleet/commander_model.h"
#include "screens/shared/fleet/fleet_hud_providers.h"
#include "screens/shared/fleet/fleet_model.h"
#include "screens/shared/fleet/unit_template_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterFleetScreenTypes() {
    ModelFactories<>::Add<FleetModel, FleetGroupModel, CommanderModel, EmptyUnitTemplateModel>();
    ModelFactories<EntityId>::Add<CommanderSlotModel>();
    DataProviderFactories::Add<CommanderAndFleetsDataProvider, CreateFleetUnitsDataProvider, SelectedFleetDataProvider,
                               SelectedOtherFleetDataProvider, SelectedOtherFleetGroupDataProvider,
                               PVEInspectionDataProvider, PvESendFleetDataProvider, CommanderEntityStoreProvider,
                               CommanderListDataProvider, UnitModListDataProvider>();
    // Takes the name alone, so the lambda drops the services that the factory passes to it.
    ModelFactories<>::Add("EmptyUnitClassModel", [](IServiceContext&, String name) -> Ref<ModelBase> {
        return Make<EmptyUnitClassModel>(std::move(name));
    });
    // The shared unit and class models are filled once, when the first screen asks for them.
    ModelFactories<String>::Add("UnitTemplateModel",
                                [](IServiceContext& services, String name, String templateName) -> Ref<ModelBase> {
                                    // The constructor does not receive the template name, so
                                    // SetData must run before the model is returned; without it
                                    // the caller would hold a unit model that was never told its
                                    // template.
                                    auto model = Make<UnitTemplateModel>(services, std::move(name));
                                    model->SetData(templateName, services);
                                    return model;
                                });
    ModelFactories<ShipClass>::Add("UnitClassModel",
                                   [](IServiceContext& services, String name, ShipClass shipClass) -> Ref<ModelBase> {
                                       // Unlike the unit model, this one meets the services only
                                       // in SetData, together with its ship class.
                                       auto model = Make<UnitClassModel>(std::move(name));
                                       model->SetData(shipClass, services);
                                       return model;
                                   });
}

}  // namespace Brask
