#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "components/messages.h"
#include "devserver/game_backend.h"
#include "devserver/http_server.h"
#include "devserver/platform_backend.h"
#include "foundation/persistence/serializer.h"
#include "support/game/definition_packages.h"
#include "support/temp_folder.h"
#include "world_rules/content/ftue_inventory.h"
#include "world_rules/content/ftue_player_content.h"

namespace Brask::DevServer {

/// Writes the starter definitions, packed once, into `folder`'s "content" and opens a game backend on them over the
/// store in its "game".
inline void OpenStarterGame(std::optional<GameBackend>& game, const TempFolder& folder, PlatformBackend& platform) {
    static const Bytes package = PackStarterDefinitions();
    WriteDefinitionsForServer(folder / "content", package);
    game.emplace(folder / "game", folder / "content", platform);
}

/// A dev server on the starter definitions, and one Dominion player of it, "Kestrel", who starts with the faction's
/// new player content: 250 crystals, two supply crates, 12 starfighters and 4 miners.
class DevServerPlayerTest : public testing::Test {
protected:
    static inline const std::string Token = std::string(64, 'b');

    void SetUp() override {
        OpenStarterGame(m_game, m_folder, m_platform);
        m_server.emplace();
        m_game->Mount(m_server->Routes());
        m_server->Start();
        const auto request = Make<CreateAccountRequestData>();
        request->DisplayName = "Kestrel";
        request->BraskSecret = "one";
        request->Faction = "Dominion";
        request->TesselToken = Token;
        const Response response =
            m_server->Routes().Answer({"POST", "/player/kivo", {}, Serializer::Serialize(request).Str(), {}});
        m_session = Serializer::Deserialize<Ref<CreateSessionResultData>>(response.Body)->Session;
    }
    /// Saves the world, stops the server and starts it again on the same data folder, after `down` of real time;
    /// the session stays valid.
    void Restart(std::chrono::milliseconds down = {}) {
        m_server.reset();
        m_game->Save();
        m_game.reset();
        if (down.count() > 0) std::this_thread::sleep_for(down);
        m_game.emplace(m_folder / "game", m_folder / "content", m_platform);
        m_server.emplace();
        m_game->Mount(m_server->Routes());
        m_server->Start();
    }
    /// A REST order of the player.
    Response Order(std::string target, std::string body = "{}") {
        return m_server->Routes().Answer(
            {"POST", std::move(target), {{"Authorization", m_session->Id.Str()}}, std::move(body), {}});
    }
    /// How many of the item the player's inventory holds on the server.
    int64_t Count(const char* item) {
        const auto stack = m_game->Live().FindPlayer(m_session->PlayerId.Str())->Inventory->GetItemStack(item);
        return stack ? stack->Count : 0;
    }

    TempFolder m_folder;
    PlatformBackend m_platform{m_folder / "platform", nullptr};
    std::optional<GameBackend> m_game;
    std::optional<HttpServer> m_server;
    Ref<SessionData> m_session;
};

}  // namespace Brask::DevServer
