#pragma once

// Filled in with the fleet screens; until then it shows what every entity model shows.

#include "screens/world/entity_model.h"

namespace Brask {

/// The shared model of one commander.
class CommanderModel : public EntityModel {
public:
    using EntityModel::EntityModel;
};

}  // namespace Brask
