/*
 * Puts the services of one game session into the registry and takes them out again. The two set-up
 * functions fill the same interfaces, one with classes that talk to the server and one with
 * offline counterparts, so the rest of the game looks a service up in the same way in both kinds
 * of session. `RemoveServices` works for either set, since it goes by interface and not by class.
 * One removal belongs between two set-ups, and the friend and HUD configuration services outlast
 * it.
 */
#include "app/endpoint_services_utils.h"

#include "app/application_state.h"
#include "first_session/network/ftue_subscriptions_service.h"
#include "first_session/network/ftue_websocket_service.h"
#include "first_session/requests/ftue_request_services.h"
#include "network/connectivity/network_controller.h"
#include "network/stomp/i_websocket_service.h"
#include "network/stomp/websocket_service.h"
#include "server_api/endpoints/player_endpoint.h"
#include "server_api/requests/alliance_requests_service.h"
#include "server_api/requests/building_request_service.h"
#include "server_api/requests/consumable_requests_service.h"
#include "server_api/requests/faction_leadership_requests_service.h"
#include "server_api/requests/faction_switch_requests_service.h"
#include "server_api/requests/fleet_requests_service.h"
#include "server_api/requests/governance_requests.h"
#include "server_api/requests/governorship_requests_service.h"
#include "server_api/requests/mail_requests.h"
#include "server_api/requests/player_request_service.h"
#include "server_api/requests/rally_requests_service.h"
#include "server_api/requests/sector_requests_service.h"
#include "server_api/requests/space_node_requests_service.h"
#include "server_api/requests/special_project_service.h"
#include "server_api/requests/subscriptions_service.h"
#include "services/account/remote_player_info_service.h"
#include "services/game/ui/hud_element_config_service.h"
#include "services/social/tessel_chat_service.h"
#include "services/social/tessel_friend_service.h"

namespace Brask::EndpointServicesUtils {
namespace {

// The registry holds the websocket service, which is handed this action, so a strong reference to
// the context in here would close a circle and keep all of them alive. When the context has gone
// by the time the action is called, no ping is sent.
Action PingSession(IServiceContext& services) {
    return [weak = WeakRef(&services)] {
        if (const auto services = weak.Lock()) Generated::Endpoint::PlayerEndpoint::PingSession(*services);
    };
}

}  // namespace

// The request, chat and socket interfaces are not checked for an earlier provider, so
// `RemoveServices` must have run since the last set-up.
void SetupAsNormal(IServiceContext& services) {
    services.Register<IAllianceRequestsService>(Make<AllianceRequestsService>(services));
    services.Register<IBuildingRequestService>(Make<BuildingRequestService>(services));
    services.Register<IChatService>(Make<TesselChatService>(services));
    services.Register<IConsumableRequestsService>(Make<ConsumableRequestsService>(services));
    services.Register<IFactionLeadershipRequestsService>(Make<FactionLeadershipRequestsService>(services));
    services.Register<IFactionSwitchRequestsService>(Make<FactionSwitchRequestsService>(services));
    services.Register<IFleetRequestsService>(Make<FleetRequestsService>());
    services.Register<IGovernanceRequests>(Make<GovernanceRequests>());
    services.Register<IGovernorshipRequestsService>(Make<GovernorshipRequestsService>(services));
    services.Register<IMailRequests>(Make<MailRequests>());
    // The friend service outlives its session, for the screens outside the game; the next session replaces it.
    if (services.TryGetServiceProvider<IFriendService>()) UnregisterService<IFriendService>(services);
    services.Register<IFriendService>(Make<TesselFriendService>(services));
    services.Register<IPlayerRequestService>(Make<PlayerRequestService>(services));
    services.Register<IRallyRequestsService>(Make<RallyRequestsService>(services));
    services.Register<IRemotePlayerInfoService>(Make<RemotePlayerInfoService>(services));
    services.Register<ISectorRequestsService>(Make<SectorRequestsService>(services));
    services.Register<ISpaceNodeRequestsService>(Make<SpaceNodeRequestsService>(services));
    services.Register<ISpecialProjectService>(Make<SpecialProjectService>(services));
    services.Register<ISubscriptionsService>(Make<SubscriptionsService>(services));
    services.Register<IWebsocketService>(Make<WebsocketService>(services, PingSession(services)));
    // `Register` hands back the service it was given, so `Initialize` runs when the service can
    // already be looked up. It stands at the end of the list, where `Initialize` can find all the
    // other services of the session.
    services.Register<IHudElementConfigService>(Make<HudElementConfigService>())->Initialize(services);
    // Comes last, so that whatever the controller does on being told finds the whole set
    // registered.
    NetworkController::Instance()->WebsocketServiceAdded(services.GetProvider<IWebsocketService>());
}

// Has to cover the same interfaces as `SetupAsNormal`. `RemoveServices` unregisters them by type
// without asking whether they are there, and `UnregisterService` throws at the first one that is
// missing, which would leave the rest registered. A new session service therefore needs three
// entries: one in each set-up and one in `RemoveServices`.
void SetupAsFTUE(IServiceContext& services) {
    services.Register<IAllianceRequestsService>(Make<FTUEAllianceRequestsService>());
    services.Register<IBuildingRequestService>(Make<FTUEBuildingRequestService>(services));
    services.Register<IChatService>(Make<FTUEChatService>());
    services.Register<IConsumableRequestsService>(Make<FTUEConsumableRequestsService>(services));
    services.Register<IFactionLeadershipRequestsService>(Make<FTUEFactionLeadershipRequestsService>());
    services.Register<IFactionSwitchRequestsService>(Make<FTUEFactionSwitchRequestsService>());
    services.Register<IFleetRequestsService>(Make<FTUEFleetRequestsService>(services));
    // The service found here is the one that an earlier session left behind. It is unregistered
    // and disposed before its successor is made, so the two do not overlap.
    if (services.TryGetServiceProvider<IFriendService>()) UnregisterService<IFriendService>(services);
    services.Register<IFriendService>(Make<FTUEFriendService>());
    services.Register<IGovernanceRequests>(Make<FTUEGovernanceRequests>());
    services.Register<IGovernorshipRequestsService>(Make<FTUEGovernorshipRequestsService>());
    services.Register<IMailRequests>(Make<FTUEMailRequestsService>());
    services.Register<IPlayerRequestService>(Make<FTUEPlayerRequestService>(services));
    services.Register<IRallyRequestsService>(Make<FTUERallyRequestService>(services));
    services.Register<IRemotePlayerInfoService>(Make<FTUERemotePlayerInfoService>(services));
    services.Register<ISectorRequestsService>(Make<FTUESectorRequestsService>(services));
    services.Register<ISpaceNodeRequestsService>(Make<FTUESpaceNodeRequestsService>());
    services.Register<ISpecialProjectService>(Make<FTUESpecialProjectService>());
    services.Register<ISubscriptionsService>(Make<FTUESubscriptionsService>(services));
    services.Register<IWebsocketService>(Make<FTUEWebsocketService>(services));
    // The HUD configuration service also survives `RemoveServices` and is replaced in the same
    // way. Before the first session there is none, and without the check `UnregisterService` would
    // throw.
    if (services.TryGetServiceProvider<IHudElementConfigService>())
        UnregisterService<IHudElementConfigService>(services);
    services.Register<IHudElementConfigService>(Make<FTUEHudElementConfigService>())->Initialize(services);
    // The network controller is not told: nothing leaves the device, so there is no heartbeat to keep.
}

// Needs a set-up before it: with no socket registered, `GetProvider` throws before anything has
// been changed.
void RemoveServices(IServiceContext& services) {
    const auto websocket = services.GetProvider<IWebsocketService>();
    // The controller is told before the disconnect, so it already knows of the removal when the
    // socket closes.
    NetworkController::Instance()->WebsocketServiceRemoved(websocket);
    websocket->Disconnect();

    UnregisterService<IAllianceRequestsService>(services);
    UnregisterService<IBuildingRequestService>(services);
    UnregisterService<IChatService>(services);
    UnregisterService<IConsumableRequestsService>(services);
    UnregisterService<IFactionLeadershipRequestsService>(services);
    UnregisterService<IFactionSwitchRequestsService>(services);
    UnregisterService<IFleetRequestsService>(services);
    UnregisterService<IGovernanceRequests>(services);
    UnregisterService<IGovernorshipRequestsService>(services);
    UnregisterService<IMailRequests>(services);
    UnregisterService<IPlayerRequestService>(services);
    UnregisterService<IRallyRequestsService>(services);
    UnregisterService<IRemotePlayerInfoService>(services);
    UnregisterService<ISectorRequestsService>(services);
    UnregisterService<ISpaceNodeRequestsService>(services);
    UnregisterService<ISpecialProjectService>(services);
    UnregisterService<ISubscriptionsService>(services);
    // The socket goes last, so the services disposed above can still look it up. The local
    // reference keeps the object alive until the function returns.
    UnregisterService<IWebsocketService>(services);
}

}  // namespace Brask::EndpointServicesUtils
