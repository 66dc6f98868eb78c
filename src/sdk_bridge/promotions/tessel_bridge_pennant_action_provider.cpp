/*
 * Sends reports of what the player did with a promotion action to the SDK. The basic provider
 * reports a run, an interaction or a conversion with the action alone, while the one-click
 * provider's own forms add a sku and a price and go to separate SDK entries. `Required` is applied
 * to the action before each of these calls. Loading and running are left to subclasses, and the
 * JSON helpers keep no state.
 */
#include "sdk_bridge/promotions/tessel_bridge_pennant_action_provider.h"

#include "sdk_bridge/native_call.h"
#include "sdk_bridge/tessel_bridge_log.h"

namespace Brask {

using namespace Tessel::Entries;

String TesselBridge_PennantActionProvider::jsonToString(const Json& json) {
    return json.is_null() ? String() : PrintJson(json);
}

void TesselBridge_PennantActionProvider::trackRun(const Ref<TesselBridge_PennantAction>& action) {
    Call(TesselBridge_PennantActionProvider_TrackRun, Required(action, "action"));
}

void TesselBridge_PennantActionProvider::trackInteraction(const Ref<TesselBridge_PennantAction>& action) {
    Call(TesselBridge_PennantActionProvider_TrackInteraction, Required(action, "action"));
}

void TesselBridge_PennantActionProvider::trackConversion(const Ref<TesselBridge_PennantAction>& action) {
    Call(TesselBridge_PennantActionProvider_TrackConversion, Required(action, "action"));
}

void TesselBridge_PennantOneClickActionProvider::trackInteraction(const Ref<TesselBridge_PennantAction>& action,
                                                                  const String& sku, float price) {
    Call(TesselBridge_PennantOneClickPurchaseProvider_TrackInteraction, Required(action, "action"), sku, price);
}

void TesselBridge_PennantOneClickActionProvider::trackConversion(const Ref<TesselBridge_PennantAction>& action,
                                                                 const String& sku, float price) {
    Call(TesselBridge_PennantOneClickPurchaseProvider_TrackConversion, Required(action, "action"), sku, price);
}

// Reached by a call through the base class, since the forms with sku and price are not virtual. It
// sends no report.
void TesselBridge_PennantOneClickActionProvider::trackInteraction(const Ref<TesselBridge_PennantAction>&) {
    TesselBridge_Log::LOGES("TesselPennant",
                            "Use trackInteraction(TesselBridge_PennantAction action, string sku, float price)");
}

void TesselBridge_PennantOneClickActionProvider::trackConversion(const Ref<TesselBridge_PennantAction>&) {
    TesselBridge_Log::LOGES("TesselPennant",
                            "Use trackConversion(TesselBridge_PennantAction action, string sku, float price)");
}

Json TesselBridge_PennantOneClickActionProvider::buildJson(const String& sku, float price) {
    // The price is stored as text, so both values in the object are JSON strings.
    return {{"sku", sku}, {"price", Format("{0}", price)}};
}

}  // namespace Brask
