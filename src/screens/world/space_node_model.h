#pragma once

// Filled in with the sector and node screens; until then they show what every entity model shows.

#include "screens/world/entity_model.h"

namespace Brask {

/// The shared model of one space node. It is made with the empty sector model when it is a placeholder, and with none
/// for a node of the world.
class SpaceNodeModel : public EntityModel {
public:
    SpaceNodeModel(IServiceContext& services, String name, const Ref<ModelBase>& emptySectorModel);

    bool IsPlaceholder() const { return m_emptySectorModel != nullptr; }

protected:
    Ref<ModelBase> m_emptySectorModel;
};

/// A space node that resources are mined at.
class AsteroidSpaceNodeModel : public SpaceNodeModel {
public:
    using SpaceNodeModel::SpaceNodeModel;
};

/// A space node that can be fought over.
class ConflictSpaceNodeModel : public SpaceNodeModel {
public:
    using SpaceNodeModel::SpaceNodeModel;
};

/// A planet: a node that can be fought over and governed.
class PlanetSpaceNodeModel : public ConflictSpaceNodeModel {
public:
    using ConflictSpaceNodeModel::ConflictSpaceNodeModel;
};

}  // namespace Brask
