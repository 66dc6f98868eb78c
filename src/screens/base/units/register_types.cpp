#include "screens/base/units/register_types.h"

#include "screens/base/units/unit_training_data_provider.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterUnitScreenTypes() { DataProviderFactories::Add<UnitTrainingDataProvider>(); }

}  // namespace Brask
