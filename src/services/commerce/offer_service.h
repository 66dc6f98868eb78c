#pragma once

#include "components/definitions/i_definition_database.h"
#include "services/commerce/pennant_service.h"

namespace Brask {

class IServiceContext;
class SchedulingTimer;
class StoreItemContainer;

/// A campaign's offer of one store item.
class Offer final : public PennantBaseItem {
public:
    Offer(Ref<StoreItemContainer> storeItem, std::optional<DateTime> endDate, Ref<TesselBridge_PennantAction> action,
          String id, String source);

    const Ref<StoreItemContainer>& StoreItem() const { return m_storeItem; }

    /// Never while the store item is disabled.
    bool IsValidForDisplay(DateTime now) const override;

private:
    Ref<StoreItemContainer> m_storeItem;
};

/// The offers that the promotion engine currently grants the player, at most one for each store item. They are asked
/// for on a timer, and soon after each purchase. Main thread only.
class OfferService final : public Object {
public:
    static constexpr const char* DEFAULT_TRIGGER = "offerWall";
    static constexpr const char* TIMER_KEY = "offerWall";

    explicit OfferService(IServiceContext& services);

    Event<> OnOffersUpdated;

    void Initialize();
    void Reset();
    /// Drops the offers and asks the engine again.
    void Load();

    /// The store item definitions that have offers.
    const TemplateList& AvailableOffers() const { return m_templates; }
    const std::vector<Ref<Offer>>& ActiveOffers() const { return m_activeOffers; }
    int ActiveOfferCount() const { return static_cast<int>(m_activeOffers.size()); }
    void GetDisplayableOffers(std::vector<Ref<Offer>>& outList) const;
    Ref<Offer> GetPromotedOffer() const;
    bool IsStoreItemActive(const String& name) const { return FindActiveOfferByStoreName(name) != nullptr; }
    Ref<Offer> FindActiveOfferByStoreName(const String& name) const;
    Ref<IEntityTemplate> FindOfferTemplate(const String& key) const;

    /// Replaces any offer for the same store item. An offer for real money is dropped while purchases are unavailable.
    void AddActiveOffer(const Ref<Offer>& offer, bool notify);
    void RemoveActiveOffer(const Ref<Offer>& offer, bool notify);
    void RemoveActiveOfferByStoreName(const String& name, bool notify);
    void RemoveActiveOffersForOfferId(const String& id, bool notify);
    void ClearOffers(bool notify);
    void ClearOffers() { ClearOffers(true); }
    void NotifyListeners() { OnOffersUpdated.Raise(); }

    void ViewedOffer(const Ref<Offer>& offer);
    void InteractedWithOffer(const Ref<Offer>& offer);
    /// The offer was bought.
    void ConvertedOffer(const Ref<Offer>& offer);
    void OfferPurchaseCancelled(const Ref<Offer>& offer);
    void OfferPurchaseFailed(const Ref<Offer>& offer);
    /// At most once for each offer id in a telemetry session.
    void OfferReceived(const Ref<Offer>& offer);

    /// Reads a free-form item's "offerItem".
    void GetOffersFromPennantJSON(const Json& node, const Ref<TesselBridge_PennantAction>& action,
                                  const String& source);

private:
    void ActivateTimer();
    void ActivateTimer(TimeSpan after);
    void ResetTimer();
    void TimerLoad(const Ref<SchedulingTimer>& timer);
    void ActivateOffersFromPennant();
    void ReceiveOfferTriggers(const Ref<TesselBridge_PennantTrigger>& trigger, const Ref<TesselBridge_Error>& error);
    void OnPennantUpdateState(PennantStates state, const String& parameter);
    void SendTelemetry(const Ref<Offer>& offer, const char* status);

    WeakRef<IServiceContext> m_services;
    std::vector<Ref<Offer>> m_activeOffers;
    TemplateList m_templates;
    String m_lastSessionId = "";
    std::vector<String> m_recievedOffers;
    Subscriptions m_promotionHandlers;
};

}  // namespace Brask
