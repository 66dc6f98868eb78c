#pragma once

#include "sdk_bridge/tessel_bridge_error.h"

namespace Brask {

/// One message or offer that the promotion engine picked. It is loaded, and later run, by its kind's provider.
class TesselBridge_PennantAction final : public NativeHandle {
public:
    explicit TesselBridge_PennantAction(Tessel::Handle handle);

    enum class Event : int32_t { RUNNING, INTERACTED, FINISHED };
    /// In both callbacks `error` is absent on success.
    using LoadCallback =
        Delegate<void(const Ref<TesselBridge_PennantAction>& action, const Ref<TesselBridge_Error>& error)>;
    using RunCallback = Delegate<void(const Ref<TesselBridge_PennantAction>& action, Event event,
                                      const Ref<TesselBridge_Error>& error)>;

    String GetRawData() const;
    /// The raw data parsed; null when there is none.
    Json GetJson() const;
    String GetTriggerId() const;
    String GetGovId() const;
    String GetActionId() const;
    String GetType() const;
    String GetSubType() const;

    void Load(const LoadCallback& callback);
    /// `callback` is called once for each event.
    void Run(const RunCallback& callback);
};

/// The promotion engine's answer for one trigger.
class TesselBridge_PennantTrigger final : public NativeHandle {
public:
    explicit TesselBridge_PennantTrigger(Tessel::Handle handle);

    String getTriggerId() const;
    RefList<TesselBridge_PennantAction> getActions() const;
};

}  // namespace Brask
