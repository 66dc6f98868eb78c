#pragma once

#include "components/forward.h"
#include "foundation/binding/models/model_base.h"
#include "foundation/entity/runtime_entity.h"

namespace Brask {

class IServiceContext;

/// The fleet that a mail reports on: its strength by ship class and how many of its ships mine, carry and fight.
class FleetMailModel final : public ModelBase {
public:
    FleetMailModel(IServiceContext& services, String name);

    /// Without an entity, or without the fleet block, it holds nothing.
    void SetupFromEntity(const Ref<RuntimeEntity>& mailEntity);

private:
    void AddModels(const FleetMailData& fleet);

    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
