#pragma once

#include "foundation/entity/runtime_entity.h"
#include "foundation/service_context.h"

namespace Brask {

/// The commander counts of one cantina.
class ICantinaService : public virtual Object {
public:
    /// Commanders with skill points to spend, plus free slots (which count below 0 when over capacity).
    virtual int64_t GetNumActionableCommanders() const = 0;
    virtual bool IsCommanderRecruitable() const = 0;
};

/// Made by whoever shows the building; it is not registered.
class CantinaService final : public ICantinaService {
public:
    CantinaService(IServiceContext& services, Ref<RuntimeEntity> buildingEntity)
        : m_services(&services), m_buildingEntity(std::move(buildingEntity)) {}

    int64_t GetNumActionableCommanders() const override;
    bool IsCommanderRecruitable() const override { return CountOf(Commanders()) < CommanderCapacity(); }

private:
    EntityList Commanders() const;
    int64_t CommanderCapacity() const;

    WeakRef<IServiceContext> m_services;
    Ref<RuntimeEntity> m_buildingEntity;
};

}  // namespace Brask
