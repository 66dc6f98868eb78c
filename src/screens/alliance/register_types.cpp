/*
 * Puts the models and data providers of the alliance screens into the factory registries, with the
 * models grouped by the argument list their factories take.
 */
#include "screens/alliance/register_types.h"

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "screens/alliance/alliance_screen_providers.h"
#include "screens/alliance/coalition_screen_providers.h"
#include "screens/alliance/recommended_alliances_provider.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/alliance/rally_model.h"

namespace Brask {

void RegisterAllianceScreenTypes() {
    ModelFactories<>::Add<RallyModel, EmptyAllianceModel>();
    // AllianceModel has two factories, one for an id with a text and one for summary data, so each
    // argument list needs its own registration.
    ModelFactories<EntityId, String>::Add<AllianceModel>();
    ModelFactories<Ref<AllianceSummaryData>>::Add<AllianceModel>();
    DataProviderFactories::Add<AllianceMembersUIDataProvider, AllianceCreateEditDataProvider,
                               AllianceInfoUIDataProvider, CoalitionSupportTreeUIDataProvider,
                               CoalitionOverviewUIDataProvider, RecommendedAlliancesUIDataProvider>();
}

}  // namespace Brask
