#pragma once

#include "sdk_bridge/promotions/tessel_bridge_pennant_action_provider.h"

namespace Brask {

/// The promotion engine, which decides which in-game messages and offers a player sees at a named trigger.
class TesselBridge_PennantService final : public StatelessBinding<TesselBridge_PennantService> {
public:
    /// In pixels.
    using AssetResolution = Tessel::AssetResolution;
    using RequestCallback =
        Delegate<void(const Ref<TesselBridge_PennantTrigger>& trigger, const Ref<TesselBridge_Error>& error)>;

    static void setEnvironment(const String& environment);
    static void SetGovernanceId(const String& governanceId);
    static void RequestTriggers(const StringList& triggerIds, const StringMap& gameVariables,
                                const std::vector<AssetResolution>& assetResolutions, const RequestCallback& callback);
    static void RequestTrigger(const String& triggerId, const StringMap& gameVariables, AssetResolution assetResolution,
                               const RequestCallback& callback);
    /// Keeps `provider` for as long as the engine does.
    static void RegisterProvider(const String& actionType, const String& actionSubType,
                                 const Ref<TesselBridge_PennantActionProvider>& provider);
};

}  // namespace Brask
