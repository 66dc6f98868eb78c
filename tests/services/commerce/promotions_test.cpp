/*
 * Takes campaigns through the promotion services and checks the offers, mail and interstitials
 * that come out, together with what telemetry and the engine's tracking log record. Campaigns
 * arrive in two ways: from a written "promotions.json" that the engine serves after a service's
 * Load, or as JSON handed straight to a provider of the pennant service. The first way takes
 * frames, so those tests wait with Await; what the free-form provider is handed can be checked as
 * soon as the call returns. A consumer has to be initialized before content is handed over, since
 * that is when it starts to listen. The trigger name that travels with the content decides what a
 * later request of the same trigger removes.
 */
#include "boot/content/download/download_network.h"
#include "boot/content/download/downloader.h"
#include "components/definitions/constants.h"
#include "components/definitions/items.h"
#include "components/definitions/presentation.h"
#include "components/messages/mail.h"
#include "contracts/ui/i_localization_service.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/entity/entity_template.h"
#include "foundation/time/i_time_provider.h"
#include "foundation/time/server_time_util.h"
#include "navigation/brask_navigation_manager.h"
#include "screens/store/offer_data_model.h"
#include "screens/store/store_menus.h"
#include "services/account/telemetry/brask_telemetry_controller.h"
#include "services/account/telemetry/telemetry_util.h"
#include "services/commerce/app_rating_service.h"
#include "services/commerce/commerce_fixture.h"
#include "services/commerce/interstitial_service.h"
#include "services/commerce/local_mail_data.h"
#include "services/commerce/local_mail_service.h"
#include "services/commerce/offer_service.h"
#include "services/commerce/pennant_service.h"
#include "services/game/platform/scheduling_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/game/service_stand_ins.h"
#include "support/log_capture.h"
#include "tessel/runtime.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The same string stands in the shared constants and among the met requirements. Promotions are
// asked for while the two agree, so a test shuts the gate by emptying the met ones and opens it by
// putting this back.
constexpr const char* Gate = "req_promotions";

/// The promotion services on the SDK's promotion engine, which answers from "promotions.json".
class PromotionsTest : public CommerceFixture {
protected:
    // The constants and the met requirement are in place before a service is made. The constants,
    // scheduling and navigation services are registered here and not in StartServices, so a test
    // that starts a second run does not replace them.
    PromotionsTest() {
        Define<ConstantsData>("shared_constants")->PennantServiceRequirements = Gate;
        m_requirements->Met = {Gate};
        IServiceContext& services = *m_services;
        services.Register<ISharedConstantsService>(Make<SharedConstantsService>(services));
        services.Register<SchedulingService>(Make<SchedulingService>(services));
        services.Register<INavigationService>(Make<BraskNavigationManager>());
        StartServices();
    }

    /// The services of a new run.
    void StartServices() {
        // May be called again after KillClient: the members then point at fresh services, and the
        // listener is attached to the new pennant service. Two things carry over. m_mail keeps its
        // old value until StartPromotions makes a new one, and Notifications is not emptied, so it
        // would hold the states of both runs.
        IServiceContext& services = *m_services;
        m_pennant = services.Register<PennantService>(Make<PennantService>(services));
        m_offers = services.Register<OfferService>(Make<OfferService>(services));
        m_interstitials = services.Register<InterstitialService>(Make<InterstitialService>(services));
        StartPurchases();
        m_store = services.Register<StoreService>(Make<StoreService>(services));
        m_listening.Add(m_pennant->StateNotifications,
                        [this](PennantStates state, const String&) { Notifications.push_back(state); });
    }

    // Takes an object that maps a trigger's name to the list of actions served for it, such as
    // {"offerWall": [action]}. Write it before the Load that asks for the content.
    void WritePromotions(const Json& triggers) {
        WriteFile(m_content / "promotions.json", PrintJson(Json{{"triggers", triggers}}));
    }
    // One action as the engine serves it. The action id comes back as the id of an offer campaign
    // and as the action's name in the tracking log. Each element of the items has a single key,
    // such as "offerItem" or "mailItem", and that key decides which service takes it.
    static Json FreeForm(const char* actionId, Json items) {
        return {{"actionid", actionId}, {"type", "message"}, {"subtype", "FREEFORM"}, {"braskItems", std::move(items)}};
    }
    /// A store item with an offer for both factions.
    void DefineOffered(const char* name) {
        // Makes two definitions tied together by name: for "bundle", a store item "bundle" whose
        // one offer entry names "offer_bundle", and an offer definition of that name. The tests
        // call this before they initialize the store.
        Define<StoreItemDefinitionData>(name)->Offers = {Make<OfferItemData>()};
        m_definitions->TryGetDefinition(name)->Current<StoreItemDefinitionData>()->Offers[0]->Offer =
            "offer_" + String(name);
        Define<OfferDefinitionData>("offer_" + String(name));
    }
    /// What the game does once loading has finished, with a new mail service as in a new run.
    void StartPromotions() {
        // The store and the pennant service come first because the others build on them. Mail,
        // interstitials and offers are then all initialized before the first Load, so that content
        // brought in by one service's Load finds the others already listening.
        m_store->Initialize();
        m_pennant->Initialize();
        // A new object holds nothing in memory from the run before, so whatever it knows of
        // earlier messages it has read from the player's files.
        m_mail = Make<LocalMailService>(*m_services);
        m_interstitials->Initialize();
        m_mail->Initialize();
        m_offers->Initialize();
        m_interstitials->Load();
        m_mail->Load();
        m_offers->Load();
    }
    // Delivers an offer without the engine. The null argument is the engine's action, so such an
    // offer has no run or interaction to report. The source is the trigger it counts under:
    // requesting "offerWall" again removes an offer that was delivered with the default.
    void Offer(const Json& offerItem, const char* source = "offerWall") {
        m_pennant->FreeFormProvider()->ProcessJSON(Json{{"braskItems", {{{"offerItem", offerItem}}}}}, nullptr, source);
    }
    // Keeps the order of the active list, and the callers compare with ElementsAre, so a change in
    // that order fails them as much as a missing offer does. Offers that have ended are listed
    // too, as long as they are active.
    std::vector<String> ActiveOfferItems() const {
        std::vector<String> names;
        for (const auto& offer : m_offers->ActiveOffers()) names.push_back(offer->StoreItem()->Name());
        return names;
    }
    DateTime Now() const { return m_services->GetProvider<ITimeProvider>()->NowTime(); }
    /// The lines of the engine's tracking log with that status, for that action.
    static std::vector<std::string> Tracked(std::string_view status, std::string_view action) {
        // Each line of the log is a JSON object with an "event" that holds a status and an action.
        // The engine writes it some time after the fact, so a missing file means nothing tracked
        // yet and gives an empty result that a caller can wait on.
        const Path log = DataFolder() / "tessel" / "tracking.log";
        std::vector<std::string> found;
        if (!FileExists(log)) return found;
        for (const String& line : Split(ReadTextFile(log).Str(), "\n")) {
            // Splitting text that ends in a line break leaves an empty last piece, which is not
            // JSON.
            if (line.IsNullOrEmpty()) continue;
            // The defaults let a line without an event, a status or an action pass as no match.
            const Json event = ParseJson(line).value("event", Json::object());
            if (event.value("status", "") == status && event.value("action", "") == action) found.push_back(line.Str());
        }
        return found;
    }
    // Gives null when no listed message has the id. The callers read the result at once, so they
    // first make sure that the message is there.
    Ref<MailData> MailOf(const char* id) const {
        for (const auto& message : m_mail->Messages()) {
            if (message->ID() == id) return message->RuntimeEntity()->Current<MailData>();
        }
        return nullptr;
    }

    Ref<PennantService> m_pennant;
    Ref<OfferService> m_offers;
    Ref<InterstitialService> m_interstitials;
    Ref<LocalMailService> m_mail;
    Ref<StoreService> m_store;
    // The states in the order they were announced, from the moment StartServices attached the
    // listener.
    std::vector<PennantStates> Notifications;
};

TEST_F(PromotionsTest, ACampaignBringsAnOfferAndMailWhoseReadAndDeletedMarksSurviveARestart) {
    DefineOffered("bundle");
    // One message for everybody, one for the player's own faction written in lower case, and one
    // for the other faction. The player is Dominion, so two of the three arrive.
    const Json mail = {{"mailItem",
                        {{"messages",
                          {{{"id", "hello"}, {"title", "txt_mail_hello"}, {"subject", "News"}, {"body", "Welcome"}},
                           {{"id", "sale"}, {"title", "Sale"}, {"faction", "dominion"}},
                           {{"id", "theirs"}, {"title", "Not for us"}, {"faction", "Insurgency"}}}}}}};
    // Two triggers, one for each service. The mail list is spelled with Json::array because a lone
    // element in braces can be taken for the element itself instead of a list of one.
    WritePromotions({{"offerWall", {FreeForm("spring", {{{"offerItem", {{"items", {{{"item", "bundle"}}}}}}}})}},
                     {"localMail", {FreeForm("letters", Json::array({mail}))}}});
    StartPromotions();
    // Both counts are in one condition because the triggers are answered separately, and the test
    // assumes nothing about which comes first.
    ASSERT_TRUE(Await([&] { return m_offers->ActiveOfferCount() == 1 && m_mail->Messages().size() == 2; }))
        << m_offers->ActiveOfferCount() << " " << m_mail->Messages().size();
    EXPECT_EQ(m_offers->ActiveOffers()[0]->ID(), "spring") << "the campaign's id is the action's";
    EXPECT_TRUE(m_offers->IsStoreItemActive("bundle"));

    const auto hello = m_mail->Messages()[0]->RuntimeEntity();
    const auto localization = m_services->GetProvider<ILocalizationService>();
    EXPECT_EQ(hello->Current<SimpleMailData>()->Title, localization->Translate("txt_mail_hello"));
    EXPECT_EQ(hello->Current<SimpleMailData>()->Subject, "News");
    // The flag marks text to be shown as it stands. "News" is such text, while "txt_mail_hello" is
    // a key that still has to be looked up, so its flag is false.
    EXPECT_FALSE(hello->Current<MailLayoutData>()->Title->IsTranslated);
    EXPECT_TRUE(hello->Current<MailLayoutData>()->Subject->IsTranslated);
    EXPECT_EQ(hello->Current<MailData>()->MailType, "localMail");
    EXPECT_EQ(hello->Current<LocalMailData>()->Handler, Ref<IMailRequests>(m_mail));
    // The services address a message in two ways: the read and saved marks go by the unique id of
    // its runtime entity, deletion by its entity. It is fetched before the deletion takes it off
    // the list.
    const auto sale = m_mail->Messages()[1]->Entity();
    m_mail->SetReadMessage(*m_services, hello->UniqueId().Id(), true);
    m_mail->SetSaveMessage(*m_services, hello->UniqueId().Id(), true);
    m_mail->DeleteMessage(*m_services, sale);
    EXPECT_TRUE(MailOf("hello")->Read);

    // The end of the first run. The services drop what they hold, the client is stopped, and new
    // services start over the same data folder and the same "promotions.json". The engine
    // therefore delivers "sale" a second time, and the mark in its file has to hold it back.
    m_pennant->Clear();
    m_interstitials->Reset();
    m_mail->Reset();
    m_offers->Reset();
    KillClient();
    StartServices();
    StartPromotions();
    ASSERT_TRUE(Await([&] { return m_offers->ActiveOfferCount() == 1; }));
    // The wait above watches the offers alone. These frames give the mail campaign time to arrive
    // as well; without them "sale" could be absent merely because it had not come yet.
    StepFrames(10, 0);
    ASSERT_EQ(m_mail->Messages().size(), 1u) << "the deleted one does not come back";
    EXPECT_TRUE(MailOf("hello")->Read);
    // Read from the file itself, since that is what the next run starts from.
    EXPECT_EQ(ParseJson(ReadTextFile(m_mail->GetPathForMessage("hello")))["mailStatus"]["saved"], true);
    EXPECT_TRUE(FileExists(m_mail->GetPathForMessage("sale"))) << "kept, so that it stays deleted";
}

// A campaign of the engine's "triggers" that asks for a rating reaches the rating service through the free-form
// items, and its popup opens ten seconds later.
// A cooldown saved in an earlier run that has run out since is forgotten, and holds nothing back.
TEST_F(PromotionsTest, ARatingCampaignOpensTheRatingPopupAfterItsDelay) {
    // Registered before the rating service is made, so the popup lands in the recorder.
    const auto popups = m_services->Register<IUIPopupService>(Make<RecordingPopups>());
    // WritePromotions adds the outer "triggers" itself, so the key here is the name of a trigger
    // that happens to be called "triggers".
    WritePromotions({{"triggers", {FreeForm("rate", {{{"trigger", {{"rateMe", 1}}}}})}}});
    // A negative duration gives an expiry that is already past, which makes this the cooldown left
    // over from an earlier run. It has to be saved before the rating service loads.
    Make<SchedulingTimer>(AppRatingService::APP_RATING_COOLDOWN_TIMER_KEY, SchedulingService::GetExpiryTime(-1))
        ->Save();
    m_pennant->Initialize();
    const auto rating = Make<AppRatingService>(*m_services);
    rating->Initialize();
    rating->Load();
    const auto scheduler = m_services->GetProvider<SchedulingService>();
    // The interval timer appears once the campaign has reached the rating service, and its delay
    // counts from there. The steps below would measure nothing if they started earlier.
    ASSERT_TRUE(
        Await([&] { return scheduler->GetTimerByKey(AppRatingService::PENNANT_APP_RATING_INTERVAL) != nullptr; }));
    // Nine seconds stay short of the ten of the delay, and the two after them bring the total to
    // eleven, past it with a second to spare.
    StepSeconds(9, 1);
    EXPECT_THAT(popups->Activated, IsEmpty()) << "it waits";
    StepSeconds(2, 1);
    ASSERT_EQ(popups->Activated.size(), 1u);
    EXPECT_TRUE(popups->Activated[0].As<AppRatingPopupDetails>());
    // Load finds no timer under the key, so the cooldown that ran out is gone from storage too and
    // not just ignored.
    EXPECT_FALSE(SchedulingTimer::Load(AppRatingService::APP_RATING_COOLDOWN_TIMER_KEY));
}

TEST_F(PromotionsTest, NothingIsAskedForWhileTheGateIsShutAndOneReloadFollowsItsOpening) {
    // Takes back what the constructor granted, before the pennant service is initialized. The
    // Loads below then happen behind a shut gate.
    m_requirements->Met.Clear();
    m_pennant->Initialize();
    m_offers->Initialize();
    m_offers->Load();
    m_interstitials->Load();
    StepFrames(3, 0);
    EXPECT_THAT(Notifications, IsEmpty());

    m_requirements->Met = {Gate};
    StepFrames(3, 0);
    // ElementsAre is strict about number and order. Two services have called Load by now, yet one
    // Reload is announced, followed by one TriggerRequested. Nothing calls Load again after the
    // opening, so the requests made behind the shut gate are caught up on.
    EXPECT_THAT(Notifications, ElementsAre(PennantStates::Reload, PennantStates::TriggerRequested));
}

TEST_F(PromotionsTest, TheEngineHearsThePlayersStandingAndWealthAsGameVariables) {
    // GetGameVariables reads these keys from this shared instance. Its "hq_level" feeds two
    // variables, the plain one and "building_level_hq".
    auto& telemetry = BraskTelemetryController::Instance();
    telemetry.AddCustomKey("hq_level", "7");
    telemetry.AddCustomKey("faction", "Dominion");
    // Resources and premium currency become "res_" variables with the amount held, so 1250 metal
    // gives "res_metal" = "1250". The blueprint is held as well, three of them, to show that its
    // type is what keeps it out.
    for (const auto& [item, type] :
         {std::pair{"metal", ItemType::Resource}, std::pair{"crystals", ItemType::PremiumCurrency},
          std::pair{"blueprint", ItemType::ModBlueprint}}) {
        Define<ItemDefinitionData>(item)->ItemType = type;
    }
    Hold("crystals", 40);
    Hold("metal", 1250);
    Hold("blueprint", 3);

    const auto variables = m_pennant->GetGameVariables();
    EXPECT_EQ(variables.GetOrDefault("hq_level"), "7");
    EXPECT_EQ(variables.GetOrDefault("building_level_hq"), "7");
    EXPECT_EQ(variables.GetOrDefault("faction"), "Dominion");
    EXPECT_FALSE(variables.Contains("galaxy_id")) << "a key telemetry does not hold is left out";
    EXPECT_EQ(variables.GetOrDefault("res_metal"), "1250");
    EXPECT_EQ(variables.GetOrDefault("res_crystals"), "40");
    EXPECT_FALSE(variables.Contains("res_blueprint"));
    // The time zone and the hardware id depend on the machine that runs the test, so their values
    // are not compared.
    EXPECT_FALSE(variables.GetOrDefault("timezone").IsNullOrEmpty());
    EXPECT_TRUE(variables.Contains("hwID"));
}

TEST_F(PromotionsTest, AStoreItemHasAtMostOneOfferAndOnlyOneThatCanBeBought) {
    DefineOffered("bundle");
    DefineOffered("starter");
    DefineOffered("gift");
    // Makes "gift" an item sold for real money, which ties its offer to the purchase service being
    // available. "bundle" gets no such entry.
    DefineMtxItem("gift", "100001");
    Define<StoreItemDefinitionData>("plain");
    m_store->Initialize();
    m_pennant->Initialize();
    m_offers->Initialize();
    // The second call is deliberate: if it subscribed again, each delivery below would raise the
    // update twice and the count would be four.
    m_offers->Initialize();
    int updates = 0;
    m_listening.Add(m_offers->OnOffersUpdated, [&] { ++updates; });

    // One of three items gets through: "plain" has no offer definition, and "starter" is meant for
    // the other faction.
    Offer({{"id", "a"},
           {"items", {{{"item", "bundle"}}, {{"item", "plain"}}, {{"item", "starter"}, {"faction", "Insurgency"}}}}});
    // The campaign's "bundle" ended long ago but still takes the place of the one from "a",
    // because the newest offer for a store item wins whatever its end date. "gift" is added beside
    // it.
    Offer({{"id", "b"}, {"items", {{{"item", "bundle"}, {"endDate", "2000-01-01T00:00:00Z"}}, {{"item", "gift"}}}}});
    EXPECT_EQ(updates, 2) << "one subscription, however often initialized";
    EXPECT_THAT(ActiveOfferItems(), ElementsAre("bundle", "gift"));
    EXPECT_EQ(m_offers->FindActiveOfferByStoreName("bundle")->ID(), "b");
    std::vector<Ref<Brask::Offer>> displayable;
    // Active and displayable differ here: the active list holds the ended "bundle" and "gift", and
    // the end date is applied when the displayable ones are picked out.
    m_offers->GetDisplayableOffers(displayable);
    ASSERT_EQ(displayable.size(), 1u) << "the later bundle offer has ended";
    EXPECT_EQ(displayable[0]->StoreItem()->Name(), "gift");

    KillClient();
    // A new purchase service that has not been started up has no products to sell, so "gift"
    // cannot be bought.
    m_purchases = m_services->Register<MTXService>(Make<MTXService>(*m_services));
    // Empties the list, so that what it holds next comes from campaign "c" alone.
    m_offers->ClearOffers(false);
    Offer({{"id", "c"}, {"items", {{{"item", "bundle"}}, {{"item", "gift"}}}}});
    EXPECT_THAT(ActiveOfferItems(), ElementsAre("bundle")) << "no real-money offer while purchases are unavailable";
}

TEST_F(PromotionsTest, OffersLeaveWithANewRequestOfTheirTriggerAndWhenThePromotionsAreCleared) {
    for (const char* name : {"bundle", "starter"}) DefineOffered(name);
    m_store->Initialize();
    m_pennant->Initialize();
    m_offers->Initialize();
    // Two offers under two triggers, so that a request of one can be seen to leave the other's
    // offer alone.
    Offer({{"id", "a"}, {"items", {{{"item", "bundle"}}}}}, "offerWall");
    Offer({{"id", "b"}, {"items", {{{"item", "starter"}}}}}, "storeFront");

    // Announces the request without asking the engine, so nothing comes in to replace what is
    // removed.
    m_pennant->TriggerRequested("offerWall");
    EXPECT_THAT(ActiveOfferItems(), ElementsAre("starter"));
    m_pennant->Clear();
    EXPECT_THAT(ActiveOfferItems(), IsEmpty());
}

TEST_F(PromotionsTest, AnOfferIsToldToTelemetryAsReceivedOnceASession) {
    DefineOffered("bundle");
    Define<StoreItemDefinitionData>("plain");
    m_store->Initialize();
    m_pennant->Initialize();
    m_offers->Initialize();
    ASSERT_TRUE(m_offers->FindOfferTemplate("bundle"));
    // The template found is the store item's, not the "offer_bundle" definition that the item
    // points to.
    EXPECT_EQ(m_offers->FindOfferTemplate("bundle")->Name(), "bundle");
    EXPECT_FALSE(m_offers->FindOfferTemplate("plain")) << "a store item with no offer is no offer's template";
    Offer({{"id", "a"}, {"items", {{{"item", "bundle"}}}}});
    const auto offer = m_offers->FindActiveOfferByStoreName("bundle");
    // Recording starts after the offer was delivered, so the statuses below come from the calls
    // that follow and not from its arrival.
    const auto recorder = RecordTelemetry("message_pennant");
    auto& telemetry = BraskTelemetryController::Instance();
    // "sid" tells one session from the next. An offer is told as received once for each value of
    // it.
    telemetry.AddCustomKey("sid", "first");

    // The two calls leave a single "received", while viewing the offer adds "impression".
    m_offers->OfferReceived(offer);
    m_offers->OfferReceived(offer);
    m_offers->ViewedOffer(offer);
    EXPECT_THAT(recorder->Statuses, ElementsAre("received", "impression"));
    // Empties the recorder only. The service still remembers that it told this offer in session
    // "first", so the next "received" is due to the changed key.
    recorder->Statuses.clear();
    telemetry.AddCustomKey("sid", "second");
    m_offers->OfferReceived(offer);
    EXPECT_THAT(recorder->Statuses, ElementsAre("received")) << "a new session hears of it again";

    // A purchase that the player cancelled, or that failed, is told as such.
    m_offers->OfferPurchaseCancelled(offer);
    m_offers->OfferPurchaseFailed(offer);
    // The recorder was not emptied since the last check, so its "received" still leads the list.
    EXPECT_THAT(recorder->Statuses, ElementsAre("received", "canceled", "error"));
}

TEST_F(PromotionsTest, ABoughtOfferTakesItsCampaignAlongUnlessItMayBeBoughtAgain) {
    for (const char* name : {"bundle", "starter", "again"}) DefineOffered(name);
    // The offer is marked as one that may be bought repeatedly by a tag with the key
    // "multiPurchase" on its store item, not by anything in the campaign.
    Define<UITagData>("again")->UICustomTags = Make<UICustomTagsData>();
    auto tag = Make<UITagElementData>();
    tag->Key = "multiPurchase";
    m_definitions->TryGetDefinition("again")->Current<UITagData>()->UICustomTags->TagElements = {tag};
    m_store->Initialize();
    m_pennant->Initialize();
    m_offers->Initialize();
    // "bundle" and "starter" share campaign "a", while "again" is alone in "b". That grouping
    // decides what a purchase removes.
    Offer({{"id", "a"}, {"items", {{{"item", "bundle"}}, {{"item", "starter"}}}}});
    Offer({{"id", "b"}, {"items", {{{"item", "again"}}}}});

    // The tag keeps "again" in the list after its purchase, and the other campaign is not touched
    // either.
    m_offers->ConvertedOffer(m_offers->FindActiveOfferByStoreName("again"));
    EXPECT_THAT(ActiveOfferItems(), ElementsAre("bundle", "starter", "again"));
    // Buying "bundle" also removes "starter", which was not bought, because the whole of campaign
    // "a" goes.
    m_offers->ConvertedOffer(m_offers->FindActiveOfferByStoreName("bundle"));
    EXPECT_THAT(ActiveOfferItems(), ElementsAre("again"));
    // The purchase starts the timer that asks for offers again. The check sets an upper bound on
    // the time left and leaves the exact delay open.
    const auto timer = m_services->GetProvider<SchedulingService>()->GetTimerByKey(OfferService::TIMER_KEY);
    ASSERT_TRUE(timer);
    EXPECT_LE(timer->ExpiryTime - SchedulingService::Now(), 10'000) << "the offers are asked for soon after a purchase";
}

TEST_F(PromotionsTest, ItemNodesGetAnIdAndAnEndDateWhereTheyHaveNone) {
    // A node that has both values keeps them: the default of 2040 passed below is not used.
    Json given = {{"id", "kept"}, {"endDate", "2030-01-01 00:00:00Z"}};
    EXPECT_EQ(m_pennant->AddValidIDOnNode(given, nullptr), "kept");
    EXPECT_EQ(m_pennant->AddDefaultExpiryOnItemNode(given, "2040-01-01"), "2030-01-01 00:00:00Z");

    Json bare = Json::object();
    const String id = m_pennant->AddValidIDOnNode(bare, nullptr);
    // The made-up id is the game's time down to the second, so 08:00:05 on 1 May 2030 would give
    // "20300501080005". The check needs the clock to show the same second at both readings.
    EXPECT_EQ(id, Now().ToString("yyyyMMddHHmmss"));
    // The id is written into the node as well as returned.
    EXPECT_EQ(bare.at("id"), id.Str());
    m_pennant->AddDefaultExpiryOnItemNode(bare, "");
    // With an empty default the node gets an end thirty days from now. The expected value takes
    // the same way through the "u" text form, which has no fractions of a second, or the two would
    // differ by them.
    EXPECT_EQ(PennantService::DateTimeFromNode(bare, ""), DateTime::TryParse(Now().AddDays(30).ToString("u")));
    // The node is empty, so the second argument is used: ten o'clock at an offset of two hours is
    // eight o'clock UTC.
    EXPECT_EQ(PennantService::DateTimeFromNode(Json::object(), "2030-05-01T10:00:00+02:00"),
              DateTime(2030, 5, 1, 8, 0, 0))
        << "as UTC, the server's time";

    // An empty faction suits everyone, and case does not matter: "dominion" suits a player whose
    // faction is "Dominion".
    struct Case {
        const char* faction;
        bool valid;
    };
    for (const auto& [faction, valid] : {Case{"", true}, Case{"dominion", true}, Case{"Insurgency", false}}) {
        EXPECT_EQ(m_pennant->IsValidForFaction(faction), valid) << faction;
    }
}

TEST_F(PromotionsTest, InterstitialsStayFindableOnceViewedAndLeaveWithTheirTrigger) {
    m_pennant->Initialize();
    m_interstitials->Initialize();
    EXPECT_FALSE(m_interstitials->ShouldShowInterstitial());
    EXPECT_FALSE(m_interstitials->GetActiveInterstitial());
    // The first item has no end date, the second is for the other faction, and the third has its
    // own end. Two of them arrive, and the first gets the default of thirty days.
    const Json items = {{{"url", "https://example.com/a"}, {"title", "A"}},
                        {{"url", "b"}, {"faction", "Insurgency"}},
                        {{"url", "c"}, {"endDate", "2031-01-01"}}};
    m_pennant->FreeFormProvider()->ProcessJSON(
        Json{{"braskItems", {{{"interstitialItem", {{"id", "promo"}, {"items", items}}}}}}}, nullptr, "interstitials");
    ASSERT_EQ(m_interstitials->ActiveItems().size(), 2u);
    const auto first = m_interstitials->GetActiveInterstitial();
    EXPECT_EQ(first->DisplayData()->Title, "A");
    EXPECT_EQ(first->EndDate(), DateTime::TryParse(Now().AddDays(30).ToString("u")));
    EXPECT_EQ(m_interstitials->ActiveItems()[1]->EndDate(), DateTime(2031, 1, 1));

    const auto recorder = RecordTelemetry("message_pennant");
    // Conversion does not take the interstitial off the list: the lookup by id below still finds
    // it there.
    m_interstitials->ConvertedInterstitial(first);
    EXPECT_THAT(recorder->Statuses, ElementsAre("conversion")) << "the player followed it";
    m_interstitials->ViewedInterstitial(first);
    EXPECT_EQ(m_interstitials->GetInterstitialById("promo"), m_interstitials->ActiveItems()[0]);
    // Empties the active list. The lookup by id still finds the viewed one afterwards, so viewed
    // interstitials must be kept somewhere apart from that list.
    m_pennant->TriggerRequested("interstitials");
    EXPECT_FALSE(m_interstitials->ShouldShowInterstitial());
    EXPECT_EQ(m_interstitials->GetInterstitialById("promo"), first) << "a viewed one stays";

    // One whose end has passed is not shown, though it stays in the list until its trigger is asked for again.
    const auto offer = [&](Json items) {
        m_pennant->TriggerRequested("interstitials");
        m_pennant->FreeFormProvider()->ProcessJSON(
            Json{{"braskItems", {{{"interstitialItem", {{"id", "later"}, {"items", std::move(items)}}}}}}}, nullptr,
            "interstitials");
    };
    // Both are in the list, and the ended one stands first. The active one is therefore the first
    // that is still running, not simply the first entry.
    offer({{{"title", "Over"}, {"endDate", "2000-01-01"}}, {{"title", "Running"}}});
    ASSERT_TRUE(m_interstitials->GetActiveInterstitial());
    EXPECT_EQ(m_interstitials->GetActiveInterstitial()->DisplayData()->Title, "Running");
    offer({{{"title", "Over"}, {"endDate", "2000-01-01"}}});
    EXPECT_EQ(m_interstitials->ActiveItems().size(), 1u);
    EXPECT_FALSE(m_interstitials->ShouldShowInterstitial());
    EXPECT_FALSE(m_interstitials->GetActiveInterstitial());
}

// The interstitial screen shows the first active one and tells it seen; its button tells the engine of the click and
// its close of the refusal, and either closes the menu.
TEST_F(PromotionsTest, TheInterstitialScreenTellsItsViewItsClickAndItsCloseAndClosesTheMenu) {
    const auto registry = m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    // Takes the place of the navigation manager from the fixture, so that the close request can be
    // read back.
    const auto navigation = m_services->Register<INavigationService>(Make<RecordingNavigation>());
    m_pennant->Initialize();
    m_interstitials->Initialize();
    const Json items = {{{"title", "A"}}, {{"title", "B"}}};
    m_pennant->FreeFormProvider()->ProcessJSON(
        Json{{"braskItems", {{{"interstitialItem", {{"id", "promo"}, {"items", items}}}}}}}, nullptr, "interstitials");
    ASSERT_EQ(m_interstitials->ActiveItems().size(), 2u);
    const auto recorder = RecordTelemetry("message_pennant");
    // Initializing the screen picks the active interstitial and tells of its view. Whoever opens a
    // screen also disposes of it.
    const auto open = [&] {
        auto screen = Make<InterstitialDataProvider>();
        screen->Initialize(*m_services);
        return screen;
    };
    const auto item = [](const Ref<InterstitialDataProvider>& screen) {
        return screen->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey("Interstitial.Item"));
    };
    // Each pass uses up one interstitial, because showing it marks it as viewed: the first opens
    // on "A", the second on "B", and the screen opened after the loop finds none. The number of
    // items has to match the number of actions.
    for (const char* action : {"Goto", "Close"}) {
        // Emptied before the screen opens, since the "impression" is recorded while it
        // initializes.
        recorder->Statuses.clear();
        navigation->Requests.clear();
        const auto screen = open();
        ASSERT_TRUE(item(screen)) << action;
        // A button passes the data key first and the model second, and the same pair is given
        // here.
        registry->TriggerAction(action, {Value(String("Interstitial.Item")), Value(item(screen))});
        EXPECT_THAT(recorder->Statuses, ElementsAre("impression", std::string(action) == "Goto" ? "click" : "canceled"))
            << action;
        EXPECT_THAT(navigation->Requests, ElementsAre("global_menu_close")) << action;
        screen->Dispose();
    }
    const auto none = open();
    EXPECT_FALSE(none->TryGetModel<BoolModel>(*UIDataKey::CreateDataKey("Interstitial.Available"))->AsBool());
    EXPECT_FALSE(item(none));
    none->Dispose();
}

TEST_F(PromotionsTest, ReadingAMessageIsAnInteractionOnlyWhenTheEngineDeliveredIt) {
    const Json mail = {{"mailItem", {{"messages", {{{"id", "hello"}, {"title", "Hi"}}}}}}};
    WritePromotions({{"localMail", {FreeForm("letters", Json::array({mail}))}}});
    m_pennant->Initialize();
    m_mail = Make<LocalMailService>(*m_services);
    m_mail->Initialize();
    // "kept" is handed over with a null action, while "hello" comes from the engine under the
    // action "letters". That is the one difference between them that the test relies on.
    m_pennant->FreeFormProvider()->ProcessJSON(
        Json{{"braskItems", {{{"mailItem", {{"messages", {{{"id", "kept"}, {"title", "From before"}}}}}}}}}}, nullptr,
        "localMail");
    m_mail->Load();
    ASSERT_TRUE(Await([&] { return m_mail->Messages().size() == 2; }));
    // Marks the message with that id as read. An id that is not listed does nothing, so the wait
    // for two messages has to come first.
    const auto read = [&](const char* id) {
        for (const auto& message : m_mail->Messages()) {
            if (message->ID() == id)
                m_mail->SetReadMessage(*m_services, message->RuntimeEntity()->UniqueId().Id(), true);
        }
    };
    // Looks for the word in the raw lines whatever the action, so that a report under an
    // unexpected action would be noticed too.
    const auto interactions = [&] {
        const Path log = DataFolder() / "tessel" / "tracking.log";
        std::vector<String> found;
        if (!FileExists(log)) return found;
        for (String& line : Split(ReadTextFile(log).Str(), "\n")) {
            if (line.Str().find("\"interaction\"") != std::string::npos) found.push_back(std::move(line));
        }
        return found;
    };

    read("kept");
    // The log is written with a delay, so an unwanted report needs some frames to show up. This
    // check comes before "hello" is read, which does add a line.
    StepFrames(10, 0);
    EXPECT_TRUE(interactions().empty()) << "a message without the engine's action reports nothing";
    read("hello");
    ASSERT_TRUE(Await([&] { return interactions().size() == 1; }));
    EXPECT_THAT(interactions()[0].Str(), testing::HasSubstr("letters"));
}

TEST_F(PromotionsTest, MailExpiresAtItsEndUnlessSavedAndAfterThirtyOneDaysInAnyCase) {
    m_pennant->Initialize();
    m_mail = Make<LocalMailService>(*m_services);
    m_mail->Initialize();
    // Writes a message's file the way an earlier run would have left it, with its creation date
    // moved back by the given days. It has to happen before Load, which reads the folder.
    const auto stored = [&](const char* id, double daysOld, const char* endDate, bool saved) {
        const Json status = {{"read", false},
                             {"deleted", false},
                             {"saved", saved},
                             {"created", Now().AddDays(-daysOld).ToString("u").Str()}};
        WriteFile(m_mail->GetPathForMessage(id),
                  PrintJson(Json{{"id", id}, {"title", id}, {"endDate", endDate}, {"mailStatus", status}}));
    };
    const std::string past = Now().AddDays(-1).ToString("u").Str(), future = Now().AddDays(5).ToString("u").Str();
    // Saved and not yet ended, but 31 days old: neither the mark nor the end date helps against
    // the age limit.
    stored("old_saved", 31, future.c_str(), true);
    // These two are alike but for the saved mark, which alone lets the second outlive its end.
    stored("ended", 2, past.c_str(), false);
    stored("ended_saved", 2, past.c_str(), true);
    // Thirty days old is still within the limit, one day short of the age at which "old_saved"
    // goes.
    stored("current", 30, future.c_str(), false);
    // A file whose content names another id than its own name. It is neither listed nor left in
    // the folder.
    WriteFile(m_mail->GetUserMailDirectory() / "stray", "{\"id\": \"other\"}");
    m_mail->Load();

    std::vector<String> kept;
    for (const auto& message : m_mail->Messages()) kept.push_back(message->ID());
    // The files may be read in any order, so the ids are sorted before they are compared.
    std::ranges::sort(kept);
    EXPECT_THAT(kept, ElementsAre("current", "ended_saved"));
    EXPECT_FALSE(FileExists(m_mail->GetPathForMessage("old_saved")));
    EXPECT_FALSE(FileExists(m_mail->GetPathForMessage("ended")));
    EXPECT_FALSE(FileExists(m_mail->GetUserMailDirectory() / "stray"));

    // A campaign's message that arrives ended is not kept, and the file of an earlier arrival goes with it.
    stored("withdrawn", 2, future.c_str(), false);
    // The stored file would run for another five days, but the campaign now gives an end that is
    // past, and the newer word counts. The file was written after Load, so the message is not in
    // the list, which stays at two.
    const Json messages = Json::array({Json{{"id", "withdrawn"}, {"title", "x"}, {"endDate", past}}});
    m_pennant->FreeFormProvider()->ProcessJSON(Json{{"braskItems", {{{"mailItem", {{"messages", messages}}}}}}},
                                               nullptr, "localMail");
    EXPECT_FALSE(FileExists(m_mail->GetPathForMessage("withdrawn")));
    EXPECT_EQ(m_mail->Messages().size(), 2u);
}

TEST_F(PromotionsTest, AMailIdCannotLeadOutOfThePlayersFolder) {
    m_pennant->Initialize();
    m_mail = Make<LocalMailService>(*m_services);
    m_mail->Initialize();
    // This is where "../planted" would lead from a player's folder, which lies inside "localMail".
    // The content lets the test see whether the file was overwritten or removed.
    const Path outside = DataFolder() / "localMail" / "planted";
    WriteFile(outside, "keep me");
    // Two ids that step up a folder, one with each kind of separator, and a plain one. Only the
    // plain one becomes a message, so the player's folder ends up with a single file.
    const Json messages = {{{"id", "../planted"}, {"title", "x"}}, {{"id", "..\\planted"}}, {{"id", "fine"}}};
    m_pennant->FreeFormProvider()->ProcessJSON(Json{{"braskItems", {{{"mailItem", {{"messages", messages}}}}}}},
                                               nullptr, "localMail");
    ASSERT_EQ(m_mail->Messages().size(), 1u);
    EXPECT_EQ(m_mail->Messages()[0]->ID(), "fine");
    EXPECT_EQ(ReadTextFile(outside), "keep me");
    EXPECT_EQ(ListFiles(m_mail->GetUserMailDirectory()).size(), 1u);

    // Checks that the folder follows the local player and is a folder below "localMail", not
    // "localMail" itself.
    MakeLocalPlayer("Dominion");
    EXPECT_NE(m_mail->GetUserMailDirectory(), outside.parent_path()) << "each player has a folder";
}

TEST_F(PromotionsTest, AStandardMessageWhoseImagesAreOnDiskIsAvailableAtOnce) {
    m_pennant->Initialize();
    m_interstitials->Initialize();
    // The asset and the portrait share one address, so the message needs two files, not three.
    const Json render = {{"asset", "https://example.com/a.png"},
                         {"landscape", "https://example.com/l.png"},
                         {"portrait", "https://example.com/a.png"},
                         {"data", {{"title", "Standard"}}}};
    const Json json = {
        {"actionid", "std"}, {"render", render}, {"action", {{"data", {{"url", "https://example.com"}}}}}};
    // The images are put where a download would have stored them. Nothing is left to fetch, so
    // Queue passes the message on before it returns, and the test checks without waiting.
    for (const char* url : {"https://example.com/a.png", "https://example.com/l.png"}) {
        WriteFile(PennantUtility::LocalFilePathForUrl(url), "image");
    }
    const auto message = Make<MobileStandardMessage>(json, nullptr, "interstitials");
    EXPECT_EQ(message->RequiredAssets().Count(), 2);
    EXPECT_EQ(message->AssetFile().extension(), ".png");
    m_pennant->MobileStandardProvider()->Queue(message);
    ASSERT_EQ(m_interstitials->ActiveItems().size(), 1u);
    // The address comes from the data of the action, and the title from the data of the render
    // part.
    EXPECT_EQ(m_interstitials->GetActiveInterstitial()->URL(), "https://example.com");
    EXPECT_EQ(m_interstitials->GetActiveInterstitial()->DisplayData()->Title, "Standard");
}

// A standard message that the engine delivers for the interstitials' trigger is loaded by its provider and becomes
// an interstitial; run through the engine, the provider tells the engine of the run and answers that it runs.
TEST_F(PromotionsTest, AStandardMessageFromTheEngineBecomesAnInterstitialAndItsRunIsTracked) {
    const String image = "https://example.com/std.png";
    // With the image already on disk the test needs no download and waits for the engine alone.
    WriteFile(PennantUtility::LocalFilePathForUrl(image), "image");
    const Json message = {{"actionid", "std"},
                          {"type", "message"},
                          {"subtype", "MOBILE_STANDARD"},
                          {"render", {{"asset", image.Str()}, {"portrait", image.Str()}, {"data", {{"title", "Std"}}}}},
                          {"action", {{"data", {{"url", "https://example.com/std"}}}}}};
    WritePromotions({{"interstitials", {message}}});
    m_pennant->Initialize();
    m_interstitials->Initialize();
    m_interstitials->Load();
    ASSERT_TRUE(Await([&] { return m_interstitials->ActiveItems().size() == 1; }));
    const auto interstitial = m_interstitials->GetActiveInterstitial();
    ASSERT_TRUE(interstitial);
    EXPECT_EQ(interstitial->URL(), "https://example.com/std");
    EXPECT_EQ(interstitial->DisplayData()->Title, "Std");
    EXPECT_EQ(interstitial->Source(), "interstitials") << "the source is the action's trigger";
    ASSERT_TRUE(interstitial->Action());

    // The callback holds this list by reference, so the test waits for the event before it goes
    // on.
    std::vector<TesselBridge_PennantAction::Event> events;
    interstitial->Action()->Run([&](const auto&, TesselBridge_PennantAction::Event event, const auto& error) {
        EXPECT_FALSE(error);
        events.push_back(event);
    });
    ASSERT_TRUE(Await([&] { return !events.empty(); }));
    // Exactly one event, and the run is still going on: nothing reports it as finished.
    EXPECT_EQ(events, std::vector{TesselBridge_PennantAction::Event::RUNNING});
    const auto runs = [&] {
        const Path log = DataFolder() / "tessel" / "tracking.log";
        return FileExists(log) ? ReadTextFile(log).Str() : std::string();
    };
    // The provider's answer and the entry in the log come independently, so the log needs its own
    // wait.
    ASSERT_TRUE(Await([&] { return runs().find("\"run\"") != std::string::npos; }));
    EXPECT_THAT(runs(), testing::HasSubstr("\"std\""));
}

TEST_F(PromotionsTest, StandardMessagesSharingAMissingImageBothArriveWithItsDownload) {
    // A real downloader replaces the registered one, so the images are fetched from the test's
    // server.
    const auto downloader = m_services->Register<IDownloader>(
        Make<Downloader>(*ApplicationManager::Instance(), Make<ControlledDownloadNetwork>()));
    // The server may still answer a late request after the test body has returned.
    const auto fetched = std::make_shared<std::atomic<int>>(0);
    Route("/images/*", [fetched](const DevServer::Request&) {
        ++*fetched;
        return DevServer::Response::Text("image");
    });
    m_pennant->Initialize();
    m_interstitials->Initialize();
    const String image = m_server.Url("/images/shared.png");
    const Json render = {{"asset", image.Str()}, {"portrait", image.Str()}};
    for (const char* id : {"first", "second"}) {
        // The second message is queued while the first still waits for the same image, so both
        // depend on one file that is not there yet.
        m_pennant->MobileStandardProvider()->Queue(
            Make<MobileStandardMessage>(Json{{"actionid", id}, {"render", render}}, nullptr, "interstitials"));
    }
    EXPECT_TRUE(m_interstitials->ActiveItems().empty());
    ASSERT_TRUE(Await([&] { return m_interstitials->ActiveItems().size() == 2; }));
    // An arrived message must also leave the loading list, or it would count as still waiting.
    EXPECT_TRUE(m_pennant->MobileStandardProvider()->LoadingMessages().empty());
    EXPECT_TRUE(FileExists(PennantUtility::LocalFilePathForUrl(image.Str())));
    // A lower bound: the test shows that the image came from the server but does not fix how often
    // it was asked for.
    EXPECT_GE(*fetched, 1);
}

// The offers screen over the offers that the engine granted.
TEST_F(PromotionsTest, TheOffersScreenPagesRoundItsOffersAndComesBackToTheOneItWasOpenedOn) {
    const auto registry = m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    const DateTime now = ServerTimeUtil::Instance().ServerTime();
    // Builds an offer by hand from a store item and an offer template, with no definitions and no
    // engine. Adding it does not stand for an update, so the test calls NotifyListeners where the
    // screens should hear of a change.
    const auto offer = [&](const char* name, std::optional<DateTime> end, bool disabled = false) {
        auto item = Make<EntityTemplate>(name);
        auto definition = Make<StoreItemDefinitionData>();
        definition->Disabled = disabled;
        item->AddData(definition);
        auto offerTemplate = Make<EntityTemplate>(String(name) + "_offer");
        offerTemplate->AddData(Make<OfferDefinitionData>());
        auto each = Make<Brask::Offer>(Make<StoreItemContainer>(item, offerTemplate, nullptr, nullptr, nullptr), end,
                                       nullptr, name, "source");
        m_offers->AddActiveOffer(each, false);
        return each;
    };
    // Five offers, of which "store_gone" ended a second ago and "store_off" is disabled. The
    // screen is left with "store_a", "store_b" and "store_c", in this order, and pages through
    // them.
    offer("store_a", std::nullopt);
    const auto second = offer("store_b", now + TimeSpan::FromHours(1));
    offer("store_gone", now - TimeSpan::FromSeconds(1));
    offer("store_off", std::nullopt, true);
    offer("store_c", std::nullopt);

    auto screen = Make<OffersDataProvider>();
    // Set before Initialize, which is when the screen chooses what to show first.
    screen->SelectedOffer = second;
    screen->Initialize(*m_services);
    const auto value = [&](const char* key) {
        return screen->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey(key))->AsString();
    };
    // The key may hold a proxy that points at the shown model or the model itself. The name is
    // read from whichever it is, and "(none)" stands for a proxy that points nowhere.
    const auto selected = [&] {
        const auto model = screen->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey("Offers.Selected"));
        const auto proxy = model.As<ProxyModel>();
        const auto shown = proxy ? proxy->ReferencedModel() : model;
        return shown ? shown->Name().Str() : std::string("(none)");
    };
    EXPECT_EQ(value("Offers.NumOffers"), "3") << "neither the ended offer nor the disabled one";
    EXPECT_EQ(selected(), "store_b") << "the offer it was opened on";
    registry->TriggerAction("Next", {});
    EXPECT_EQ(selected(), "store_c");
    registry->TriggerAction("Next", {});
    EXPECT_EQ(selected(), "store_a") << "past the last comes the first";
    registry->TriggerAction("Prev", {});
    EXPECT_EQ(selected(), "store_c") << "before the first comes the last";
    // The screen stands on "store_c" here, so the jump to "store_b" can be told from staying put.
    m_offers->NotifyListeners();
    EXPECT_EQ(selected(), "store_b") << "an update shows the offer it was opened on again";
    // Paging goes on from "store_b", so the update has moved the screen's position and not just
    // the model on show.
    registry->TriggerAction("Prev", {});
    EXPECT_EQ(selected(), "store_a");

    // The summary shows the first offer; without a local player, neither list changes as the offers do.
    auto summary = Make<OffersSummaryDataProvider>();
    summary->Initialize(*m_services);
    const auto promoted = [&] {
        const auto proxy = summary->TryGetModel<ProxyModel>(*UIDataKey::CreateDataKey("OffersSummary.Promoted"));
        const auto offer = proxy ? proxy->TryCastReferencedModel<OfferDataModel>() : nullptr;
        return offer ? offer->Offer()->StoreItem()->Name().Str() : std::string("(none)");
    };
    const auto summarised = [&] {
        return summary->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey("OffersSummary.NumOffers"))->AsString();
    };
    EXPECT_EQ(promoted(), "store_a");
    EXPECT_EQ(summarised(), "3");
    // No player has this id, so there is no local player from here on. "store_d" would make four
    // offers, but the counts stay at three.
    m_localPlayer->SetLocalPlayerId(EntityId("nobody"));
    offer("store_d", std::nullopt);
    m_offers->NotifyListeners();
    EXPECT_EQ(value("Offers.NumOffers"), "3");
    EXPECT_EQ(summarised(), "3");
    EXPECT_EQ(promoted(), "store_a");
    summary->Dispose();
    screen->Dispose();
}

// An offers screen with no offers buys nothing from a model that is no offer, and tells no purchase's outcome of an
// offer, only offering the buy button again.
TEST_F(PromotionsTest, AnOffersScreenWithoutOffersBuysNothingAndTellsNoOutcome) {
    const auto registry = m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    // Made before the screen, so that errors logged while it initializes are caught too.
    const LogCapture log;
    auto screen = Make<OffersDataProvider>();
    screen->Initialize(*m_services);
    const auto recorder = RecordTelemetry("message_pennant");
    // The model handed over is the one under "Offers", which is not an offer. The purchase must
    // stop there without an error in the log.
    registry->TriggerAction("PurchaseItem", {Value(String("Offers")), Value(screen->TryGetModel<ModelBase>("Offers"))});
    EXPECT_TRUE(StorePurchases().empty());
    // The button is set spinning before each event, as during a purchase, so that the return to
    // valid is the event's doing.
    for (Event<>* outcome : {&m_store->OnPurchaseFailure, &m_store->OnPurchaseCancelled}) {
        registry->SetActionContext("InitiateMtxPurchase", ActionContextValue::Spinning);
        outcome->Raise();
        EXPECT_EQ(registry->GetActionContext("InitiateMtxPurchase")->Context(), ActionContextValue::Valid);
    }
    EXPECT_THAT(recorder->Statuses, IsEmpty());
    EXPECT_THAT(log.Errors(), IsEmpty());

    // The summary of no offers promotes none.
    auto summary = Make<OffersSummaryDataProvider>();
    summary->Initialize(*m_services);
    // The proxy itself exists even without offers, and what it refers to is null.
    EXPECT_FALSE(
        summary->TryGetModel<ProxyModel>(*UIDataKey::CreateDataKey("OffersSummary.Promoted"))->ReferencedModel());
    EXPECT_FALSE(summary->TryGetModel<BoolModel>(*UIDataKey::CreateDataKey("OffersSummary.OffersAvailable"))->AsBool());
    summary->Dispose();
    screen->Dispose();
}

// An offer that the engine delivered tells the engine of a run of its action as the offers screen shows it, and of
// an interaction as the player buys from it.
TEST_F(PromotionsTest, AnEngineOfferShownAndBoughtFromIsARunAndAnInteractionOfItsAction) {
    const auto registry = m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    DefineOffered("bundle");
    WritePromotions({{"offerWall", {FreeForm("spring", {{{"offerItem", {{"items", {{{"item", "bundle"}}}}}}}})}}});
    StartPromotions();
    ASSERT_TRUE(Await([&] { return m_offers->ActiveOfferCount() == 1; }));
    // The action is what ties the offer to the engine. Without it neither the run nor the
    // interaction below could be reported.
    ASSERT_TRUE(m_offers->ActiveOffers()[0]->Action());
    // Being delivered is not a run; that comes when the screen shows the offer.
    EXPECT_TRUE(Tracked("run", "spring").empty());

    auto screen = Make<OffersDataProvider>();
    screen->SelectedOffer = m_offers->ActiveOffers()[0];
    screen->Initialize(*m_services);
    ASSERT_TRUE(Await([&] { return !Tracked("run", "spring").empty(); }));
    EXPECT_TRUE(Tracked("interaction", "spring").empty()) << "only seen so far";
    const auto model = screen->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey("Offers.Selected"));
    // The purchase is given the offer's own model, so a proxy is unwrapped first.
    const auto proxy = model.As<ProxyModel>();
    registry->TriggerAction("PurchaseItem",
                            {Value(String("Offers.Selected")), Value(proxy ? proxy->ReferencedModel() : model)});
    ASSERT_TRUE(Await([&] { return Tracked("interaction", "spring").size() == 1; }));
    screen->Dispose();
}

// An interstitial of the engine's is a run of its action as its screen shows it and an interaction as its button is
// pressed; closing it is, to the engine, a conversion, so a campaign capped at one is not served again.
TEST_F(PromotionsTest, AnEngineInterstitialIsARunAnInteractionAndOnClosingAConversionThatItsCapCounts) {
    const auto registry = m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    m_services->Register<INavigationService>(Make<RecordingNavigation>());
    // A cap of 0 leaves "maxConversions" out of the action, which means no cap. "promo" is capped
    // at one, and "other" is not capped.
    const auto campaign = [](const char* id, int maxConversions) {
        Json action = FreeForm(id, {{{"interstitialItem", {{"id", id}, {"items", {{{"title", id}}}}}}}});
        if (maxConversions) action["maxConversions"] = maxConversions;
        return action;
    };
    WritePromotions({{"interstitials", {campaign("promo", 1), campaign("other", 0)}}});
    m_pennant->Initialize();
    m_interstitials->Initialize();
    m_interstitials->Load();
    ASSERT_TRUE(Await([&] { return m_interstitials->ActiveItems().size() == 2; }));
    const auto item = [](const Ref<InterstitialDataProvider>& screen) {
        return screen->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey("Interstitial.Item"));
    };
    // One visit to the screen: opening it shows the active interstitial and causes the run, then
    // the button is pressed and the screen goes.
    const auto pressed = [&](const char* action) {
        auto screen = Make<InterstitialDataProvider>();
        screen->Initialize(*m_services);
        registry->TriggerAction(action, {Value(String("Interstitial.Item")), Value(item(screen))});
        screen->Dispose();
    };
    ASSERT_EQ(m_interstitials->GetActiveInterstitial()->ID(), "promo");

    pressed("Close");
    // The conversion has to be in the engine's log before the trigger is asked for again, since
    // the cap is judged by it.
    ASSERT_TRUE(Await([&] { return Tracked("conversion", "promo").size() == 1; }));
    EXPECT_EQ(Tracked("run", "promo").size(), 1u);
    EXPECT_TRUE(Tracked("interaction", "promo").empty()) << "closed, not followed";
    // The interstitial just shown is passed over, and the next in the list becomes active.
    ASSERT_EQ(m_interstitials->GetActiveInterstitial()->ID(), "other");
    pressed("Goto");
    ASSERT_TRUE(Await([&] { return Tracked("interaction", "other").size() == 1; }));
    EXPECT_EQ(Tracked("run", "other").size(), 1u);
    EXPECT_TRUE(Tracked("conversion", "other").empty()) << "followed, not yet taken up";

    // Empties the list, and Load asks the engine again. "promo" has its one conversion out of one
    // and is left out, while "other" has none and comes back, so the single entry can only be a
    // new delivery.
    m_pennant->TriggerRequested("interstitials");
    m_interstitials->Load();
    ASSERT_TRUE(Await([&] { return m_interstitials->ActiveItems().size() == 1; }));
    EXPECT_EQ(m_interstitials->ActiveItems()[0]->ID(), "other") << "the capped campaign is served no more";
}

// A purchase from the offers screen that fails or that the player cancels offers the buy button again and is told to
// telemetry as such, for the offer on screen.
TEST_F(PromotionsTest, AnOfferScreensPurchaseThatFailsOrIsCancelledOffersTheButtonAgainAndIsTold) {
    const auto registry = m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    DefineOffered("bundle");
    DefineOffered("starter");
    m_store->Initialize();
    m_pennant->Initialize();
    m_offers->Initialize();
    Offer({{"id", "a"}, {"items", {{{"item", "bundle"}}, {{"item", "starter"}}}}});
    auto screen = Make<OffersDataProvider>();
    // The second of the two offers is chosen, so the screen does not merely open on its first one.
    screen->SelectedOffer = m_offers->FindActiveOfferByStoreName("starter");
    screen->Initialize(*m_services);
    // The offer was reached from an interstitial, which only a purchase that goes through converts.
    m_interstitials->Initialize();
    m_pennant->FreeFormProvider()->ProcessJSON(
        Json{{"braskItems", {{{"interstitialItem", {{"id", "promo"}, {"items", {{{"url", "a"}, {"title", "A"}}}}}}}}}},
        nullptr, "interstitials");
    ASSERT_TRUE(m_interstitials->GetActiveInterstitial());
    // Links the store item's name to the interstitial that led to it, so that a purchase of
    // "starter" can be credited to it.
    TelemetryUtil::TrackInterstitialToOfferMapping("starter", m_interstitials->GetActiveInterstitial());
    const auto recorder = RecordTelemetry("message_pennant");
    const std::pair<Event<>*, const char*> cases[] = {{&m_store->OnPurchaseFailure, "error"},
                                                      {&m_store->OnPurchaseCancelled, "canceled"}};
    // For each outcome the button is set spinning and the recorder emptied, so both results come
    // from this event. ElementsAre also rules out a "conversion" beside the failure or
    // cancellation.
    for (const auto& [event, status] : cases) {
        SCOPED_TRACE(status);
        registry->SetActionContext("InitiateMtxPurchase", ActionContextValue::Spinning);
        recorder->Statuses.clear();
        event->Raise();
        EXPECT_EQ(registry->GetActionContext("InitiateMtxPurchase")->Context(), ActionContextValue::Valid);
        EXPECT_THAT(recorder->Statuses, ElementsAre(status));
    }
    recorder->Statuses.clear();
    m_store->OnPurchaseSuccess.Raise();
    // Other statuses may accompany a successful purchase, so the check asks just for the
    // conversion among them.
    EXPECT_THAT(recorder->Statuses, testing::Contains("conversion"));
    recorder->Statuses.clear();
    // The same event a second time, with the recorder emptied in between, so a conversion seen now
    // would be a second one.
    m_store->OnPurchaseSuccess.Raise();
    EXPECT_THAT(recorder->Statuses, testing::Not(testing::Contains("conversion"))) << "converted once";
    screen->Dispose();
}

}  // namespace
}  // namespace Brask
