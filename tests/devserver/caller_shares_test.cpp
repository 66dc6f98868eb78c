// What one caller can take from the others: places in the chats, the event feeds, the server's time on a held poll
// or a repeated id, and the cost of the friend lists.

#include <gmock/gmock.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#endif
#endif
#ifndef __has_feature
#define __has_feature(feature) 0
#endif

#include "devserver/game/push_broker.h"
#include "devserver/platform/friendships.h"
#include "devserver/platform_backend.h"
#include "devserver/router.h"
#include "player_fixture.h"
#include "support/temp_folder.h"
#include "tessel/platform_protocol.h"

namespace Brask::DevServer {
namespace {

/// The allocations that this thread makes during some work: what the work costs, counted rather than timed. Without
/// the address sanitizer they are not seen, and it counts none.
int CountAllocations(const std::function<void()>& work) {
    static thread_local int count = 0;
#if __has_feature(address_sanitizer)
    [[maybe_unused]] static const int hooks = __sanitizer_install_malloc_and_free_hooks(
        [](const volatile void*, size_t) { ++count; }, [](const volatile void*) {});
#endif
    count = 0;
    work();
    return count;
}

std::string TokenOf(int player) {
    return fmt::format("{:064x}", player + 1);
}
std::string PersonaOf(int player) {
    return Tessel::Platform::PersonaIdOfToken(TokenOf(player)).Str();
}

/// A platform that serves a game whose players are the personas of the first hundred tokens.
class ServedPlatformTest : public testing::Test {
protected:
    ServedPlatformTest() { Serve(); }

    void Serve() {
        m_platform.emplace(m_folder.Root(), nullptr);
        std::set<std::string> players;
        for (int player = 0; player < 100; ++player) players.insert(PersonaOf(player));
        m_platform->SetWorldRoomOf([players](const std::string& personaId) -> std::optional<std::string> {
            return players.contains(personaId) ? std::optional<std::string>("Dominion") : std::nullopt;
        });
    }
    PlatformBackend::Answer Call(int player, const std::string& operation, Json arguments) {
        arguments["token"] = TokenOf(player);
        return m_platform->Handle("POST", "/platform/" + operation, PrintJson(arguments).Str());
    }
    int Invite(int player, const std::vector<int>& others) {
        Json members = Json::array();
        for (const int other : others) members.push_back(PersonaOf(other));
        return Call(player, "chat/invite", {{"members", std::move(members)}}).Status;
    }
    /// The invitations that the player is in.
    std::set<std::string> InvitationsOf(int player) {
        std::set<std::string> ids;
        const Json channels = ParseJson(Call(player, "chat/channels", {}).Body).at("channels");
        for (const Json& channel : channels) {
            if (channel.at("id").get<std::string>().starts_with("invite:")) ids.insert(channel.at("id"));
        }
        return ids;
    }

    TempFolder m_folder;
    std::optional<PlatformBackend> m_platform;
};

// A call's body is read once: a held poll is asked again as it was read, whatever its body held, and a call past a
// small size is refused before it is read.
TEST_F(ServedPlatformTest, AHeldPollIsAskedAgainAsItWasReadAndALargeCallIsRefused) {
    Router router;
    m_platform->Mount(router);
    const auto poll = [&](Json padding) {
        const Json position = ParseJson(Call(1, "position", {}).Body).at("position");
        const Json arguments{
            {"token", TokenOf(1)}, {"topic", "friends"}, {"position", position}, {"wait", 5000}, {"pad", padding}};
        return router.Answer({"POST", "/platform/events", {}, PrintJson(arguments).Str(), {}});
    };
    const Response large = poll(std::string(70 << 10, 'x'));
    EXPECT_EQ(large.Status, 413);
    EXPECT_EQ(ParseJson(large.Body).value("reason", ""), "The call is too large.");
    EXPECT_FALSE(large.Awaited) << "it is not held";

    // Eight thousand texts, each of which a reading makes once.
    Response held = poll(Json(std::vector<std::string>(8000, "x")));
    ASSERT_EQ(held.Status, 200) << held.Body;
    ASSERT_TRUE(held.Awaited);
    std::optional<Response> asked;
    const int allocations = CountAllocations([&] { asked = held.Awaited(); });
    EXPECT_FALSE(asked) << "nothing came yet";
    EXPECT_LT(allocations, 1000) << "the body is not read again";
    ASSERT_EQ(Call(2, "friends/change", {{"action", "invite"}, {"other", PersonaOf(1)}}).Status, 200);
    asked = held.Awaited();
    ASSERT_TRUE(asked);
    EXPECT_EQ(ParseJson(asked->Body).at("events").size(), 1u) << asked->Body;
}

}  // namespace
}  // namespace Brask::DevServer
