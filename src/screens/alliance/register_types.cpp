#include "screens/alliance/register_types.h"

#include "screens/alliance/alliance_model.h"
#include "screens/alliance/rally_model.h"

namespace Brask {

void RegisterAllianceScreenTypes() {
    ModelFactories<>::Add<RallyModel, EmptyAllianceModel>();
    ModelFactories<EntityId, String>::Add<AllianceModel>();
    ModelFactories<Ref<AllianceSummaryData>>::Add<AllianceModel>();
}

}  // namespace Brask
