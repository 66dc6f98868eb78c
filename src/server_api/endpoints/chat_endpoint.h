#pragma once

#include "components/messages/chat.h"
#include "server_api/endpoints/operation.h"

namespace Generated::Endpoint {

/// The player's chat rooms and mute list. The messages themselves travel through the platform SDK.
struct ChatEndpoint {
    static constexpr Rest<GetChatRoomsResultData()> GetChatRooms{Get, "/chat/rooms"};
    static constexpr Rest<Create1on1ChatResultData(String)> Create1on1ChatRoom{
        Get, "/chat/customChatRoom/{invitedPlayerId}"};
    static constexpr Send<String> LeaveChatRoom{"LeaveChatRoom", "/brask/chat/leave/{chatRoomId}"};
    static constexpr Send<String> SawChatRoom{"SawChatRoom", "/brask/chat/saw/{chatRoomId}"};
    static constexpr Rest<MutePlayerResultData(String)> MutePlayer{Put, "/chat/mute/{mutedPlayerId}"};
    static constexpr Rest<MutePlayerResultData(String)> UnmutePlayer{Put, "/chat/unmute/{mutedPlayerId}"};
};

}  // namespace Generated::Endpoint

namespace Brask {
using Generated::Endpoint::ChatEndpoint;
}
