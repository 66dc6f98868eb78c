#pragma once

#include "core/object.h"

namespace Brask {

/// What the request services ask of the local player's tasks; the processor is found in the entity store by this.
class ITasksProcessor : public virtual Object {
public:
    /// Completed and not collected yet.
    virtual bool IsTaskAwaitingCollection(std::string_view taskName) const = 0;
};

/// What the request services ask of the local player's operations; the processor is found in the entity store by this.
class IOperationsProcessor : public virtual Object {
public:
    /// How many are complete.
    virtual int Count() const = 0;
    virtual int InProgress() const = 0;
};

/// The special projects that the local player watches; the view service drops their views when it reconnects.
class ISpecialProjectsProcessor : public virtual Object {
public:
    virtual void ClearSpecialProjectSubscriptions() = 0;
};

}  // namespace Brask
