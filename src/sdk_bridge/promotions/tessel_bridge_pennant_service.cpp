/*
 * Passes promotion requests to the SDK and brings its load and run calls back to the registered
 * provider. `RegisterProvider` hands over two plain functions with a pinned provider as their
 * data. When the SDK calls one, it wraps the handle in an action, reaches the provider through
 * `Deliver` and gives it a callback that carries the SDK's continuation. The provider's answer
 * goes back through that callback, which drops answers that come too late.
 */
#include "sdk_bridge/promotions/tessel_bridge_pennant_service.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

namespace {

using Provider = TesselBridge_PennantActionProvider;
using ActionEvent = TesselBridge_PennantAction::Event;

// The answers dereference the error to pass it on, so an absent one becomes an empty error object.
Ref<TesselBridge_Error> EmptyIfAbsent(const Ref<TesselBridge_Error>& error) {
    return error ? error : Make<TesselBridge_Error>();
}

Provider::LoadCallback LoadAnswer(void* continuation) {
    // The flag starts as false and is shared by all copies of the callback, so a copy cannot
    // answer a second time.
    return [continuation, loaded = std::make_shared<std::atomic<bool>>()](const Ref<TesselBridge_Error>& error) {
        if (!loaded->exchange(true)) {
            Call(TesselBridge_PennantActionProvider_CallLoadCallback, *EmptyIfAbsent(error), continuation);
        }
    };
}

Provider::RunCallback RunAnswer(void* continuation) {
    return [continuation, finished = std::make_shared<std::atomic<bool>>()](ActionEvent event,
                                                                            const Ref<TesselBridge_Error>& error) {
        // Only `FINISHED` sets the flag, and `exchange` returns the old value, so the first
        // `FINISHED` still passes. If another event, `FINISHED` and one more event arrive in turn,
        // the first two are sent and the third is dropped.
        const bool wasFinished = event == ActionEvent::FINISHED ? finished->exchange(true) : finished->load();
        if (!wasFinished) {
            Call(TesselBridge_PennantActionProvider_CallRunCallback, static_cast<uint32_t>(event),
                 *EmptyIfAbsent(error), continuation);
        }
    };
}

void OnProviderLoad(Tessel::Handle handle, Tessel::CallbackData data, void* continuation) noexcept {
    // An exception that left this `noexcept` function would end the program, so even making the
    // action happens inside the guard.
    ContainErrors([&] {
        Deliver<Provider>(data, [action = Make<TesselBridge_PennantAction>(handle), continuation](Provider& provider) {
            provider.Load(action, LoadAnswer(continuation));
        });
    });
}

void OnProviderRun(Tessel::Handle handle, Tessel::CallbackData data, void* continuation) noexcept {
    ContainErrors([&] {
        Deliver<Provider>(data, [action = Make<TesselBridge_PennantAction>(handle), continuation](Provider& provider) {
            provider.Run(action, RunAnswer(continuation));
        });
    });
}

}  // namespace

void TesselBridge_PennantService::setEnvironment(const String& environment) {
    Call(TesselBridge_PennantService_SetEnvironment, environment);
}

void TesselBridge_PennantService::SetGovernanceId(const String& governanceId) {
    Call(TesselBridge_PennantService_SetGovernanceId, governanceId);
}

void TesselBridge_PennantService::RequestTriggers(const StringList& triggerIds, const StringMap& gameVariables,
                                                  const std::vector<AssetResolution>& assetResolutions,
                                                  const RequestCallback& callback) {
    Call(TesselBridge_PennantService_RequestTriggers, triggerIds, gameVariables, assetResolutions.data(),
         static_cast<int32_t>(assetResolutions.size()), callback);
}

void TesselBridge_PennantService::RequestTrigger(const String& triggerId, const StringMap& gameVariables,
                                                 AssetResolution assetResolution, const RequestCallback& callback) {
    RequestTriggers({triggerId}, gameVariables, {assetResolution}, callback);
}

void TesselBridge_PennantService::RegisterProvider(const String& actionType, const String& actionSubType,
                                                   const Ref<Provider>& provider) {
    // One pin is the data for both functions, so loads and runs reach the same provider.
    const Pin data(provider);
    Call(TesselBridge_PennantService_RegisterProvider, actionType, actionSubType, &OnProviderLoad, data, &OnProviderRun,
         data);
}

}  // namespace Brask
