#pragma once

#include "components/forward.h"
#include "core/containers.h"
#include "core/delegate.h"
#include "core/object.h"
#include "network/messages/message_types.h"

namespace Brask {

class IServiceContext;
class FTUEGalaxyContent;
class FTUEPlayerContent;

/// Finished FlatBuffers buffers with the message type of each, in the order that they go out.
struct FTUEMessageList {
    std::vector<Bytes> Buffers;
    std::vector<MessageTypes> Types;

    void Add(Bytes buffer, MessageTypes type) {
        Buffers.push_back(std::move(buffer));
        Types.push_back(type);
    }
    size_t Size() const { return Buffers.size(); }
    bool IsEmpty() const { return Buffers.empty(); }
    void Clear() {
        Buffers.clear();
        Types.clear();
    }
};

/// What the local world needs of the server that runs it: its clock, its two roots, the queues that it delivers at
/// the end of a frame and the subscriptions that it answers. In the client the first-session service is this host;
/// the dev server runs one host per player.
class IFTUEWorld : public virtual Object {
public:
    virtual IServiceContext& Services() const = 0;
    /// The world's clock in epoch milliseconds.
    virtual int64_t CurrentTime() const = 0;
    virtual Ref<FTUEGalaxyContent> Galaxy() const = 0;
    /// The player whose world this is.
    virtual Ref<FTUEPlayerContent> Player() const = 0;

    /// Something changed that may complete one of the player's objectives; they are tested on the next frame.
    virtual void SetCheckRequirements() = 0;
    /// Queued for the player's subscription, and sent as one stream at the end of the frame.
    virtual void AddPlayerMessage(Bytes buffer, MessageTypes type) = 0;
    /// Queued for the player's alliance, and sent as one stream at the end of the frame.
    virtual void AddAllianceMessage(Bytes buffer, MessageTypes type) = 0;
    /// Delivers an update stream at once on a subscription: a sector or node id, "galaxy", a player or alliance id.
    virtual void ComposeAndSend(const Bytes& stream, const String& subscriptionId) = 0;
    /// Runs `action` on a later frame of the main thread, unless the world has been stopped by then.
    virtual void QueueAction(Action action) = 0;
};

}  // namespace Brask
