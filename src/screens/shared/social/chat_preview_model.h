#pragma once

#include "components/forward.h"
#include "foundation/binding/models/consumable_model_collection.h"
#include "foundation/binding/models/model_object_pool.h"
#include "foundation/binding/models/named_model_collection.h"
#include "screens/shared/social/chat_channel_model.h"

namespace Brask {

/// The collapsed chat strip: the active room's new lines, each shown for a few seconds, and its last three lines as
/// history. Its line models are pooled, so that a busy room does not make a model per line.
class ChatPreviewModel final : public ModelBase {
public:
    static constexpr float MESSAGE_TIMEOUT = 3.0f;
    static constexpr int CONSUMABLE_MODEL_GRAVEYARD_SIZE = 3;

    ChatPreviewModel(String name, IServiceContext& services, bool enabled = true);

    void SetActiveChannelModel(const Ref<ChatChannelModel>& room);
    void SetPreviewEnabled(bool isEnabled);
    bool IsPreviewEnabled() const { return m_enabled; }
    const Ref<ConsumableModelCollection>& MessageList() const { return m_messages; }

protected:
    void OnDispose() override;

private:
    void OnNewMessagesReceived(const ChatChannelModel::Messages& messages);
    void OnMessageHistoryReceived(const ChatChannelModel::Messages& messages);
    void OnModelReleased(const Ref<ModelBase>& model);
    void OnModelTimedOut(const Ref<ModelBase>& model);
    void UpdateGraveyardMessages();
    void Bury(const ChatChannelModel::Messages& messages);
    /// Whether the strip holds the line, queued, on show or as history.
    bool Holds(const ChatMessage& message) const;
    Ref<ChatMessageModel> Take(const Ref<ChatMessage>& message);
    void Return(const ModelList& models);
    void Listen(bool listen);

    WeakRef<IServiceContext> m_services;
    Ref<ModelObjectPool<ChatMessageModel>> m_pool;
    Ref<ConsumableModelCollection> m_messages;
    Ref<ChatChannelModel> m_activeRoom;
    ChatChannelModel::Messages m_scratch;
    bool m_enabled;
};

/// The players whom the local player has muted, each under "All" with its "Player".
class MutedPlayersModel final : public ModelBase {
public:
    explicit MutedPlayersModel(IServiceContext& services);

    const Ref<ListModelCollection>& All() const { return m_all; }
    /// Detaches from the chat service; the chat screen calls it when it goes and when the game quits.
    void CleanUpEvents();

protected:
    void OnDispose() override;

private:
    void OnMuteListChanged(const EntityId& updatedPlayerId, const Ref<MuteListData>& muteList);
    void Rebuild();

    WeakRef<IServiceContext> m_services;
    std::vector<RuntimeEntityRef> m_muted;
    Ref<ListModelCollection> m_all;
    MuteListChangedCallback m_handler;
};

/// What an alliance tooltip does: "ViewAlliance" opens the alliance's information screen.
class AllianceInteractionTooltipModel final : public NamedModelCollection {
public:
    explicit AllianceInteractionTooltipModel(IServiceContext& services);

    void SetAllianceId(const EntityId& allianceId);

private:
    void ViewAlliance();

    WeakRef<IServiceContext> m_services;
    EntityId m_allianceId;
};

}  // namespace Brask
