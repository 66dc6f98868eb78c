#pragma once

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/entity/entity_id.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

class ChatDataProvider;
class PlayerModel;
class ProxyModel;

/// What the local player can do to another player whose name they tapped: chat one on one, send resources, view the
/// alliance or the profile, mute, unmute and report. The fleet models and the tooltip screen each hold one, and point
/// it at the player with `SetPlayerId`.
class PlayerInteractionTooltipModel final : public NamedModelCollection {
public:
    static constexpr int REPORT_PLAYER_CHAT_TRANSSCRIPTS_COUNT = 5;
    static constexpr const char* REPORT_CONTENT_ACTION = "ReportContent";

    PlayerInteractionTooltipModel(IServiceContext& services, String modelName);

    void SetPlayerId(const EntityId& playerId, const EntityId& allianceId, bool hideAlliance);
    void SetPlayerFromChat(const Ref<PlayerModel>& playerModel, int chatkey);
    void SetPersonaId(const String& personaId) { m_personaId = personaId; }
    /// Re-evaluates whether resources may be sent, as the tooltip opens.
    void OnOpen() { UpdateButtonVisibility(); }

    /// The id of the alliance that the player's "Alliance" refers to; the empty id for none.
    static EntityId AllianceIdOf(const Ref<PlayerModel>& player);
    static EntityId AllianceIdOf(const Ref<ProxyModel>& playerProxy);

    static void UpdateActionContext(IServiceContext& services, ModelBase& model, const EntityId& playerId,
                                    const EntityId& allianceId);

    const EntityId& PlayerId() const { return m_playerId; }
    const String& PersonaId() const { return m_personaId; }
    bool IsReportListenerRegistered() const { return m_reportListenerRegistered; }

protected:
    void OnDispose() override;

private:
    /// The handler of a button that acts on the player shown, and then closes the tooltips.
    Action Interaction(void (PlayerInteractionTooltipModel::*act)(const EntityId& playerId));
    void CloseTooltips();
    void UpdateButtonVisibility();
    void GetRecentChatMessages();
    void InitiateChat(const EntityId& playerId);
    void SendResources(const EntityId& playerId);
    void ViewAlliance(const EntityId& playerId);
    void ViewProfile(const EntityId& playerId);
    void MutePlayer(const EntityId& playerId);
    void UnmutePlayer(const EntityId& playerId);
    void OnReportPopup();
    void OpenReportMenu() {
        OnReportPopup();
        CloseTooltips();
    }
    void RegisterReportContentHandler();
    void UnRegisterReportContentHandler();
    void ReportPlayer(std::string_view actionName, const Values& actionParams);
    /// The chat screen's provider, or null while no chat screen is registered.
    Ref<ChatDataProvider> ChatScreen() const;
    /// The shared model of a player, through a proxy of the caller's that it disposes when done.
    Ref<PlayerModel> SharedPlayer(const EntityId& playerId, Ref<ProxyModel>& proxy) const;

    WeakRef<IServiceContext> m_services;
    EntityId m_playerId;
    String m_personaId;
    int m_reportPopupId = -1;
    int m_chatIndex = -1;
    String m_recentChatMessages;
    bool m_reportListenerRegistered = false;
    Ref<BoolModel> m_sendResourcesVisible;
    Ref<BoolModel> m_isFromChat;
    Ref<BoolModel> m_hideAlliance;
    Ref<ProxyModel> m_playerModel;
};

/// "PlayerInteractionTooltip": the one tooltip model, re-targeted by the global "show" actions that a tapped name
/// raises on the map, in chat and in the alliance screens.
class PlayerInteractionTooltipDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* SHOW_ACTION = "ShowPlayerInteractionTooltip";
    static constexpr const char* SHOW_FOR_CHAT_ACTION = "ShowPlayerInteractionTooltipForChat";
    static constexpr const char* SHOW_FROM_ALLIANCE_ACTION = "ShowPlayerInteractionTooltipFromAlliance";

    void Initialize(IServiceContext& services) override;
    const Ref<PlayerInteractionTooltipModel>& Model() const { return m_playerInteractionToolTipModel; }

private:
    void CreateModels();
    void OnShow(std::string_view actionName, const Values& actionParams);
    void OnShowForChat(std::string_view actionName, const Values& actionParams);
    void OnShowFromAlliance(std::string_view actionName, const Values& actionParams);
    void ShowFor(const Values& actionParams, bool hideAlliance);

    Ref<PlayerInteractionTooltipModel> m_playerInteractionToolTipModel;
};

}  // namespace Brask
