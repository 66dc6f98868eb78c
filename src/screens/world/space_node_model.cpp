/*
 * Passes services and name to the entity model and keeps the empty sector model, which may be
 * null.
 */
#include "screens/world/space_node_model.h"

namespace Brask {

SpaceNodeModel::SpaceNodeModel(IServiceContext& services, String name, const Ref<ModelBase>& emptySectorModel)
    : EntityModel(services, std::move(name)), m_emptySectorModel(emptySectorModel) {}

}  // namespace Brask
