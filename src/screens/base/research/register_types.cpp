/*
 * Adds the provider that feeds the research building's screens to the shared data provider
 * factories.
 */
#include "screens/base/research/register_types.h"

#include "screens/base/research/building_research_data_provider.h"
#include "ui/presentation/panels/brask_panel_group.h"

namespace Brask {

void RegisterResearchScreenTypes() {
    DataProviderFactories::Add<BuildingResearchDataProvider>();
}

}  // namespace Brask
