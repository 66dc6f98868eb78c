#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "components/definitions/constants.h"
#include "core/numbers.h"
#include "devserver/game/mail_orders.h"
#include "devserver/game/mailboxes.h"
#include "services/game/settings/shared_constants_service.h"

#include "devserver/player_fixture.h"

namespace Brask::DevServer {
namespace {

class MailboxTest : public DevServerPlayerTest {
protected:
    std::string Player() const { return m_session->PlayerId.Str(); }
    /// The mail settings' limit of saved mails, which the mailbox shows beside the count of saved mails.
    int32_t SavedLimit() {
        return m_game->Live().Services().GetProvider<ISharedConstantsService>()->MailSettings()->SavedMailLimit;
    }
    std::string Send(int64_t expiresAt) {
        Mail mail;
        mail.Type = "defaultMail";
        mail.CreatedAt = m_game->Live().CurrentTime();
        mail.ExpiresAt = expiresAt;
        return m_game->Mail().Send(Player(), std::move(mail));
    }
    size_t Saved() {
        const auto mails = m_game->Mail().Of(Player());
        return static_cast<size_t>(std::ranges::count_if(mails, [](const Mail& mail) { return mail.Saved; }));
    }
};

// The player saves as many mails as the limit says and no more; unsaving one, or deleting a saved one, makes room for
// another. The limit counts saved mails only, so a mailbox fuller than it still saves up to it.
TEST_F(MailboxTest, ThePlayerSavesUpToTheLimitAndAnotherOnlyOnceOneIsUnsavedOrDeleted) {
    const int32_t limit = SavedLimit();
    ASSERT_TRUE(IsSet(limit));
    ASSERT_GT(limit, 1);
    const int64_t later = m_game->Live().CurrentTime() + 3'600'000;
    std::vector<std::string> mails;
    for (int32_t each = 0; each < limit + 2; ++each) mails.push_back(Send(later));
    MailOrders orders(m_game->Mail(), m_game->Live(), Player());
    for (int32_t each = 0; each < limit; ++each) orders.MarkSaved(mails[static_cast<size_t>(each)], true);
    EXPECT_EQ(Saved(), static_cast<size_t>(limit));

    EXPECT_THROW(orders.MarkSaved(mails[static_cast<size_t>(limit)], true), RefusedOrder) << "one past the limit";
    EXPECT_EQ(Saved(), static_cast<size_t>(limit));
    EXPECT_FALSE(m_game->Mail().Find(Player(), mails[static_cast<size_t>(limit)])->Saved);
    // Saving a saved mail again adds nothing, and is no second mail past the limit.
    orders.MarkSaved(mails.front(), true);

    orders.MarkSaved(mails.front(), false);
    orders.MarkSaved(mails[static_cast<size_t>(limit)], true);
    EXPECT_EQ(Saved(), static_cast<size_t>(limit));
    EXPECT_THROW(orders.MarkSaved(mails.back(), true), RefusedOrder);

    orders.Delete(mails[1]);
    orders.MarkSaved(mails.back(), true);
    EXPECT_EQ(Saved(), static_cast<size_t>(limit));
}

// Mail that expires goes, unless it was saved: a saved mail stays past its expiry, until the player unsaves it.
TEST_F(MailboxTest, ExpiredMailGoesUnlessItIsSaved) {
    const int64_t now = m_game->Live().CurrentTime();
    const std::string kept = Send(now + 1000);
    const std::string dropped = Send(now + 1000);
    MailOrders orders(m_game->Mail(), m_game->Live(), Player());
    orders.MarkSaved(kept, true);
    m_game->Mail().DropExpired(now + 1000);
    EXPECT_TRUE(m_game->Mail().Find(Player(), kept));
    EXPECT_FALSE(m_game->Mail().Find(Player(), dropped));
    orders.MarkSaved(kept, false);
    m_game->Mail().DropExpired(now + 1000);
    EXPECT_FALSE(m_game->Mail().Find(Player(), kept));
}

// A step in which no mail came, changed or went builds no mailbox to compare; one that changed a mail builds that
// player's mailbox alone. A save that the disk refused is made again by the next one, although nothing changed since.
TEST_F(MailboxTest, AStepSavesOnlyTheMailboxesThatChanged) {
    const int64_t later = m_game->Live().CurrentTime() + 3'600'000;
    const std::string mail = Send(later);
    Mail other;
    other.Type = "defaultMail";
    other.ExpiresAt = later;
    m_game->Mail().Send("another-player", std::move(other));
    m_game->SaveStep();
    std::set<std::string> offered, written;
    m_game->Storage().Offered = [&](std::string_view name, bool wrote) {
        if (!name.starts_with("mail/")) return;
        offered.emplace(name);
        if (wrote) written.emplace(name);
    };
    const auto step = [&] {
        offered.clear();
        written.clear();
        m_game->Step();
        m_game->SaveStep();
    };

    step();
    EXPECT_THAT(offered, testing::IsEmpty()) << "a quiet step";

    MailOrders(m_game->Mail(), m_game->Live(), Player()).MarkRead(mail, true);
    step();
    EXPECT_THAT(offered, testing::ElementsAre("mail/" + Player()));
    EXPECT_THAT(written, testing::ElementsAre("mail/" + Player()));

    MailOrders(m_game->Mail(), m_game->Live(), Player()).MarkRead(mail, false);
    Store::FailWritesAfter(0);
    EXPECT_THROW(m_game->SaveStep(), IoError);
    Store::FailWritesAfter(std::nullopt);
    step();
    EXPECT_THAT(written, testing::ElementsAre("mail/" + Player())) << "after a save that was rolled back";
    m_game->Storage().Offered = nullptr;
    EXPECT_FALSE(m_game->Storage().Get("mail/" + Player())->at(0).at("read").get<bool>());
}

}  // namespace
}  // namespace Brask::DevServer
