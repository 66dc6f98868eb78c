/*
 * Holds the full-screen promotions that are waiting and those already seen. Requesting the trigger
 * makes the engine load its actions; the items then come in through the handlers subscribed in
 * Initialize, as JSON or as ready messages, and join the active list. A timer repeats the request,
 * and state notices from the promotion service repeat it too or clear out old items. A screen
 * takes an active item and reports what the player did with it, which goes on to the engine and to
 * telemetry. Initialize has to run before Load, or no handler is there to receive the items.
 */
#include "services/commerce/interstitial_service.h"

#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/settings/brask_client_config.h"
#include "services/account/telemetry/telemetry_util.h"
#include "services/game/platform/scheduling_service.h"

namespace Brask {

using PennantUtility::TextOf;

InterstitialItem::InterstitialItem(String id, Ref<TesselBridge_PennantAction> action, String source,
                                   std::optional<DateTime> endDate, String url,
                                   Ref<CommonInterstitialDisplayData> displayData, String prefab,
                                   String backgroundImage)
    : BaseInterstitial(std::move(id), std::move(action), std::move(source), endDate),
      BackgroundImage(std::move(backgroundImage)),
      Prefab(std::move(prefab)),
      m_displayData(std::move(displayData)),
      m_url(std::move(url)) {}

// The context is held weakly and locked on use, while the promotion service is held for the
// lifetime of this object. Nothing is subscribed until Initialize runs.
InterstitialService::InterstitialService(IServiceContext& services)
    : m_services(&services), m_pennantService(services.GetProvider<PennantService>()) {}

void InterstitialService::Initialize() {
    // Drops what an earlier call set up, so that calling Initialize again does not leave the
    // handlers subscribed twice.
    Reset();
    m_promotionHandlers.Add(m_pennantService->FreeFormProvider()->ItemHandlers,
                            Bind(this, &InterstitialService::GetInterstitialsFromPennantJSON));
    m_promotionHandlers.Add(m_pennantService->MobileStandardProvider()->ItemHandlers,
                            Bind(this, &InterstitialService::OnMobileMessage));
    m_promotionHandlers.Add(m_pennantService->StateNotifications,
                            Bind(this, &InterstitialService::OnPennantUpdateState));
    ActivateTimer();
}

void InterstitialService::Reset() {
    ResetTimer();
    m_activeItems.clear();
    m_viewedItems.clear();
    m_promotionHandlers.Clear();
}

void InterstitialService::ActivateTimer() {
    const auto scheduler = SchedulingService::Find(m_services);
    // Without a scheduler there is no periodic refresh; Load and a Reload notice still make their
    // requests.
    if (!scheduler) return;
    const String schedule = BraskClientConfig::Instance().GetFeatureConfigString("InterstitialScheduleTime", "15m");
    scheduler->ActivateTimer(TIMER_KEY, SchedulingService::ParseDateTimeFromConfig(schedule.Str()),
                             Bind(this, &InterstitialService::TimerLoad));
}

void InterstitialService::ResetTimer() {
    if (const auto scheduler = SchedulingService::Find(m_services)) scheduler->ClearTimerByKey(TIMER_KEY);
}

void InterstitialService::TimerLoad(const Ref<SchedulingTimer>&) {
    RequestTrigger();
    // The timer is armed anew after it fires, and the configured time is read again then, so a
    // changed setting takes effect from the next round.
    ActivateTimer();
}

void InterstitialService::RequestTrigger() {
    m_pennantService->RequestTrigger(DEFAULT_TRIGGER, Bind(this, &InterstitialService::ReceiveInterstitialTriggers));
}

void InterstitialService::ReceiveInterstitialTriggers(const Ref<TesselBridge_PennantTrigger>& trigger,
                                                      const Ref<TesselBridge_Error>&) {
    if (!trigger) return;
    // The load callbacks do nothing, because the loaded items come in through the subscribed
    // handlers.
    for (const auto& action : trigger->getActions()) action->Load([](const auto&, const auto&) {});
}

void InterstitialService::GetInterstitialsFromPennantJSON(const Json& node,
                                                          const Ref<TesselBridge_PennantAction>& action,
                                                          const String& source) {
    // Mail items pass through the same handler list, so a node without this key is left to the
    // other listener and raises no update.
    if (!node.is_object() || !node.contains("interstitialItem")) return;
    // A copy, so that changes made here do not reach the node that other listeners also read.
    Json interstitial = node["interstitialItem"];
    // One id serves the whole node: if it holds three items, they share it, and
    // GetInterstitialById returns the first of them that is still active.
    const String id = m_pennantService->AddValidIDOnNode(interstitial, action);
    const String defaultEndDate = TextOf(interstitial, PennantService::COMMON_END_DATE);
    if (interstitial.is_object() && interstitial.contains("items") && interstitial["items"].is_array()) {
        for (Json item : interstitial["items"]) {
            if (!m_pennantService->IsValidForFaction(TextOf(item, PennantService::COMMON_FACTION))) continue;
            const String endDate = m_pennantService->AddDefaultExpiryOnItemNode(item, defaultEndDate);
            // Compared with the server's time, so read as UTC.
            m_activeItems.push_back(Make<InterstitialItem>(
                id, action, source, PennantUtility::ParseDate(endDate.Str()), TextOf(item, INTERSTITIAL_URL),
                CommonInterstitialDisplayData::FromJson(item), TextOf(item, "prefab"), TextOf(item, "background")));
        }
    }
    // Raised even if no item passed the faction check, so a listener must not take it as proof
    // that something new is there.
    OnInterstitalsUpdated.Raise();
}

void InterstitialService::OnMobileMessage(const Ref<MobileStandardMessage>& message,
                                          const Ref<TesselBridge_PennantAction>&, const String&) {
    AddMobileMessage(message);
    OnInterstitalsUpdated.Raise();
}

void InterstitialService::OnPennantUpdateState(PennantStates state, const String& parameter) {
    if (state == PennantStates::Reload) return RequestTrigger();
    if (state == PennantStates::TriggerRequested) {
        // A requested source delivers its items again, and they are appended without a check for
        // duplicates, so the earlier ones have to go first. Viewed items stay.
        std::erase_if(m_activeItems, [&](const auto& item) { return item->Source() == parameter; });
    }
}

Ref<BaseInterstitial> InterstitialService::GetActiveInterstitial() const {
    if (m_activeItems.empty()) return nullptr;
    const DateTime now = m_services.Lock()->GetProvider<ITimeProvider>()->NowTime();
    // Takes the first in order of arrival that is valid now. Expired ones are passed over but stay
    // in the list, so ActiveItems can hold more than this method would offer.
    const auto found =
        std::ranges::find_if(m_activeItems, [&](const auto& item) { return item->IsValidForDisplay(now); });
    return found != m_activeItems.end() ? *found : nullptr;
}

Ref<BaseInterstitial> InterstitialService::GetInterstitialById(const String& id) const {
    for (const auto* list : {&m_activeItems, &m_viewedItems}) {
        const auto found = std::ranges::find_if(*list, [&](const auto& item) { return item->ID() == id; });
        if (found != list->end()) return *found;
    }
    return nullptr;
}

void InterstitialService::ViewedInterstitial(const Ref<BaseInterstitial>& item) {
    // From here on GetActiveInterstitial moves on to the next item, while GetInterstitialById
    // still finds this one for the click or cancel that may follow.
    std::erase(m_activeItems, item);
    m_viewedItems.push_back(item);
    if (item->Action()) m_pennantService->FreeFormProvider()->Run(item->Action(), nullptr);
    SendTelemetry(item, "impression");
}

void InterstitialService::InteractedWithInterstitial(const Ref<BaseInterstitial>& item) {
    if (item->Action()) m_pennantService->FreeFormProvider()->trackInteraction(item->Action());
    SendTelemetry(item, "click");
}

// The engine hears of a cancel through the same call as a conversion; the telemetry status is what
// tells the two apart.
void InterstitialService::CancelledInterstial(const Ref<BaseInterstitial>& item) {
    if (item->Action()) m_pennantService->FreeFormProvider()->trackConversion(item->Action());
    SendTelemetry(item, "canceled");
    OnInterstitalsUpdated.Raise();
}

void InterstitialService::ConvertedInterstitial(const Ref<BaseInterstitial>& item) {
    if (item->Action()) m_pennantService->FreeFormProvider()->trackConversion(item->Action());
    SendTelemetry(item, "conversion");
    OnInterstitalsUpdated.Raise();
}

void InterstitialService::SendTelemetry(const Ref<BaseInterstitial>& item, const char* status) {
    TelemetryUtil::GenerateInterstitialPennantMessageTelemetry(*item, "foreground", status);
}

}  // namespace Brask
