/*
 * Wraps the native actions and triggers of the promotion engine. The getters ask the SDK on each
 * call and hold a lease meanwhile, so they throw `ObjectDisposedError` once the wrapper is
 * disposed. `Load` and `Run` put their own delegate in front of the game's to turn an empty error
 * into an absent one.
 */
#include "sdk_bridge/promotions/tessel_bridge_pennant_action.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

namespace {

// Marshalling makes a wrapper even for a null handle, so `error` can be dereferenced here, and an
// invalid one means that the SDK sent no error.
Ref<TesselBridge_Error> AbsentIfEmpty(const Ref<TesselBridge_Error>& error) {
    return error->IsInvalid() ? nullptr : error;
}

}  // namespace

TesselBridge_PennantAction::TesselBridge_PennantAction(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_PennantAction_Dispose) {}

String TesselBridge_PennantAction::GetRawData() const {
    return Call<String>(TesselBridge_PennantAction_getRawData, *this);
}

Json TesselBridge_PennantAction::GetJson() const {
    // Uses the same entry as `GetRawData`, but parses the text on each call; keep the result if it
    // is needed repeatedly.
    return Call<Json>(TesselBridge_PennantAction_getRawData, *this);
}

String TesselBridge_PennantAction::GetTriggerId() const {
    return Call<String>(TesselBridge_PennantAction_getTriggerId, *this);
}

String TesselBridge_PennantAction::GetGovId() const {
    return Call<String>(TesselBridge_PennantAction_getGovId, *this);
}

String TesselBridge_PennantAction::GetActionId() const {
    return Call<String>(TesselBridge_PennantAction_getActionId, *this);
}

String TesselBridge_PennantAction::GetType() const {
    return Call<String>(TesselBridge_PennantAction_getType, *this);
}

String TesselBridge_PennantAction::GetSubType() const {
    return Call<String>(TesselBridge_PennantAction_getSubType, *this);
}

TesselBridge_PennantTrigger::TesselBridge_PennantTrigger(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_PennantTrigger_Dispose) {}

String TesselBridge_PennantTrigger::getTriggerId() const {
    return Call<String>(TesselBridge_PennantTrigger_getTriggerId, *this);
}

RefList<TesselBridge_PennantAction> TesselBridge_PennantTrigger::getActions() const {
    return Call<RefList<TesselBridge_PennantAction>>(TesselBridge_PennantTrigger_getActions, *this);
}

void TesselBridge_PennantAction::Load(const LoadCallback& callback) {
    // The callback is captured by value because the answer comes after `Load` may have returned.
    // `answer` itself may go out of scope, since pinning copies it.
    const LoadCallback answer = [callback](const Ref<TesselBridge_PennantAction>& action,
                                           const Ref<TesselBridge_Error>& error) {
        callback(action, AbsentIfEmpty(error));
    };
    Call(TesselBridge_PennantAction_Load, *this, answer);
}

void TesselBridge_PennantAction::Run(const RunCallback& callback) {
    // The same wrapping as in `Load`, with the event passed through unchanged. The delegate must
    // stay callable after the first answer, because `RUNNING`, `INTERACTED` and `FINISHED` may
    // arrive separately.
    const RunCallback answer = [callback](const Ref<TesselBridge_PennantAction>& action, Event event,
                                          const Ref<TesselBridge_Error>& error) {
        callback(action, event, AbsentIfEmpty(error));
    };
    Call(TesselBridge_PennantAction_Run, *this, answer);
}

}  // namespace Brask
