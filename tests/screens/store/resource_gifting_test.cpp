/*
 * Tests the screen for gifting resources to another player: the limit and tax shown while the
 * sliders move, the arrival time, the confirmation and the reports of refusals. A fake request
 * service answers inside the call itself, so a result can be checked on the next line. The tests
 * drive the screen through data keys and actions and read its models back. Sending takes two
 * stages: the SendResources action opens a popup, and pressing its first option makes the request.
 * Outcome and arrival time must be set before the step that asks for them, since an unset one
 * counts as a failure.
 */
#include <gmock/gmock.h>

#include "components/definitions/constants.h"
#include "components/messages/inventory.h"
#include "components/messages/players.h"
#include "foundation/binding/ui_data_key.h"
#include "foundation/time/i_time_provider.h"
#include "processors/player/item_processors.h"
#include "screens/store/resource_gifting_provider.h"
#include "screens/world/world_screens_fixture.h"
#include "services/game/inventory/capacity_service.h"
#include "support/game/alliance_requests_stand_in.h"

namespace Brask {
namespace {

// The clock stays at one moment, so the remaining time worked out by the screen and by the test
// gives the same text.
class FixedTime final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return Millis; }
    int64_t Millis = 100000;
};

/// Answers the arrival time as set, or fails it.
class GiftRequests final : public AllianceRequestsStandIn {
public:
    // The recipient is recorded before the result is decided, so failed questions count too. A
    // failure without an error callback is silent, while the answer callback is called unchecked
    // and so must be given.
    void GetGiftETA(const String& recipient, AnswerCallback<ResourceGiftETAResultData> answer,
                    RequestCallback error) override {
        Asked.push_back(recipient);
        if (!ArrivalTime) {
            if (error) error(nullptr);
            return;
        }
        auto result = Make<ResourceGiftETAResultData>();
        result->ArrivalTime = *ArrivalTime;
        answer(result);
    }
    // Flattens the gift to one string, such as "friend: ferralloy 120", with a space before each
    // item, so a test can compare recipient, items and amounts at once. Failed sends are recorded
    // as well.
    void SendGift(const String& recipient, const std::vector<Ref<ItemWithAmountData>>& gift,
                  AnswerCallback<ResourceGiftSendResultData> answer, RequestCallback error) override {
        std::string sent = recipient.Str() + ":";
        for (const auto& item : gift) sent += Format(" {0} {1}", item->Item, item->Amount).Str();
        Sent.push_back(sent);
        if (!Outcome) {
            if (error) error(nullptr);
            return;
        }
        auto result = Make<ResourceGiftSendResultData>();
        result->ResourceGiftOutcome = *Outcome;
        answer(result);
    }
    // While empty, these two make their requests fail, which is what a test gets unless it sets
    // them.
    std::optional<int64_t> ArrivalTime;
    std::optional<ResourceGiftSendResultData::ResourceGiftOutcomeEnum> Outcome;
    std::vector<String> Asked;
    std::vector<std::string> Sent;
};

/// The gifting screen of "me", who holds 800 credits and 500 ferralloy, to the alliance's limit of 1,000 at a tax of
/// a tenth.
class ResourceGifting : public WorldScreens {
protected:
    ResourceGifting() {
        m_services->Register<ITimeProvider>(m_time);
        m_services->Register<IAllianceRequestsService>(m_requests);
        // The id is that of the entity added below, whose internal data names the inventory "inv".
        // The stacks name the same inventory, and so they belong to this player.
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("me"));
        m_services->Register<ICapacityService>(Make<CapacityService>());
        // The processor is added before the player and the stacks, so it is in place when they
        // arrive.
        m_inventory = Make<ItemInventoryProcessor>(*m_services);
        m_inventory->Initialize();
        Entities()->AddProcessor(m_inventory);
        auto internal = Make<PlayerInternalUpdateData>();
        internal->Inventory = RuntimeEntityRef(EntityId("inv"));
        AddEntity("me", "", {internal, Make<PlayerSummaryData>()});
        Own("credits", 800);
        Own("ferralloy", 500);
        m_settings->MaxResourceGiftTotal = 1000;
        m_settings->ResourceGiftTax = 0.1f;
        m_settings->AllowedResourceGiftTypes = {"credits", "ferralloy"};
        auto constants = Make<EntityTemplate>("shared_constants");
        // The template shares m_settings with the fixture, so a test can change a setting and then
        // open a new screen that uses it.
        constants->AddData<AllianceSettingsConstantsData>()->AllianceSettings = m_settings;
        m_database->AddDefinition("shared_constants", constants);
    }
    // The item name serves both as the template and as the tail of the entity id, so one stack per
    // item is the limit here.
    void Own(const char* item, int64_t count) {
        auto stack = Make<ItemStackData>();
        stack->InventoryId = RuntimeEntityRef(EntityId("inv"));
        stack->Count = count;
        AddEntity(String("stack_") + item, item, {stack});
    }
    // The recipient is set before Initialize because the arrival time is asked for while the
    // screen opens. The screen also goes into m_open, which holds a reference beyond the test's
    // own.
    Ref<ResourceGiftingProvider> OpenGifting() {
        auto screen = Make<ResourceGiftingProvider>();
        screen->RecipientPlayer = "friend";
        screen->Initialize(*m_services);
        m_open.push_back(screen);
        return screen;
    }
    // Stack 0 is credits and stack 1 is ferralloy, the same order as in AllowedResourceGiftTypes.
    static Ref<ResourceStackModel> Stack(ResourceGiftingProvider& screen, int i) {
        return screen.TryGetModel<ResourceGiftingUnitModel>("AssignedResources")->Item(i).As<ResourceStackModel>();
    }
    template <class T>
    static int64_t Long(T& model, std::string_view key) {
        return model.template TryGetModel<LongModel>(key)->Get();
    }
    static ActionContextValue Context(ModelBase& model, std::string_view action) {
        return model.TryGetOwnActionContext(action)->Context();
    }
    // Sets a slider through its data key. The amount asked for need not be the amount kept, as the
    // slider cuts it to its soft maximum. On failure ASSERT_TRUE leaves just this helper, and the
    // test itself goes on.
    static void Put(ResourceGiftingProvider& screen, int stack, int amount) {
        ASSERT_TRUE(screen.HandleDataAction(*UIDataKey::CreateDataKey(Format("AssignedResources[{0}].Amounts", stack)),
                                            "Set", {Value(amount)}));
    }
    // Adds or removes one unit by an action on the stack itself, not on its Amounts. The action
    // counts as handled even when the limit allows no change.
    static void Step(ResourceGiftingProvider& screen, int stack, const char* action) {
        ASSERT_TRUE(
            screen.HandleDataAction(*UIDataKey::CreateDataKey(Format("AssignedResources[{0}]", stack)), action));
    }

    Ref<FixedTime> m_time = Make<FixedTime>();
    Ref<GiftRequests> m_requests = Make<GiftRequests>();
    Ref<ItemInventoryProcessor> m_inventory;
    Ref<AllianceSettingsData> m_settings = Make<AllianceSettingsData>();
};

TEST_F(ResourceGifting, TwoResourcesShareTheLimitAndTheTaxIsTruncatedForEach) {
    const auto screen = OpenGifting();
    const auto credits = Stack(*screen, 0), ferralloy = Stack(*screen, 1);
    auto& resources = *screen->TryGetModel<ResourceGiftingUnitModel>("AssignedResources");
    EXPECT_EQ(Context(resources, "SendResources"), ActionContextValue::Invalid) << "nothing on the sliders";
    EXPECT_EQ(Context(*ferralloy, "RemoveFromGift"), ActionContextValue::Invalid) << "nothing to take back";
    EXPECT_EQ(Long(*screen, "TaxPercent"), 10);
    // Max is what the player owns; SoftMax, checked in the rows below, also heeds what the limit
    // leaves.
    EXPECT_EQ(credits->Amounts()->Max->AsLong(), 800);
    EXPECT_EQ(ferralloy->Amounts()->Max->AsLong(), 500);

    // Each row: the amounts put on the two sliders, then what the screen shows.
    const struct {
        int Credits, Ferralloy;
        int64_t Total, Tax, AfterTax;
        // What the credits leave of the limit, but no more than the 500 owned: 1000 - 800 = 200,
        // while 7 credits leave 993, cut to 500. Ferralloy's own amount does not lower it.
        int64_t FerralloySoftMax;
        ActionContextValue AddFerralloy, Send;
        bool OverLimit;
    } cases[] = {
        {800, 0, 800, 80, 720, 200, ActionContextValue::Valid, ActionContextValue::Valid, false},
        {800, 199, 999, 99, 900, 200, ActionContextValue::Valid, ActionContextValue::Valid, false},
        {800, 200, 1000, 100, 900, 200, ActionContextValue::Invalid, ActionContextValue::Valid, false},
        {800, 500, 1000, 100, 900, 200, ActionContextValue::Invalid, ActionContextValue::Valid, false},
        {7, 0, 7, 0, 7, 500, ActionContextValue::Valid, ActionContextValue::Valid, false},
        {0, 0, 0, 0, 0, 500, ActionContextValue::Valid, ActionContextValue::Invalid, false},
    };
    // For 800 and 199 the taxes are 80 and 19.9, cut to 19, so 99 of 999 goes and 900 is left.
    // Asking for 500 beside 800 credits ends at 200, the same state as the row before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(Format("{0} and {1}", c.Credits, c.Ferralloy).Str());
        // Ferralloy is cleared first, so the previous row's amount takes no part of the limit
        // while the credits are set. It is then set last, as the slider to be cut.
        Put(*screen, 1, 0);
        Put(*screen, 0, c.Credits);
        Put(*screen, 1, c.Ferralloy);
        EXPECT_EQ(Long(*screen, "ResourceTransferTotal"), c.Total);
        EXPECT_EQ(Long(*screen, "ResourceTaxTotal"), c.Tax);
        EXPECT_EQ(Long(*screen, "ResourceAfterTaxTotal"), c.AfterTax);
        EXPECT_EQ(ferralloy->Amounts()->SoftMax->AsLong(), c.FerralloySoftMax);
        EXPECT_EQ(Context(*ferralloy, "AddToGift"), c.AddFerralloy);
        EXPECT_EQ(Context(resources, "SendResources"), c.Send);
        EXPECT_EQ(screen->TryGetModel<BoolModel>("OverSizeLimit")->AsBool(), c.OverLimit);
    }

    // A step at a time up to the limit, and no further.
    Put(*screen, 0, 800);
    // Ferralloy starts at 0, where the last row left it, so 200 presses fill the limit and the
    // last five change nothing.
    for (int i = 0; i < 205; ++i) Step(*screen, 1, "AddToGift");
    EXPECT_EQ(ferralloy->Amounts()->AsInt(), 200);
    EXPECT_EQ(Long(*screen, "ResourceTransferTotal"), 1000);
    Step(*screen, 1, "RemoveFromGift");
    EXPECT_EQ(ferralloy->Amounts()->AsInt(), 199);
    EXPECT_EQ(Context(*ferralloy, "AddToGift"), ActionContextValue::Valid);
    EXPECT_EQ(Context(*ferralloy, "RemoveFromGift"), ActionContextValue::Valid);

    // 7 at a tax of 0.15 is 1.05, of which the tax takes 1.
    m_settings->ResourceGiftTax = 0.15f;
    const auto taxed = OpenGifting();
    Put(*taxed, 0, 7);
    EXPECT_EQ(Long(*Stack(*taxed, 0), "Tax"), 1);
    EXPECT_EQ(Long(*Stack(*taxed, 0), "AfterTax"), 6);
}

TEST_F(ResourceGifting, RefilledInPlaceEachStackRangesUpToItsAssignedAmountAndHoldsIt) {
    const auto screen = OpenGifting();
    const auto credits = Stack(*screen, 0), ferralloy = Stack(*screen, 1);
    // More than the 120 assigned below, so the refill has to lower the value as well as the range.
    Put(*screen, 0, 300);
    const auto item = [](const char* name, int64_t amount) {
        auto held = Make<ItemWithAmountData>();
        held->Item = name;
        held->Amount = amount;
        return held;
    };
    // The assigned amounts replace the owned ones as the range: credits go from 800 to 120 and the
    // slider starts full. An amount of 0 keeps its stack, with an empty range.
    screen->TryGetModel<ResourceGiftingUnitModel>("AssignedResources")
        ->SetUnits({item("credits", 120), item("ferralloy", 0)});
    EXPECT_EQ(Stack(*screen, 0).Get(), credits.Get()) << "the stacks are kept, not made anew";
    EXPECT_EQ(credits->Amounts()->Max->AsLong(), 120);
    EXPECT_EQ(credits->Amounts()->SoftMax->AsLong(), 120);
    EXPECT_EQ(credits->Amounts()->AsInt(), 120);
    EXPECT_EQ(ferralloy->Amounts()->Max->AsLong(), 0);
    EXPECT_EQ(ferralloy->Amounts()->AsInt(), 0);
}

TEST_F(ResourceGifting, TheArrivalTimeIsAskedOnceAndAFailureLeavesItEmpty) {
    // 90 seconds after the fixed 100000 ms, that is at 190000.
    m_requests->ArrivalTime = m_time->Millis + 90 * 1000;
    const auto screen = OpenGifting();
    EXPECT_EQ(screen->TryGetModel<StringModel>("Eta")->AsString(),
              m_time->TimeRemainingString(TimeStamp(m_time->Millis + 90 * 1000)));
    // Without this, the comparison above would also hold if both texts were empty.
    EXPECT_FALSE(screen->TryGetModel<StringModel>("Eta")->AsString().IsNullOrEmpty());
    EXPECT_THAT(m_requests->Asked, testing::ElementsAre("friend"));
    Put(*screen, 0, 10);
    EXPECT_EQ(m_requests->Asked.size(), 1u) << "not again as the amounts change";

    // The fake now calls the error callback, so the next screen to open gets no time.
    m_requests->ArrivalTime.reset();
    const auto unknown = OpenGifting();
    EXPECT_EQ(unknown->TryGetModel<StringModel>("Eta")->AsString(), "");
}

// The player is asked first, by the recipient's name and when the gift would arrive; No sends nothing, and Yes sends
// the resources put on the sliders, each with its amount, and closes the screen at once.
TEST_F(ResourceGifting, AGiftIsAskedForByNameAndSendsOnlyWhatIsOnTheSliders) {
    AddTexts(*m_services, {{"txt_message_sendresources_confirm_body", "To {0}, arriving in {1}?"}});
    // The popup takes the name from this entity's summary. Its id is the recipient that
    // OpenGifting sets.
    auto friendSummary = Make<PlayerSummaryData>();
    friendSummary->Contents = Make<PlayerSummaryContentsData>();
    friendSummary->Contents->DisplayName = "Bren";
    AddEntity("friend", "", {friendSummary});
    m_requests->ArrivalTime = m_time->Millis + 90 * 1000;
    m_requests->Outcome = ResourceGiftSendResultData::ResourceGiftOutcomeEnum::Success;
    const auto screen = OpenGifting();
    // Read from the screen, so the popup is held to the same text that the screen shows.
    const String eta = screen->TryGetModel<StringModel>("Eta")->AsString();
    Put(*screen, 1, 120);
    // Run once before No and once before Yes. Finding one open popup the second time also shows
    // that the first answer closed its own. The presses below rely on yes being option 0 and no
    // being option 1.
    const auto ask = [&] {
        ASSERT_TRUE(screen->HandleDataAction(*UIDataKey::CreateDataKey("AssignedResources"), "SendResources"));
        ASSERT_EQ(m_popups->Open.Count(), 1);
        EXPECT_EQ(m_popups->Front().Title.Text, "txt_message_sendresources_confirm_header");
        EXPECT_EQ(m_popups->Front().Message.Text, Format("To Bren, arriving in {0}?", eta));
        EXPECT_FALSE(m_popups->Front().Message.Localize) << "the name is shown as it is";
        ASSERT_EQ(m_popups->Front().Options.size(), 2u);
        EXPECT_EQ(m_popups->Front().Options[0].ButtonText.Text, "txt_btn_yes");
        EXPECT_EQ(m_popups->Front().Options[1].ButtonText.Text, "txt_btn_no");
    };
    ask();
    m_popups->Press(1);
    EXPECT_THAT(m_requests->Sent, testing::IsEmpty()) << "No sends nothing";
    EXPECT_THAT(m_navigation->Requests, testing::IsEmpty());
    ask();
    m_popups->Press(0);
    // The request carries the recipient's id, not the name shown in the popup.
    EXPECT_THAT(m_requests->Sent, testing::ElementsAre("friend: ferralloy 120")) << "the credits left at 0 stay home";
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("global_menu_close"));
}

// Every refusal is told under one title with its own text, named after the outcome; a gift sent, or an outcome the
// client does not know, tells nothing, and a request that fails says that the gift could not be sent.
TEST_F(ResourceGifting, EachRefusalOfAGiftIsToldByItsOwnTextUnderOneTitle) {
    using enum ResourceGiftSendResultData::ResourceGiftOutcomeEnum;
    const struct {
        // What the fake answers; nullopt makes the request itself fail. A null Message means that
        // no popup may follow.
        std::optional<ResourceGiftSendResultData::ResourceGiftOutcomeEnum> Outcome;
        const char* Message;
    } cases[] = {
        {Success, nullptr},
        {InsufficientResources, "txt_err_InsufficientResources"},
        {PlayerNotInAlliance, "txt_err_PlayerNotInAlliance"},
        {TargetNotInAlliance, "txt_err_TargetNotInAlliance"},
        {CannotGiftSelf, "txt_err_CannotGiftSelf"},
        {ExceedsResourceMax, "txt_err_ExceedsResourceMax"},
        {InvalidGiftType, "txt_err_InvalidGiftType"},
        {GiftingDisabled, "txt_err_GiftingDisabled"},
        {RequirementsNotMet, "txt_err_RequirementsNotMet"},
        {static_cast<ResourceGiftSendResultData::ResourceGiftOutcomeEnum>(42), nullptr},
        {std::nullopt, "txt_err_send_resource_error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Message ? c.Message : "nothing");
        m_requests->Outcome = c.Outcome;
        // Each row gets its own screen, since Yes closes the one before. No arrival time is set in
        // this test, and an empty Eta does not hold a gift back.
        const auto screen = OpenGifting();
        Put(*screen, 0, 10);
        ASSERT_TRUE(screen->HandleDataAction(*UIDataKey::CreateDataKey("AssignedResources"), "SendResources"));
        ASSERT_EQ(m_popups->Open.Count(), 1);
        m_popups->Press(0);  // yes, send
        if (!c.Message) {
            EXPECT_EQ(m_popups->Open.Count(), 0);
            continue;
        }
        // The confirmation went when it was answered, and the fake replied within the same press,
        // so the one popup open now is the refusal.
        ASSERT_EQ(m_popups->Open.Count(), 1);
        EXPECT_EQ(m_popups->Front().Title.Text, "txt_err_SendResourcesTitle");
        EXPECT_EQ(m_popups->Front().Message.Text, c.Message);
        // Clears the refusal, so that the next row finds its confirmation alone.
        m_popups->Reset();
    }
}

}  // namespace
}  // namespace Brask
