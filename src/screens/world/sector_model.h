#pragma once

// Filled in with the sector screens; until then it shows what every entity model shows.

#include "screens/world/entity_model.h"

namespace Brask {

/// The shared model of one sector of the galaxy.
class SectorModel : public EntityModel {
public:
    using EntityModel::EntityModel;
};

}  // namespace Brask
