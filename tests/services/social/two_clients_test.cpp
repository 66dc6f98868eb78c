/*
 * Runs one chat and friendship exchange across two processes that share a dev server. The parent
 * test holds the server, posts two lines and then launches its own executable, filtered to the
 * disabled test, which joins as "Dee". From there each side waits for what the other did: Dee's
 * greeting and invitation let the parent accept, and the parent's "welcome" lets Dee finish. The
 * child's exit status carries its results back. A line added, dropped or moved in one test
 * therefore has to be matched in the other.
 */
#include <future>

#include "social_fixture.h"

namespace Brask {
namespace {

using testing::ElementsAre;

/// Two client processes on one dev server. The first runs `TwoClientsChatAndBecomeFriends`, which starts the second.
class TwoClientsTest : public SocialFixture {
protected:
    /// Waits until the channel's list holds that many messages, each with its author's name.
    std::vector<String> AwaitLines(const ChatChannel& room, size_t count) {
        // The count is a minimum. Names are awaited too, because a message whose name is still
        // empty would come out of Lines as ": hello".
        EXPECT_TRUE(Await([&] {
            const auto& messages = Chat->GetMessageList(room)->Messages;
            return messages.size() >= count && std::ranges::none_of(messages, [](const auto& message) {
                       return message->UserDisplayName.IsNullOrEmpty();
                   });
        }));
        return Lines(Chat->GetMessageList(room)->Messages);
    }
    /// Waits for the friends refresh to end.
    void RefreshFriends() {
        bool isDone = false;
        Friends->RefreshFriends([&] { isDone = true; }, nullptr);
        ASSERT_TRUE(Await([&] { return isDone; }));
    }
};

// Needs PEER_SERVER_VARIABLE in the environment. Without it SetUp would start a server of its own,
// whose room lacks Ada's two lines.
TEST_F(TwoClientsTest, DISABLED_SecondClient) {
    Friends->Connect();
    const ChatChannel room = JoinWorld();
    const auto history = History(room);
    ASSERT_THAT(Lines(history), ElementsAre("Ada: one", "Ada: two"));
    EXPECT_FALSE(history[0]->PlayerId.IsNullOrEmpty());
    Chat->SendMessage(room.Id, "hello");
    Friends->SendInvitation(history[0]->PersonaId, nullptr, nullptr);
    // The parent sends "welcome" only after its acceptance was answered, so a fourth line means
    // that the friendship already exists.
    EXPECT_THAT(AwaitLines(room, 4), ElementsAre("Ada: one", "Ada: two", "Dee: hello", "Ada: welcome"));

    ASSERT_TRUE(Await([&] {
        RefreshFriends();
        return !Friends->GetFriends().empty();
    }));
    EXPECT_EQ(Friends->GetFriends()[0]->DisplayName, "Ada");
    EXPECT_EQ(Friends->GetFriends()[0]->PlayerId.Id(), history[0]->PlayerId);
}

TEST_F(TwoClientsTest, TwoClientsChatAndBecomeFriends) {
    Friends->RegisterFriendServiceListener(Heard);
    Friends->Connect();
    ChatChannel room = JoinWorld();
    // Both lines must be in the room before the child starts, since it expects its first history
    // to hold exactly these two.
    for (const char* text : {"one", "two"}) Chat->SendMessage(room.Id, text);
    AwaitLines(room, 2);

    // The variable is set for the child alone, and the quotes keep a path with spaces whole. The
    // explicit repeat count overrides an inherited GTEST_REPEAT; a second run would find more than
    // two lines.
    const std::string command = fmt::format(
        "{}={} '{}' --gtest_brief=1 --gtest_repeat=1 --gtest_also_run_disabled_tests "
        "--gtest_filter=TwoClientsTest.DISABLED_SecondClient",
        PEER_SERVER_VARIABLE, m_server.Address(), std::filesystem::read_symlink("/proc/self/exe").string());
    // std::system blocks until the child ends, so it gets a thread of its own while this one keeps
    // running frames. The future's destructor also waits for the child if an assertion leaves the
    // test early.
    auto peer = std::async(std::launch::async, [command] { return std::system(command.c_str()); });

    ASSERT_TRUE(Await([&] { return Contains(Heard->Heard, "invited"); }));
    bool isDone = false;
    Friends->RefreshInvites([&] { isDone = true; }, nullptr);
    ASSERT_TRUE(Await([&] { return isDone; }));
    ASSERT_EQ(Friends->GetFriendInvites().size(), 1u);
    const Ref<Friend> dee = Friends->GetFriendInvites()[0];
    EXPECT_EQ(dee->DisplayName, "Dee");
    isDone = false;
    Friends->AcceptInvitation(dee->PersonaId, [&] { isDone = true; }, nullptr);
    ASSERT_TRUE(Await([&] { return isDone; }));
    EXPECT_TRUE(Friends->IsFriend(dee->PersonaId));

    const auto lines = AwaitLines(room, 3);
    EXPECT_THAT(lines, ElementsAre("Ada: one", "Ada: two", "Dee: hello"));
    const auto& hello = Chat->GetMessageList(room)->Messages.at(2);
    EXPECT_EQ(hello->PersonaId, dee->PersonaId);
    Chat->SendMessage(room.Id, "welcome");
    // Polls with a zero timeout, so that frames go on while the child finishes.
    ASSERT_TRUE(Await([&] { return peer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(peer.get(), 0);
    EXPECT_EQ(Friends->GetFriends()[0]->PlayerId.Id(), hello->PlayerId);
    EXPECT_FALSE(Friends->GetFriends()[0]->GalaxyId.IsNullOrEmpty());

    // After a reconnect of both services, everything is there once.
    Chat->Disconnect();
    Friends->Disconnect();
    ASSERT_TRUE(Await([&] { return !Chat->IsConnected(); }));
    Friends->Connect();
    room = JoinWorld();
    EXPECT_THAT(Lines(History(room)), ElementsAre("Ada: one", "Ada: two", "Dee: hello", "Ada: welcome"));
    Chat->SendMessage(room.Id, "back");
    EXPECT_THAT(AwaitLines(room, 5), ElementsAre("Ada: one", "Ada: two", "Dee: hello", "Ada: welcome", "Ada: back"));
    // Frames without clock time give a repeated delivery the chance to show up: "back" arriving
    // twice would make six messages.
    StepFrames(20, 0);
    EXPECT_EQ(Chat->GetMessageList(room)->Messages.size(), 5u);
    EXPECT_EQ(Chat->Channels().size(), 1u);
    RefreshFriends();
    EXPECT_EQ(Friends->GetFriends().size(), 1u);
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
}  // namespace Brask
