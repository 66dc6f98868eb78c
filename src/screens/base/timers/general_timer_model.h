#pragma once

#include "core/delegate.h"
#include "core/enum.h"
#include "foundation/binding/models/model_base.h"

namespace Brask {

/// The kinds of queue; free entries are shown in this order.
BRASK_ENUM(GeneralTimerCategory, Research, UnitRepair, UnitConstruction, BuildingConstruction, StandardOperations,
           AllianceOperations, FactionOperations, Other);

/// One entry of the HUD's list of queues: a running item, or a free queue. Every entry is also a model that publishes
/// "Description", "TemplateType", "Timer", "FreeRush", "InProgress" and "IdleLabel", what it says while it is free.
class IGeneralTimerModel : public virtual Object {
public:
    /// A free queue: nothing runs in it.
    virtual bool IsIdle() const = 0;
    virtual bool IsFreeRushAvailable() const = 0;
    /// Universe milliseconds; 0 when nothing runs.
    virtual int64_t ExpiryTimestamp() const = 0;
    virtual GeneralTimerCategory TimerCategory() const = 0;

    void DispatchTimerStateChangedEvent() { TimerStateChanged.Raise(); }
    /// Whenever the description, timer, idle or free-rush state may have changed; more often is allowed.
    Event<> TimerStateChanged;
};

/// What a source reports: (added, removed).
using TimerSourceModelsChanged = Delegate<void(const ModelList& addedModels, const ModelList& removedModels)>;

/// One producer of entries. It owns them, and disposes an entry right after it has reported it removed.
class IGeneralTimerSource : public virtual Object {
public:
    virtual const ModelList& CurrentModels() const = 0;
    /// Stops listening and lets go of the processors that it registered for.
    virtual void Dispose() = 0;

    /// After entries were added to or dropped from `CurrentModels`: (added, removed).
    Event<const ModelList&, const ModelList&> TimersChanged;
};

/// Free queues first, by category; then busy ones, a free finish first, then the earliest end. Missing and foreign
/// items go last.
struct GeneralTimerModelComparer {
    int Compare(const Ref<ModelBase>& x, const Ref<ModelBase>& y) const;
    int operator()(const Ref<ModelBase>& x, const Ref<ModelBase>& y) const { return Compare(x, y); }
};

}  // namespace Brask
