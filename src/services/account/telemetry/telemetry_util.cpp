/*
 * Builds the promotion messages and the connection failure event, sends them through the telemetry
 * controller, and remembers which interstitial led to which store item. The header's templates
 * flatten an interstitial or an offer into one struct, so the code here needs neither type. The
 * links sit in one process-wide map, from which taking an entry also removes it.
 */
#include "services/account/telemetry/telemetry_util.h"

#include "contracts/services/telemetry_types.h"
#include "core/global.h"
#include "network/errors/error_info.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/tally_events.h"

namespace Brask {
namespace {

/// Store item name to the interstitial that led there.
using OfferInterstitialMapping = Global<Map<String, Ref<Object>>, TelemetryUtil>;

}  // namespace

void TelemetryUtil::LogTelemetry(const String& eventName, const Ref<TallyEvent>& event) {
    BraskTelemetryController::Instance().LogEvent(eventName, event);
}

void TelemetryUtil::LogPennantMessage(const PennantMessage& message, const String& clientState, const String& status) {
    const auto event = Make<TallyMessageEvent>(TallyMessageEvent::Type::IN_GAME, message.Service, status);
    event->setCampaignId(message.CampaignId);
    event->setClientState(clientState);
    event->setContent(message.Content);
    // The service name doubles as the content type, so an offer sends "offer" for both.
    event->setContentType(message.Service);
    event->setFormat(message.Format);
    event->setMedia(message.Media);
    LogTelemetry("message_pennant", event);
}

void TelemetryUtil::GenerateTelemetryForErrorInfo(const ErrorInfo& info) {
    auto& telemetry = BraskTelemetryController::Instance();
    const String sessionId = telemetry.GetSessionId();
    // An empty session id is replaced by the name of the error's priority, so the event still
    // carries some text there.
    const auto event = Make<TallyErrorEvent>(TallyErrorEvent::Type::CONNECTION_FAILURE,
                                             sessionId.IsNullOrEmpty() ? EnumName(info.ErrorPriority) : sessionId);
    event->setServerType(TelemetryConstants::GAME_SERVER);
    event->setServerName(telemetry.CustomKeys().GetOrDefault(TelemetryConstants::SERVER_NAME));
    telemetry.LogEvent(TallyEventNames::ERROR, event);
}

bool TelemetryUtil::UpdateSessionIdIfChanged(const String& lastKnownSessionId, String& newSessionId) {
    const String current = BraskTelemetryController::Instance().GetSessionId();
    // With "a" known and "b" current, the caller gets true and "b"; asking again with "b" gives
    // false and an empty text, which must not overwrite the id it keeps.
    const bool changed = current != lastKnownSessionId;
    newSessionId = changed ? current : "";
    return changed;
}

void TelemetryUtil::TrackInterstitialToOfferMapping(const String& storeItem, Ref<Object> interstitial) {
    OfferInterstitialMapping::Get().Set(storeItem, std::move(interstitial));
}

Ref<Object> TelemetryUtil::TakeInterstitial(const String& storeItem) {
    auto& mapping = OfferInterstitialMapping::Get();
    const Ref<Object> found = mapping.GetOrDefault(storeItem);
    // `found` holds its own reference, so the object outlives its entry. A second take for the
    // same item finds nothing until the item is tracked again.
    mapping.Remove(storeItem);
    return found;
}

}  // namespace Brask
