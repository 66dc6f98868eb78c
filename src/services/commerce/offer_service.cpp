/*
 * Keeps the offers that promotion campaigns grant the player and reports what the player does with
 * them. A timer or a reload state leads to RequestTrigger; the actions that come back are loaded,
 * the free-form provider raises their items, and GetOffersFromPennantJSON turns these into offers
 * through AddActiveOffer. Initialize must run first, since it makes the subscription this path
 * ends in. The paths share m_activeOffers, which is keyed by store item name and whose order
 * decides the promoted offer. Methods with a notify flag raise OnOffersUpdated only when it is
 * set, so a batch can raise it once.
 */
#include "services/commerce/offer_service.h"

#include "components/definitions/i_definition_database.h"
#include "components/definitions/store.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "network/settings/brask_client_config.h"
#include "services/account/telemetry/telemetry_util.h"
#include "services/commerce/mtx_service.h"
#include "services/commerce/store_service.h"
#include "services/game/platform/scheduling_service.h"

namespace Brask {

Offer::Offer(Ref<StoreItemContainer> storeItem, std::optional<DateTime> endDate, Ref<TesselBridge_PennantAction> action,
             String id, String source)
    : PennantBaseItem(std::move(id), std::move(action), std::move(source), endDate),
      m_storeItem(std::move(storeItem)) {}

// Enabled() is read at each call, so an offer can disappear from display and come back without
// leaving the active list.
bool Offer::IsValidForDisplay(DateTime now) const {
    return m_storeItem->Enabled() && PennantBaseItem::IsValidForDisplay(now);
}

OfferService::OfferService(IServiceContext& services) : m_services(&services) {}

// Can be called again: Reset drops the old subscriptions first, otherwise each campaign item would
// be handled twice. Nothing is requested here; the first request comes when the timer fires, after
// 15 minutes by default, unless Load or a reload state comes sooner.
void OfferService::Initialize() {
    Reset();
    const auto services = m_services.Lock();
    TemplateList storeItems;
    services->GetProvider<IDefinitionDatabase>()->GetTemplatesWithData<StoreItemDefinitionData>(storeItems);
    m_templates.clear();
    std::ranges::copy_if(storeItems, std::back_inserter(m_templates),
                         [](const auto& definition) { return StoreService::HasOfferDefinition(*definition); });
    const auto pennant = services->GetProvider<PennantService>();
    m_promotionHandlers.Add(pennant->FreeFormProvider()->ItemHandlers,
                            Bind(this, &OfferService::GetOffersFromPennantJSON));
    m_promotionHandlers.Add(pennant->StateNotifications, Bind(this, &OfferService::OnPennantUpdateState));
    ActivateTimer();
}

void OfferService::Reset() {
    ResetTimer();
    ClearOffers(false);
    m_promotionHandlers.Clear();
}

void OfferService::Load() {
    ClearOffers(false);
    ActivateOffersFromPennant();
}

void OfferService::ActivateTimer() {
    const String schedule = BraskClientConfig::Instance().GetFeatureConfigString("OffersScheduleTime", "15m");
    ActivateTimer(SchedulingService::ParseDateTimeFromConfig(schedule.Str()));
}

void OfferService::ActivateTimer(TimeSpan after) {
    if (const auto scheduler = SchedulingService::Find(m_services)) {
        scheduler->ActivateTimer(TIMER_KEY, after, Bind(this, &OfferService::TimerLoad));
    }
}

void OfferService::ResetTimer() {
    if (const auto scheduler = SchedulingService::Find(m_services)) scheduler->ClearTimerByKey(TIMER_KEY);
}

// Arms the timer again after each request, so the schedule is read from the configuration anew
// each round.
void OfferService::TimerLoad(const Ref<SchedulingTimer>&) {
    ActivateOffersFromPennant();
    ActivateTimer();
}

void OfferService::ActivateOffersFromPennant() {
    m_services.Lock()->GetProvider<PennantService>()->RequestTrigger(DEFAULT_TRIGGER,
                                                                     Bind(this, &OfferService::ReceiveOfferTriggers));
}

// A null trigger ends the request without touching the offers; the error is not looked at.
void OfferService::ReceiveOfferTriggers(const Ref<TesselBridge_PennantTrigger>& trigger,
                                        const Ref<TesselBridge_Error>&) {
    if (!trigger) return;
    for (const auto& action : trigger->getActions()) {
        // The captured reference keeps this service alive until the action has called back. The
        // free-form provider calls back after its item handlers have run, so listeners then see
        // the new offers.
        action->Load([self = Ref(this)](const auto&, const auto&) { self->OnOffersUpdated.Raise(); });
    }
}

void OfferService::GetOffersFromPennantJSON(const Json& node, const Ref<TesselBridge_PennantAction>& action,
                                            const String& source) {
    if (!node.is_object() || !node.contains("offerItem")) return;
    const auto services = m_services.Lock();
    const auto pennant = services->GetProvider<PennantService>();
    const auto store = services->GetProvider<StoreService>();
    // A copy, because AddValidIDOnNode may write an id into it and the caller's node is const.
    Json offerItem = node["offerItem"];
    const String id = pennant->AddValidIDOnNode(offerItem, action);
    // The campaign's end date serves the items that have no end date key of their own.
    const String defaultEndDate = PennantUtility::TextOf(offerItem, PennantService::COMMON_END_DATE);
    if (offerItem.is_object() && offerItem.contains("items") && offerItem["items"].is_array()) {
        for (const Json& item : offerItem["items"]) {
            if (!pennant->IsValidForFaction(PennantUtility::TextOf(item, PennantService::COMMON_FACTION))) continue;
            const auto container =
                store->FindByStoreItemName(PennantUtility::TextOf(item, PennantService::COMMON_ITEM));
            // Unknown store items and those without a valid offer are skipped one by one; the rest
            // of the campaign still counts.
            if (!container || !container->IsValidOffer()) continue;
            AddActiveOffer(
                Make<Offer>(container, PennantService::DateTimeFromNode(item, defaultEndDate), action, id, source),
                false);
        }
    }
    // Raised once for the whole campaign, even when no item passed the checks.
    OnOffersUpdated.Raise();
}

// Filters by a single reading of the time. Expired offers are only left out of the result: they
// stay in m_activeOffers, so ActiveOfferCount and FindActiveOfferByStoreName still see them.
void OfferService::GetDisplayableOffers(std::vector<Ref<Offer>>& outList) const {
    outList.clear();
    const DateTime now = m_services.Lock()->GetProvider<ITimeProvider>()->NowTime();
    std::ranges::copy_if(m_activeOffers, std::back_inserter(outList),
                         [&](const auto& offer) { return offer->IsValidForDisplay(now); });
}

// The displayable offer that was added earliest, or null when there is none.
Ref<Offer> OfferService::GetPromotedOffer() const {
    std::vector<Ref<Offer>> displayable;
    GetDisplayableOffers(displayable);
    return displayable.empty() ? nullptr : displayable.front();
}

Ref<Offer> OfferService::FindActiveOfferByStoreName(const String& name) const {
    const auto found =
        std::ranges::find_if(m_activeOffers, [&](const auto& offer) { return offer->StoreItem()->Name() == name; });
    return found != m_activeOffers.end() ? *found : nullptr;
}

Ref<IEntityTemplate> OfferService::FindOfferTemplate(const String& key) const {
    const auto found =
        std::ranges::find_if(m_templates, [&](const auto& definition) { return definition->Name() == key; });
    return found != m_templates.end() ? *found : nullptr;
}

void OfferService::AddActiveOffer(const Ref<Offer>& offer, bool notify) {
    // This test comes before the removal, so a refused offer leaves an existing one for the same
    // store item in place and raises nothing.
    if (offer->StoreItem()->IsMTXItem() && !m_services.Lock()->GetProvider<MTXService>()->IsMtxAvailable()) return;
    // Keeps one offer for each store item. The replacement goes to the end: with A and B active,
    // adding A again gives B, A, and B becomes the promoted offer.
    RemoveActiveOfferByStoreName(offer->StoreItem()->Name(), false);
    m_activeOffers.push_back(offer);
    if (notify) OnOffersUpdated.Raise();
}

// Matches by store item name, not by identity, so it also removes a different offer object for the
// same item.
void OfferService::RemoveActiveOffer(const Ref<Offer>& offer, bool notify) {
    RemoveActiveOfferByStoreName(offer->StoreItem()->Name(), notify);
}

void OfferService::RemoveActiveOfferByStoreName(const String& name, bool notify) {
    std::erase_if(m_activeOffers, [&](const auto& offer) { return offer->StoreItem()->Name() == name; });
    if (notify) OnOffersUpdated.Raise();
}

void OfferService::RemoveActiveOffersForOfferId(const String& id, bool notify) {
    // Collected first, because RemoveActiveOffer erases from m_activeOffers, which must not happen
    // while that vector is being walked. The copies also keep the offers alive until the loop
    // ends.
    std::vector<Ref<Offer>> campaign;
    std::ranges::copy_if(m_activeOffers, std::back_inserter(campaign),
                         [&](const auto& offer) { return offer->ID() == id; });
    for (const auto& offer : campaign) RemoveActiveOffer(offer, false);
    if (notify) OnOffersUpdated.Raise();
}

void OfferService::ClearOffers(bool notify) {
    m_activeOffers.clear();
    if (notify) OnOffersUpdated.Raise();
}

void OfferService::OnPennantUpdateState(PennantStates state, const String& parameter) {
    switch (state) {
        case PennantStates::Clear: return ClearOffers(false);
        case PennantStates::Reload: return ActivateOffersFromPennant();
        case PennantStates::TriggerRequested:
            // For offers read by the free-form provider, the source is the id of the trigger that
            // brought them. Only that trigger's offers go, and listeners are not told.
            std::erase_if(m_activeOffers, [&](const auto& offer) { return offer->Source() == parameter; });
            return;
    }
}

// Run is given no callback here; with the free-form provider it does no more than track the run.
void OfferService::ViewedOffer(const Ref<Offer>& offer) {
    if (offer->Action())
        m_services.Lock()->GetProvider<PennantService>()->FreeFormProvider()->Run(offer->Action(), nullptr);
    SendTelemetry(offer, "impression");
}

void OfferService::InteractedWithOffer(const Ref<Offer>& offer) {
    if (offer->Action())
        m_services.Lock()->GetProvider<PennantService>()->FreeFormProvider()->trackInteraction(offer->Action());
    SendTelemetry(offer, "click");
}

void OfferService::ConvertedOffer(const Ref<Offer>& offer) {
    const auto services = m_services.Lock();
    if (offer->Action()) services->GetProvider<PennantService>()->FreeFormProvider()->trackConversion(offer->Action());
    // All offers of one campaign share its id, so buying one item removes its sibling offers too,
    // unless the item is tagged for multiple purchases. This precedes the event, so listeners see
    // the shortened list.
    if (!offer->StoreItem()->HasTag("multiPurchase")) RemoveActiveOffersForOfferId(offer->ID(), false);
    OnOffersUpdated.Raise();
    SendTelemetry(offer, "conversion");
    const auto& config = BraskClientConfig::Instance();
    if (!config.IsFeatureEnabled("OffersRefreshOnPurchase", true)) return;
    const String delay = config.GetFeatureConfigString("OffersRefreshOnPurchaseDelay", "10s");
    // The regular timer uses the same key, so it is cleared and replaced by the short delay, 10
    // seconds by default. When that fires, TimerLoad returns to the normal schedule. With the
    // feature off, the regular timer just runs on.
    ResetTimer();
    ActivateTimer(SchedulingService::ParseDateTimeFromConfig(delay.Str()));
}

void OfferService::OfferPurchaseCancelled(const Ref<Offer>& offer) {
    SendTelemetry(offer, "canceled");
}

void OfferService::OfferPurchaseFailed(const Ref<Offer>& offer) {
    SendTelemetry(offer, "error");
}

void OfferService::OfferReceived(const Ref<Offer>& offer) {
    if (String sessionId; TelemetryUtil::UpdateSessionIdIfChanged(m_lastSessionId, sessionId)) {
        // A new telemetry session starts with an empty list, so an offer id reported in the last
        // session is reported once more.
        m_recievedOffers.clear();
        m_lastSessionId = sessionId;
    }
    if (Contains(m_recievedOffers, offer->ID())) return;
    m_recievedOffers.push_back(offer->ID());
    SendTelemetry(offer, "received");
}

void OfferService::SendTelemetry(const Ref<Offer>& offer, const char* status) {
    TelemetryUtil::GenerateOfferPennantMessageTelemetry(*offer, "foreground", status);
}

}  // namespace Brask
