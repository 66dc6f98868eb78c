#pragma once

#include "foundation/entity/runtime_entity.h"
#include "foundation/event_dispatcher.h"

namespace Brask {

/// Something that happened to one entity.
class EntityEventBase : public IEvent {
public:
    explicit EntityEventBase(Ref<RuntimeEntity> entity) : Entity(std::move(entity)) {}

    Ref<RuntimeEntity> Entity;
};

/// A building came into the store.
class BuildingAddedEvent final : public EntityEventBase {
public:
    using EntityEventBase::EntityEventBase;
};

/// A building left the store.
class BuildingRemovedEvent final : public EntityEventBase {
public:
    using EntityEventBase::EntityEventBase;
};

/// A building's level was first seen, changed or dropped.
class BuildingLevelChangeEvent final : public EntityEventBase {
public:
    using EntityEventBase::EntityEventBase;
};

/// The entity's `BuildingSlotUpdateData` changed.
class BuildingLocksUpdatedEvent final : public EntityEventBase {
public:
    using EntityEventBase::EntityEventBase;
};

/// A building changed slots. Its `TransformData` is still the old one.
class BuildingMovedEvent final : public EntityEventBase {
public:
    BuildingMovedEvent(Ref<RuntimeEntity> entity, int oldSlot, int newSlot)
        : EntityEventBase(std::move(entity)), OldSlot(oldSlot), NewSlot(newSlot) {}

    int OldSlot;
    int NewSlot;
};

/// The player's research state changed.
class PlayerResearchStateChanged final : public EntityEventBase {
public:
    using EntityEventBase::EntityEventBase;
};

}  // namespace Brask
