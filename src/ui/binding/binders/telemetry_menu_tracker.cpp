/*
 * Measures how long a page is shown and logs it as a page view, and builds the events for taps on
 * that page. LogStart and LogEnd enclose a view; enabling, sub-menu changes and model changes
 * drive them. If the page id needs a model that is not there yet, the start is put off until
 * OnDataContextSet. A tap stores its page in one shared referrer, which the next LogStart takes as
 * the page the player came from.
 */
#include "ui/binding/binders/telemetry_menu_tracker.h"

#include "contracts/services/telemetry_types.h"
#include "core/clock.h"
#include "core/global.h"
#include "core/numbers.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/tally_events.h"

namespace Brask {
namespace {

using namespace TelemetryConstants;
using Interaction = BraskTallyEventUIInteraction;

Ref<Interaction> Tap(const Engine::SceneObject& object, const char* objectType, const String& objectId) {
    // Stored before the event is made, so the event and the next page view name the same page.
    Interaction::Referrer() = Interaction::GetPageIdForGameObject(object);
    auto event = Make<Interaction>(TAP, Interaction::Referrer(), objectType, objectId);
    event->setSessionDuration(RoundToInt(Engine::Time::RealTime()));
    return event;
}

}  // namespace

void TelemetryMenuTracker::Describe(Fields<TelemetryMenuTracker>& fields) {
    fields.Base<SmartBinderBase>()
        .Add("MenuID", &TelemetryMenuTracker::MenuID)
        .Add("MenuType", &TelemetryMenuTracker::MenuType)
        .Add("DisableTelemetry", &TelemetryMenuTracker::DisableTelemetry)
        .Add("TrackOnPropertyChange", &TelemetryMenuTracker::TrackOnPropertyChange);
}

std::vector<String> TelemetryMenuTracker::GetValidMenuTypes() {
    return {VIEW, MENU, HALF_MENU, OVERLAY, TAB_MENU};
}

String TelemetryMenuTracker::ProcessedMenuID() const {
    // A page that names no id of its own is named as its object, the panel it tracks.
    const auto object = MenuID.IsNullOrEmpty() ? GetSceneObject() : nullptr;
    const String id = object ? object->Name() : MenuID;
    // The placeholder is filled after the parts are joined, so it works in the sub-menu as well:
    // "shop_{0}" with the sub-menu "offers" and the text "7" gives "shop_7_offers".
    return Replace(SubMenu.IsNullOrEmpty() ? id : id + "_" + SubMenu, "{0}", m_contextString);
}

void TelemetryMenuTracker::UpdateSubMenu(String subMenu) {
    // LogEnd builds the id from the current SubMenu, so it has to run before the new one is set.
    LogEnd();
    SubMenu = std::move(subMenu);
    LogStart();
}

void TelemetryMenuTracker::OnEnable() {
    BinderOf::OnEnable();
    LogStart();
}

void TelemetryMenuTracker::OnDisable() {
    LogEnd();
    SubMenu = "";
    // The binder can still bind while its object is inactive; without this reset, a model arriving
    // then would start a view of a hidden page.
    m_requiresRebind = false;
    BinderOf::OnDisable();
}

void TelemetryMenuTracker::OnDestroy() {
    // Does nothing if OnDisable has already ended the view, as LogEnd clears the tracking flag.
    LogEnd();
    BinderOf::OnDestroy();
}

void TelemetryMenuTracker::OnDataContextSet() {
    // The exchange stands last, so a pending start is not used up while the binder is unbound.
    if (IsBindingEnabled() && IsBound() && std::exchange(m_requiresRebind, false)) LogStart();
}

void TelemetryMenuTracker::PropertyChanged(std::string_view) {
    if (!TrackOnPropertyChange || ModelText() == m_contextString) return;
    // The old text is still in m_contextString here, so the ended view is logged under its old
    // name; LogStart then takes the new text.
    LogEnd();
    LogStart();
}

void TelemetryMenuTracker::LogStart() {
    if (m_isTracking || (MenuType == TAB_MENU && SubMenu.IsNullOrEmpty())) return;
    if (IsBindingEnabled() && !DataKey.Empty()) {
        // With a key set but no model yet, the start is only noted. Timing begins when the model
        // arrives, not when the panel was enabled.
        m_requiresRebind = !DataContext();
        if (m_requiresRebind) return;
        m_contextString = ModelText();
    }
    m_isTracking = true;
    // Copied now because a tap during this view overwrites the shared referrer before LogEnd runs.
    m_source = Interaction::Referrer();
    m_startTime = Clock::Monotonic();
}

void TelemetryMenuTracker::LogEnd() {
    // The flag is cleared even with telemetry disabled, so a later LogStart can begin afresh.
    if (!std::exchange(m_isTracking, false) || DisableTelemetry) return;
    const auto event = Make<TallyPageViewEvent>(MenuType, ProcessedMenuID());
    event->setNavigatedFrom(m_source);
    // A clock that went back (a restart inside one run) gives no time spent.
    const int64_t seconds = std::clamp<int64_t>(ToLong(Clock::Monotonic() - m_startTime), 0, UINT32_MAX);
    // The upper limit above keeps this narrowing from wrapping round.
    event->setTimeSpent(static_cast<uint32_t>(seconds));
    BraskTelemetryController::Instance().LogEvent(TallyEventNames::PAGE_VIEW, event);
}

String& Interaction::Referrer() {
    // Returned by reference, as Tap assigns to it.
    return Global<String, Interaction>::Get();
}

Ref<Interaction> Interaction::GenerateButtonTelemetryEvent(const Engine::SceneObject& object, const String& objectId) {
    return Tap(object, BUTTON, objectId);
}

Ref<Interaction> Interaction::GenerateSelectableTelemetryEvent(const Engine::SceneObject& object,
                                                               const String& objectId) {
    return Tap(object, SELECTABLE, objectId);
}

String Interaction::GetPageIdForGameObject(const Engine::SceneObject& object) {
    if (const auto tracker = GetTrackerForGameObject(object)) return tracker->ProcessedMenuID();
    const auto scene = object.GetScene();
    // An object without a tracker or a scene gives an empty page id.
    return scene ? scene->Name() : String();
}

Ref<TelemetryMenuTracker> Interaction::GetTrackerForGameObject(const Engine::SceneObject& object) {
    return object.GetComponentInParent<TelemetryMenuTracker>();
}

BraskTallyEventUIInteraction::BraskTallyEventUIInteraction(const String& action, const String& pageId,
                                                           const String& objectType, const String& objectId)
    : TallyEvent(TallyEventNames::UI_INTERACTION) {
    addRequiredParameterAsString("action", action);
    addRequiredParameterAsString("object_type", objectType);
    addRequiredParameterAsString("object_id", objectId);
    addRequiredParameterAsString("pgid", pageId);
}

}  // namespace Brask
