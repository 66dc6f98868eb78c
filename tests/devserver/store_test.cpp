#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "core/clock.h"
#include "core/crypto.h"
#include "devserver/dev_server.h"
#include "devserver/game/players.h"
#include "devserver/game_backend.h"
#include "devserver/platform/accounts.h"
#include "devserver/platform_backend.h"
#include "devserver/store.h"
#include "support/temp_folder.h"

namespace Brask::DevServer {
namespace {

class StoreTest : public testing::Test {
protected:
    void TearDown() override { Store::FailWritesAfter(std::nullopt); }

    /// A store as the server before this one wrote it: every record in one table, the accounts as one of them.
    void WriteOlderStore(const std::map<std::string, std::string>& records) { WriteOlderStore(m_file, records); }
    static void WriteOlderStore(const Path& file, const std::map<std::string, std::string>& records) {
        std::filesystem::create_directories(file.parent_path());
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
        sqlite3_exec(database, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(database, "CREATE TABLE documents (name TEXT PRIMARY KEY NOT NULL, content TEXT NOT NULL)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(database, "INSERT INTO documents VALUES (?1, ?2)", -1, &insert, nullptr);
        for (const auto& [name, content] : records) {
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, content.c_str(), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_close(database);
    }

    static std::string DigestOf(std::string_view text) { return ToHex(Sha256(AsBytes(text))).Str(); }

    TempFolder m_folder;
    Path m_file = m_folder / "store.db";
};

TEST_F(StoreTest, KeepsDocumentsAcrossOpeningsAndWritesOnlyWhatChanged) {
    {
        Store store(m_file);
        store.Put("a", {{"x", 1}});
        store.Put("a", {{"x", 1}});
        store.Put("b/1", 2);
        store.Put("b/2", 3);
        EXPECT_EQ(store.Writes(), 3) << "the same content again is not written";
        store.Remove("b/2");
    }
    Store store(m_file);
    EXPECT_EQ(store.Get("a"), Json({{"x", 1}}));
    EXPECT_EQ(store.Get("missing"), std::nullopt);
    EXPECT_EQ(store.All("b/"), (std::map<std::string, Json>{{"b/1", 2}}));
    // A name that holds SQL's own characters is a name like any other.
    store.Put("it's'; DROP TABLE documents; --", 4);
    EXPECT_EQ(store.All("it's"), (std::map<std::string, Json>{{"it's'; DROP TABLE documents; --", 4}}));
    EXPECT_EQ(store.Get("a"), Json({{"x", 1}}));
}

TEST_F(StoreTest, ATransactionThatIsNotCommittedLeavesNothingAndItsWritesAreMadeAgain) {
    Store store(m_file);
    store.Put("a", 1);
    {
        Store::Transaction transaction(store);
        store.Put("a", 2);
        store.Put("b", 2);
    }
    EXPECT_EQ(store.Get("a"), Json(1));
    EXPECT_EQ(store.Get("b"), std::nullopt);
    store.Put("a", 2);
    EXPECT_EQ(Store(m_file).Get("a"), Json(2)) << "what the rolled-back write held is written again";

    // An inner transaction that gives up spoils the outer one.
    {
        Store::Transaction outer(store);
        store.Put("c", 1);
        {
            Store::Transaction inner(store);
        }
        EXPECT_THROW(outer.Commit(), IoError);
    }
    EXPECT_EQ(store.Get("c"), std::nullopt);
}

// Who keeps what an inner transaction wrote hears how the outermost one ended, which alone commits: the outer commit
// that the disk refuses, the outer one that an inner one gave up, and one that commits.
TEST_F(StoreTest, AnInnerTransactionsWriterHearsHowTheOutermostOneEnded) {
    Store store(m_file);
    EXPECT_THROW(store.WhenEnded([](bool) {}), IoError) << "outside a transaction";
    const auto run = [&](bool failsOuter, bool givesUpInner) {
        std::vector<bool> heard;
        try {
            Store::Transaction outer(store);
            {
                Store::Transaction inner(store);
                store.Put("a", 1);
                store.WhenEnded([&](bool committed) { heard.push_back(committed); });
                if (!givesUpInner) inner.Commit();
            }
            EXPECT_TRUE(heard.empty()) << "an inner commit only joins the outer one";
            if (failsOuter) Store::FailWritesAfter(0);
            outer.Commit();
        } catch (const IoError&) {
        }
        Store::FailWritesAfter(std::nullopt);
        return heard;
    };
    EXPECT_EQ(run(true, false), std::vector<bool>{false}) << "the disk refused the outer commit";
    EXPECT_EQ(run(false, true), std::vector<bool>{false}) << "the inner one gave up";
    EXPECT_EQ(Store(m_file).Get("a"), std::nullopt);
    EXPECT_EQ(run(false, false), std::vector<bool>{true});
    EXPECT_EQ(Store(m_file).Get("a"), Json(1));
}

TEST_F(StoreTest, ACommittedWriteIsSeenByAnotherConnectionAtOnce) {
    Store writer(m_file);
    Store reader(m_file);
    {
        Store::Transaction transaction(writer);
        writer.Put("a", 1);
        EXPECT_EQ(reader.Get("a"), std::nullopt) << "not before its commit";
        transaction.Commit();
    }
    EXPECT_EQ(reader.Get("a"), Json(1));
}

// The log is copied into the file by a thread of the store's own while the store is open and written, well before a
// commit would copy it.
TEST_F(StoreTest, TheLogIsCopiedIntoTheFileWhileTheStoreIsWritten) {
    Store store(m_file);
    const std::string text(4000, 'x');
    constexpr int Parts = 1000;  // a page or more each: fewer than a commit copies by itself
    for (int i = 0; i < Parts; ++i) store.Put("part/" + std::to_string(i), text);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::filesystem::file_size(m_file) < Parts * text.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(std::filesystem::file_size(m_file), Parts * text.size());
    EXPECT_EQ(Store(m_file).All("part/").size(), Parts);
}

TEST_F(StoreTest, ImportsAnOlderFileOnceAndRefusesWhatIsNoStore) {
    WriteFile(m_folder / "players.json", std::string_view(R"({"players": {"p": 1}})"));
    {
        Store store(m_file);
        EXPECT_EQ(store.GetOrImport("players.json", m_folder / "players.json"), Json({{"players", {{"p", 1}}}}));
    }
    EXPECT_FALSE(FileExists(m_folder / "players.json"));
    EXPECT_TRUE(FileExists(m_folder / "players.json.imported"));
    EXPECT_EQ(Store(m_file).Get("players.json"), Json({{"players", {{"p", 1}}}}));

    WriteFile(m_folder / "junk.db", std::string_view("this is not a database, it only has a name like one"));
    EXPECT_THROW(Store(m_folder / "junk.db"), IoError);
}

TEST_F(StoreTest, CarriesOverAStoreOfTheVersionBeforeIntoTheTablesOfItsRecords) {
    const int64_t now = static_cast<int64_t>((Clock::UtcNow() - DateTime::UnixEpoch()).TotalSeconds());
    const Json accounts{
        {"players",
         {{"p1", {{"Id", "p1"}, {"Name", "Kestrel"}, {"Faction", "Dominion"}, {"PersonaId", "old"}}},
          {"p2", {{"Id", "p2"}, {"Name", "Corsair"}, {"Faction", "Insurgency"}}}}},
        {"bySecret", {{DigestOf("one"), "p1"}, {DigestOf("two"), "p2"}}},
        {"byPersona", {{"persona-1", "p1"}}},
        // An open session, and one of the servers that kept only the player's id.
        {"sessions", {{DigestOf("session-1"), {{"player", "p1"}, {"opened", now}}}, {DigestOf("session-0"), "p1"}}}};
    WriteOlderStore({{"players.json", PrintJson(accounts).Str()},
                     {"world/fleet/f1", R"({"Id": "f1"})"},
                     {"world/fleets", R"(["f1"])"},
                     {"mail/p1", "[1, 2]"},
                     {"alliances.json", "{}"}});
    {
        Store store(m_file);
        Players players(store, m_folder / "players.json");
        EXPECT_EQ(players.Count(), 2);
        EXPECT_EQ(players.FindBySecret("two").value_or(Player()).Name, "Corsair");
        EXPECT_EQ(players.FindByPersona("persona-1").value_or(Player()).Id, "p1") << "by the index, not the record";
        EXPECT_FALSE(players.FindByPersona("old"));
        EXPECT_EQ(players.FindBySession("session-1").value_or(Player()).Id, "p1");
        EXPECT_FALSE(players.FindBySession("session-0"));
        EXPECT_TRUE(players.IsNameTaken("kestrel"));
        EXPECT_EQ(store.Select("PRAGMA user_version", {}).at(0).at(0), std::to_string(Store::SchemaVersion));
        EXPECT_EQ(store.Select("SELECT key FROM fleets", {}), (std::vector<std::vector<std::string>>{{"f1"}}));
        EXPECT_EQ(store.Select("SELECT name FROM documents ORDER BY name", {}),
                  (std::vector<std::vector<std::string>>{{"alliances.json"}}));
        EXPECT_EQ(store.All("world/"),
                  (std::map<std::string, Json>{{"world/fleet/f1", {{"Id", "f1"}}}, {"world/fleet_order/f1", 0}}));
        EXPECT_EQ(store.Get("mail/p1"), Json({1, 2}));
        EXPECT_EQ(store.Get("players.json"), std::nullopt);
    }
    // Carried over once: the next opening finds the current schema.
    Store store(m_file);
    EXPECT_EQ(Players(store, m_folder / "players.json").FindBySecret("one").value_or(Player()).Name, "Kestrel");
}

// The records that a store of either earlier version kept whole are carried over as rows of their entries, once.
TEST_F(StoreTest, CarriesOverTheRecordsKeptWholeIntoRowsOfTheirEntries) {
    const Json parts{{"p1", Json::array({{{"Project", "special_project_0"}, {"PointsEarned", 40}}})},
                     {"p2", Json::array()}};
    const Json projects{{"Projects", Json::array({{{"Id", "special_project_0"}}})}, {"NextId", 1}, {"Parts", parts}};
    const Json rooms{{"rooms", {{"pair:a:b", {{"members", {"a", "b"}}}}}}, {"groups", Json::object()}};
    const Json line{{"number", 3}, {"text", "hello"}};
    const Json chat{{"channels", {{"world:a", {{"id", "world:a"}, {"newest", 3}, {"messages", Json::array({line})}}}}}};
    const Json alliances{
        {"last_message_id", 7},
        {"alliances", Json::array({{{"id", "a1"}, {"name", "KEST"}}, {{"id", "a2"}, {"name", "BBBB"}}})}};
    const Json governorships{{"SectorGovernors", {{"sec_a", "p1"}}},
                             {"PlanetGovernors", Json::object()},
                             {"Offers", {{"node_b", {{"ReceivingPlayerId", "p2"}, {"Status", 0}}}}}};
    const Json player{{"Id", "p1"}, {"Inventory", {{"Items", Json::array()}}}, {"Buildings", Json::array({"b1"})}};
    const Json node{{"Id", "n1"},
                    {"FleetsByFaction", Json::array({{{"Faction", "Dominion"},
                                                      {"StationedFleetIds", {"f2", "f1"}},
                                                      {"InboundFleetGroup", {{"FleetIds", {"f3"}}}},
                                                      {"Twice", {"a", "a"}}}})}};
    for (const int version : {1, 2, 3}) {
        SCOPED_TRACE(fmt::format("a store of version {}", version));
        std::filesystem::remove_all(m_folder.Root());
        std::filesystem::create_directories(m_folder.Root());
        if (version == 1) {
            WriteOlderStore({{"world/rule/special_projects", PrintJson(projects).Str()},
                             {"world/fleets", R"(["f2", "f1"])"},
                             {"alliances.json", PrintJson(alliances).Str()},
                             {"chat.json", PrintJson(chat).Str()},
                             {"chat_rooms.json", PrintJson(rooms).Str()},
                             {"world/rule/governorships", PrintJson(governorships).Str()},
                             {"world/player/p1", PrintJson(player).Str()},
                             {"world/node/n1", PrintJson(node).Str()}});
        } else {
            {
                Store older(m_file);
                older.Put("world/rule/special_projects", projects);
                older.Put("alliances.json", alliances);
                older.Put("chat.json", chat);
                older.Put("chat_rooms.json", rooms);
                older.Put("world/rule/governorships", governorships);
                older.Put("world/player/p1", player);
                older.Put("world/node/n1", node);
                older.Change("INSERT INTO documents (name, content) VALUES ('world/fleets', '[\"f2\", \"f1\"]')", {});
            }
            // Once the store is closed, the schema's version is set back to the one before.
            sqlite3* database = nullptr;
            ASSERT_EQ(sqlite3_open(m_file.c_str(), &database), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(database, fmt::format("PRAGMA user_version = {}", version).c_str(), nullptr, nullptr,
                                   nullptr),
                      SQLITE_OK);
            sqlite3_close(database);
        }
        for (int opening = 0; opening < 2; ++opening) {
            Store store(m_file);
            EXPECT_EQ(store.Select("PRAGMA user_version", {}).at(0).at(0), std::to_string(Store::SchemaVersion));
            EXPECT_EQ(store.Get("world/rule/special_projects"),
                      Json({{"Projects", projects.at("Projects")}, {"NextId", 1}}));
            EXPECT_EQ(store.All("world/entry/"),
                      (std::map<std::string, Json>{
                          {"world/entry/governorships/offer/node_b", governorships.at("Offers").at("node_b")},
                          {"world/entry/governorships/sector/sec_a", "p1"},
                          {"world/entry/special_project_parts/p1", parts.at("p1")},
                          {"world/entry/special_project_parts/p2", parts.at("p2")}}));
            EXPECT_EQ(store.Get("world/rule/governorships"), Json::object());
            EXPECT_EQ(store.Get("world/player/p1"), Json({{"Id", "p1"}})) << "a player's world without its parts";
            Json lean = node;
            lean["FleetsByFaction"][0]["StationedFleetIds"] = Json::array();
            lean["FleetsByFaction"][0]["InboundFleetGroup"]["FleetIds"] = Json::array();
            lean["FleetsByFaction"][0]["Twice"] = Json::array();
            EXPECT_EQ(store.Get("world/node/n1"), lean);
            EXPECT_EQ(store.All("world/node_fleet/"),
                      (std::map<std::string, Json>{{"world/node_fleet/n1/0/InboundFleetGroup.FleetIds/f3", 0},
                                                   {"world/node_fleet/n1/0/StationedFleetIds/f1", 1},
                                                   {"world/node_fleet/n1/0/StationedFleetIds/f2", 0},
                                                   {"world/node_fleet/n1/0/Twice/a", Json::array({0, 1})}}))
                << "a list that names one twice keeps it at both places";
            EXPECT_EQ(store.All("world/player_part/"),
                      (std::map<std::string, Json>{{"world/player_part/p1/Buildings", player.at("Buildings")},
                                                   {"world/player_part/p1/Inventory", player.at("Inventory")}}));
            EXPECT_EQ(store.All("world/fleet"),
                      (std::map<std::string, Json>{{"world/fleet_order/f1", 1}, {"world/fleet_order/f2", 0}}))
                << "the fleets' list as each fleet's place in it";
            EXPECT_EQ(store.Get("alliances.json"), Json({{"last_message_id", 7}}));
            EXPECT_EQ(store.All("alliance/"),
                      (std::map<std::string, Json>{{"alliance/a1", alliances.at("alliances").at(0)},
                                                   {"alliance/a2", alliances.at("alliances").at(1)}}));
            EXPECT_EQ(store.Get("chat.json"), Json::object());
            EXPECT_EQ(store.Get("chat_rooms.json"), Json::object());
            EXPECT_EQ(store.All("doc/"), (std::map<std::string, Json>{{"doc/chat_rooms.json/rooms/pair:a:b",
                                                                       rooms.at("rooms").at("pair:a:b")}}));
            EXPECT_EQ(store.All("chat/"),
                      (std::map<std::string, Json>{{"chat/channel/world:a", {{"id", "world:a"}, {"newest", 3}}},
                                                   {"chat/line/world:a/000000000003", line}}));
        }
    }
}

// The version before kept whole in its node a list that named a fleet twice: such a list becomes rows of its entries,
// and the rest of that store stays as it was.
TEST_F(StoreTest, CarriesOverTheListsOfANodeThatNameAFleetTwice) {
    const Json node{{"Id", "n1"},
                    {"FleetsByFaction", Json::array({{{"Faction", "Dominion"},
                                                      {"LaunchedFleetIds", {"f1", "f2", "f1"}},
                                                      {"StationedFleetIds", Json::array()}}})}};
    {
        Store older(m_file);
        older.Put("world/node/n1", node);
        older.Put("world/node_fleet/n1/0/StationedFleetIds/f3", 0);
        older.Put("world/rule/special_projects", {{"NextId", 1}});
    }
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, "PRAGMA user_version = 4", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);

    Store store(m_file);
    EXPECT_EQ(store.Select("PRAGMA user_version", {}).at(0).at(0), std::to_string(Store::SchemaVersion));
    Json lean = node;
    lean["FleetsByFaction"][0]["LaunchedFleetIds"] = Json::array();
    EXPECT_EQ(store.Get("world/node/n1"), lean);
    EXPECT_EQ(store.All("world/node_fleet/"),
              (std::map<std::string, Json>{{"world/node_fleet/n1/0/LaunchedFleetIds/f1", Json::array({0, 2})},
                                           {"world/node_fleet/n1/0/LaunchedFleetIds/f2", 1},
                                           {"world/node_fleet/n1/0/StationedFleetIds/f3", 0}}));
    EXPECT_EQ(store.Get("world/rule/special_projects"), Json({{"NextId", 1}}));
}

// A store that is not what the server wrote stops it with the file and what is wrong, and is left as it was.
TEST_F(StoreTest, ASpoiledStoreIsRefusedByNameAndLeftAsItWas) {
    struct Case {
        const char* Name;
        std::string Record, Content;
        std::vector<const char*> Said;
    };
    const Case cases[] = {
        {"accounts of the wrong type", "players.json", "[]", {"players.json", "array"}},
        {"accounts that are not JSON", "players.json", "{\"players\": ", {"players.json", "not JSON"}},
        {"a player of the wrong type", "players.json", R"({"players": {"p1": 5}})", {"players.json", "p1"}},
        {"a record that is not JSON", "world/galaxy", "{\"Sectors\": [", {"world/galaxy", "not JSON"}},
        {"an account record of the wrong type", "accounts.json", R"({"names": []})", {"accounts.json", "names"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        std::filesystem::remove_all(m_folder.Root());
        std::filesystem::create_directories(m_folder.Root());
        WriteOlderStore({{each.Record, each.Content}});
        try {
            Store store(m_file);
            store.All("world/");
            PlatformBackend platform(m_folder.Root(), nullptr);
            ADD_FAILURE() << "opened";
        } catch (const StoreSpoiled& error) {
            EXPECT_THAT(error.Message(), testing::HasSubstr(m_file.string()));
            for (const char* said : each.Said) EXPECT_THAT(error.Message(), testing::HasSubstr(said));
        }
        // Read as the file holds it, past the store's own checks.
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open_v2(m_file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(database, "SELECT content FROM documents WHERE name = ?1", -1, &select, nullptr);
        sqlite3_bind_text(select, 1, each.Record.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
        EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)), each.Content) << "left as it was";
        sqlite3_finalize(select);
        sqlite3_close(database);
    }
}

// A game store that is empty or missing beside a platform that knows accounts held their players: the server does not
// start on it as a new world.
TEST_F(StoreTest, AnEmptyOrMissingGameStoreBesideKnownAccountsIsRefused) {
    PlatformBackend platform(m_folder / "platform", nullptr);
    platform.SetDisplayName("persona-1", "Kestrel");
    for (const bool isEmpty : {true, false}) {
        SCOPED_TRACE(isEmpty ? "empty" : "missing");
        std::filesystem::remove_all(m_folder / "game");
        std::filesystem::create_directories(m_folder / "game");
        if (isEmpty) WriteFile(m_folder / "game" / "store.db", std::string_view());
        try {
            GameBackend game(m_folder / "game", m_folder / "content", platform);
            ADD_FAILURE() << "started";
        } catch (const StoreSpoiled& error) {
            EXPECT_THAT(error.Message(), testing::HasSubstr((m_folder / "game" / "store.db").string()));
            EXPECT_THAT(error.Message(), testing::HasSubstr(isEmpty ? "is empty" : "is missing"));
            EXPECT_THAT(error.Message(), testing::HasSubstr("knows 1 accounts"));
        }
        EXPECT_EQ(FileExists(m_folder / "game" / "store.db"), isEmpty);
        if (isEmpty) EXPECT_EQ(std::filesystem::file_size(m_folder / "game" / "store.db"), 0u);
    }
}

// The platform's store belongs with the game's as the game's with it: one that is missing or empty beside a game
// store that knows players is refused, naming both. And a start that refuses either store has carried neither over to
// the schema of today.
TEST_F(StoreTest, APlatformStoreLostBesideTheGamesIsRefusedAndARefusedStartChangesNeitherStore) {
    const Path data = m_folder / "data", game = data / "game" / "store.db", platform = data / "platform" / "store.db";
    const auto start = [&] { Server server({.DataDir = data, .ContentDir = m_folder / "content"}); };
    for (const bool isEmpty : {true, false}) {
        SCOPED_TRACE(isEmpty ? "empty" : "missing");
        std::filesystem::remove_all(data);
        Store(game).Change("INSERT INTO players (id, name_key, content) VALUES ('p1', 'kestrel', '{}')", {});
        std::filesystem::create_directories(platform.parent_path());
        if (isEmpty) WriteFile(platform, std::string_view());
        try {
            start();
            ADD_FAILURE() << "started";
        } catch (const StoreSpoiled& error) {
            EXPECT_THAT(error.Message(),
                        testing::HasSubstr(platform.string() + " is " + (isEmpty ? "empty" : "missing")));
            EXPECT_THAT(error.Message(), testing::HasSubstr(game.string() + " knows 1 players"));
        }
        EXPECT_EQ(FileExists(platform), isEmpty);
        if (isEmpty) EXPECT_EQ(std::filesystem::file_size(platform), 0u);
    }

    struct Case {
        const char* Name;
        std::map<std::string, std::string> Game, Platform;
        Path Refused;
    };
    const Case cases[] = {
        {"a spoiled game store",
         {{"players.json", "[]"}},
         {{"accounts.json", R"({"names": {"persona-1": "K"}})"}},
         game},
        {"a spoiled platform store",
         {{"players.json", R"({"players": {}})"}},
         {{"accounts.json", R"({"names": []})"}},
         platform},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Name);
        std::filesystem::remove_all(data);
        WriteOlderStore(game, each.Game);
        WriteOlderStore(platform, each.Platform);
        try {
            start();
            ADD_FAILURE() << "started";
        } catch (const StoreSpoiled& error) {
            EXPECT_THAT(error.Message(), testing::HasSubstr(each.Refused.string()));
        }
        for (const Path& file : {game, platform}) {
            EXPECT_EQ(Store::Peek(file, "PRAGMA user_version")->at(0).at(0), "0") << file << " was not carried over";
            EXPECT_EQ(Store::Peek(file, "SELECT count(*) FROM documents")->at(0).at(0), "1") << file;
        }
    }
}

// An older server's file of accounts beside a missing platform store counts the accounts that the opening imports,
// so that a start does not take the store as lost; a file that is not JSON stops the start before anything opens.
TEST_F(StoreTest, AnOlderServersFileOfAccountsCountsTheAccountsThatItsImportBrings) {
    const Path platform = m_folder / "platform", store = platform / "store.db", file = platform / "accounts.json";
    std::filesystem::create_directories(platform);
    EXPECT_EQ(Platform::Accounts::KnownIn(store, file), std::nullopt) << "neither a store nor a file";
    WriteFile(file, std::string_view(R"({"names": {"persona-1": "K", "persona-2": "W"}})"));
    EXPECT_EQ(Platform::Accounts::KnownIn(store, file), std::optional<size_t>(2));
    WriteFile(file, std::string_view("{"));
    try {
        Platform::Accounts::KnownIn(store, file);
        ADD_FAILURE() << "a spoiled file was counted";
    } catch (const StoreSpoiled& error) {
        EXPECT_EQ(error.Message(), fmt::format("The older server's file {} is not JSON", file.string()));
    }
    EXPECT_FALSE(FileExists(store)) << "nothing was opened";
}

// The disk fails at every write in turn, while commits of two records each go on: each commit that returned is there
// after a new opening, the one that failed left nothing, and once there is room the same store writes again.
TEST_F(StoreTest, AWriteThatFailsAtTheNthStepLosesNothingCommittedAndTheStoreServesAgain) {
    int failed = 0;
    for (int64_t writes = 0; writes < 48; writes += 3) {
        SCOPED_TRACE(writes);
        std::filesystem::remove_all(m_folder.Root());
        int committed = 0;
        {
            Store store(m_file);
            Store::FailWritesAfter(writes);
            for (; committed < 12; ++committed) {
                try {
                    Store::Transaction transaction(store);
                    store.Put("a/" + std::to_string(committed), std::string(3000, 'a'));
                    store.Put("world/fleet/" + std::to_string(committed), committed);
                    transaction.Commit();
                } catch (const StoreUnavailable& error) {
                    EXPECT_THAT(error.Message(), testing::HasSubstr("the disk is full"));
                    ++failed;
                    break;
                }
            }
            Store::FailWritesAfter(std::nullopt);
            store.Put("after", 1);
            EXPECT_EQ(store.Get("after"), Json(1));
        }
        Store store(m_file);
        EXPECT_EQ(store.Select("PRAGMA integrity_check", {}).at(0).at(0), "ok");
        EXPECT_EQ(store.All("a/").size(), static_cast<size_t>(committed));
        EXPECT_EQ(store.All("world/fleet/").size(), static_cast<size_t>(committed));
        EXPECT_EQ(store.Get("after"), Json(1));
    }
    EXPECT_GT(failed, 10);
}

/// Makes the folder and every file in it read-only, or writable again, by the immutable attribute, which also holds
/// for an administrator. False where the file system keeps no such attribute or the process may not set it.
bool SetReadOnly(const Path& folder, bool isReadOnly) {
    std::vector<Path> paths{folder};
    for (const auto& entry : std::filesystem::directory_iterator(folder)) paths.push_back(entry.path());
    for (const Path& path : paths) {
        const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (descriptor < 0) return false;
        int flags = 0;
        bool isSet = ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
        flags = isReadOnly ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        isSet = isSet && ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
        close(descriptor);
        if (!isSet) return false;
    }
    return true;
}

// The store's folder turns read-only while the server runs, every file in it (a disk remounted read-only does the
// same): a write is refused in the server's words, nothing committed is lost, and once the folder is writable again
// the store serves.
TEST_F(StoreTest, AFolderTurnedReadOnlyRefusesWritesAndTheStoreServesAgainOnceItIsWritable) {
    {
        Store store(m_file);
        store.Put("a", 1);
        // However the test ends, the folder is left writable, so that it can be removed.
        struct Writable {
            Path Folder;
            ~Writable() { SetReadOnly(Folder, false); }
        } const writable{m_folder.Root()};
        if (!SetReadOnly(m_folder.Root(), true)) GTEST_SKIP() << "the file system here cannot make a folder read-only";
        try {
            store.Put("b", 2);
            ADD_FAILURE() << "a write into a read-only folder was taken";
        } catch (const StoreUnavailable& error) {
            EXPECT_THAT(error.Message(), testing::StartsWith("The server cannot save now"));
        }
        EXPECT_EQ(store.Get("a"), Json(1));
        ASSERT_TRUE(SetReadOnly(m_folder.Root(), false));
        store.Put("b", 2);
    }
    Store store(m_file);
    EXPECT_EQ(store.Select("PRAGMA integrity_check", {}).at(0).at(0), "ok");
    EXPECT_EQ(store.Get("a"), Json(1));
    EXPECT_EQ(store.Get("b"), Json(2));
}

// The log's index is the process's own, so another program must not write beside it: while the server holds the
// store, the byte of the "-shm" file by which SQLite's connections tell that one is in use is locked (such a
// connection then finds the store busy, and gives up after some seconds), and once the server lets go it is free.
TEST_F(StoreTest, AnotherProgramIsKeptOutWhileTheServerHoldsTheStore) {
    const auto isLocked = [&] {
        const int descriptor = open((m_file.string() + "-shm").c_str(), O_RDONLY);
        if (descriptor < 0) return false;
        struct flock probe{};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = (22 + SQLITE_SHM_NLOCK) * 4 + SQLITE_SHM_NLOCK;
        probe.l_len = 1;
        EXPECT_EQ(fcntl(descriptor, F_OFD_GETLK, &probe), 0);
        close(descriptor);
        return probe.l_type == F_WRLCK;
    };
    {
        Store store(m_file);
        store.Put("a", 1);
        EXPECT_TRUE(isLocked());
        EXPECT_EQ(Store(m_file).Get("a"), Json(1)) << "the server's own connections share the index";
    }
    EXPECT_FALSE(isLocked());
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open_v2(m_file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, "SELECT count(*) FROM documents", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(database);
}

// A second server on a store that another server holds is told so at once, as it looks into the store and as it opens
// it, and starts once the first has let go.
TEST_F(StoreTest, ASecondServerIsToldThatAnotherHoldsTheStore) {
    Store(m_file).Put("a", 1);
    int held[2], stop[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(stop), 0);
    const pid_t first = fork();
    if (first == 0) {
        close(held[0]);
        close(stop[1]);
        {
            Store store(m_file);
            char byte = 1;
            if (store.Get("a") != Json(1) || write(held[1], &byte, 1) != 1) _exit(1);
            // Holds the store until the test lets go.
            if (read(stop[0], &byte, 1) < 0) _exit(1);
        }
        _exit(0);
    }
    close(held[1]);
    close(stop[0]);
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1);
    const auto refusal = [&](const std::function<void()>& open) {
        try {
            open();
        } catch (const StoreUnavailable& error) {
            return error.Message();
        }
        return std::string("opened");
    };
    const std::string told = fmt::format(
        "Another server holds the store {}: stop it, or start this one on a data folder of its own", m_file.string());
    EXPECT_EQ(refusal([&] { Store::Peek(m_file, "SELECT 1"); }), told);
    EXPECT_EQ(refusal([&] { Store store(m_file); }), told);
    close(stop[1]);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_EQ(status, 0);
    close(held[0]);
    EXPECT_EQ(Store(m_file).Get("a"), Json(1));
}

// A server killed at its Nth write, in the middle of a commit or between two: what it committed is there when the
// store opens again, and what it had not is not.
TEST_F(StoreTest, AServerKilledAtTheNthWriteLosesNothingItCommitted) {
    for (const int64_t writes : {1, 4, 9, 17, 30}) {
        SCOPED_TRACE(writes);
        std::filesystem::remove_all(m_folder.Root());
        int acknowledged[2];
        ASSERT_EQ(pipe(acknowledged), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(acknowledged[0]);
            Store store(m_file);
            // From the Nth write on the disk does nothing more: as if the power went then.
            Store::FailWritesAfter(writes);
            for (int i = 0;; ++i) {
                try {
                    Store::Transaction transaction(store);
                    store.Put("a/" + std::to_string(i), std::string(2000, 'a'));
                    store.Put("b/" + std::to_string(i), i);
                    transaction.Commit();
                } catch (...) {
                    raise(SIGKILL);
                }
                if (write(acknowledged[1], &i, sizeof(i)) != sizeof(i)) raise(SIGKILL);
            }
        }
        close(acknowledged[1]);
        int last = -1;
        for (int i = 0; read(acknowledged[0], &i, sizeof(i)) == sizeof(i);) last = i;
        close(acknowledged[0]);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        Store store(m_file);
        EXPECT_EQ(store.Select("PRAGMA integrity_check", {}).at(0).at(0), "ok");
        EXPECT_EQ(store.All("a/").size(), static_cast<size_t>(last + 1));
        EXPECT_EQ(store.All("b/").size(), static_cast<size_t>(last + 1));
    }
}

// A transaction that begins just after a large commit, before the copy that the commit asked for can have ended, waits
// for that copy and starts the log over, rather than adding to a log that is large already (as the world's steps,
// which commit hundreds of pages each, would). The copy is given a few chances, since it may take longer than a
// transaction waits for it on a busy machine; without that wait it never ends before the next transaction begins.
TEST_F(StoreTest, ATransactionJustAfterALargeCommitStartsTheLogOver) {
    Store store(m_file);
    const std::string text(3000, 'x');
    int frames = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each try begins with a log that the last one's copies have started over.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        store.Put("settled", attempt);
        {
            Store::Transaction transaction(store);
            for (int i = 0; i < 600; ++i) store.Put("part/" + std::to_string(i), text + std::to_string(attempt));
            transaction.Commit();
        }
        store.Put("small", attempt);
        frames = store.LogPages();
        if (frames < 64) break;
    }
    EXPECT_LT(frames, 64) << "the small commit was added to a log of the large one";
}

// A new store is made with small pages, so that a row changed alone puts a small page into the log; a store kept with
// the larger pages of before keeps them (a page size is the file's own) and is read and carried over as it was.
TEST_F(StoreTest, ANewStoreHasSmallPagesAndAKeptOneKeepsItsOwn) {
    {
        Store store(m_file);
        store.Put("a", 1);
    }
    EXPECT_EQ(Store::Peek(m_file, "PRAGMA page_size")->at(0).at(0), std::to_string(Store::PageBytes));

    const Path kept = m_file.parent_path() / "kept.db";
    WriteOlderStore(kept, {{"world/state", R"({"Clock": 7})"}});
    ASSERT_EQ(Store::Peek(kept, "PRAGMA page_size")->at(0).at(0), "4096");
    {
        Store store(kept);
        EXPECT_EQ(store.Get("world/state"), Json({{"Clock", 7}}));
        store.Put("world/state", {{"Clock", 8}});
    }
    EXPECT_EQ(Store::Peek(kept, "PRAGMA page_size")->at(0).at(0), "4096");
    EXPECT_EQ(Store(kept).Get("world/state"), Json({{"Clock", 8}}));
}

// However much is written, the log stays within a few times its limit: checkpoints copy it and cut it back.
TEST_F(StoreTest, TheLogStaysSmallThroughManyWrites) {
    Store store(m_file);
    const Path log = m_file.string() + "-wal";
    const std::string text(8000, 'x');
    uintmax_t largest = 0;
    for (int i = 0; i < 2000; ++i) {
        store.Put("part/" + std::to_string(i % 700), text + std::to_string(i));
        if (std::error_code error; std::filesystem::exists(log))
            largest = std::max(largest, std::filesystem::file_size(log, error));
    }
    EXPECT_GT(largest, 0u);
    EXPECT_LT(largest, static_cast<uintmax_t>(3 * Store::LogLimitBytes)) << "16 MB were written";
}

}  // namespace
}  // namespace Brask::DevServer
