#pragma once

#include "sdk_bridge/promotions/tessel_bridge_pennant_action.h"

namespace Brask {

/// Loads and runs the promotion actions of one type and subtype, and reports what the player did with them. Called on
/// the main thread.
class TesselBridge_PennantActionProvider : public virtual Object {
public:
    /// Only the first answer counts. `error` may be absent.
    using LoadCallback = Delegate<void(const Ref<TesselBridge_Error>& error)>;
    /// Answers after `FINISHED` are dropped. `error` may be absent.
    using RunCallback = Delegate<void(TesselBridge_PennantAction::Event event, const Ref<TesselBridge_Error>& error)>;

    virtual void Load(const Ref<TesselBridge_PennantAction>& action, const LoadCallback& loadCallback) = 0;
    virtual void Run(const Ref<TesselBridge_PennantAction>& action, const RunCallback& runCallback) = 0;

    virtual void trackRun(const Ref<TesselBridge_PennantAction>& action);
    virtual void trackInteraction(const Ref<TesselBridge_PennantAction>& action);
    virtual void trackConversion(const Ref<TesselBridge_PennantAction>& action);

    /// No text for a null node.
    static String jsonToString(const Json& json);
};

/// A provider whose actions sell an item, so that its reports name the product and its price.
class TesselBridge_PennantOneClickActionProvider : public TesselBridge_PennantActionProvider {
public:
    /// These two only log an error: use the forms with sku and price.
    void trackInteraction(const Ref<TesselBridge_PennantAction>& action) override;
    void trackConversion(const Ref<TesselBridge_PennantAction>& action) override;

    void trackInteraction(const Ref<TesselBridge_PennantAction>& action, const String& sku, float price);
    void trackConversion(const Ref<TesselBridge_PennantAction>& action, const String& sku, float price);

    static Json buildJson(const String& sku, float price);
};

}  // namespace Brask
