/*
 * Tests how incoming mail is sorted into toasts and plain mail, and how the unread counts follow
 * it. A mail is an entity with data components; `Deliver` creates it and updates the entity
 * manager, which lets the processor react. The outcome is read from recorded mail requests,
 * recorded toasts, telemetry and the processor's counts. After a test changes a mail directly, it
 * must call `Update` before it looks at the counts.
 */
#include "screens/social/mail_processor.h"

#include <gmock/gmock.h>

#include "components/definitions/constants.h"
#include "components/definitions/presentation.h"
#include "components/messages/event_mail.h"
#include "components/messages/mail.h"
#include "definitions/definition_database.h"
#include "foundation/time/server_time_util.h"
#include "network/network_fixture.h"
#include "network/stomp/websocket_service.h"
#include "network/view/entity_update_parser.h"
#include "network/view/view_service.h"
#include "screens/social/mail_data_provider.h"
#include "server_api/requests/subscriptions_service.h"
#include "services/account/mail/mail_utils.h"
#include "services/commerce/local_mail_data.h"
#include "services/game/player/local_player_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/ui/i_toast_service.h"
#include "services/telemetry_recorder.h"
#include "support/game/service_stand_ins.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Keeps the ids of the toasts now waiting, not a history: removing or ending a toast takes its id
// out again.
class RecordingToasts final : public IToastService {
public:
    void QueueToast(const Ref<MailEntityUIWrapper>& mail) override { Queued.push_back(IdOf(mail)); }
    void RemoveToast(const Ref<MailEntityUIWrapper>& mail) override { std::erase(Queued, IdOf(mail)); }
    void EndToast(const Ref<MailEntityUIWrapper>& mail) override { RemoveToast(mail); }
    void QueueToast(String, String, String, int, bool) override {}
    void Clear() override { Queued.clear(); }

    std::vector<String> Queued;

private:
    static String IdOf(const Ref<MailEntityUIWrapper>& mail) { return mail->MailEntity()->UniqueId().Id(); }
};

/// Toasts are for mail that is less than a minute old and has a priority of at most 2.
class MailProcessorTest : public NetworkFixture {
protected:
    // The order matters: the definitions are in place before the constants service, and the
    // processor comes last, when the services it may look up are registered. `toast` refers to the
    // same object as the component, so the values set afterwards reach the definition.
    MailProcessorTest() {
        const auto constants = Make<EntityTemplate>("shared_constants");
        const auto toast = constants->AddData<ToastConstantsData>()->ToastSettings = Make<ToastSettingsData>();
        toast->DefaultToastExpiryTimeSeconds = 60;
        toast->MidPriorityThreshold = 2;
        m_services->Register<IDefinitionDatabase>(Make<DefinitionDatabase>())
            ->AddDefinition(constants->Name(), constants);
        m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
        m_services->Register<ISubscriptionsService>(Make<SubscriptionsService>(*m_services));
        m_services->Register<IWebsocketService>(Make<WebsocketService>(*m_services, nullptr));
        m_services->Register<IViewService, IViewServiceBasic>(
            Make<ViewService>(Make<EntityUpdateParser>(m_services->EntityManager()), *m_services));
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("p1"));
        m_services->Register<IMailRequests>(m_requests);
        m_services->Register<IToastService>(m_toasts);
        m_processor = Make<MailProcessor>(*m_services);
        m_processor->Initialize();
        m_services->EntityManager()->AddProcessor(m_processor);
    }

    // Members of this class are destroyed before those of the base, so the processor is taken out
    // while its toasts and requests still exist.
    ~MailProcessorTest() override { m_services->EntityManager()->RemoveProcessor(m_processor); }

    // The defaults describe a new mail without a toast, handled by the server; a test names only
    // what differs.
    struct Mail {
        std::optional<int> ToastPriority = {};
        int64_t AgeMs = 0;
        bool Received = false;
        Ref<IMailRequests> LocalHandler = {};
    };

    /// It expires in ten seconds.
    Ref<RuntimeEntity> Deliver(const char* id, const Mail& mail) {
        const auto data = Make<MailData>();
        // Age is measured on the server clock and expiry on the time provider, so the two limits
        // do not share a source.
        data->CreatedAt = ServerTimeUtil::Instance().ServerTimeMillis() - mail.AgeMs;
        data->ExpiresAt = m_services->GetProvider<ITimeProvider>()->NowMillis() + 10'000;
        data->ReceivedByClient = mail.Received;
        const auto layout = Make<MailLayoutData>();
        // Without a priority the layout has no toast part at all, which is what makes it plain
        // mail.
        if (mail.ToastPriority) {
            layout->ToastLayout = Make<ToastLayoutData>();
            layout->ToastLayout->Priority = *mail.ToastPriority;
        }
        DataList components{data, layout};
        // The extra component carries the handler that is to be told of this mail in place of the
        // registered `IMailRequests`.
        if (mail.LocalHandler) {
            const auto local = Make<LocalMailData>();
            local->Handler = mail.LocalHandler;
            components.push_back(local);
        }
        auto entity = m_services->EntityManager()->CreateEntity(EntityId(id), nullptr, components);
        // Runs the processor once, so its reaction is visible as soon as this returns.
        Update();
        return entity;
    }
    void Update() { m_services->EntityManager()->Update(); }

    Ref<RecordingMailRequests> m_requests = Make<RecordingMailRequests>();
    Ref<RecordingToasts> m_toasts = Make<RecordingToasts>();
    Ref<MailProcessor> m_processor;
};

TEST_F(MailProcessorTest, NewMailIsToastedOrMarkedReceivedOrLeftAlone) {
    const auto telemetry = TelemetryRecorder::Start("message_mail");
    const auto localHandler = Make<RecordingMailRequests>();
    Deliver("plain", {});
    Deliver("local", {.LocalHandler = localHandler});
    Deliver("known", {.Received = true});
    // These three probe the limits: 59,999 ms with priority 2 is toasted, exactly 60,000 ms is too
    // old, and priority 3 is one too many.
    Deliver("fresh", {.ToastPriority = 2, .AgeMs = 59'999});
    Deliver("stale", {.ToastPriority = 2, .AgeMs = 60'000});
    Deliver("minor", {.ToastPriority = 3});
    EXPECT_THAT(m_requests->Received, ElementsAre("plain"));
    EXPECT_THAT(localHandler->Received, ElementsAre("local"));
    EXPECT_THAT(m_toasts->Queued, ElementsAre("fresh"));
    EXPECT_THAT(telemetry->Statuses, ElementsAre("received", "received")) << "each mail marked received at once";
    // Plain, local and known count as mail. Fresh, stale and minor count as toasts, although just
    // one of them was shown: the toast layout decides the count, not whether the toast was queued.
    EXPECT_EQ(m_processor->UnreadMailCount(), 3);
    EXPECT_EQ(m_processor->UnreadToastCount(), 3);
}

TEST_F(MailProcessorTest, CountsFollowReadingRemovalAndExpiry) {
    const auto read = Deliver("read", {});
    const auto stripped = Deliver("stripped", {});
    const auto toasted = Deliver("toasted", {.ToastPriority = 1});
    const auto offer = Deliver("offer", {});
    // Three ways for a mail to stop counting: it is read, it loses its mail data while the entity
    // lives on, or the entity is destroyed. One `Update` has to settle them all, which leaves
    // "offer".
    read->Modify<MailData>()->Read = true;
    stripped->RemoveData<MailData>();
    m_services->EntityManager()->QueueDestroy(toasted);
    Update();
    EXPECT_THAT(m_toasts->Queued, IsEmpty());
    EXPECT_EQ(m_processor->UnreadToastCount(), 0);
    EXPECT_EQ(m_processor->UnreadMailCount(), 1);

    // Ten seconds in a few long frames: at the usual frame length, a loaded machine spends longer than the real time
    // that `StepUntil` allows. Pings may set the clock back a little, so then wait on the clock itself.
    const auto timeProvider = m_services->GetProvider<ITimeProvider>();
    const int64_t expiry = offer->Current<MailData>()->ExpiresAt;
    StepSeconds(10, 0.5);
    ASSERT_TRUE(StepUntil([&] { return timeProvider->NowMillis() > expiry; }));
    // The clock may have passed the expiry after the processor last ran, so it gets one more turn
    // before the count is read.
    Update();
    EXPECT_EQ(m_processor->UnreadMailCount(), 0);
}

TEST_F(MailProcessorTest, TheMailBadgeCountsTheUnreadMailAndApartTheToastsNotYetReceived) {
    const auto toasted = Deliver("toasted", {.ToastPriority = 1});
    Deliver("plain", {});
    Deliver("known", {.ToastPriority = 1, .Received = true});
    // Made after the first deliveries on purpose: the badge must count mail that was there before
    // it, not just changes that it hears of.
    const auto badge = Make<MailSummaryDataProvider>();
    badge->Initialize(*m_services);
    const auto count = [&](const char* key) { return badge->TryGetModel<IntModel>(key)->Get(); };
    EXPECT_EQ(count("UnreadMail"), m_processor->UnreadMailCount()) << "counted as the badge opens";
    EXPECT_EQ(count("UnreadToasts"), 1) << "the toast that was received already no longer waits";

    Deliver("later", {.ToastPriority = 1});
    EXPECT_EQ(count("UnreadToasts"), 2);
    // Of "toasted" and "later", the first is now received, so one toast still waits; the mail
    // count must not move with it.
    toasted->Modify<MailData>()->ReceivedByClient = true;
    Update();
    EXPECT_EQ(count("UnreadToasts"), 1);
    EXPECT_EQ(count("UnreadMail"), m_processor->UnreadMailCount());
    // Disposed while the processor and services that it was initialized with are still there.
    badge->Dispose();
}

// As a navigation state that lists the processor is left and entered again.
TEST_F(MailProcessorTest, AClearedProcessorLetsGoOfItsMailAndTakesItAgainWhenItIsAddedAgain) {
    Deliver("first", {});
    Deliver("second", {});
    // The mail entities stay in the manager, so adding the processor again must hand them back
    // without a new delivery.
    m_services->EntityManager()->RemoveProcessor(m_processor);
    EXPECT_THAT(m_processor->MailUIProviders(), IsEmpty());
    m_processor->Initialize();
    m_services->EntityManager()->AddProcessor(m_processor);
    Update();
    // Two and not four: what was held before the removal must not be counted twice.
    EXPECT_EQ(m_processor->MailUIProviders().size(), 2u);
    EXPECT_EQ(m_processor->UnreadMailCount(), 2);
}

TEST_F(MailProcessorTest, OnlyGovernorshipOffersAreDeletedWhenTheyAreWithdrawn) {
    for (const char* id : {"offer_1", "offer_2"}) {
        // These carry the offer component and no `MailData`, so deletion has to go by that
        // component. They are created without an update; the one inside the next `Deliver` covers
        // them.
        m_services->EntityManager()->CreateEntity(EntityId(id), nullptr, {Make<GovernorshipOfferMailData>()});
    }
    Deliver("plain", {});
    MailUtils::DeleteGovernorshipOfferMails(*m_services);
    // The order in which the offers are found is not part of the contract, so any order passes.
    EXPECT_THAT(m_requests->Deleted, testing::UnorderedElementsAre("offer_1", "offer_2"));
}

}  // namespace
}  // namespace Brask
