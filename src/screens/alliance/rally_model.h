#pragma once

// Filled in with the rally screens; until then it shows what every entity model shows.

#include "screens/world/entity_model.h"

namespace Brask {

/// The shared model of one rally.
class RallyModel : public EntityModel {
public:
    using EntityModel::EntityModel;
};

}  // namespace Brask
