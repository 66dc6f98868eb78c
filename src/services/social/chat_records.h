#pragma once

#include "components/forward.h"
#include "core/delegate.h"
#include "foundation/entity/entity_id.h"

namespace Brask {

class TesselBridge_ChatMessage;
class TesselBridge_Error;

/// A chat channel as the screens know it: the platform's channel id and the name it is shown or looked up by.
struct ChatChannel {
    ChatChannel() = default;
    ChatChannel(String id, String name) : Id(std::move(id)), Name(std::move(name)) {}

    String Id;    ///< Null in an empty value.
    String Name;  ///< For a world room, the room name that was asked for.
};

/// A line of chat, with its author resolved to a game player once the game server has said who that is.
class ChatMessage final : public Object {
public:
    ChatMessage() = default;
    explicit ChatMessage(const TesselBridge_ChatMessage& message);

    String Contents;          ///< What to show: the translation when there is one.
    String OriginalContents;  ///< What the author wrote.
    String PersonaId;         ///< The author's platform persona.
    String PlayerId;          ///< The author's game player id; "" until known.
    String UserDisplayName;   ///< The author's name in the game; "" until known.
    int64_t TimeStamp = 0;    ///< When it was written, in milliseconds since 1970.
    String MessageId;         ///< The platform's id of the line; null for a line that the game made itself.

    /// Whether both are one line of the chat. A history read again brings the lines it held before as new objects,
    /// which the platform's id tells apart; a line without one is only itself.
    bool IsSameLine(const ChatMessage& other) const {
        return this == &other ||
               (!MessageId.IsNullOrEmpty() && MessageId == other.MessageId && PersonaId == other.PersonaId);
    }
};

/// The messages of one channel, oldest first. The chat service hands out this very list and keeps adding live
/// messages to it; a new history page for the channel replaces it with another.
class ChatMessageList final : public Object {
public:
    std::vector<Ref<ChatMessage>> Messages;
};

/// Why a chat operation failed, in words.
class ChatError final : public Object {
public:
    ChatError() = default;
    /// The platform error's text form, or "TesselBridge_Error missing" without one.
    explicit ChatError(const Ref<TesselBridge_Error>& error);

    String Description;
};

/// Told about every local change of the mute list.
using MuteListChangedCallback = Delegate<void(const EntityId& updatedPlayerId, const Ref<MuteListData>& muteListData)>;

}  // namespace Brask
