#pragma once

#include "foundation/binding/models/primitive_models.h"
#include "services/account/telemetry/tally_event.h"
#include "ui/binding/binders/smart_binder.h"

namespace Brask {

/// Put on a panel or menu, it logs a "page_view" event with the time spent whenever the page goes away.
class TelemetryMenuTracker final : public BraskBinderBase<PrimitiveModel> {
public:
    static void Describe(Fields<TelemetryMenuTracker>& fields);
    static std::vector<String> GetValidMenuTypes();

    String ProcessedMenuID() const;
    /// Ends the page view and starts that of the sub-menu.
    void UpdateSubMenu(String subMenu);

    /// The page's id. "{0}" stands for the text of the bound model; without one, the page is named as the tracker's
    /// object, which is the panel's own for a tracker on a panel.
    String MenuID;
    String SubMenu;
    /// One of `GetValidMenuTypes`. A "tab_menu" only counts while it has a sub-menu.
    String MenuType;
    bool DisableTelemetry = false;
    /// Another text in the model is another page view.
    bool TrackOnPropertyChange = false;

private:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnDataContextSet() override;
    void PropertyChanged(std::string_view propertyName) override;

    void LogStart();
    void LogEnd();
    String ModelText() const { return DataContext() ? DataContext()->AsString() : ""; }

    bool m_isTracking = false;
    bool m_requiresRebind = false;
    double m_startTime = 0;
    String m_source;
    String m_contextString;
};

/// A tap on a button, a tab or a thing in the world.
class BraskTallyEventUIInteraction final : public TallyEvent {
public:
    /// The page of the last tap, which the next page view names as where the player came from.
    static String& Referrer();

    static Ref<BraskTallyEventUIInteraction> GenerateButtonTelemetryEvent(const Engine::SceneObject& object,
                                                                          const String& objectId);
    static Ref<BraskTallyEventUIInteraction> GenerateSelectableTelemetryEvent(const Engine::SceneObject& object,
                                                                              const String& objectId);
    /// That of the nearest tracker at or above the object, or else the name of its scene.
    static String GetPageIdForGameObject(const Engine::SceneObject& object);
    static Ref<TelemetryMenuTracker> GetTrackerForGameObject(const Engine::SceneObject& object);

    BraskTallyEventUIInteraction(const String& action, const String& pageId, const String& objectType,
                                 const String& objectId);

    void setSessionDuration(int64_t seconds) { addParameterAsLong("sdur", seconds); }
};

}  // namespace Brask
