/*
 * Checks the store that keeps first-session accounts and their saved world in a cache file,
 * grouped by server. A restart is imitated by registering a new store, so whatever a test still
 * finds afterwards came from the file. The sign-in service from the base fixture makes the
 * account, and setting it up in the store makes it current, opens a local session and writes the
 * identity back to the sign-in side. Saved world state belongs to the current account, so a test
 * must set one up again after each restart before reading it.
 */
#include <gmock/gmock.h>

#include "account/account_fixture.h"
#include "components/messages/session.h"
#include "first_session/ftue_account_service.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask {
namespace {

using testing::ElementsAre;

class FTUEAccountServiceTest : public AccountFixture {
protected:
    FTUEAccountServiceTest() { StartStore("alpha"); }

    /// As the application state builds it, for the given server.
    void StartStore(const char* server) {
        // Registers the new store in the shared services as well, so that other services reach
        // this one and not its predecessor.
        m_store = m_services->Register<IFTUEAccountService>(Make<FTUEAccountService>(*m_services, server));
    }
    static bool FileExists() { return PersistentData::Exists(FTUEAccountService::FTUE_CACHE_FILENAME); }

    Ref<FTUEAccountService> m_store;
};

TEST_F(FTUEAccountServiceTest, AccountsAreKeptPerServerAndWrittenOnlyOnceTheyChange) {
    EXPECT_TRUE(m_store->Accounts().IsEmpty());
    // Starting a store and reading its accounts leaves the disk alone; the first account creates
    // the file.
    EXPECT_FALSE(FileExists());

    const auto kestrel = m_store->CreateFTUEAccount("Kestrel");
    EXPECT_TRUE(FileExists());
    EXPECT_THAT(kestrel->UserId.Str(), testing::MatchesRegex("[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}"));
    StartStore("beta");
    EXPECT_TRUE(m_store->Accounts().IsEmpty());
    // The same name on another server is a separate account with its own id.
    const auto other = m_store->CreateFTUEAccount("Kestrel");
    StartStore("alpha");
    EXPECT_THAT(m_store->Accounts().Keys(), ElementsAre("Kestrel"));
    EXPECT_EQ(m_store->Accounts().At("Kestrel")->UserId, kestrel->UserId);
    EXPECT_NE(other->UserId, kestrel->UserId);

    // Emptying one server leaves the other's accounts, and removing an absent name is harmless.
    m_store->ClearFTUEAccountCache();
    m_store->RemoveFTUEAccount("Nobody");
    StartStore("beta");
    // The store for alpha was cleared, yet beta's account is read back from the shared file with
    // the id it had.
    EXPECT_EQ(m_store->Accounts().At("Kestrel")->UserId, other->UserId);
}

TEST_F(FTUEAccountServiceTest, SettingUpAnAccountGivesItALocalSessionAndKeepsWhatWasChosenBefore) {
    // The argument becomes the account's faction, as the check on the stored account shows.
    const auto account = m_accounts->CreateFTUEAccountLocally("Insurgency");
    account->Avatar = "avatar_03";
    m_store->SetupFTUEForAccount(account);

    const auto current = m_store->GetCurrentFTUEAccount();
    ASSERT_TRUE(current);
    // The store files the account under this fixed name, which is what lets a later setup find it
    // again.
    EXPECT_EQ(current->Username, "FTUE");
    EXPECT_EQ(current->Avatar, "avatar_03");
    EXPECT_EQ(current->Faction, "Insurgency");
    const auto session = m_accounts->CurrentSession();
    EXPECT_EQ(session->PlayerId, current->UserId);
    EXPECT_EQ(session->Locale, m_services->GetProvider<IUserPreferenceService>()->GetCurrentLocale());
    EXPECT_TRUE(session->GalaxyId.IsNull());
    EXPECT_EQ(m_services->GetProvider<ILocalPlayerService>()->LocalPlayerId(), EntityId(current->UserId));
    // The sign-in account takes the user id as its id and the session id as its token, so both
    // sides agree on who is playing.
    EXPECT_EQ(m_accounts->GetCurrentFTUEAccount()->BraskId, current->UserId);
    EXPECT_EQ(m_accounts->GetCurrentFTUEAccount()->BraskToken, session->Id);

    // Again after a restart: the stored choices win, the account stays, and the session is new.
    account->Avatar = "avatar_09";
    account->Faction = "Dominion";
    StartStore("alpha");
    // A restart does not select an account by itself, even though one is stored; setup has to run
    // first.
    EXPECT_FALSE(m_store->GetCurrentFTUEAccount());
    m_store->SetupFTUEForAccount(account);
    EXPECT_EQ(m_store->GetCurrentFTUEAccount()->UserId, current->UserId);
    EXPECT_EQ(m_store->GetCurrentFTUEAccount()->Avatar, "avatar_03");
    EXPECT_EQ(m_store->GetCurrentFTUEAccount()->Faction, "Insurgency");
    EXPECT_NE(m_accounts->CurrentSession()->Id, session->Id);
}

TEST_F(FTUEAccountServiceTest, TheSavedWorldGoesWithTheCurrentAccount) {
    // The strings start out filled, so the null check proves that the call resets them when there
    // is nothing to return.
    String player = "x", galaxy = "x";
    m_store->GetFTUEStateTexts(player, galaxy);
    EXPECT_TRUE(player.IsNull() && galaxy.IsNull());
    m_store->SaveFTUEStateTexts("{\"p\": 1}", "{\"g\": 2}");  // without an account, only the file is written
    EXPECT_TRUE(FileExists());

    const auto account = m_accounts->CreateFTUEAccountLocally("Dominion");
    m_store->SetupFTUEForAccount(account);
    m_store->GetFTUEStateTexts(player, galaxy);
    // The texts saved before the account existed were not kept for it.
    EXPECT_TRUE(player.IsNull() && galaxy.IsNull());
    m_store->SaveFTUEStateTexts("{\"p\": 1}", "{\"g\": 2}");
    StartStore("alpha");
    m_store->SetupFTUEForAccount(account);
    m_store->GetFTUEStateTexts(player, galaxy);
    EXPECT_EQ(player, "{\"p\": 1}");
    EXPECT_EQ(galaxy, "{\"g\": 2}");

    // Clearing keeps the current account in memory; removing its name lets go of it.
    const auto current = m_store->GetCurrentFTUEAccount();
    m_store->ClearFTUEAccountCache();
    EXPECT_EQ(m_store->GetCurrentFTUEAccount(), current);
    m_store->RemoveFTUEAccount(current->Username);
    EXPECT_FALSE(m_store->GetCurrentFTUEAccount());
    Ref<FTUEPlayerContent> playerContent;
    Ref<FTUEGalaxyContent> galaxyContent;
    // With no current account both references come back null, and nothing is thrown.
    m_store->GetFTUEStateData(playerContent, galaxyContent);
    EXPECT_FALSE(playerContent || galaxyContent);
}

TEST_F(FTUEAccountServiceTest, TheSavedWorldIsReadBackAsTheObjectsThatWereSaved) {
    m_store->SetupFTUEForAccount(m_accounts->CreateFTUEAccountLocally("Dominion"));
    auto player = Make<FTUEPlayerContent>();
    player->Id = "player-1";
    // 2^53 + 1 is the first whole number that a double cannot hold. Reading it through a double
    // would give 2^53, so this catches a loss of precision in the JSON.
    player->BattleLength = (int64_t{1} << 53) + 1;
    auto galaxy = Make<FTUEGalaxyContent>();
    m_store->SaveFTUEStateToDisk(player, galaxy);

    StartStore("alpha");
    // A freshly made sign-in account still leads to the saved world, because setup picks up the
    // account already stored.
    m_store->SetupFTUEForAccount(m_accounts->CreateFTUEAccountLocally("Dominion"));
    Ref<FTUEPlayerContent> playerContent;
    Ref<FTUEGalaxyContent> galaxyContent;
    m_store->GetFTUEStateData(playerContent, galaxyContent);
    ASSERT_TRUE(playerContent && galaxyContent);
    EXPECT_EQ(playerContent->Id, "player-1");
    EXPECT_EQ(playerContent->BattleLength, player->BattleLength);

    // Saving takes any text as it is; the cut-off JSON fails only when it is turned into objects.
    m_store->SaveFTUEStateTexts("{\"Id\": [", "");
    EXPECT_THROW(m_store->GetFTUEStateData(playerContent, galaxyContent), JsonError);
}

TEST_F(FTUEAccountServiceTest, ADamagedCacheStartsEmptyAndIsWrittenAfresh) {
    // Three kinds of damage: JSON that breaks off, valid JSON without the accounts, and bytes that
    // are not valid UTF-8.
    for (const char* damaged : {"{\"AccountsPerEnvironment\": {\"alpha\": [", "{}", "\xff\xfe garbage"}) {
        PersistentData::Write(FTUEAccountService::FTUE_CACHE_FILENAME, String(damaged));
        ASSERT_NO_THROW(StartStore("alpha")) << damaged;
        EXPECT_TRUE(m_store->Accounts().IsEmpty());
        m_store->CreateFTUEAccount("Kestrel");
        // Reading through a new store proves that the damaged file was replaced, not just ignored
        // in memory.
        StartStore("alpha");
        EXPECT_THAT(m_store->Accounts().Keys(), ElementsAre("Kestrel")) << damaged;
    }
}

TEST_F(FTUEAccountServiceTest, RemovingTheSignInsFirstSessionAccountEmptiesTheStore) {
    const auto account = m_accounts->CreateFTUEAccountLocally("Dominion");
    m_store->SetupFTUEForAccount(account);
    // The removal is made on the sign-in service and must reach the registered store. The restart
    // below shows that it reached the file too.
    m_accounts->RemoveFTUEAccount();
    EXPECT_TRUE(m_store->Accounts().IsEmpty());
    StartStore("alpha");
    EXPECT_TRUE(m_store->Accounts().IsEmpty());
}

}  // namespace
}  // namespace Brask
