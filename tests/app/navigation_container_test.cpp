/*
 * Checks which server errors a NavigationContainerState takes and which navigation requests it
 * makes for them. The fixture loads a scene of three screens, starts a graph on it, and then sends
 * a root state through a transition into the container. The test puts one screen at a time in
 * front, offers an error to the root's active state, and compares the answer and the recorded
 * requests with a table. The graph never moves; only the reported screen changes.
 */
#include <gmock/gmock.h>

#include "app/register_types.h"
#include "app/states/navigation_container_state.h"
#include "engine/assets/resources.h"
#include "engine/net/http.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_document.h"
#include "engine/scene/scene_object.h"
#include "foundation/event_dispatcher.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "states/state.h"
#include "states/state_event.h"
#include "states/stately/stately_manager.h"
#include "support/engine_fixture.h"
#include "support/game/service_stand_ins.h"
#include "support/packed_content.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Playing has no marker behaviour, while Update and Maintenance each carry the one that tells the
// container which screen is up.
constexpr const char* Screens = R"(
scene: Screens
objects:
  - name: Base
    StatelyStateMachine: {DefaultState: "@Playing"}
    children:
      - {name: Playing, StatelyState: {}}
      - {name: Update, StatelyState: {}, ForcedUpdateState: {}}
      - {name: Maintenance, StatelyState: {}, MaintenanceModeState: {}}
)";

/// Shows the state that the test puts in front of the base navspace.
class ShownNavigation final : public RecordingNavigation {
public:
    // The navspace is ignored, so whichever one the container asks about, it sees the screen set
    // by the test. Until a case sets Current it is null, also while the constructor enters the
    // container.
    Ref<StatelyState> GetCurrentState(std::string_view) const override { return Current; }
    Ref<StatelyState> Current;
};

class NavigationContainerTest : public EngineFixture {
protected:
    NavigationContainerTest() {
        RegisterTypes(Engine::ContentTypes());
        content = PackedContent::FromFiles({{"resources/screens.yaml", Screens}});
        Engine::Scenes::Load(Engine::Resources::FindScene("Screens"), Engine::LoadSceneMode::Additive);
        // The screens' behaviours are collected as the graph starts.
        graph->Initialize(Find("Base").As<StatelyStateMachine>(), Make<StatelyContext>(Make<PropertyBlock>()));
        // Root already shares this context, so both services must be in it before the transition
        // below enters the container.
        services->Register<IEventDispatcherService>(Make<EventDispatcherService>());
        services->Register<INavigationService>(navigation);
        root->AddTransition("enter_navigation_container", Make<NavigationContainerState>(*root));
        root->DoTransition("enter_navigation_container");
        root->Update(0);
    }

    // Also finds Base, whose component is a StatelyStateMachine; the constructor casts the result
    // back to that type.
    static Ref<StatelyState> Find(const char* name) {
        return Engine::SceneObject::Find(name)->GetComponent<StatelyState>();
    }
    /// Whether the container took the error; the requests it made are in `navigation`.
    bool Offer(const Ref<ErrorInfo>& error) { return root->ActiveState()->TriggerEvent(Make<ErrorEvent>(error)); }

    std::unique_ptr<PackedContent> content;
    Ref<StatelyManager> graph = Make<StatelyManager>();
    Ref<ServiceContext> services = Make<ServiceContext>();
    Ref<ShownNavigation> navigation = Make<ShownNavigation>();
    Ref<State> root = Make<State>(services);
};

// The server's word that it is down or that the client is too old leads to its screen, and is taken even where it
// leads to no request; every other error goes on to the application state.
TEST_F(NavigationContainerTest, MaintenanceAndARequiredUpdateLeadToTheirScreensUnlessTheUpdateScreenIsUp) {
    EXPECT_THAT(navigation->Requests, ElementsAre("advance")) << "entering sets the graphs going";
    navigation->Requests.clear();
    // The same two conditions can arrive over the socket or from a request, each with its own
    // error type, so both kinds are built.
    const auto socket = [](WebSocketErrorType type) { return Make<WebsocketErrorInfo>(type, "from the socket"); };
    const auto rest = [](RestInfoErrorType type) {
        return Make<RestErrorInfo>(type, "from a request", Make<Engine::HttpRequest>("http://127.0.0.1/game"));
    };
    // Taken and Requests are checked apart, because an error can be taken without a request:
    // maintenance mode over the Maintenance screen gives true and an empty list.
    struct Case {
        const char* Shown;
        Ref<ErrorInfo> Error;
        bool Taken;
        std::vector<String> Requests;
    };
    // The update screen outranks the maintenance screen: a version error over Maintenance still
    // asks for "forced_update", but maintenance mode over Update asks for nothing.
    const Case cases[] = {
        {"Playing", socket(WebSocketErrorType::MaintenanceMode), true, {"maintenance_mode"}},
        {"Playing", rest(RestInfoErrorType::MinimumVersionNotMet), true, {"forced_update"}},
        {"Maintenance", socket(WebSocketErrorType::MinimumVersionNotMet), true, {"forced_update"}},
        {"Maintenance", rest(RestInfoErrorType::MaintenanceMode), true, {}},
        {"Update", socket(WebSocketErrorType::MaintenanceMode), true, {}},
        {"Update", rest(RestInfoErrorType::MinimumVersionNotMet), true, {}},
        {"Playing", socket(WebSocketErrorType::FailedToConnect), false, {}},
        {"Playing", rest(RestInfoErrorType::ServerError), false, {}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Error->ToString().Str() + " over " + each.Shown);
        navigation->Current = Find(each.Shown);
        EXPECT_EQ(Offer(each.Error), each.Taken);
        EXPECT_EQ(navigation->Requests, each.Requests);
        // The recorder is shared by the whole table, so a request left here would count against
        // the next case.
        navigation->Requests.clear();
    }
}

}  // namespace
}  // namespace Brask
