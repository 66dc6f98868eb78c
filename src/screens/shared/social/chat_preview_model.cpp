#include "screens/shared/social/chat_preview_model.h"

#include <algorithm>

#include "components/messages/chat.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "foundation/property_block.h"
#include "screens/shared/profile/models/player_model.h"

namespace Brask {

// ---- ChatPreviewModel

ChatPreviewModel::ChatPreviewModel(String name, IServiceContext& services, bool enabled)
    : ModelBase(std::move(name)), m_services(&services), m_enabled(enabled) {
    m_pool = Make<ModelObjectPool<ChatMessageModel>>(
        [services = WeakRef<IServiceContext>(&services)] { return Make<ChatMessageModel>(*services.Lock()); });
    m_messages = AddModel(Make<ConsumableModelCollection>("MessageList", false, CONSUMABLE_MODEL_GRAVEYARD_SIZE));
    m_messages->ModelAutoRemoved += Bind(this, &ChatPreviewModel::OnModelReleased);
    m_messages->ModelTimedOut += Bind(this, &ChatPreviewModel::OnModelTimedOut);
}

Ref<ChatMessageModel> ChatPreviewModel::Take(const Ref<ChatMessage>& message) {
    auto model = m_pool->GetObject();
    model->SetData(message, m_activeRoom ? m_activeRoom->ChatChannelType() : String(), 0);
    return model;
}

void ChatPreviewModel::OnModelReleased(const Ref<ModelBase>& model) {
    if (const auto message = model.As<ChatMessageModel>()) m_pool->PutObject(message);
}

void ChatPreviewModel::OnModelTimedOut(const Ref<ModelBase>& model) {
    // The lines that wait behind those on show give way to newer ones, but the room's newest, as many as its history
    // keeps, wait for their turn however long that takes: the strip ends on the last lines it was given, and one of
    // them dropped would leave it on an older line beside the newest. A late frame times out several lines at once,
    // newest first, so the waiting lines are put back in the room's order.
    const auto line = model.As<ChatMessageModel>();
    if (!line || !line->Message() || !m_activeRoom) return OnModelReleased(model);
    m_activeRoom->GetMostRecentMessages(CONSUMABLE_MODEL_GRAVEYARD_SIZE, m_scratch);
    const auto place = [this](const Ref<ModelBase>& waiting) -> std::ptrdiff_t {
        const auto other = waiting.As<ChatMessageModel>();
        if (!other || !other->Message()) return -1;
        const auto found = std::ranges::find_if(m_scratch, [&](const Ref<ChatMessage>& message) {
            return message && message->IsSameLine(*other->Message());
        });
        return found == m_scratch.end() ? -1 : found - m_scratch.begin();
    };
    if (place(model) < 0) {
        m_scratch.clear();
        return OnModelReleased(model);
    }
    // The removal announced next puts it in the pool as well, which hands out no model that is still held. Lines kept
    // before stay ahead; the room's newest follow in its order, and wait on with no time-out, as they would each.
    ModelList waiting = m_messages->ExtractQueuedModels();
    waiting.push_back(model);
    ModelList ordered;
    for (std::ptrdiff_t at = -1; at < std::ssize(m_scratch); ++at) {
        for (const auto& queued : waiting) {
            if (place(queued) == at) ordered.push_back(queued);
        }
    }
    m_messages->AddRange(ordered);
    m_scratch.clear();
}

void ChatPreviewModel::Return(const ModelList& models) {
    for (const auto& model : models) OnModelReleased(model);
}

void ChatPreviewModel::Listen(bool listen) {
    if (!m_activeRoom) return;
    const auto onNew = Bind(this, &ChatPreviewModel::OnNewMessagesReceived);
    const auto onHistory = Bind(this, &ChatPreviewModel::OnMessageHistoryReceived);
    if (listen) {
        m_activeRoom->NewMessagesReceived += onNew;
        m_activeRoom->MessageHistoryReceived += onHistory;
    } else {
        m_activeRoom->NewMessagesReceived -= onNew;
        m_activeRoom->MessageHistoryReceived -= onHistory;
    }
}

void ChatPreviewModel::SetActiveChannelModel(const Ref<ChatChannelModel>& room) {
    if (room == m_activeRoom) return;
    if (m_activeRoom) {
        Listen(false);
        Return(m_messages->ExtractAllModels());
    }
    m_activeRoom = room;
    if (!m_activeRoom) return;
    Listen(true);
    UpdateGraveyardMessages();
}

void ChatPreviewModel::SetPreviewEnabled(bool isEnabled) {
    if (isEnabled == m_enabled) return;
    m_enabled = isEnabled;
    if (isEnabled)
        UpdateGraveyardMessages();
    else
        Return(m_messages->ExtractQueuedModels());
}

bool ChatPreviewModel::Holds(const ChatMessage& message) const {
    return std::ranges::any_of(m_messages->AllModels(), [&](const Ref<ModelBase>& model) {
        const auto line = model.As<ChatMessageModel>();
        return line && line->Message() && line->Message()->IsSameLine(message);
    });
}

void ChatPreviewModel::OnNewMessagesReceived(const ChatChannelModel::Messages& messages) {
    ModelList models;
    for (const auto& message : messages) {
        if (message && !Holds(*message)) models.push_back(Take(message));
    }
    if (!models.empty()) m_messages->AddRange(models, MESSAGE_TIMEOUT);
}

void ChatPreviewModel::OnMessageHistoryReceived(const ChatChannelModel::Messages& messages) {
    const size_t take = std::min<size_t>(messages.size(), CONSUMABLE_MODEL_GRAVEYARD_SIZE);
    Bury({messages.end() - static_cast<std::ptrdiff_t>(take), messages.end()});
}

void ChatPreviewModel::UpdateGraveyardMessages() {
    if (!m_activeRoom) return;
    // The room's last lines take the place of the history shown, which may already hold some of them.
    Return(m_messages->ExtractGraveyardModels());
    m_activeRoom->GetMostRecentMessages(CONSUMABLE_MODEL_GRAVEYARD_SIZE, m_scratch);
    Bury(m_scratch);
    m_scratch.clear();
}

void ChatPreviewModel::Bury(const ChatChannelModel::Messages& messages) {
    // A line that the strip already holds, queued, on show or as history, is not listed a second time: also not when
    // the room's history was read again, which brings the same lines as new objects.
    for (const auto& message : messages) {
        if (message && !Holds(*message)) m_messages->AddToGraveyard(Take(message));
    }
}

void ChatPreviewModel::OnDispose() {
    Listen(false);
    m_pool->ClearPool();
    m_messages->ModelAutoRemoved -= Bind(this, &ChatPreviewModel::OnModelReleased);
    m_messages->ModelTimedOut -= Bind(this, &ChatPreviewModel::OnModelTimedOut);
    m_messages->ClearAllModels(true);
    ModelBase::OnDispose();
}

// ---- MutedPlayersModel

MutedPlayersModel::MutedPlayersModel(IServiceContext& services) : ModelBase("MutedPlayers"), m_services(&services) {
    m_handler = Bind(this, &MutedPlayersModel::OnMuteListChanged);
    if (const auto chat = services.TryGetServiceProvider<IChatService>()) chat->AddMuteListChangedListener(m_handler);
    m_all = Add<ListModelCollection>("All");
    const auto local = services.GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
    if (const auto muteList = local ? local->Current<MuteListData>() : nullptr) m_muted = muteList->MutedList;
    Rebuild();
}

void MutedPlayersModel::OnMuteListChanged(const EntityId& updatedPlayerId, const Ref<MuteListData>& muteList) {
    m_muted = muteList ? muteList->MutedList : std::vector<RuntimeEntityRef>();
    Rebuild();
    const auto proxy = m_services->GetProvider<ISharedModelService>()->GetPlayerModelProxy("Player", updatedPlayerId);
    if (const auto player = proxy->TryCastReferencedModel<PlayerModel>()) player->UpdateIsMuted(&m_muted);
    proxy->Dispose();
}

void MutedPlayersModel::Rebuild() {
    m_all->Clear();
    const auto shared = m_services->GetProvider<ISharedModelService>();
    for (const auto& muted : m_muted) {
        auto row = Make<NamedModelCollection>(muted.EntityId().Id());
        row->AddModel(shared->GetPlayerModelProxy("Player", muted.EntityId()));
        m_all->Add(row);
    }
}

void MutedPlayersModel::CleanUpEvents() {
    if (const auto services = m_services.Lock()) {
        if (const auto chat = services->TryGetServiceProvider<IChatService>())
            chat->RemoveMuteListChangedListener(m_handler);
    }
}

void MutedPlayersModel::OnDispose() {
    CleanUpEvents();
    ModelBase::OnDispose();
}

// ---- AllianceInteractionTooltipModel

AllianceInteractionTooltipModel::AllianceInteractionTooltipModel(IServiceContext& services)
    : NamedModelCollection("Tooltip"), m_services(&services) {
    HandleAction("ViewAlliance", Bind(this, &AllianceInteractionTooltipModel::ViewAlliance));
}

void AllianceInteractionTooltipModel::SetAllianceId(const EntityId& allianceId) {
    m_allianceId = allianceId;
    SetActionContextValue("ViewAlliance",
                          allianceId.IsEmpty() ? ActionContextValue::Invalid : ActionContextValue::Valid);
}

void AllianceInteractionTooltipModel::ViewAlliance() {
    if (m_allianceId.IsEmpty()) return;
    const auto navigation = m_services.Lock()->GetProvider<INavigationService>();
    if (const auto& block = navigation->PropertyBlock()) block->SetProperty("CurrentAlliance", m_allianceId.Id());
    navigation->HandleNavigationRequest("open_alliances_info");
}

}  // namespace Brask
