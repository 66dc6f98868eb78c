#pragma once

// Filled in with the fleet screens; until then it shows what every entity model shows.

#include "screens/world/entity_model.h"

namespace Brask {

/// The shared model of one fleet.
class FleetModel : public EntityModel {
public:
    using EntityModel::EntityModel;
};

/// The shared model of a group of fleets that move together.
class FleetGroupModel : public EntityModel {
public:
    using EntityModel::EntityModel;
};

}  // namespace Brask
