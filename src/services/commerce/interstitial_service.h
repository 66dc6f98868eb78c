#pragma once

#include "services/commerce/pennant_service.h"

namespace Brask {

class SchedulingTimer;

/// A full-screen promotion given as a free-form item.
class InterstitialItem final : public BaseInterstitial {
public:
    InterstitialItem(String id, Ref<TesselBridge_PennantAction> action, String source, std::optional<DateTime> endDate,
                     String url, Ref<CommonInterstitialDisplayData> displayData, String prefab, String backgroundImage);

    Ref<CommonInterstitialDisplayData> DisplayData() const override { return m_displayData; }
    String URL() const override { return m_url; }
    void UpdateDisplayData(Ref<CommonInterstitialDisplayData> data) { m_displayData = std::move(data); }

    const String BackgroundImage;
    /// The screen layout that shows it.
    const String Prefab;

private:
    Ref<CommonInterstitialDisplayData> m_displayData;
    String m_url;
};

/// The promotions shown between screens, from free-form items and the engine's standard messages. Whether one is still
/// valid for display is the caller's question. Main thread only.
class InterstitialService final : public Object {
public:
    static constexpr const char* INTERSTITIAL_URL = "url";
    static constexpr const char* DEFAULT_TRIGGER = "interstitials";
    static constexpr const char* TIMER_KEY = "interstitials";

    explicit InterstitialService(IServiceContext& services);

    Event<> OnInterstitalsUpdated;

    void Initialize();
    void Reset();
    void Load() { RequestTrigger(); }

    /// An active one whose end has not passed: the screens that show one do not look at its end date.
    bool ShouldShowInterstitial() const { return GetActiveInterstitial() != nullptr; }
    Ref<BaseInterstitial> GetActiveInterstitial() const;
    /// An active one first, then one already viewed.
    Ref<BaseInterstitial> GetInterstitialById(const String& id) const;
    const std::vector<Ref<BaseInterstitial>>& ActiveItems() const { return m_activeItems; }

    void ViewedInterstitial(const Ref<BaseInterstitial>& item);
    void InteractedWithInterstitial(const Ref<BaseInterstitial>& item);
    void CancelledInterstial(const Ref<BaseInterstitial>& item);
    void ConvertedInterstitial(const Ref<BaseInterstitial>& item);
    void AddMobileMessage(const Ref<MobileStandardMessage>& message) { m_activeItems.push_back(message); }
    void NotifyListeners() { OnInterstitalsUpdated.Raise(); }

    void GetInterstitialsFromPennantJSON(const Json& node, const Ref<TesselBridge_PennantAction>& action,
                                         const String& source);

private:
    void ActivateTimer();
    void ResetTimer();
    void TimerLoad(const Ref<SchedulingTimer>& timer);
    void RequestTrigger();
    void ReceiveInterstitialTriggers(const Ref<TesselBridge_PennantTrigger>& trigger,
                                     const Ref<TesselBridge_Error>& error);
    void OnMobileMessage(const Ref<MobileStandardMessage>& message, const Ref<TesselBridge_PennantAction>& action,
                         const String& source);
    void OnPennantUpdateState(PennantStates state, const String& parameter);
    void SendTelemetry(const Ref<BaseInterstitial>& item, const char* status);

    WeakRef<IServiceContext> m_services;
    std::vector<Ref<BaseInterstitial>> m_activeItems;
    std::vector<Ref<BaseInterstitial>> m_viewedItems;
    Ref<PennantService> m_pennantService;
    Subscriptions m_promotionHandlers;
};

}  // namespace Brask
