/*
 * Hands the four unit screen providers, for training, destroying and repairing ships and for the
 * flagship dock, to the provider factories in a single call with their types as arguments.
 */
#include "screens/base/units/register_types.h"

#include "screens/base/units/flagship_dock_data_provider.h"
#include "screens/base/units/unit_destroy_data_provider.h"
#include "screens/base/units/unit_repair_data_provider.h"
#include "screens/base/units/unit_training_data_provider.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterUnitScreenTypes() {
    DataProviderFactories::Add<UnitTrainingDataProvider, UnitDestroyDataProvider, UnitRepairDataProvider,
                               FlagshipDockDataProvider>();
}

}  // namespace Brask
