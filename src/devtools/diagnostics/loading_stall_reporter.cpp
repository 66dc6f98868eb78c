/*
 * Describes what a loading screen waits for as one line of text, about once a second, and takes an
 * unchanged line for a stall. The application's update event drives OnUpdate, which first follows
 * the current push socket and then compares the new text with the last one. The socket's events
 * fill the set of answered subscriptions, which DescribeWait holds against the open ones. Whatever
 * goes into that text counts as progress when it changes, so a value that keeps changing by itself
 * would hide a stall.
 */
#include "devtools/diagnostics/loading_stall_reporter.h"

#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "core/clock.h"
#include "core/engine_log.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/graphic.h"
#include "engine/net/http.h"
#include "engine/scene/scene.h"
#include "foundation/frame/i_application_manager.h"
#include "foundation/network/stomp_message_types.h"
#include "foundation/service_context.h"
#include "network/messages/message_types.h"
#include "network/stomp/i_websocket_service.h"
#include "network/view/view_service.h"
#include "states/i_application_state_service.h"
#include "states/state.h"
#include "states/stately/stately_state.h"

namespace Brask {
namespace {

/// How often the wait is looked at; describing it every frame would cost more than it tells.
constexpr double CheckSeconds = 1;

String JoinOrNone(const std::vector<String>& parts) {
    return parts.empty() ? String("none") : Join(", ", parts);
}

/// Whether a touch would reach a button: the client then waits for the player, and nothing has stalled.
bool OffersATap() {
    using namespace Engine;
    for (const auto& button : Scenes::FindComponents<Button>()) {
        if (!button->IsInteractable()) continue;
        const auto rect = button->GetRectTransform();
        const auto canvas = rect->GetComponentInParent<Canvas>();
        // The middle is worked out from the corner, so it holds for any pivot: a corner of (0,
        // -20) with a size of (100, 40) gives (50, 0).
        const Vector3 middle = rect->TransformPoint({rect->GetRect().Min() + rect->Size() * 0.5f, 0});
        const Ref<Graphic> hit =
            EventSystem::Raycast(WorldToScreenPoint(middle, canvas ? canvas->EventCamera() : nullptr));
        // The button counts only if the topmost hit belongs to it; one covered by another graphic,
        // such as the loading screen itself, cannot be tapped.
        if (hit && hit->GetSceneObject()->IsDescendantOf(*button->GetSceneObject())) return true;
    }
    return false;
}

}  // namespace

// The services are held by reference and must outlive this object; the application is held weakly
// and may go first.
LoadingStallReporter::LoadingStallReporter(IServiceContext& services, IApplicationManager& application)
    : m_services(services), m_application(&application) {
    application.OnUpdate.Add(Bind(this, &LoadingStallReporter::OnUpdate));
}

void LoadingStallReporter::OnDispose() {
    if (const auto application = m_application.Lock()) {
        // The delegate is built anew from the same object and method, so the removal relies on two
        // such delegates comparing equal.
        application->OnUpdate.Remove(Bind(this, &LoadingStallReporter::OnUpdate));
    }
    m_socketSubscriptions.Clear();
}

String LoadingStallReporter::DescribeWait() {
    const auto transitions = m_services.TryGetServiceProvider<ITransitionCoordinatorService>();
    // An empty text tells OnUpdate that there is no wait to time.
    if (!transitions || !transitions->IsLoadingScreenActive() || OffersATap()) return {};

    std::vector<String> states;
    if (const auto holder = m_services.TryGetServiceProvider<IApplicationStateService>()) {
        const auto root = holder->ApplicationState();
        const auto active = root ? root->ActiveState() : nullptr;
        if (const State* state = active.Get()) states.push_back("application " + TypeName(typeid(*state)));
    }
    if (const auto navigation = m_services.TryGetServiceProvider<INavigationService>()) {
        using namespace BraskNavigationConstants;
        for (const char* graph : {BASE_NAVSPACE_ID, GLOBALLY_ACCESSIBLE_NAVSPACE_ID, WIPES_NAVSPACE_ID}) {
            const auto state = navigation->GetCurrentState(graph);
            // A graph without a state still gets its entry, so a state that appears or goes
            // changes the text.
            states.push_back(String(graph) + " " + (state ? state->Path() : String("(none)")));
        }
    }
    std::vector<String> requests;
    for (const TransitionId id : transitions->OpenRequests()) requests.push_back(EnumName(id));

    std::vector<String> unanswered;
    const auto socket = m_socket.Lock();
    // Without a socket the list stays empty and reads "none"; the connection part of the text then
    // says why.
    if (socket) {
        for (const auto& [subscription, holders] : socket->Subscriptions()) {
            // The error channel speaks only when something goes wrong.
            if (subscription.SubscriptionId != ViewService::ERROR_SUBSCRIPTION_ID &&
                !m_answered.Contains(subscription.SubscriptionId)) {
                unanswered.push_back(subscription.SubscriptionId);
            }
        }
    }
    const String connection = !socket                            ? String("no push channel")
                              : socket->HasWebsocketConnection() ? String("push channel open")
                                                                 : String("push channel not connected");
    return fmt::format("states: {}; loading requests: {}; subscriptions without a message: {}; {}",
                       JoinOrNone(states).Str(), JoinOrNone(requests).Str(), JoinOrNone(unanswered).Str(),
                       connection.Str());
}

void LoadingStallReporter::OnUpdate() {
    // The push channel is followed from the frame it appears in, so that no answer is missed.
    const auto socket = m_services.TryGetServiceProvider<IWebsocketService>();
    // The pointers are compared, so a replaced socket is noticed as well as a new or a vanished
    // one.
    if (socket.Get() != m_socket.Lock().Get()) Follow(socket);

    const double now = Clock::Monotonic();
    if (now < m_nextCheck) return;
    // Counted from now and not from the time that was due, so a long frame does not bring a burst
    // of checks.
    m_nextCheck = now + CheckSeconds;

    const String wait = DescribeWait();
    // Any change starts the timing over. A text first seen at 100 s is reported at 110 s as 10 s
    // of waiting and, if it stays the same, at 140 s as 40 s; a change at 105 s moves the first
    // report to 115 s.
    if (wait.IsNullOrEmpty() || wait != m_lastWait) {
        m_lastWait = wait;
        m_waitingSince = now;
        m_nextReport = now + StallSeconds;
        return;
    }
    if (now < m_nextReport) return;
    m_nextReport = now + RepeatSeconds;
    // The heartbeat comes and goes, so requests in flight are told but do not count as a change.
    EngineLog::Warning(
        fmt::format("Loading has not moved for {:.0f} s. It waits for these; {}; HTTP requests in flight: {}",
                    now - m_waitingSince, wait.Str(), Engine::HttpClient::Instance().PendingCount()));
}

// The old socket's handlers and answers go first, since they say nothing about the new one. A null
// socket just ends the following.
void LoadingStallReporter::Follow(const Ref<IWebsocketService>& socket) {
    m_socketSubscriptions.Clear();
    m_answered.Clear();
    m_socket = socket;
    if (!socket) return;
    m_socketSubscriptions.Add(socket->OnStompWebsocketMessageReceived, Bind(this, &LoadingStallReporter::OnMessage));
    m_socketSubscriptions.Add(socket->OnWebsocketOpened, Bind(this, &LoadingStallReporter::OnSocketOpened));
}

void LoadingStallReporter::OnMessage(const Ref<StompMessage>& message, const Ref<UpdateMessage>&, MessageTypes) {
    // One message is enough to count a subscription as answered; later ones leave the set
    // unchanged.
    m_answered.Add(message->GetHeader("subscription"));
}

// A reopened connection starts with no answers, so its subscriptions are listed as waiting until
// each has had a message again.
void LoadingStallReporter::OnSocketOpened() {
    m_answered.Clear();
}

}  // namespace Brask
