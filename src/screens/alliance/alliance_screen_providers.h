#pragma once

#include "components/forward.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/entity/i_entity_manager.h"

namespace Brask {

class AllianceModel;
class PlayerModel;

/// The members and pending applications of one alliance: the player's own, or the one that the previous screen put in
/// "CurrentAlliance". It carries out what a leader does to members and applicants, leaving and disbanding, applying to
/// join, opening the coalition and reporting the alliance's name and description.
class AllianceMembersUIDataProvider final : public BraskUIDataProviderBase, public IEntityListener {
public:
    static constexpr const char* APPLY_TXT = "txt_btn_alliancelist_apply_label";
    static constexpr const char* APPLICATION_SENT_TXT = "txt_btn_alliancelist_application_sent_label";

    static void Describe(Fields<AllianceMembersUIDataProvider>& fields);
    void Initialize(IServiceContext& services) override;

    /// From "CurrentAlliance": the alliance to show, or empty for the player's own.
    String CurrentAlliance;

    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}
    /// Follows whether the player leads an alliance: the button then disbands instead of leaving. The page of the
    /// player's own alliance also follows the alliance that the player's record names once it names one.
    void WatchedEntityModified(const Ref<RuntimeEntity>& playerEntity) override;

protected:
    void OnDispose() override;

private:
    Ref<ProxyModel> ChooseAlliance();
    Ref<AllianceModel> ShownAlliance() const;
    void RefreshAllianceProxyModel();
    void FollowOwnAlliance(const Ref<RuntimeEntity>& playerEntity);
    void SetApplicationSent();
    void UpdateReportBehaviourContext(bool status);

    void Kick(const Ref<PlayerModel>& member);
    void Promote(const Ref<PlayerModel>& member);
    void ReviewApplication(const Ref<PlayerModel>& applicant, bool approve);
    void ViewCoalition();
    // On a member's or an applicant's row.
    void OnKick(const Ref<ModelBase>& row);
    void OnPromote(const Ref<ModelBase>& row);
    void OnApproveApplication(const Ref<ModelBase>& row);
    void OnDeclineApplication(const Ref<ModelBase>& row);
    void OnLeaveButtonPressed(std::string_view actionName, const Values& actionParams);
    void OnDisbandButtonPressed(std::string_view actionName, const Values& actionParams);
    void OnApplyToAlliance(std::string_view actionName, const Values& actionParams);
    void OnReportPopup(std::string_view actionName, const Values& actionParams);
    void OnReportAlliance(std::string_view actionName, const Values& actionParams);

    Ref<ProxyModel> m_allianceModel;
    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<StringModel> m_applyButtonText;
    Ref<StringModel> m_buttonLabel;
    /// Whether the local player leads an alliance, who disbands it where a member leaves.
    Ref<BoolModel> m_leadsAlliance;
    Ref<SelectionListModel> m_reportComplaintTypes;
    int m_reportPopupId = -1;
    UIActionDelegate m_buttonDelegate;
    EntityId m_watchedPlayerId;
    /// No other alliance was chosen: the page is the player's own alliance's.
    bool m_showsOwnAlliance = true;
};

/// The form that founds an alliance or, for a player who has one, changes its description and membership policies.
class AllianceCreateEditDataProvider final : public BraskUIDataProviderBase {
public:
    static constexpr const char* OPEN = "txt_alliance_membership_open";
    static constexpr const char* CLOSED = "txt_alliance_membership_closed";
    static constexpr const char* COALITION_OPEN_MESSAGE = "txt_guild__coalition_permission_public_message";
    static constexpr const char* COALITION_CLOSED_MESSAGE = "txt_guild__coalition_permission_private_message";

    void Initialize(IServiceContext& services) override;
    bool AreFieldsValid() const;

private:
    void OnCreateEdit();
    void SetNewAllianceName(const Values& params);
    void SetNewAllianceDescription(const Values& params);
    /// On the name and the description.
    ActionResult ModifyText(const DataAction& action);
    /// Looks at the chosen status, and passes it on to the model.
    ActionResult OnStatusSet(const DataAction& action);
    void SetModelsToCurrentAllianceValues();
    void UpdateCreateEditActionContext();
    /// Which rule keeps the form from being sent, in words; empty while it may be sent.
    String InvalidReason() const;
    /// The rule of a tag in words, by the name settings: the field's hint, and what a form with no tag yet says.
    String TagRule() const;
    void UpdateCoalitionMessage(int selectedIndex);
    void OnCreateButtonPressed();
    void OnUpdateButtonPressed();
    void OnSucceeded();
    void OnCreateEditAllianceFailed(const char* messageId, const Values& parameters = {});

    Ref<NamedModelCollection> m_modelCollection;
    Ref<StringModel> m_allianceName;
    Ref<StringModel> m_allianceDescription;
    Ref<SelectionListModel> m_membershipStatusOptions;
    Ref<SelectionListModel> m_coalitionMembershipStatusOptions;
    Ref<StringModel> m_coalitionOpenClosedMessage;
    Ref<StringModel> m_invalidReason;
    Ref<StringModel> m_tagHint;
    Ref<BoolModel> m_updatingAlliance;
    /// A create or update sent and not yet answered: the form sends once, and what is typed meanwhile leaves its
    /// button busy.
    bool m_isSending = false;
};

/// Whether the player is in an alliance, and the global "Join" of the alliance that a screen shows.
class AllianceInfoUIDataProvider final : public BraskUIDataProviderBase, public IEntityListener {
public:
    void Initialize(IServiceContext& services) override;

    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}
    void WatchedEntityModified(const Ref<RuntimeEntity>& playerEntity) override;

protected:
    void OnDispose() override;

private:
    void OnJoinAlliance(std::string_view actionName, const Values& actionParams);

    Ref<IUIActionRegistry> m_actionRegistry;
    Ref<BoolModel> m_playerIsInAllianceModel;
    Ref<StringModel> m_playersAllianceNameModel;
    EntityId m_watchedPlayerId;
};

}  // namespace Brask
