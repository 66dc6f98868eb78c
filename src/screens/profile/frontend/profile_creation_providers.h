#pragma once

#include <deque>

#include "foundation/binding/brask_ui_data_provider_base.h"
#include "foundation/binding/models/list_model_collection.h"
#include "foundation/binding/models/named_model_collection.h"

namespace Brask {

class BraskAccount;
class IEntityTemplate;
class FTUEAccount;
class IAuthService;
class INameValidationService;
class PlayerAvatarModel;

/// The game server's name suggestions for one avatar, fetched in batches ahead of need.
class SuggestedPlayerNameQueue final : public Object {
public:
    static constexpr int MIN_NAMES_REQUEST_THRESHOLD = 2;

    SuggestedPlayerNameQueue(IServiceContext& services, String avatarId);

    /// Takes the oldest name, if there is one, and then asks for more if few are left.
    bool TryGetNextName(String& name);
    void RequestMoreNamesIfNecessary();

    /// After each batch has been queued.
    Event<> NamesFetched;

private:
    WeakRef<IServiceContext> m_services;
    String m_avatarId;
    std::deque<String> m_suggestedPlayerNames;
    bool m_isRequestingMoreNames = false;
};

/// Stands in for the local player's model where there is no player yet: "Faction" > "Id" is the first-session
/// account's faction.
class FTUEPlayerModel final : public ModelBase {
public:
    FTUEPlayerModel(String name, IServiceContext& services, const Ref<FTUEAccount>& account);
};

/// What the two avatar screens share: the faction, the avatars that it allows, and the chosen one.
class AvatarPickerBase : public BraskUIDataProviderBase {
protected:
    /// Collects every avatar template, in the order of the definitions.
    void CollectAvatars();
    /// Lists the avatars of the faction in "Faction" and chooses the first.
    void FilterByFaction();
    void SelectAvatar(const Ref<IEntityTemplate>& avatar);
    /// The template name of the chosen avatar; empty for none.
    String SelectedAvatarName() const;
    /// The avatar model that a "PickAvatar" came from, or null.
    static Ref<PlayerAvatarModel> PickedAvatar(const Values& actionParams);

    Ref<PlayerAvatarModel> m_selectedAvatarModel;
    Ref<StringModel> m_selectedFaction;
    Ref<ListModelCollection> m_playerAvatarList;
    std::vector<Ref<IEntityTemplate>> m_allAvatars;
    std::vector<Ref<IEntityTemplate>> m_factionAvatars;
    Ref<IEntityTemplate> m_selectedAvatar;
    Ref<IAuthService> m_authService;

private:
    void RefreshSelectionMarks();
};

/// The profile creation screens: a faction, an avatar of it and a name, and then a new game account and its session.
class ProfileCreationDataProvider final : public AvatarPickerBase {
public:
    static constexpr const char* DEFAULT_AVATAR_ID = "None";

    void Initialize(IServiceContext& services) override;

private:
    void PlayDominion() { ChooseFaction("Dominion"); }
    void PlayCommonwealth() { ChooseFaction("Insurgency"); }
    /// Looks at the typed name, and passes it on to the model.
    ActionResult OnNameSet(const DataAction& action);
    /// A keystroke in the name's field: from then on the name is the player's own.
    void OnNameTyped(const Values& params);
    /// On any model but the faction and the name, which handle it themselves.
    ActionResult Confirm(const DataAction& action);
    void OnDispose() override;
    void EnsureNameQueue();
    void OnRefresh();
    void OnNamesFetched();
    bool TakeSuggestedName();
    void OnPickAvatar(const Values& actionParams);
    void ChooseFaction(const char* faction);
    void OnConfirm();
    Ref<BraskAccount> UnansweredAccount() const;
    void OnSessionResult(const String& errorTitle, const String& errorMessage);

    Ref<INameValidationService> m_nameValidationService;
    Ref<StringModel> m_selectedDisplayName;
    Ref<BoolModel> m_isValidDisplayName;
    /// The name in the field is one that the server refused as another player's.
    Ref<BoolModel> m_isDisplayNameTaken;
    std::vector<String> m_takenNames;
    Ref<SuggestedPlayerNameQueue> m_suggestedPlayerNameQueue;
    bool m_isWaitingForSuggestedPlayerNames = false;
    /// The account of a try that the server refused, given the next name rather than left behind in the cache.
    Ref<BraskAccount> m_pendingAccount;
    /// From "Confirm" until the server's answer.
    bool m_isCreatingSession = false;
};

/// The avatar choice of a first-session player, whose faction is fixed; each pick is saved to the account at once.
class AvatarSelectionDataProvider final : public AvatarPickerBase {
public:
    void Initialize(IServiceContext& services) override;

private:
    void OnDispose() override;
    void OnPickAvatar(const Values& actionParams);
    void SaveAvatar();

    Ref<BraskAccount> m_currentAccount;
};

}  // namespace Brask
