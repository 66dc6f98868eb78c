// The refusals of a start, in the server's own words: each names what it could not take, and none quotes the JSON
// library.

#include <gmock/gmock.h>

#include "components/messages/alliance_requests.h"
#include "devserver/dev_server.h"
#include "engine/assets/resources.h"
#include "player_fixture.h"

namespace Brask::DevServer {
namespace {

class StartWordingTest : public DevServerPlayerTest {
protected:
    /// Why a game on the data folder does not start, or "started".
    std::string Refusal() {
        try {
            std::optional<GameBackend> game;
            game.emplace(m_folder / "game", m_folder / "content", m_platform);
        } catch (const std::exception& error) {
            return error.what();
        }
        return "started";
    }
};

// A row of each kind that is not what the server wrote is refused by its name; the store is left as it was.
TEST_F(StartWordingTest, ASpoiledRowOfAnyKindIsRefusedByItsName) {
    CreateAllianceRequestData request;
    request.DisplayName = "KEST";
    ASSERT_EQ(m_game->AlliancesOf(m_session->PlayerId.Str()).Create(request)->AllianceCreationOutcome,
              AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
    m_game->Mail().Send(m_session->PlayerId.Str(), Mail{.Type = "welcome"});
    m_server.reset();
    m_game->Save();
    m_game.reset();
    const Path file = m_folder / "game" / "store.db";
    struct Kind {
        const char* Table;
        const char* Prefix;
        std::vector<const char*> Spoils;
    };
    const Kind kinds[] = {
        {"mailboxes", "mail/", {"42", R"({"id": 42})", "[42]", R"([{"Type": 42}])"}},
        {"alliances", "alliance/", {"42", R"({"id": 42})", "[]", R"({"id": "other"})"}},
        {"sectors", "world/sector/", {"42", R"({"Id": 42})", "[]"}},
        {"nodes", "world/node/", {"42", R"({"Id": 42})", "[]"}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.Table);
        const auto row = Store(file).Select(fmt::format("SELECT key, content FROM {} LIMIT 1", kind.Table), {});
        ASSERT_EQ(row.size(), 1u);
        const std::string& key = row.at(0).at(0);
        for (const char* spoil : kind.Spoils) {
            SCOPED_TRACE(spoil);
            Store(file).Change(fmt::format("UPDATE {} SET content = ?2 WHERE key = ?1", kind.Table), {key, spoil});
            const std::string refusal = Refusal();
            EXPECT_THAT(refusal, testing::HasSubstr(fmt::format("The store {} holds a spoiled record \"{}{}\": ",
                                                                file.string(), kind.Prefix, key)));
            EXPECT_THAT(refusal, testing::Not(testing::HasSubstr("json.exception")));
        }
        Store(file).Change(fmt::format("UPDATE {} SET content = ?2 WHERE key = ?1", kind.Table),
                           {key, row.at(0).at(1)});
    }
    EXPECT_EQ(Refusal(), "started");
}

/// Why a whole server on the data folder does not start, or "started".
std::string RefusalOfServer(const Path& folder) {
    try {
        Server server({folder, Engine::Resources::Folder() / "../server"});
    } catch (const std::exception& error) {
        return error.what();
    }
    return "started";
}

// A start that cannot write its new stores says that the start failed and how to go on, not an order's words; a store
// that is a folder is named as one, not taken for a disk that fails.
TEST(StartRefusalTest, AStartOnAFullDiskOrOnAStoreThatIsAFolderSaysSo) {
    {
        struct Room {
            ~Room() { Store::FailWritesAfter(std::nullopt); }
        } roomAgain;
        TempFolder folder;
        Store::FailWritesAfter(0);
        const std::string refusal = RefusalOfServer(folder.Root());
        Store::FailWritesAfter(std::nullopt);
        EXPECT_THAT(refusal, testing::StartsWith("The server cannot start now: its store "));
        EXPECT_THAT(refusal,
                    testing::EndsWith(" cannot be written, since the disk is full. Start it again once that is "
                                      "mended"));
        EXPECT_EQ(RefusalOfServer(folder.Root()), "started") << "once there is room";
    }
    for (const char* store : {"game/store.db", "platform/store.db"}) {
        SCOPED_TRACE(store);
        TempFolder folder;
        std::filesystem::create_directories(folder / store);
        EXPECT_EQ(RefusalOfServer(folder.Root()),
                  fmt::format("The store {} is a folder, not a store's file: move it aside, or start the server on a "
                              "data folder of its own; nothing was changed",
                              (folder / store).string()));
    }
}

}  // namespace
}  // namespace Brask::DevServer
