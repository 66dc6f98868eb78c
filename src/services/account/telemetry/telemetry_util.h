#pragma once

#include "core/containers.h"
#include "core/object.h"
#include "services/account/telemetry/tally_event.h"

namespace Brask {

class ErrorInfo;

/// The promotion engine's message events for offers and interstitials, and which interstitial led the player to which
/// store item. An interstitial is anything with an `ID()` (its campaign) and a `Source()` (the trigger that produced
/// it); an offer has an `ID()` and a `StoreItem()` that has a `Name()`. Main thread only; the links live for the
/// process.
class TelemetryUtil final {
public:
    /// Through the telemetry gateway, if there is one.
    static void LogTelemetry(const String& eventName, const Ref<TallyEvent>& event);

    /// Logs "message_pennant" for an interstitial, with the client state ("foreground") and status ("impression",
    /// "click", "canceled", "conversion"...) given.
    template <class Interstitial>
    static void GenerateInterstitialPennantMessageTelemetry(const Interstitial& interstitial, const String& clientState,
                                                            const String& status) {
        LogPennantMessage({"interstitial", interstitial.ID(), interstitial.Source(), "interstitial", "image"},
                          clientState, status);
    }
    /// Logs "message_pennant" for an offer of the offer wall.
    template <class Offer>
    static void GenerateOfferPennantMessageTelemetry(const Offer& offer, const String& clientState,
                                                     const String& status) {
        LogPennantMessage({"offer", offer.ID(), offer.StoreItem()->Name(), "live_tile", "image_with_text"}, clientState,
                          status);
    }

    /// Logs "error" for a failure that the error handler shows: a connection failure, by session.
    static void GenerateTelemetryForErrorInfo(const ErrorInfo& info);

    /// True, with `newSessionId` the current telemetry session, when that differs from `lastKnownSessionId`;
    /// otherwise false, with `newSessionId` empty.
    static bool UpdateSessionIdIfChanged(const String& lastKnownSessionId, String& newSessionId);

    /// Remembers, or replaces, the interstitial that led to a store item.
    static void TrackInterstitialToOfferMapping(const String& storeItem, Ref<Object> interstitial);
    /// Hands over and forgets the interstitial remembered for the store item; false when there is none.
    template <class Interstitial>
    static bool TryConsumeInterstitialForOffer(const String& storeItem, Ref<Interstitial>& interstitial) {
        const Ref<Object> found = TakeInterstitial(storeItem);
        interstitial = found ? found.template As<Interstitial>() : nullptr;
        return interstitial != nullptr;
    }

private:
    /// What tells one kind of promotion message from the other.
    struct PennantMessage {
        const char* Service;
        String CampaignId;
        String Content;
        const char* Format;
        const char* Media;
    };

    static void LogPennantMessage(const PennantMessage& message, const String& clientState, const String& status);
    static Ref<Object> TakeInterstitial(const String& storeItem);
};

}  // namespace Brask
