/*
 * Turns mail entities into what the screens show and checks the result: the wrapper picks the
 * layout and the tab, the model builds a block for each part of a mail, the mailbox lists mails,
 * and the open mail lays out widgets and buttons. PushMail writes the parts to the entity store
 * and returns a wrapper, SetWrapper hands it to a model, and Field reads the outcome by its path.
 * Requests, links, popups and name lookups end in recording objects. The fixtures build on each
 * other, and definitions, texts and player data have to be in place before the SetWrapper call
 * that uses them.
 */
#include <gmock/gmock.h>

#include "components/definitions/constants.h"
#include "components/definitions/loot.h"
#include "components/definitions/presentation.h"
#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "components/messages/event_mail.h"
#include "components/messages/leaderboards.h"
#include "components/messages/mail.h"
#include "components/messages/players.h"
#include "components/messages/unit_stacks.h"
#include "contracts/ui/i_localization_service.h"
#include "core/format.h"
#include "definitions/definition_database.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "foundation/time/time_provider.h"
#include "screens/base/rarity_service.h"
#include "screens/register_types.h"
#include "screens/shared/alliance/alliance_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/social/mail_data_provider.h"
#include "screens/social/mail_entity_model.h"
#include "screens/social/selected_mail_entity_model.h"
#include "server_api/requests/i_faction_switch_requests_service.h"
#include "services/account/remote_player_info_service.h"
#include "services/commerce/local_mail_data.h"
#include "services/game/player/local_player_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/space_node_data_service.h"
#include "services/telemetry_recorder.h"
#include "support/engine_fixture.h"
#include "support/game/alliance_requests_stand_in.h"
#include "support/game/definition_packages.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "ui/binding/models/image_models.h"

namespace Brask {
namespace {

using testing::ElementsAre;

/// Keeps the requests as "read m1 1", "delete m2".
class RecordingMailRequests final : public IMailRequests {
public:
    // The requests that leave a trace share one list in the order of the calls, so comparing Sent
    // with ElementsAre checks the number and the order of the requests as well as their ids.
    void DeleteMessage(IServiceContext&, const String& id) override { Sent.push_back("delete " + id); }
    // The flag ends up in the text as 1 or 0: marking mail a as read gives "read a 1", marking it
    // unread gives "read a 0".
    void SetReadMessage(IServiceContext&, const String& id, bool read) override {
        Sent.push_back(Format("read {0} {1}", id, read ? 1 : 0));
    }
    void SetSaveMessage(IServiceContext&, const String& id, bool saved) override {
        Sent.push_back(Format("save {0} {1}", id, saved ? 1 : 0));
    }
    // Leaves no entry in Sent, so tests that compare the whole list neither see nor depend on
    // mails being reported as received.
    void SetReceivedByClient(IServiceContext&, const String&, bool) override {}
    void ClaimGifts(IServiceContext&, const String& id) override { Sent.push_back("claim " + id); }

    std::vector<String> Sent;
};

// Base fixture: real services and definitions around one model with the root key "Mail". The
// wrappers that PushMail returns share m_requests, so whatever a button or a mailbox action asks
// of the server can be read there.
class MailModel : public EngineFixture {
protected:
    // The sections layout gives one section with a left column alone and one with both columns,
    // two buttons that share the name Go, and a Sector button whose argument, Alliance.Missing,
    // names no value of the mail. The broken layout starts with a valid section and follows it
    // with one that has no left column, so a test can see how much was laid out before the error.
    static constexpr const char* Definitions = R"(
MailLayout:
  mail_layout_kept:
    title: {key: txt_mail_default_title}
    undeletable: true
    custom_image: mail_banner
  mail_layout_toast_too:
    title: {key: txt_mail_default_title}
    toast_layout: {show_as_mail: true, priority: 1}
  mail_layout_sections:
    title: {key: txt_mail_default_title}
    layout:
      - left:
          - type: Text
            additional_keys: [{key: Caption, value: txt_caption, localize: true}, {key: Plain, value: as it is}]
            additional_localized_keys: {Heading: {key: txt_mail_heading, bound_parameters: [Alliance.Name]}}
            button_behaviours:
              - {button_name: Go, button_type: GotoAlliance}
              - {button_name: Go, button_type: GenericGoto, additional_args: [Alliance.Leader]}
              - {button_name: Offer, button_type: GovernorshipOfferAccept}
          - type: Rewards
            button_behaviours: [{button_name: ClaimRewards, button_type: CollectRewards}]
      - left: [{type: Text}]
        right:
          - type: Pledge
            button_behaviours:
              - {button_name: Approve, button_type: AcceptPledgeApplication, additional_args: [Alliance.Id]}
              - {button_name: Decline, button_type: DeclinePledgeApplication, additional_args: [Alliance.Id]}
              - {button_name: Coalition, button_type: GotoCoallition}
              - {button_name: Sector, button_type: GotoSectorPrizetrack, additional_args: [Alliance.Missing]}
  mail_layout_broken:
    title: {key: txt_mail_default_title}
    layout:
      - left: [{type: Text}]
      - right: [{type: Text}, {type: Text}]
)";

    // The order of the steps counts. The screen types are registered first and the model is
    // created last, by its type name through the factory, when the services, texts, layouts and
    // mail settings are all in place.
    MailModel() {
        RegisterScreenTypes();
        RegisterStarterServices(*m_services, m_database);
        AddTexts(*m_services, {{"txt_mail_default_title", "Orders"}, {"txt_mail_heading", "From {0}"}});
        LoadPackage(*m_database, PackDefinitions(Definitions));
        m_services->Register<ITimeProvider>(Make<LocalTimeProvider>());
        m_services->Register<IUIDataProvidingService>(Make<UIDataProvidingService>());
        const auto constants = m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
        // Sets a layout but no tab, so mail of this type takes the default value of the settings'
        // Tab. The select-all test counts on that: it expects such a mail in the same list as
        // mails of type defaultMail.
        auto kept = Make<MailLayoutSettingsData>();
        kept->Layout = "mail_layout_kept";
        constants->MailSettings()->MailLayout.Set("keptMail", kept);
        // A test chooses a tab and a layout by the mail type that it pushes. The first entry
        // spells out std::tuple because the element type of the list is deduced from it; the plain
        // braces after it are converted to that type.
        for (const auto& [type, tab, layout] : {std::tuple{"reportMail", MailTab::Reports, "mail_layout_default"},
                                                {"sectionsMail", MailTab::Inbox, "mail_layout_sections"},
                                                {"brokenMail", MailTab::Inbox, "mail_layout_broken"},
                                                {"newsMail", MailTab::News, "mail_layout_default"},
                                                {"toastMail", MailTab::Toast, "mail_layout_toast_too"}}) {
            auto settings = Make<MailLayoutSettingsData>();
            settings->Layout = layout;
            settings->Tab = tab;
            constants->MailSettings()->MailLayout.Set(type, settings);
        }
        // Tests refer to the local player by the id "me". A PlayerSummaryData pushed to that
        // entity gives the player a faction or an alliance; until a test does so the player has
        // neither.
        m_services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*m_services))
            ->SetLocalPlayerId(EntityId("me"));
        m_model = ModelFactories<UIDataKey>::Create("MailEntityModel", *m_services, "Mail", UIDataKey(String("Mail")))
                      .CastTo<MailEntityModel>();
    }
    // Members are destroyed after this body has run, so the model is disposed while the services
    // it was built with still exist.
    ~MailModel() override { m_model->Dispose(); }

    // Adds the mail part to the given parts and writes them to the entity of that id. Pushing an
    // id again updates the same entity, and parts that are not sent again stay on it: a mail
    // pushed with mining data and then without still shows its Mining block. A test that needs a
    // mail free of earlier parts must therefore use a new id, which is why the loops below number
    // their mails. The default expiry is the largest time there is.
    Ref<MailEntityUIWrapper> PushMail(const String& id, const String& type, DataList extra = {}, bool read = false,
                                      bool saved = false, int64_t expiresAt = std::numeric_limits<int64_t>::max()) {
        auto mail = Make<MailData>();
        mail->MailType = type;
        mail->Read = read;
        // The same creation time for each mail, so the order in which a mailbox lists mails of one
        // tab cannot come from this value in these tests: of report and report2, the one pushed
        // later is listed first.
        mail->CreatedAt = 1000;
        mail->ExpiresAt = expiresAt;
        mail->Saved = saved;
        // The list was taken by value, so adding the mail part here leaves the caller's list as it
        // was.
        extra.push_back(mail);
        Entities()->UpdateEntityData(EntityId(id), {}, extra);
        // Follows the write so that a model already showing this mail has rebuilt itself by the
        // time the method returns. The tests read the new fields directly after a second PushMail,
        // without another SetWrapper.
        Entities()->Update();
        return Make<MailEntityUIWrapper>(*m_services, Entities()->GetEntity(EntityId(id)), m_requests);
    }
    Ref<EntityManager> Entities() const { return m_services->EntityManager(); }
    // The path is relative to the model, so "Mining.CapacityUsed" carries no "Mail" in front.
    // Nothing is returned when the path leads nowhere or to a model that holds no plain value.
    // Some tests use this to check that a field is absent; the others dereference the result and
    // need the path to exist.
    Ref<PrimitiveModel> Field(std::string_view path) const {
        return m_model->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey(path));
    }
    // Names of the blocks that the current mail brought, in the order in which the model holds
    // them.
    std::vector<String> ContentNames() const {
        std::vector<String> names;
        for (const auto& model : m_model->GetAllModels(false)) names.push_back(model->Name());
        // The first 18 models are the header's own fields, which come before the blocks. A field
        // added to or taken from the header shifts this number, and then the tests that compare
        // names or count blocks fail although the blocks are right. The model must hold at least
        // 18 models for the range to be valid.
        return {names.begin() + 18, names.end()};
    }

    Ref<RecordingMailRequests> m_requests = Make<RecordingMailRequests>();
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    // Declared after the services and the database, so this reference is released before theirs.
    Ref<MailEntityModel> m_model;
};

// A layout carried by the mail beats the one of its type, and a type without settings uses those
// of "defaultMail". The tab comes from the settings even when the mail has a layout of its own:
// the last case uses its own layout and still sits under Reports.
TEST_F(MailModel, AMailTakesItsOwnLayoutElseItsTypesElseTheDefaultsAndItsTabFromTheSettings) {
    auto& settings = m_services->GetProvider<ISharedConstantsService>()->MailSettings()->MailLayout;
    auto fallback = Make<MailLayoutSettingsData>();
    fallback->Layout = "mail_layout_kept";  // the banner tells the default settings' layout from the type's
    fallback->Tab = MailTab::News;
    settings.Set("defaultMail", fallback);
    auto own = Make<MailLayoutData>();
    own->CustomImage = "";  // named, though empty
    // A null image means that the layout names none; an empty string means that it names one that
    // is empty. HasCustomImage tells the two apart, while CustomImage returns an empty text for
    // both. The own layout sets an empty image, so the last case expects true together with "".
    const struct {
        const char* type;
        Ref<MailLayoutData> own;
        MailTab tab;
        Ref<MailLayoutData> layout;  // null: the type's or the default's, told apart by the banner
        const char* image;
    } cases[] = {{"", nullptr, MailTab::News, nullptr, "mail_banner"},
                 {"unknownMail", nullptr, MailTab::News, nullptr, "mail_banner"},
                 {"reportMail", nullptr, MailTab::Reports, nullptr, nullptr},
                 {"reportMail", own, MailTab::Reports, own, ""}};
    // Gives each case an entity of its own. On a shared id, the own layout of one case would still
    // be on the mail in the next.
    int mail = 0;
    for (const auto& each : cases) {
        const auto wrapper = PushMail(Format("m{0}", ++mail), each.type, each.own ? DataList{each.own} : DataList{});
        EXPECT_EQ(wrapper->Tab(), each.tab) << each.type;
        if (each.layout) EXPECT_EQ(wrapper->MailLayout(), each.layout) << each.type;
        EXPECT_EQ(wrapper->HasCustomImage(), each.image != nullptr) << each.type;
        EXPECT_EQ(wrapper->CustomImage(), each.image ? each.image : "") << each.type;
    }

    // With no default settings either, a mail of an unknown type has only a layout of its own, and the inbox.
    settings.Remove("defaultMail");
    // With neither its own layout nor settings to fall back on, the wrapper still answers each
    // question: the inbox as its tab, no layout, false for the flags and fixed texts for the
    // titles, while the toast's image is empty.
    const auto bare = PushMail("bare", "unknownMail");
    EXPECT_EQ(bare->Tab(), MailTab::Inbox);
    EXPECT_FALSE(bare->MailLayout());
    EXPECT_FALSE(bare->ShowInMailList());
    EXPECT_FALSE(bare->ShouldShowToast());
    EXPECT_FALSE(bare->IsUndeletable());
    const UIDataKey root(String("Mail"));
    EXPECT_THAT((std::vector<String>{bare->MailTitle(root), bare->MailSubject(root), bare->ToolTip(root),
                                     bare->ToastTitle(root), bare->ToastMessage(root), bare->ToastImage(root)}),
                ElementsAre("No Title Set", "No Subject Set", "No Tooltip Set", "No Title Set", "No Message Set", ""));
    // A layout carried by the mail needs no settings entry, so it is found even after the fallback
    // has been removed.
    EXPECT_EQ(PushMail("own", "unknownMail", {own})->MailLayout(), own);
}

TEST_F(MailModel, AMailIsListedUntilItExpiresAndItsToastLayoutSaysWhetherItIsListedAndToasted) {
    const int64_t now = m_services->GetProvider<ITimeProvider>()->NowMillis();
    // The boundary of the expiry: a mail whose expiry equals the current time is still listed, and
    // one that expired a millisecond earlier is not.
    EXPECT_TRUE(PushMail("now", "reportMail", {}, false, false, now)->ShowInMailList()) << "it expires after now";
    EXPECT_FALSE(PushMail("gone", "reportMail", {}, false, false, now - 1)->ShowInMailList());

    // All four combinations of the two flags. Being listed follows ShowAsMail and being toasted is
    // the reverse of DisableToast, and neither has an effect on the other: {false, false} gives a
    // toast without a mail in the list.
    const struct {
        bool showAsMail, disableToast, listed, toasted;
    } toasts[] = {
        {true, false, true, true}, {false, false, false, true}, {true, true, true, false}, {false, true, false, false}};
    int mail = 0;
    for (const auto& each : toasts) {
        auto layout = Make<MailLayoutData>();
        layout->ToastLayout = Make<ToastLayoutData>();
        layout->ToastLayout->ShowAsMail = each.showAsMail;
        layout->ToastLayout->DisableToast = each.disableToast;
        const auto wrapper = PushMail(Format("t{0}", ++mail), "reportMail", {layout});
        EXPECT_EQ(wrapper->ShowInMailList(), each.listed) << each.showAsMail << each.disableToast;
        EXPECT_EQ(wrapper->ShouldShowToast(), each.toasted) << each.showAsMail << each.disableToast;
    }

    // The toast's image is an image model that its key names inside the model of the mail shown.
    auto layout = Make<MailLayoutData>();
    layout->ToastLayout = Make<ToastLayoutData>();
    layout->ToastLayout->ImageDataKey = "Rewards.Banner";
    const auto wrapper = PushMail("pictured", "reportMail", {layout});
    // Builds the path Toast, Rewards, Banner by hand. The layout's key "Rewards.Banner" is
    // appended to the root that the caller passes, so the root "Toast" reaches the image and the
    // root "Mail" finds nothing and gives an empty text.
    const auto screen = Make<UIDataProviderBase>();
    screen->Add<NamedModelCollection>("Toast")->Add<NamedModelCollection>("Rewards")->Add<SimpleImageModel>(
        "Banner", "bnr_rewards");
    // Keys are resolved through this service, so the tree can be found while it is registered. It
    // is taken out again at the end of the test, before the local reference goes.
    m_services->GetProvider<IUIDataProvidingService>()->AddDataProvider(screen);
    EXPECT_EQ(wrapper->ToastImage(UIDataKey(String("Toast"))), "bnr_rewards");
    EXPECT_EQ(wrapper->ToastImage(UIDataKey(String("Mail"))), "") << "no such model in that mail";
    m_services->GetProvider<IUIDataProvidingService>()->RemoveDataProvider(screen);
}

TEST_F(MailModel, PlainMailHasTheHeaderAndTheBlocksThatEveryMailHas) {
    m_model->SetWrapper(PushMail("m1", "defaultMail", {}, false, false, 5000));
    // These blocks are built even when the mail has no part for them. NewLeader is there with an
    // empty name, so a screen bound to it finds a value instead of a missing model.
    EXPECT_THAT(ContentNames(), ElementsAre("PlayerFaction", "OpposingFaction", "NewLeader"));
    EXPECT_EQ(Field("CreationTime")->AsLong(), 1000);
    EXPECT_EQ(Field("Expiry")->AsLong(), 5000);
    EXPECT_FALSE(Field("Undeletable")->AsBool());
    EXPECT_EQ(Field("NewLeader.AllianceAndPlayerName")->AsString(), "");
    // The title is worked out by this call, from the layout's title id, which the fixture's texts
    // turn into "Orders".
    m_model->UpdateTitleAndSubject();
    EXPECT_EQ(Field("Title")->AsString(), "Orders");
}

TEST_F(MailModel, EveryChangeOfTheMailRebuildsItsBlocksButLeavesTheTitle) {
    auto mining = Make<MiningMailData>();
    mining->AmountMined = 450;
    auto fleet = Make<FleetMailData>();
    fleet->CargoCapacity = 1000;
    // The capacity used is worked out from two parts: 450 mined by a fleet that can hold 1000
    // gives 45 percent.
    m_model->SetWrapper(PushMail("m1", "defaultMail", {mining, fleet}));
    m_model->UpdateTitleAndSubject();
    const String title = Field("Title")->AsString();
    // Kept across the update to show that a rebuild disposes the old block and puts a new one
    // under the same name. Code that holds on to a block must fetch it again after the mail has
    // changed.
    const auto firstMining = m_model->GetModel("Mining");
    EXPECT_EQ(Field("Mining.CapacityUsed")->AsInt(), 45);

    // Only the mail part is sent again, now read. The mining and fleet parts stay on the entity,
    // so the rebuilt block shows 45 as before.
    PushMail("m1", "defaultMail", {}, true);
    EXPECT_TRUE(Field("Read")->AsBool());
    EXPECT_TRUE(firstMining->IsDisposed());
    EXPECT_EQ(Field("Mining.CapacityUsed")->AsInt(), 45);
    EXPECT_EQ(Field("Title")->AsString(), title);
}

TEST_F(MailModel, CargoUsedIsFullWithoutACapacityAndTruncatedOtherwise) {
    // The percentage is cut, not rounded: 999 of 1000 is 99.9 and shows 99, so a hold that is not
    // quite full does not read as full. A capacity of 0 and a mail without a fleet part have
    // nothing to divide by and show 100.
    const struct {
        int64_t mined;
        std::optional<int64_t> capacity;
        int used;
    } cases[] = {{450, 1000, 45}, {999, 1000, 99}, {450, 0, 100}, {450, std::nullopt, 100}};
    for (const auto& each : cases) {
        auto mining = Make<MiningMailData>();
        mining->AmountMined = each.mined;
        DataList extra{mining};
        if (each.capacity) {
            auto fleet = Make<FleetMailData>();
            fleet->CargoCapacity = *each.capacity;
            extra.push_back(fleet);
        }
        // The id is made from the number of parts and the expected result: 2045, 2099, 2100 and
        // 1100. It has to differ for each case, because a fleet part pushed earlier would stay on
        // the mail and give the last case a capacity.
        const String id = Format("m{0}", CountOf(extra) * 1000 + each.used);
        m_model->SetWrapper(PushMail(id, "defaultMail", extra));
        EXPECT_EQ(Field("Mining.CapacityUsed")->AsInt(), each.used) << each.mined;
    }
}

TEST_F(MailModel, ALayoutsFlagsFollowTheMailTheModelIsMovedTo) {
    m_model->SetWrapper(PushMail("kept", "keptMail"));
    EXPECT_TRUE(Field("Undeletable")->AsBool());
    EXPECT_TRUE(Field("HasCustomImage")->AsBool());
    EXPECT_EQ(Field("CustomImage")->AsString(), "mail_banner");

    // Moving the model to a mail of another layout must reset the flags as well as set them, or
    // the new mail would look undeletable because the last one was.
    m_model->SetWrapper(PushMail("plain", "defaultMail"));
    EXPECT_FALSE(Field("Undeletable")->AsBool());
    EXPECT_FALSE(Field("HasCustomImage")->AsBool());

    m_model->SetIsMarked(true);
    // Without a wrapper the header falls back to its empty values and the blocks go, including
    // those that every mail has. The mark stays, because it belongs to the row and not to the mail
    // that the row shows.
    m_model->SetWrapper(nullptr);
    EXPECT_TRUE(Field("IsEmpty")->AsBool());
    EXPECT_EQ(Field("CreationTime")->AsLong(), 0);
    EXPECT_TRUE(m_model->IsMarked());
    EXPECT_EQ(m_model->ContentModelCount(), 0);
}

TEST_F(MailModel, ASecondBlockOfOneNameIsDropped) {
    auto items = Make<ItemListMailData>();
    auto gift = Make<GiftMailData>();
    // Both parts hold a list of the same type, so one loop fills them by pointer, and comparing
    // the pointer picks the item's name. An item list and a gift both build a block named "Items",
    // which makes the clash.
    for (const auto& list : {&items->Items, &gift->Items}) {
        auto item = Make<ItemWithAmountData>();
        item->Item = list == &items->Items ? "first" : "second";
        item->Amount = 3;
        list->push_back(item);
    }
    m_model->SetWrapper(PushMail("m1", "defaultMail", {items, gift}));
    EXPECT_EQ(Field("Items.ItemList[0].Count")->AsLong(), 3);
    // The three blocks that every mail has and a single "Items".
    EXPECT_EQ(CountOf(ContentNames()), 4);
}

// Points are rounded halves to the even neighbour; points that the record left out are none, and a number past a
// long's range stops at its end rather than wrapping to a negative contribution.
TEST_F(MailModel, ContributionsRoundHalvesToEvenAndAnAbsentNumberCountsNone) {
    int mail = 0;
    // The pair 12.5 and 13.5 tells rounding to even from its neighbours: rounding halves up would
    // give 13 for the first, and cutting the fraction would give 13 for the second. 1e300 is far
    // beyond a long and has to be limited before it is converted.
    for (const auto& [points, shown] : {std::pair{12.5, int64_t{12}},
                                        {13.5, 14},
                                        {UnsetDouble, 0},
                                        {1e300, std::numeric_limits<int64_t>::max()},
                                        {-1e300, std::numeric_limits<int64_t>::min()}}) {
        // The same points go into two parts on one mail, so one pass checks the rule in both
        // blocks.
        auto withdrawn = Make<AllianceWithdrawingSupportMailData>();
        withdrawn->MovedContributionPoints = points;
        auto prize = Make<PrizetrackMailData>();
        prize->PointsEarned = points;
        m_model->SetWrapper(PushMail(Format("m{0}", ++mail), "defaultMail", {withdrawn, prize}));
        EXPECT_EQ(Field("SupportWithdrawn.Contribution")->AsLong(), shown) << points;
        EXPECT_EQ(Field("PrizeTrack.Contribution")->AsLong(), shown) << points;
    }
}

// A contribution is shown truncated toward zero, with the alliance of the mail and with the one the player left too;
// none when the record left it out, and an int's end past its range.
TEST_F(MailModel, AContributionIsTruncatedWithEachAllianceAndAnAbsentOneCountsNone) {
    int mail = 0;
    // Cutting toward zero differs from rounding at 12.9, which shows 12 and not 13, and from
    // rounding down at -3.7, which shows -3 and not -4. The values are ints here, so the limits
    // are those of 32 bits.
    for (const auto& [points, shown] : {std::pair{12.9, 12},
                                        {-3.7, -3},
                                        {UnsetDouble, 0},
                                        {1e300, std::numeric_limits<int32_t>::max()},
                                        {-1e300, std::numeric_limits<int32_t>::min()}}) {
        auto contribution = Make<ContributionMailData>();
        contribution->ContributionPoints = points;
        auto alliance = Make<AllianceMailData>();
        alliance->Name = "Kestrels";
        auto previous = Make<PreviousAllianceMailData>();
        previous->Name = "Wrens";
        m_model->SetWrapper(PushMail(Format("m{0}", ++mail), "defaultMail", {contribution, alliance, previous}));
        // The points are set on the contribution part alone. The two alliance parts carry just a
        // name, and their blocks take the contribution from that other part.
        for (const char* key : {"Contribution.Contribution", "Alliance.Contribution", "PreviousAlliance.Contribution"})
            EXPECT_EQ(Field(key)->AsInt(), shown) << key << " of " << points;
    }
}

/// A Dominion player, whose faction's capital is the sector "sec_aurelon".
class MailBlocks : public MailModel {
protected:
    // The sector defined here has a display name and no capital, so a mail that names it shows an
    // empty name for the capital. The player's faction is written to the entity "me" before a test
    // shows a mail, because the blocks look it up while they are built.
    MailBlocks() {
        LoadPackage(*m_database, PackDefinitions(R"(
SectorDefinition:
  sec_rim: {ui_display_fields: {display_name: txt_sec_rim}}
)"));
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->Faction = "Dominion";
        Entities()->UpdateEntityData(EntityId("me"), {}, {summary});
        Entities()->Update();
    }
    // Asks for any kind of model, so it answers for whole blocks as well as for single values,
    // where Field finds single values alone.
    bool Has(std::string_view path) const {
        return m_model->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey(path)) != nullptr;
    }
    // Builds any of the three parts about a lost office. The check at compile time uses NewLeader
    // where the part type has such a field and NewGovernor otherwise, so a type with neither does
    // not compile. The alliance is derived from the name, which lets a test see that both texts
    // came from the same part.
    template <class Lost>
    static Ref<Lost> LostTo(const char* name) {
        auto lost = Make<Lost>();
        if constexpr (requires { lost->NewLeader; })
            lost->NewLeader = name;
        else
            lost->NewGovernor = name;
        lost->Alliance = String(name) + "'s alliance";
        return lost;
    }
};

// Of the three mails of a successor, the planet's overwrites the sector's, which overwrites the faction's.
TEST_F(MailBlocks, TheNewLeaderIsThePlanetsSuccessorOverTheSectorsOverTheFactions) {
    // The last case lists its parts with the planet's first and the faction's last. If the order
    // within the mail decided, Ada would win there; Cy shows that the rank of the office decides.
    const struct {
        DataList parts;
        const char* name;
    } cases[] = {
        {{LostTo<LostFactionLeadershipMailData>("Ada")}, "Ada"},
        {{LostTo<LostFactionLeadershipMailData>("Ada"), LostTo<LostSectorGovernorshipMailData>("Bo")}, "Bo"},
        {{LostTo<LostPlanetGovernorshipMailData>("Cy"), LostTo<LostSectorGovernorshipMailData>("Bo"),
          LostTo<LostFactionLeadershipMailData>("Ada")},
         "Cy"},
    };
    int mail = 0;
    for (const auto& each : cases) {
        m_model->SetWrapper(PushMail(Format("m{0}", ++mail), "defaultMail", each.parts));
        EXPECT_EQ(Field("NewLeader.Name")->AsString(), each.name);
        EXPECT_EQ(Field("NewLeader.Alliance")->AsString(), String(each.name) + "'s alliance");
    }
}

// The three mails of the faction's leadership name its capital sector, with an empty id while the sector is not in
// the store; a sector that the mail names itself comes first, and one that nothing resolves is left out.
TEST_F(MailBlocks, FactionLeadershipMailsNameTheCapitalSectorAndASectorOfNoTemplateIsLeftOut) {
    // A null sectorPart sends no sector part, and a null sector expects no Sector block. The offer
    // for a faction shows which source comes first: it names sec_rim itself, so the capital of the
    // player's faction is not used. An unknown sector on a plain mail leaves the block out instead
    // of showing an empty one.
    const struct {
        const char* type;
        const char* sectorPart;
        const char* sector;
        const char* capital;
    } cases[] = {
        {"lostFactionLeadership", nullptr, "txt_sec_aurelon_name", "txt_pln_aurelon_prime_name"},
        {"gainedFactionLeadership", nullptr, "txt_sec_aurelon_name", "txt_pln_aurelon_prime_name"},
        {"governorshipOfferFaction", "sec_rim", "txt_sec_rim", ""},
        {"defaultMail", nullptr, nullptr, nullptr},
        {"defaultMail", "sec_unknown", nullptr, nullptr},
    };
    int mail = 0;
    for (const auto& each : cases) {
        DataList parts;
        if (each.sectorPart) {
            auto sector = Make<SectorMailData>();
            sector->SectorTemplate = each.sectorPart;
            parts.push_back(sector);
        }
        m_model->SetWrapper(PushMail(Format("m{0}", ++mail), each.type, parts));
        const String label = Format("{0} {1}", each.type, each.sectorPart ? each.sectorPart : "");
        ASSERT_EQ(Has("Sector"), each.sector != nullptr) << label;
        // Without the block its fields cannot be read, so the case ends once its absence has been
        // checked.
        if (!each.sector) continue;
        EXPECT_EQ(Field("Sector.DisplayData.Name")->AsString(), each.sector) << label;
        EXPECT_EQ(Field("Sector.CapitalDisplayData.Name")->AsString(), each.capital) << label;
        EXPECT_EQ(Field("Sector.Id")->AsString(), "") << label;
        EXPECT_EQ(Field("Sector.Title")->AsString(), "txt_governance_sectorgovernorrank_dom") << label;
    }
    // Puts an entity built from the capital's template into the store. The block's id is looked up
    // by template, so the mail shown after this carries "sector-7" where the earlier ones had an
    // empty id.
    Entities()->UpdateEntityData(EntityId("sector-7"), {"sec_aurelon"}, {});
    Entities()->Update();
    m_model->SetWrapper(PushMail("capital", "lostFactionLeadership"));
    EXPECT_EQ(Field("Sector.Id")->AsString(), "sector-7");
}

// What a mail names and nothing resolves: a relocation's side is left out, a faction that nobody knows leaves its
// block out, and an offer of no known template is named by its faction.
TEST_F(MailBlocks, UnresolvedNamesLeaveTheirBlocksOutOrFallBack) {
    // Covers each way a side can resolve: a known node and a known sector get a block, an unknown
    // sector gets none, and neither does the target node, which is not set at all.
    auto relocation = Make<ForcedToRelocateMailData>();
    relocation->FromSpaceNodeTemplate = "pln_aurelon_prime";
    relocation->FromSectorTemplate = "sec_gone";
    relocation->ToSectorTemplate = "sec_rim";
    auto faction = Make<FactionMailData>();
    faction->Faction = "Pirates";
    // The governed template is unknown, so the name falls back to the faction. The title does not
    // need the template: it follows from the type and the faction, here the rank of a faction
    // leader of the Dominion.
    auto offer = Make<GovernorshipOfferMailData>();
    offer->Faction = "Dominion";
    offer->GovernedEntityTemplate = "p_gone";
    offer->Type = GovernorshipTypeEnum::Faction;
    m_model->SetWrapper(PushMail("m1", "defaultMail", {relocation, faction, offer}));
    EXPECT_TRUE(Has("FromSpaceNode"));
    EXPECT_FALSE(Has("FromSector"));
    EXPECT_FALSE(Has("ToSpaceNode"));
    EXPECT_EQ(Field("ToSector.DisplayData.Name")->AsString(), "txt_sec_rim");
    EXPECT_THAT(ContentNames(), testing::Not(testing::Contains(String("Faction"))));
    EXPECT_EQ(Field("GovernorshipOffer.Name")->AsString(), "Dominion");
    EXPECT_EQ(Field("GovernorshipOffer.Title")->AsString(), "txt_governance_factionleaderrank_dom");

    auto known = Make<FactionMailData>();
    known->Faction = "Dominion";
    m_model->SetWrapper(PushMail("m2", "defaultMail", {known}));
    EXPECT_THAT(ContentNames(), testing::Contains(String("Faction")));

    // An operation and a coalition without a name of theirs keep their blocks, without what they do not name.
    for (const auto& [operationName, leader] : {std::pair{"", ""}, {"sec_rim", "Corsair"}}) {
        auto operation = Make<OperationMailData>();
        operation->Name = operationName;
        auto coalition = Make<CoalitionMailData>();
        coalition->Name = "Outer Rim";
        coalition->CoalitionLeaderName = leader;
        // The leader's name is part of the id, giving "m3" and "m3Corsair", so the two rounds
        // write to different mails.
        m_model->SetWrapper(PushMail(Format("m3{0}", leader), "defaultMail", {operation, coalition}));
        // One flag serves both blocks, because the two names are either both empty or both set in
        // a round.
        const bool named = *operationName != '\0';
        EXPECT_TRUE(Has("Operation"));
        EXPECT_EQ(Has("Operation.DisplayData"), named);
        if (named) EXPECT_EQ(Field("Operation.DisplayData.Name")->AsString(), "txt_sec_rim");
        EXPECT_EQ(Field("Coalition.Name")->AsString(), "Outer Rim");
        EXPECT_EQ(Has("Coalition.CoalitionLeader"), named);
        if (named) EXPECT_EQ(Field("Coalition.CoalitionLeader")->AsString(), "Corsair");
    }
}

// A text mail's header is the default one when it carries none, whether its texts are ids or not; a promotional mail
// made on the device carries its address, and a mail from the server none.
TEST_F(MailBlocks, AnEmptyHeaderIsTheDefaultOneAndOnlyALocalMailHasAnAddress) {
    // An empty header is replaced by the id of the default text, which has to be translated
    // whatever the mail's Localize says. A header that the mail does carry keeps the mail's own
    // flag, so "From the front" is shown as it stands.
    const struct {
        const char* header;
        bool localize;
        const char* shown;
        bool localized;
    } cases[] = {{"", false, "txt_mail_default_header", true},
                 {"", true, "txt_mail_default_header", true},
                 {"From the front", false, "From the front", false},
                 {"txt_header", true, "txt_header", true}};
    int mail = 0;
    for (const auto& each : cases) {
        auto simple = Make<SimpleMailData>();
        simple->Header = each.header;
        simple->Localize = each.localize;
        m_model->SetWrapper(PushMail(Format("m{0}", ++mail), "defaultMail", {simple}));
        // Fetched as a string model, since the test needs to know whether the text still has to be
        // translated and not just its value.
        const auto header = m_model->TryGetModel<StringModel>(*UIDataKey::CreateDataKey("Simple.Header"));
        EXPECT_EQ(header->AsString(), each.shown) << each.header;
        EXPECT_EQ(header->DoesStringRequireLocalization(), each.localized) << each.header;
    }
    EXPECT_EQ(Field("URL")->AsString(), "");
    auto local = Make<LocalMailData>();
    local->URL = "https://example.invalid/offer";
    m_model->SetWrapper(PushMail("local", "localMail", {local}));
    EXPECT_EQ(Field("URL")->AsString(), "https://example.invalid/offer");
    // Clearing the wrapper must clear the address too, or the model would keep the address of a
    // mail it no longer shows.
    m_model->SetWrapper(nullptr);
    EXPECT_EQ(Field("URL")->AsString(), "");
}

// Fixture for the list of mails with its tabs, counts and marks. The box has its own root and its
// own row models; m_model from the base class is not part of it.
class Mailbox : public MailModel {
protected:
    Mailbox() { m_box = Make<MailboxModel>(*m_services, "Mailbox"); }
    // Runs before the base destructor, so the rows are disposed while the services are alive.
    ~Mailbox() override { m_box->Dispose(); }

    // Reads the ids in the order of the rows by going from each row through its wrapper to the
    // entity. Each row must have a wrapper, which holds for a list built by SetupMailList.
    std::vector<String> Listed() const {
        std::vector<String> ids;
        for (const auto& row : m_box->MailList()->GetIndexedModels())
            ids.push_back(row.CastTo<MailEntityModel>()->Wrapper()->MailEntity()->UniqueId().Id());
        return ids;
    }
    int Count(std::string_view key) const { return m_box->TryGetModel<PrimitiveModel>(String(key))->AsInt(); }
    Ref<MailEntityModel> Row(int i) const { return m_box->MailList()->Item(i).CastTo<MailEntityModel>(); }
    // Choosing a tab takes two steps: the name is written to the model, then the list is built
    // anew for the tab that is selected. A name that is no tab ends in an Error, which the tab
    // test checks through this method.
    void Tab(const char* tab) {
        m_box->TryGetModel<PrimitiveModel>(String("SelectedTab"))->Set(Value(String(tab)));
        m_box->SetupMailList(m_mails);
    }

    Ref<MailboxModel> m_box;
    // Starts empty. Tests fill it with wrappers and pass the same list to the box again after a
    // change, since Tab rebuilds from it.
    MailboxModel::Mails m_mails;
};

TEST_F(Mailbox, AnEmptyMailboxOpensOnTheInboxAndItsActionsDoNothing) {
    m_box->SetupOpeningTab(m_mails);
    m_box->SetupMailList(m_mails);
    EXPECT_EQ(m_box->TryGetModel<PrimitiveModel>(String("SelectedTab"))->AsString(), "InboxTab");
    // With no rows, selecting all must not report everything as selected: AllSelected stays false
    // and the count stays 0. The two actions after it find nothing marked and send nothing.
    m_box->SelectAll();
    m_box->MarkSelectedRead();
    m_box->DeleteSelected();
    EXPECT_EQ(Count("NumSelected"), 0);
    EXPECT_FALSE(m_box->TryGetModel<PrimitiveModel>(String("AllSelected"))->AsBool());
    EXPECT_TRUE(m_requests->Sent.empty());
}

// With nothing unread in the inbox or the reports, the mailbox opens on the news that are unread.
TEST_F(Mailbox, UnreadNewsAloneOpenTheNewsTab) {
    // The inbox and the reports each hold a mail that has been read, so it is the unread state and
    // not the mere presence of mail that moves the opening tab on to the news.
    m_mails = {PushMail("in_read", "defaultMail", {}, true), PushMail("report_read", "reportMail", {}, true),
               PushMail("news", "newsMail")};
    m_box->SetupOpeningTab(m_mails);
    EXPECT_EQ(m_box->TryGetModel<PrimitiveModel>(String("SelectedTab"))->AsString(), "NewsTab");
    m_box->SetupMailList(m_mails);
    EXPECT_THAT(Listed(), ElementsAre("news"));
}

TEST_F(Mailbox, TabsListTheirMailsNewestFirstAndCountWhatIsUnread) {
    // Each mail covers one rule: a read one in the inbox, two unread reports, unread news, a saved
    // toast whose layout lets it be listed, and a saved mail that has expired.
    m_mails = {PushMail("in_read", "defaultMail", {}, true),
               PushMail("report", "reportMail"),
               PushMail("news", "newsMail"),
               PushMail("toast_saved", "toastMail", {}, false, true),
               PushMail("expired_saved", "defaultMail", {}, false, true, 1),
               PushMail("report2", "reportMail")};
    // The inbox has nothing unread that counts, since in_read is read and expired_saved has
    // expired. The reports do, so the box opens on them although there is unread news as well.
    m_box->SetupOpeningTab(m_mails);
    EXPECT_EQ(m_box->TryGetModel<PrimitiveModel>(String("SelectedTab"))->AsString(), "ReportsTab");
    m_box->SetupMailList(m_mails);
    EXPECT_THAT(Listed(), ElementsAre("report2", "report"));
    // The path of a row carries its position in the list as it is shown, so row 1 is the older
    // report.
    EXPECT_EQ(Row(1)->DataPath().ToString(), "Mailbox.MailList[1]");
    EXPECT_EQ(Count("UnreadInboxCount"), 0);
    EXPECT_EQ(Count("UnreadReportsCount"), 2);
    EXPECT_EQ(Count("UnreadNewsCount"), 1);
    EXPECT_EQ(Count("UnreadSavedCount"), 1) << "the saved toast, not the expired mail";
    EXPECT_EQ(Count("NumSaved"), 2) << "the expired mail still counts as saved";

    Tab("SavedTab");
    EXPECT_THAT(Listed(), ElementsAre("toast_saved"));
    Tab("InboxTab");
    // A mail that has been read stays in its tab; the expired one, although of the same type, is
    // not shown there.
    EXPECT_THAT(Listed(), ElementsAre("in_read"));
    EXPECT_THROW(Tab("Elsewhere"), Error);

    // A mail of a tab past the four is not counted as if it were one of them, read or not.
    auto strange = Make<MailLayoutSettingsData>();
    strange->Layout = "mail_layout_default";
    strange->Tab = static_cast<MailTab>(4);
    m_services->GetProvider<ISharedConstantsService>()->MailSettings()->MailLayout.Set("strangeMail", strange);
    m_mails.push_back(PushMail("strange", "strangeMail"));
    // A plain try block instead of EXPECT_THROW, because the text of the error is checked too. The
    // failure line is reached when nothing is thrown.
    try {
        m_box->UpdateNumUnread(m_mails);
        ADD_FAILURE() << "an unknown tab is counted";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Unknown MailTab for mail item");
    }
    // The same mail, now read, takes the place of the last wrapper. It causes no error because the
    // unread state is tested before the tab is looked at.
    m_mails.back() = PushMail("strange", "strangeMail", {}, true);
    EXPECT_NO_THROW(m_box->UpdateNumUnread(m_mails)) << "a read mail is not counted at all";
}

TEST_F(Mailbox, SelectAllLeavesUndeletableMailAndDeleteNeverSendsIt) {
    // Of the three mails two can be deleted, so selecting all marks two rows, and AllSelected is
    // true although the third stays unmarked. Selecting all again while that flag is true takes
    // the marks away.
    m_mails = {PushMail("a", "defaultMail"), PushMail("kept", "keptMail"), PushMail("b", "defaultMail", {}, true)};
    m_box->SetupMailList(m_mails);
    m_box->SelectAll();
    EXPECT_EQ(Count("NumSelected"), 2);
    EXPECT_TRUE(m_box->TryGetModel<PrimitiveModel>(String("AllSelected"))->AsBool());
    m_box->SelectAll();
    EXPECT_EQ(Count("NumSelected"), 0);

    // Marks the undeletable mail by hand too, which SelectAll would not do. Marking a row directly
    // leaves the box's count as it was, so UpdateNumSelected has to follow. DeleteSelected must
    // then pass over the undeletable mail.
    for (int i = 0; i < 3; ++i) Row(i)->SetIsMarked(true);
    m_box->UpdateNumSelected();
    m_box->DeleteSelected();
    // The requests follow the order of the rows, with b before a.
    EXPECT_THAT(m_requests->Sent, ElementsAre("delete b", "delete a"));

    // A rebuild clears every mark.
    m_box->SetupMailList(m_mails);
    // The recorded requests delete nothing, so the list is rebuilt from the same three mails. What
    // differs is the marks, which do not carry over to the new rows.
    EXPECT_EQ(Count("NumSelected"), 0);
    EXPECT_FALSE(Row(0)->IsMarked());
}

TEST_F(Mailbox, MarkReadReadsTheUnreadOnesUnlessAllAreRead) {
    m_mails = {PushMail("a", "defaultMail"), PushMail("b", "defaultMail", {}, true)};
    m_box->SetupMailList(m_mails);
    // One marked mail is unread and one is read. As long as any marked mail is unread, the action
    // reads the unread ones and sends nothing for the rest, so there is one request, for a.
    Row(0)->SetIsMarked(true);
    Row(1)->SetIsMarked(true);
    m_box->UpdateNumSelected();
    m_box->MarkSelectedRead();
    EXPECT_THAT(m_requests->Sent, ElementsAre("read a 1"));

    m_requests->Sent.clear();
    // The recorder changes no mail, so the test itself writes what the server would have sent
    // back. Now all the marked mails are read and the same action turns round: it marks each of
    // them unread, with the flag 0.
    PushMail("a", "defaultMail", {}, true);
    m_box->UpdateNumSelected();
    m_box->MarkSelectedRead();
    EXPECT_THAT(m_requests->Sent, ElementsAre("read b 0", "read a 0"));
}

TEST_F(MailModel, AResourceTransferShowsWhenItArrives) {
    auto transfer = Make<ResourceTransferMailData>();
    transfer->PlayerName = "Meridian";
    transfer->PlayerId = RuntimeEntityRef(EntityId("player_meridian"));
    // One and a half hours ahead, with half a second to spare. The clock moves on between this
    // line and the building of the block, and the text drops fractions of a second, so it still
    // reads 01:30:00 as long as less than 500 milliseconds pass.
    transfer->Eta = m_services->GetProvider<ITimeProvider>()->NowMillis() + 5'400'000 + 500;
    m_model->SetWrapper(PushMail("m1", "defaultMail", {transfer}));
    EXPECT_EQ(Field("ResourceMail.TransferName")->AsString(), "Meridian");
    EXPECT_EQ(Field("ResourceMail.TransferId")->AsString(), "player_meridian");
    EXPECT_EQ(Field("ResourceMail.Eta")->AsString(), "01:30:00");
}

TEST_F(MailModel, ACommanderLevelledUpWhenTheGainReachesBelowTheLevelsStart) {
    // Without a level table the current level starts at 0 XP.
    const struct {
        // The XP before the gain is compared with the start of the level, which is 0 here. With
        // 500 XP and 800 gained the start lies at -300, below the level: a level was gained, 500
        // counts for this level and nothing was there before. With 1500 and 300 the start is 1200,
        // so the whole gain counts for this level.
        int64_t xp, gained;
        bool levelledUp;
        int64_t thisLevel, minusGained;
    } cases[] = {{500, 800, true, 500, 0}, {1500, 300, false, 300, 1200}};
    for (const auto& each : cases) {
        auto commander = Make<CommanderMailData>();
        commander->CommanderProperties = Make<CommanderPropertiesData>();
        commander->CommanderProperties->Xp = each.xp;
        // The gain comes from another part of the mail than the commander's total, so both parts
        // are needed for this block.
        auto mining = Make<MiningMailData>();
        mining->XpGained = each.gained;
        m_model->SetWrapper(PushMail(Format("c{0}", each.xp), "defaultMail", {commander, mining}));
        EXPECT_EQ(Field("Commander.DidLevelUp")->AsBool(), each.levelledUp) << each.xp;
        EXPECT_EQ(Field("Commander.XpGainedThisLevel")->AsLong(), each.thisLevel) << each.xp;
        EXPECT_EQ(Field("Commander.XpMinusGained")->AsLong(), each.minusGained) << each.xp;
        // Without a level table there is no next level to name, so the description is the bare
        // number.
        EXPECT_EQ(Field("Commander.XpDescription")->AsString(), Format("{0}", each.xp));
    }
}

TEST(MailTexts, DurationsAndRanks) {
    EXPECT_EQ(MailEntityModel::DurationText(5'400'000), "01:30:00");
    // Hours go on counting past a day and are not split into days: 100 hours keep three digits.
    EXPECT_EQ(MailEntityModel::DurationText(100 * 3'600'000LL), "100:00:00");
    EXPECT_EQ(MailEntityModel::DurationText(7'199'000), "01:59:59");
    EXPECT_EQ(MailEntityModel::RankNameId(GovernorshipTypeEnum::Sector, "Insurgency"),
              "txt_governance_sectorgovernorrank_cmw");
    // The name of the faction is compared with its case. "Insurgency" gives the ending cmw, and a
    // lower-case spelling is treated like any other faction and gives dom.
    EXPECT_EQ(MailEntityModel::RankNameId(GovernorshipTypeEnum::Faction, "insurgency"),
              "txt_governance_factionleaderrank_dom");
    EXPECT_EQ(MailEntityModel::RankNameId(GovernorshipTypeEnum::Faction, "Insurgency"),
              "txt_governance_factionleaderrank_cmw");
    // An office of no type has no rank, so the result is an empty text rather than an id that no
    // text belongs to.
    EXPECT_EQ(MailEntityModel::RankNameId(GovernorshipTypeEnum::None, "Insurgency"), "");
}

/// Answers pledge reviews when the test says so.
class PledgeReviews final : public AllianceRequestsStandIn {
public:
    using Answer = AnswerCallback<CoalitionApplicationReviewResultData>;

    // Keeps both callbacks and calls neither, so the test decides when and how the review ends.
    // There is room for one review: a second call would replace the callbacks of the first.
    void ApprovePledgeApplication(const String& id, Answer callback, RequestCallback failed) override {
        Sent.push_back("approve " + id);
        Pending = {std::move(callback), std::move(failed)};
    }
    void DeclinePledgeApplication(const String& id, Answer callback, RequestCallback failed) override {
        Sent.push_back("decline " + id);
        Pending = {std::move(callback), std::move(failed)};
    }
    // Takes the callbacks out of Pending before it calls one, so a callback that sends the next
    // review does not have its entry wiped afterwards. A review must be pending, since an empty
    // callback cannot be called. The trailing underscore keeps the name apart from the type
    // Answer.
    void Answer_(AllianceOperationStatus status) {
        auto result = Make<CoalitionApplicationReviewResultData>();
        result->ApprovalResult = status;
        std::exchange(Pending, {}).first(result);
    }
    // Ends the review through the failure callback with no error details, which the code under
    // test has to accept.
    void Fail() { std::exchange(Pending, {}).second(nullptr); }

    std::vector<String> Sent;
    std::pair<Answer, RequestCallback> Pending;
};

/// The open mail on the mail screen, with the services its buttons use.
class OpenMail : public MailModel {
protected:
    // The services that the buttons use are registered before the provider is initialized with
    // them. The provider is then added to the data service, which lets keys that begin with
    // SelectedMail or Mailbox be resolved.
    OpenMail() {
        m_services->Register<IMailRequests>(m_requests);
        m_services->Register<IAllianceRequestsService>(m_reviews);
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<INavigationFlowService>(m_links);
        m_services->Register<ISharedModelService>(m_shared);
        m_shared->Initialize();
        m_provider->Initialize(*m_services);
        m_services->GetProvider<IUIDataProvidingService>()->AddDataProvider(m_provider);
    }
    // Undoes the constructor from its end: the provider leaves the data service before it is
    // disposed, and the shared models are reset last, when the provider no longer exists for their
    // users.
    ~OpenMail() override {
        m_services->GetProvider<IUIDataProvidingService>()->RemoveDataProvider(m_provider);
        m_provider->Dispose();
        m_shared->Reset();
    }

    const Ref<SelectedMailEntityModel>& Open() const { return m_provider->SelectedMail(); }
    /// With `withItems`, the mail carries an item to claim.
    void Show(const String& type, const String& id = "m1", bool withItems = true) {
        // The alliance part serves several buttons: its id is the argument of the pledge and
        // sector buttons, its name fills the translated heading, and its leader holds a link
        // instead of a name so that the button which follows a link from the mail has one to
        // follow.
        auto alliance = Make<AllianceMailData>();
        alliance->Id = RuntimeEntityRef(EntityId("a7"));
        alliance->Name = "Kestrels";
        alliance->Leader = "goto://global/transition=open_alliances_hub";
        DataList extra = {alliance};
        // A mail that already received items keeps them when it is pushed again, so a test that
        // wants none must also pass a new id.
        if (withItems) {
            auto items = Make<ItemListMailData>();
            auto item = Make<ItemWithAmountData>();
            item->Item = "crystals";
            item->Amount = 40;
            items->Items.push_back(item);
            extra.push_back(items);
        }
        // Lays the mail out at once, so an error in the layout is thrown from here.
        Open()->SetWrapper(PushMail(id, type, extra));
    }
    /// "full 2" for a full section of two widgets, "half 1 1", "buttons".
    std::vector<String> Shape() const {
        // Adds the number of widgets for each column list that a section has. A full section has
        // one such list, a half section has two, and the closing section of buttons has none,
        // which leaves the bare word.
        std::vector<String> shape;
        for (const auto& section : Open()->Contents()->GetIndexedModels()) {
            auto& box = *section.CastTo<NamedModelCollection>();
            String text = box.TryGetModel<PrimitiveModel>(String("TemplateType"))->AsString();
            for (const char* list : {"Widgets", "LeftWidgets", "RightWidgets"}) {
                if (const auto widgets = box.TryGetModel<ListModelCollection>(String(list)))
                    text = text + " " + Format("{0}", widgets->Count());
            }
            shape.push_back(text);
        }
        return shape;
    }
    // Sends the press through the provider with the full key, as a bound button would. The result
    // says that the action was taken up, not that it had an effect: buttons that do nothing also
    // return true in the tests below.
    bool Press(std::string_view widget, const char* action) {
        return m_provider->HandleDataAction(*UIDataKey::CreateDataKey(widget), action, {});
    }

    Ref<PledgeReviews> m_reviews = Make<PledgeReviews>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<RecordingNavigation> m_navigation = Make<RecordingNavigation>();
    Ref<RecordingLinks> m_links = Make<RecordingLinks>();
    // The initializers here may use m_services, since the members of a base class are built before
    // those of a derived one.
    Ref<SharedModelService> m_shared = Make<SharedModelService>(nullptr, *m_services);
    Ref<MailDataProvider> m_provider = Make<MailDataProvider>();
};

// Opening a mail and saving one are reported to telemetry; taking a mail back out of the saved ones is not.
TEST_F(OpenMail, OpeningAndSavingAMailAreReportedAndUnsavingIsNot) {
    // Started before the provider does anything, so the list of statuses holds each report of the
    // named event from the first press on.
    const auto telemetry = TelemetryRecorder::Start("message_mail");
    m_provider->PostInitialize();
    // A list of one mail is enough: its row gives the presses below the key Mailbox.MailList[0].
    m_provider->Mailbox()->SetupMailList({PushMail("m1", "defaultMail")});
    ASSERT_EQ(m_provider->Mailbox()->MailList()->Count(), 1);
    EXPECT_TRUE(Press("Mailbox.MailList[0]", "SelectMail"));
    EXPECT_THAT(telemetry->Statuses, ElementsAre("click"));
    EXPECT_TRUE(Press("Mailbox.MailList[0]", "ToggleSaveMail"));
    EXPECT_THAT(telemetry->Statuses, ElementsAre("click", "saved"));
    // Writes the saved state back, since the recorder does not change the mail. The toggle reads
    // the mail as it is now, so the second press asks for saved 0, and no further status is
    // reported.
    PushMail("m1", "defaultMail", {}, true, true);
    EXPECT_TRUE(Press("Mailbox.MailList[0]", "ToggleSaveMail"));
    // Contains and not ElementsAre, because the earlier presses on this mail may leave other
    // requests in the same list.
    EXPECT_THAT(m_requests->Sent, testing::Contains(String("save m1 0")));
    EXPECT_THAT(telemetry->Statuses, ElementsAre("click", "saved"));
}

TEST_F(OpenMail, ResultBlocksCountRanksFromOneAndTheHighestRewardIsTheHighestThreshold) {
    auto rewards = Make<ContributionRewardsMailData>();
    // Given out of order on purpose. The highest reward is the one with the largest threshold,
    // "gold" at 500, although it stands first here and not last.
    for (const auto& [points, label] : {std::pair{500, "gold"}, {100, "bronze"}, {250, "silver"}}) {
        auto reward = Make<ContributionPrizetrackDefinitionData>();
        reward->MinContributionPoint = points;
        reward->Label = label;
        rewards->Rewards.push_back(reward);
    }
    auto board = Make<FactionLeadershipMailData>();
    // Ranks are received counted from 0, so a PlayerRank of 0 is shown as 1. The scores 99.5 here
    // and 100.5 below both show 100, since a half goes to the even neighbour.
    board->TopEntries = Make<LeaderboardPlayerViewData>();
    board->TopEntries->PlayerRank = 0;
    board->TopEntries->PlayerScore = 99.5;
    auto project = Make<SpecialProjectEndedMailData>();
    project->TopEntries = Make<LeaderboardPlayerViewData>();
    project->TopEntries->PlayerScore = 100.5;
    auto sector = Make<SectorLeadershipMailData>();
    sector->TopEntries = Make<LeaderboardPlayerViewData>();
    // The entries have no order of score to fall back on: they are shown in the order received.
    // 10.5 becomes 10 and 3.5 becomes 4, each going to the even number.
    for (const auto& [player, score] : {std::pair{"wren", 10.5}, {"me", 3.5}}) {
        auto entry = Make<LeaderBoardEntryData>();
        entry->Id = player;
        entry->Score = score;
        sector->TopEntries->Entries.push_back(entry);
    }
    m_model->SetWrapper(PushMail("m1", "defaultMail", {rewards, board, project, sector}));
    std::vector<int64_t> scores;
    for (int row = 0; row < 2; ++row)
        scores.push_back(Field(Format("SectorLeadershipEvent.LeaderboardEntries[{0}].Score", row).View())->AsLong());
    EXPECT_THAT(scores, ElementsAre(10, 4)) << "in the order received, each rounded to even";

    EXPECT_EQ(Field("Rewards.HighestReward")->AsString(), "gold");
    // Reads the list of the part that was pushed and not the model. It comes back sorted, so the
    // model sorts the mail's own data in place, and code that shares the part sees the new order.
    std::vector<int32_t> order;
    for (const auto& reward : rewards->Rewards) order.push_back(reward->MinContributionPoint);
    EXPECT_THAT(order, ElementsAre(100, 250, 500));
    EXPECT_EQ(Field("FactionLeadershipEvent.Rank")->AsInt(), 1);
    EXPECT_EQ(Field("FactionLeadershipEvent.Contribution")->AsLong(), 100);
    EXPECT_EQ(Field("SpecialProjectEnded.Contribution")->AsLong(), 100);
    EXPECT_EQ(
        m_model
            ->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("FactionLeadershipEvent.LeaderboardEntries"))
            ->Count(),
        0);
}

TEST_F(OpenMail, ABattlesTotalSetsTheAlliesLossesAgainstTheAlliesStrength) {
    // Uses a single damage type, so the total strength of a side equals the number passed in and
    // the expected values can be read off directly.
    const auto strength = [](double blaster) {
        auto data = Make<FleetStrengthData>();
        data->DamageStrengths.Set(DamageType::Blaster, blaster);
        return data;
    };
    // The rally's owner: the local player, another player, or none when the battle was fought outside a rally.
    const struct {
        // The third number is what the player's own result shows as the enemy's losses. Fought one
        // against one, it is the full 300. With two allies those losses cannot be put down to the
        // player, so the result shows 0 while the battle's total still shows 300.
        int allies, playerEnemyStrength;
        const char* owner;
        bool inRally, owned;
    } battles[] = {
        {1, 300, "me", true, true}, {2, 0, "me", true, true}, {2, 0, "wren", true, false}, {1, 300, "", false, false}};
    int mail = 0;
    for (const auto& [allies, playerEnemyStrength, owner, inRally, owned] : battles) {
        auto battle = Make<BattleResultMailData>();
        battle->NumAllyPlayers = allies;
        battle->NumEnemyPlayers = 1;
        battle->FleetStrengthLost = strength(10);
        battle->AlliedStrengthLost = strength(40);
        battle->EnemyStrengthLost = strength(300);
        // An empty text stands for no owner and becomes the empty id, which means that the battle
        // was not part of a rally. Any other id does mean a rally, and it is the player's own if
        // it equals the local player's id.
        battle->RallyOwnerPlayerId = RuntimeEntityRef(*owner ? EntityId(owner) : EntityId::Empty);
        battle->AllyContributionMvpAmount = 12.4;
        battle->AllyStrengthMvpAmount = strength(50);
        battle->EnemyContributionMvpAmount = 8;
        battle->EnemyStrengthMvpAmount = strength(70);
        // A unit's loss is its current number minus its initial one: 7 - 10 gives -3, so losses
        // are shown as negative counts.
        auto unit = Make<ItemWithInitialAndCurrentData>();
        unit->Item = "ship_dominion_starfighter";
        unit->Initial = 10;
        unit->Current = 7;
        battle->PlayerUnits.push_back(unit);
        m_model->SetWrapper(PushMail(Format("b{0}", ++mail), "defaultMail", {battle}));
        EXPECT_EQ(Field("BattleMail.Is1v1")->AsBool(), allies == 1);
        EXPECT_EQ(Field("BattleMail.PlayerResult.Ally.FleetStrength")->AsLong(), 10);
        EXPECT_EQ(Field("BattleMail.PlayerResult.Enemy.FleetStrength")->AsLong(), playerEnemyStrength);
        EXPECT_EQ(Field("BattleMail.TotalResult.Ally.FleetStrength")->AsLong(), 40);
        EXPECT_EQ(Field("BattleMail.TotalResult.Enemy.FleetStrength")->AsLong(), 300);
        EXPECT_FLOAT_EQ(Field("BattleMail.PlayerResult.List[0].Ally.Count")->AsFloat(), -3) << "10 went, 7 came back";
        EXPECT_EQ(Field("BattleMail.IsInRally")->AsBool(), inRally) << owner;
        EXPECT_EQ(Field("BattleMail.IsPlayerOwned")->AsBool(), owned) << owner;
        // The local player here has no faction, so not the first one.
        EXPECT_EQ(Field("BattleMail.Image")->AsString(), "bnr_Defeat_cmw");
    }
    // Each side's best player, by contribution and by strength, with what they did.
    const std::pair<const char*, int64_t> mvps[] = {{"BattleMail.AlliedContributionMvpAmount", 12},
                                                    {"BattleMail.AlliedStrengthMvpAmount", 50},
                                                    {"BattleMail.EnemyContributionMvpAmount", 8},
                                                    {"BattleMail.EnemyStrengthMvpAmount", 70}};
    // The contribution of 12.4 is shown as 12, and each strength is the total over the damage
    // types, here the one that is set.
    for (const auto& [key, amount] : mvps) EXPECT_EQ(Field(key)->AsLong(), amount) << key;
    // The subject in the mail list tells a win from a loss.
    EXPECT_EQ(Field("BattleMail.Outcome")->AsString(), "txt_mail_battle_lost");
    // The battles above leave Won at its default and count as lost, so a mail that sets it is
    // needed for the other text.
    auto won = Make<BattleResultMailData>();
    won->Won = true;
    m_model->SetWrapper(PushMail("won", "defaultMail", {won}));
    EXPECT_EQ(Field("BattleMail.Outcome")->AsString(), "txt_mail_battle_won");
}

/// Holds the summary requests until the test answers them with the player's id as the name.
class LateNames final : public IRemotePlayerInfoService {
public:
    // Keeps the callback together with the id and does not call it, so a model shows its state
    // before the names arrive until AnswerAll runs.
    void RequestSummary(const String& id, SummaryCallback callback) override { Pending.emplace_back(id, callback); }
    // This lookup and the three after it call nothing back, so a caller that waits for one of them
    // waits for good.
    void GetBraskIdsFromPersonaIds(const std::vector<String>&, PlayersCallback) override {}
    void GetBraskIdsByPersonaIds(const std::vector<String>&, PlayersByPersonaCallback) override {}
    void RequestMetricsSummary(const String&, MetricsCallback) override {}
    void RequestPersonaIdFromPlayerId(const String&, Delegate<void(const String&)>) override {}
    // Empties Pending before the first callback runs. A request made from inside a callback then
    // waits for the next AnswerAll, and it does not change the list that the loop is walking
    // through.
    void AnswerAll() {
        for (auto& [id, callback] : std::exchange(Pending, {})) {
            auto summary = Make<PlayerSummaryContentsData>();
            summary->DisplayName = "name of " + id;
            callback(id, summary);
        }
    }

    std::vector<std::pair<String, SummaryCallback>> Pending;
};

TEST_F(OpenMail, ALeaderboardBodyWaitsForItsNamesAndALateAnswerStaysWithItsOwnMail) {
    const auto names = m_services->Register<IRemotePlayerInfoService>(Make<LateNames>());
    // The text uses two of its values: place 3 is the leader and place 8 the board.
    AddTexts(*m_services, {{"txt_sle_mail_resolution_body", "{3} leads. {8}"}});
    // Scores start at 10.5 and fall by one for each entry, so in the finished text each line can
    // be matched to its entry even when a player appears twice.
    const auto board = [](std::vector<const char*> players) {
        auto mail = Make<SectorLeadershipMailData>();
        mail->TopEntries = Make<LeaderboardPlayerViewData>();
        double score = 10.5;
        for (const char* player : players) {
            auto entry = Make<LeaderBoardEntryData>();
            entry->Id = player;
            entry->Score = score--;
            mail->TopEntries->Entries.push_back(entry);
        }
        return mail;
    };
    // A model of its own with the root "Row", used as a row that moves from mail to mail. The
    // fixture does not know of it, so the test disposes it at the end.
    const auto model = Make<MailEntityModel>(*m_services, "Row", UIDataKey(String("Row")));
    const auto body = [&] {
        return model->TryGetModel<PrimitiveModel>(*UIDataKey::CreateDataKey("Simple.Body"))->AsString();
    };
    // Three entries but two players. Until their names are known the body shows a fixed waiting
    // text instead of a board with gaps.
    model->SetWrapper(PushMail("s1", "sleResolution", {board({"ann", "bob", "ann"})}));
    EXPECT_EQ(body(), "Building sector leadership event resolution mail...");
    const auto first = model->TryGetModel<StringModel>(*UIDataKey::CreateDataKey("Simple.Body"));
    // A player listed twice is named once; the body is complete once each player has a name.
    names->AnswerAll();
    // The leader is the first entry, ann. The board keeps all three lines in the order received,
    // and the scores are printed with their fraction here, not rounded.
    EXPECT_EQ(body(), "name of ann leads. name of ann: 10.5\nname of bob: 9.5\nname of ann: 8.5\n");

    // The row moves on to another mail before the names of the first arrive.
    model->SetWrapper(PushMail("s2", "sleResolution", {board({"cat"})}));
    auto simple = Make<SimpleMailData>();
    simple->Body = "the server's own text";
    // The request for cat is still open when the row moves on. Its answer arrives afterwards and
    // must not overwrite this mail's text. The check below shows how that is kept apart: each mail
    // gets a body model of its own, so a late answer cannot reach the new one.
    model->SetWrapper(PushMail("m9", "defaultMail", {simple}));
    names->AnswerAll();
    EXPECT_EQ(body(), "the server's own text");
    EXPECT_NE(first, model->TryGetModel<StringModel>(*UIDataKey::CreateDataKey("Simple.Body")));

    // A special project's end lists its board likewise, in its own place, once the names come.
    AddTexts(*m_services, {{"txt_mail_specialprojects_sector_ended_body", "#{2} of {3}: {5}"}});
    // This body is shown at once with the rank and the size, and just the place of the board stays
    // empty until the names come. Rank 0 is printed as #1.
    auto ended = Make<SpecialProjectEndedMailData>();
    ended->TopEntries = board({"dan"})->TopEntries;
    ended->TopEntries->PlayerRank = 0;
    ended->TopEntries->LeaderboardSize = 4;
    model->SetWrapper(PushMail("e1", "specialProjectEndedSector", {ended}));
    EXPECT_EQ(body(), "#1 of 4: ");
    names->AnswerAll();
    EXPECT_EQ(body(), "#1 of 4: name of dan: 10.5\n");
    model->Dispose();
}

// A leadership event's result passes each of its values in its own place: the faction, the title, the sector and its
// leader, the perks, the player's contribution, rank and the board's size, the board, the top prize and the prizes.
TEST_F(OpenMail, LeadershipResultsPassEachValueInItsPlace) {
    const auto names = m_services->Register<IRemotePlayerInfoService>(Make<LateNames>());
    LoadPackage(*m_database, PackDefinitions(R"(
SectorDefinition:
  sec_rim: {ui_display_fields: {display_name: txt_sec_rim}}
)"));
    auto summary = Make<PlayerSummaryData>();
    summary->Contents = Make<PlayerSummaryContentsData>();
    summary->Contents->Faction = "Dominion";
    Entities()->UpdateEntityData(EntityId("me"), {}, {summary});
    Entities()->Update();
    // The bars between the places make an empty or shifted value visible. The sector's text has
    // one place more than the faction's, the name of the sector at place 2, so the values after it
    // sit one place later.
    AddTexts(*m_services, {{"txt_sle_mail_resolution_body", "{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}|{8}|{9}|{10}"},
                           {"txt_fle_resolution_body", "{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}|{8}|{9}"},
                           {"txt_sec_rim", "Rim"},
                           {"txt_gold", "Gold"}});
    // Each value gives a different number in the text: the score 3.5 becomes 4, rank 1 becomes 2
    // and the size stays 7, so two swapped values would be noticed.
    const auto view = [] {
        auto board = Make<LeaderboardPlayerViewData>();
        board->PlayerScore = 3.5;
        board->PlayerRank = 1;
        board->LeaderboardSize = 7;
        auto entry = Make<LeaderBoardEntryData>();
        entry->Id = "ann";
        entry->Score = 10.5;
        board->Entries.push_back(entry);
        return board;
    };
    // The prize has a label and no reward, so its line in the list ends after the colon, "Gold: ",
    // while the top prize is the label alone.
    auto prize = Make<ContributionPrizetrackDefinitionData>();
    prize->MinContributionPoint = 1;
    prize->Label = "txt_gold";
    auto rewards = Make<ContributionRewardsMailData>();
    rewards->Rewards = {prize};
    auto sle = Make<SectorLeadershipMailData>();
    sle->TopEntries = view();
    auto place = Make<SectorMailData>();
    place->SectorTemplate = "sec_rim";
    auto fle = Make<FactionLeadershipMailData>();
    fle->TopEntries = view();
    const auto body = [&] { return Field("Simple.Body")->AsString().Str(); };
    std::vector<std::string> bodies;
    m_model->SetWrapper(PushMail("s1", "sleResolution", {sle, place, rewards}));
    names->AnswerAll();
    bodies.push_back(body());
    // No sector part this time. The perks come from the capital of the player's faction, which is
    // why the Dominion summary is pushed before the mails.
    m_model->SetWrapper(PushMail("f1", "fleResolution", {fle, rewards}));
    names->AnswerAll();
    bodies.push_back(body());
    // No perks for the sector defined here; the faction's capital sector brings its leader's, for the leader and for
    // the alliance, each buff by its display.
    EXPECT_EQ(bodies, (std::vector<std::string>{
                          "txt_faction_dominion_name|txt_title_prefect|Rim|name of ann||4|2|7|name of ann: 10.5\n|Gold|"
                          "Gold: \n",
                          "txt_faction_dominion_name|txt_title_regent|name of ann|txt_buff_governance_personal:\n"
                          "txt_skill_stat_speed - txt_skill_value_15 \ntxt_skill_stat_hull - txt_skill_value_10 \n"
                          "txt_buff_governance_members:\ntxt_skill_stat_speed - txt_skill_value_5 \n|4|2|7|"
                          "name of ann: 10.5\n|Gold|Gold: \n"}));
}

// The bodies of the special projects and the prizes of the events: what each kind of mail passes to its text.
TEST_F(OpenMail, ClientWrittenBodiesPassEachKindsValuesAndListThePrizesFromTheLowest) {
    // The names are not answered in this test. Its boards have no entries, so none are needed for
    // the texts.
    m_services->Register<IRemotePlayerInfoService>(Make<LateNames>());
    LoadPackage(*m_database, PackDefinitions(R"(
SectorDefinition:
  sec_rim: {ui_display_fields: {display_name: txt_sec_rim}}
SpaceNodeDefinition:
  pln_vesk: {ui_display_fields: {display_name: txt_pln_vesk}}
)"));
    AddTexts(*m_services, {{"txt_mail_specialprojects_faction_completed_body_v2", "{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}"},
                           {"txt_mail_specialprojects_planet_completed_body_v2", "{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}"},
                           {"txt_mail_specialprojects_sector_completed_body_v2", "{0}|{1}|{2}|{3}|{4}|{5}|{6}"},
                           {"txt_mail_specialprojects_sector_ended_body", "{0}: {1}, #{2} of {3} [{6}] [{7}]"},
                           {"txt_mail_specialprojects_planet_ended_body", "planet {0}: {1}"},
                           {"txt_fle_resolution_body", "top {8}; {9}"},
                           {"txt_bronze", "Bronze"},
                           {"txt_sec_rim", "Rim"},
                           {"txt_pln_vesk", "Vesk"},
                           {"txt_silver", "Silver"},
                           {"txt_none", "None"},
                           {"txt_credits_name", "Credits"},
                           {"txt_polymerite_name", "Polymerite"}});
    const auto completion = [] {
        // The times are in milliseconds: 7,200,000 allotted reads 02:00:00 and 5,400,000 taken
        // reads 01:30:00. The score of 99.5 becomes 100.
        auto data = Make<SpecialProjectCompletionMailData>();
        data->PlayerScore = 99.5;
        data->NumParticipants = 4;
        data->AllottedTime = 7'200'000;
        data->CompletionTime = 5'400'000;
        return data;
    };
    const auto project = [] {
        auto data = Make<SpecialProjectMailData>();
        data->Name = "sp_unknown";  // no definition: the name itself
        data->SpecialProjectPoints = 500;
        return data;
    };
    const auto granted = [] {
        auto data = Make<PrizetrackMailData>();
        // Names a reward definition. The body lists what it contains, here "Credits: 1500", with
        // the amount after the name, whereas the prize list of an event puts the amount first.
        data->RewardGranted = "reward_sle_tier_1";
        return data;
    };
    const auto planet = [] {
        auto data = Make<SpaceNodeMailData>();
        data->SpaceNodeTemplate = "pln_vesk";
        return data;
    };
    const auto sector = [] {
        auto data = Make<SectorMailData>();
        data->SectorTemplate = "sec_rim";
        return data;
    };
    const auto ended = [] {
        auto data = Make<SpecialProjectEndedMailData>();
        data->TopEntries = Make<LeaderboardPlayerViewData>();
        // In the expected text the score is 12, rank 2 is printed as #3 and the board has 9
        // places.
        data->TopEntries->PlayerScore = 12;
        data->TopEntries->PlayerRank = 2;
        data->TopEntries->LeaderboardSize = 9;
        return data;
    };
    const auto prizes = [](std::vector<std::pair<int, const char*>> tiers) {
        auto data = Make<ContributionRewardsMailData>();
        for (const auto& [points, tier] : tiers) {
            auto reward = Make<ContributionPrizetrackDefinitionData>();
            reward->MinContributionPoint = points;
            // The label follows from the threshold, so a tier of 500 is Silver and one of 100 is
            // Bronze.
            reward->Label = points > 100 ? "txt_silver" : "txt_bronze";
            reward->Reward = tier;
            data->Rewards.push_back(reward);
        }
        return data;
    };
    // Some cases show what an absent part does. An ended project without its result keeps the
    // waiting text. For a faction event, a prize part with an empty list prints "None" in both
    // places, while no prize part at all leaves them empty. With two tiers given from high to low,
    // the top is Silver and the list still starts with Bronze.
    const struct {
        const char* type;
        DataList parts;
        const char* body;
    } mails[] = {
        // The name, the time allotted and taken, the participants, the faction or the object, the rewards (none
        // here), the player's contribution and the project's points, each in its place.
        {"specialProjectCompletedFaction",
         {completion(), project()},
         "sp_unknown|02:00:00|01:30:00|4|txt_faction_none_name||100|500"},
        {"specialProjectCompletedFaction",
         {completion(), project(), granted()},
         "sp_unknown|02:00:00|01:30:00|4|txt_faction_none_name|Credits: 1500\n|100|500"},
        {"specialProjectCompletedPlanet",
         {completion(), project(), planet()},
         "sp_unknown|02:00:00|01:30:00|4|Vesk||100|500"},
        {"specialProjectCompletedSector",
         {completion(), project(), sector()},
         "sp_unknown|02:00:00|01:30:00|4|Rim||100"},
        {"specialProjectEndedSector", {ended(), project()}, "sp_unknown: 12, #3 of 9 [] []"},
        {"specialProjectEndedSector", {project()}, "Building special project ended mail..."},
        {"specialProjectEndedPlanet", {ended(), project()}, "planet sp_unknown: 12"},
        {"fleResolution", {prizes({})}, "top None; None\n"},
        {"fleResolution",
         {prizes({{500, "reward_sle_tier_2"}, {100, "reward_sle_tier_1"}})},
         "top Silver; Bronze: 1500 Credits\nSilver: 3000 Credits, 500 Polymerite\n"},
        {"fleResolution", {}, "top ; "},
    };
    int mail = 0;
    for (const auto& each : mails) {
        // Each mail gets a new id, so that a part of one case, such as the reward granted, does
        // not show up in the next.
        m_model->SetWrapper(PushMail(Format("c{0}", ++mail), each.type, each.parts));
        EXPECT_EQ(Field("Simple.Body")->AsString(), each.body) << each.type << " " << mail;
    }
}

// The prizes that depend on the player's progress are worked out with the values that the mail brought: the prize
// track's reward, each contribution tier in its list, and the prize lines of the body that the client writes.
TEST_F(OpenMail, DynamicPrizesAreWorkedOutWithTheValuesTheMailCached) {
    // Turns the value that a mail cached for a rule into an amount. From the two mails below: 0.5
    // gives 500 credits and 0.25 gives 250.
    m_services->Register<IDynamicAmountService>(Make<CachedValueRewards>());
    AddTexts(*m_services,
             {{"txt_fle_resolution_body", "top {8}; {9}"}, {"txt_bronze", "Bronze"}, {"txt_credits_name", "Credits"}});
    // A reward without fixed contents: it has just the rule "growth", so any credits in the result
    // must come from the value that the mail brought.
    auto grown = Make<EntityTemplate>("reward_grown");
    auto rule = Make<DynamicRuleRewardsData>();
    rule->Rule = "growth";
    grown->AddData<RewardDefinitionData>()->DynamicRewards = {rule};
    m_database->AddDefinition("reward_grown", grown);

    auto prize = Make<PrizetrackMailData>();
    prize->RewardGranted = "reward_grown";
    prize->CachedDynamicRules.Set("growth", 0.5f);
    m_model->SetWrapper(PushMail("p1", "defaultMail", {prize}));
    EXPECT_EQ(Field("PrizeTrack.Rewards")->AsString(), "Credits: 500\n");

    auto tiers = Make<ContributionRewardsMailData>();
    auto tier = Make<ContributionPrizetrackDefinitionData>();
    tier->MinContributionPoint = 100;
    tier->Label = "txt_bronze";
    tier->Reward = "reward_grown";
    tiers->Rewards = {tier};
    // Another value than the first mail's for the same reward and rule. The 250 in the body shows
    // that each mail is worked out with its own cached value and not with one left from the mail
    // before.
    tiers->CachedDynamicRules.Set("growth", 0.25f);
    m_model->SetWrapper(PushMail("c1", "fleResolution", {tiers}));
    EXPECT_EQ(Field("Simple.Body")->AsString(), "top Bronze; Bronze: 250 Credits\n");
    const auto items = m_model->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("Rewards.List[0].ItemList"));
    ASSERT_TRUE(items);
    EXPECT_EQ(items->Count(), 1) << "the credits of the rule";
}

// A project is named in its mail by the flavour of the player's faction, "Dominion" or any other; a project without a
// flavour for that faction is named by its template.
TEST_F(OpenMail, AProjectIsNamedByTheFlavourOfThePlayersFaction) {
    LoadPackage(*m_database, PackDefinitions(R"(
SpecialProjectFlavourDefinition:
  flv_dominion: {ui_display_fields: {display_name: txt_flv_dominion}}
  flv_insurgency: {ui_display_fields: {display_name: txt_flv_insurgency}}
SpecialProjectDefinition:
  sp_flavoured: {dominion_flavour: flv_dominion, commonwealth_flavour: flv_insurgency}
  sp_dominion_only: {dominion_flavour: flv_dominion}
)"));
    AddTexts(*m_services, {{"txt_mail_specialprojects_sector_completed_body_v2", "{0}"},
                           {"txt_flv_dominion", "Iron Vigil"},
                           {"txt_flv_insurgency", "Free Skies"}});
    // The faction "None" takes the same flavour as the Insurgency, since anything but "Dominion"
    // uses the second one. In the last case that second flavour is missing; the name is then the
    // template's id and not the Dominion's flavour.
    const struct {
        const char* faction;
        const char* project;
        const char* name;
    } cases[] = {
        {"Dominion", "sp_flavoured", "Iron Vigil"},
        {"Insurgency", "sp_flavoured", "Free Skies"},
        {"None", "sp_flavoured", "Free Skies"},
        {"Dominion", "sp_dominion_only", "Iron Vigil"},
        {"Insurgency", "sp_dominion_only", "sp_dominion_only"},
    };
    int mail = 0;
    for (const auto& each : cases) {
        // The faction is written before the mail is shown, because the name is chosen while the
        // body is built.
        auto player = Make<PlayerSummaryData>();
        player->Contents = Make<PlayerSummaryContentsData>();
        player->Contents->Faction = each.faction;
        Entities()->UpdateEntityData(EntityId("me"), {}, {player});
        Entities()->Update();
        auto project = Make<SpecialProjectMailData>();
        project->Name = each.project;
        m_model->SetWrapper(PushMail(Format("p{0}", ++mail), "specialProjectCompletedSector",
                                     {Make<SpecialProjectCompletionMailData>(), project}));
        EXPECT_EQ(Field("Simple.Body")->AsString(), each.name) << each.faction << " " << each.project;
    }
}

// A sector event's body lists the perks of the sector's leadership, each list under its heading and an empty one left
// out.
TEST_F(OpenMail, ASectorEventsBodyListsTheLeadershipsPerksUnderTheirHeadings) {
    // The yield buff stands in both lists, so it has to be printed under both headings. The speed
    // buff is for members of the alliance alone and appears just once.
    LoadPackage(*m_database, PackDefinitions(R"(
SectorDefinition:
  sec_perks:
    leadership_buff_sets: [gbs_perks]
    ui_display_fields: {display_name: txt_sec_perks}
GovernanceBuffSet:
  gbs_perks:
    buffs: [buff_perk_yield]
    buffs_for_alliance_members: [buff_perk_yield, buff_perk_speed]
BuffDefinition:
  buff_perk_yield:
    ui_display_fields: {display_name: txt_perk_yield, description: txt_perk_yield_desc}
  buff_perk_speed:
    ui_display_fields: {display_name: txt_perk_speed, description: txt_perk_speed_desc}
)"));
    AddTexts(*m_services, {{"txt_sle_mail_resolution_body", "{2}|{4}"},
                           {"txt_sec_perks", "Perkland"},
                           {"txt_buff_governance_personal", "Yours"},
                           {"txt_buff_governance_members", "Your alliance's"},
                           {"txt_perk_yield", "Yield"},
                           {"txt_perk_yield_desc", "more ore"},
                           {"txt_perk_speed", "Speed"},
                           {"txt_perk_speed_desc", "faster fleets"}});
    auto sector = Make<SectorMailData>();
    sector->SectorTemplate = "sec_perks";
    m_model->SetWrapper(PushMail("sle", "sleResolution", {sector}));
    // Place 2 is the sector's name and place 4 the perks. Each perk is its name, a dash and its
    // description, followed by a space before the line break.
    EXPECT_EQ(Field("Simple.Body")->AsString(),
              "Perkland|Yours:\nYield - more ore \nYour alliance's:\nYield - more ore \nSpeed - faster fleets \n");
}

// The body that the client writes for a faction event counts the player's points to the nearest whole number, and
// none when the record left them out.
TEST_F(OpenMail, AnEventBodysPointsAreRoundedAndAbsentPointsAreNone) {
    AddTexts(*m_services, {{"txt_fle_resolution_body", "{4} points"}});
    int mail = 0;
    // 12.5 and 13.5 show that a half goes to the even neighbour, as in the contribution blocks.
    for (const auto& [score, shown] : {std::pair{12.5, "12 points"}, {13.5, "14 points"}, {UnsetDouble, "0 points"}}) {
        auto board = Make<FactionLeadershipMailData>();
        board->TopEntries = Make<LeaderboardPlayerViewData>();
        board->TopEntries->PlayerScore = score;
        m_model->SetWrapper(PushMail(Format("f{0}", ++mail), "fleResolution", {board}));
        EXPECT_EQ(Field("Simple.Body")->AsString(), shown) << score;
    }
}

// A fleet's miners are those that mine, whatever they carry; its haulers those of the cargo class that carry and do
// not mine, not the combat ships that carry their loot; a stack of a unit that no definition names counts nowhere.
TEST_F(OpenMail, AFleetCountsItsMinersItsHaulersAndTheShipsThatADefinitionNames) {
    auto fleet = Make<FleetMailData>();
    fleet->CargoCapacity = 9000;
    // Worked out: 3 + 2 + 1 + 4 ships make 10, and the 5 of the unknown unit are left out. Mining
    // ships are the 2 miners and the flagship, 3 in all, and cargo ships are the 4 haulers.
    for (const auto& [unit, count] : {std::pair{"ship_dominion_starfighter", 3},
                                      {"ship_dominion_miner", 2},
                                      {"ship_dominion_flagship", 1},
                                      {"ship_dominion_cargo", 4},
                                      {"ship_gone", 5}}) {
        auto stack = Make<UnitStackData>();
        stack->Type = unit;
        stack->ActiveCount = count;
        fleet->Stacks.push_back(stack);
    }
    m_model->SetWrapper(PushMail("fleet", "defaultMail", {fleet}));
    EXPECT_EQ(Field("Fleet.ShipCount")->AsInt(), 10);
    EXPECT_EQ(Field("Fleet.MiningShips")->AsInt(), 3) << "the miners and the flagship, which mines";
    EXPECT_EQ(Field("Fleet.CargoShips")->AsInt(), 4) << "the haulers, not the starfighters";
    EXPECT_EQ(Field("Fleet.Capacity")->AsLong(), 9000);
}

// A battle's matchup lists the capital ships, the starfighters and the bombers in that order, each class that either
// side lost ships of: a side's ships from its smallest loss to its largest, their number as a loss, and the class's
// share of the side's strength.
TEST_F(OpenMail, AMatchupListsTheShownClassesInOrderWithEachSidesShipsFromTheSmallestLoss) {
    const auto losses = [](std::initializer_list<std::pair<const char*, int64_t>> items) {
        std::vector<Ref<ItemWithAmountData>> list;
        for (const auto& [item, amount] : items) {
            auto each = Make<ItemWithAmountData>();
            each->Item = item;
            each->Amount = amount;
            list.push_back(each);
        }
        return list;
    };
    // The two damage types lead to the shares below. The player lost 30 + 10 = 40, which gives the
    // starfighters 30/40 = 0.75 and the bombers 10/40 = 0.25; the enemy's 50 are all torpedo,
    // which gives its bombers 1.
    const auto strength = [](double blaster, double torpedo) {
        auto data = Make<FleetStrengthData>();
        data->DamageStrengths.Set(DamageType::Blaster, blaster);
        data->DamageStrengths.Set(DamageType::Torpedo, torpedo);
        return data;
    };
    auto battle = Make<PVEBattleResultMailData>();
    // The player's starfighters add up to 5 + 2 = 7, and the smaller loss is named first although
    // it is listed second here. The 3 miners belong to a class that the matchup does not show.
    battle->PlayerLosses = losses({{"ship_dominion_starfighter", 5},
                                   {"ship_insurgent_starfighter", 2},
                                   {"ship_dominion_miner", 3},
                                   {"ship_gone", 1}});
    battle->EnemyLosses = losses({{"ship_insurgent_bomber", 4}, {"ship_insurgent_capitalship", 1}});
    battle->PlayerStrengthLost = strength(30, 10);
    battle->EnemyStrengthLost = strength(0, 50);
    m_model->SetWrapper(PushMail("battle", "defaultMail", {battle}));

    const auto& loc = *m_services->GetProvider<ILocalizationService>();
    // Builds the expected text from the same name id and translation as the model, so the test
    // does not depend on the wording.
    const auto name = [&](const char* ship) { return loc.Translate(Format("txt_{0}_name", ship)); };
    // In each row the empty flag goes with the missing ship names and not with the numbers: the
    // first side counts one unnamed loss, and the player's bombers have a share of 0.25, and both
    // are still marked as empty.
    const struct {
        const char* side;
        String ships;
        float count, ratio;
        bool empty;
    } rows[] = {
        // The ship that no definition names has the class of a unit of no class, and counts there unnamed.
        {"List[0].Ally", "", -1, 0, true},
        {"List[0].Enemy", name("ship_insurgent_capitalship"), -1, 0, false},
        {"List[1].Ally", name("ship_insurgent_starfighter") + "\n" + name("ship_dominion_starfighter"), -7, 0.75f,
         false},
        {"List[1].Enemy", "", 0, 0, true},
        {"List[2].Ally", "", 0, 0.25f, true},
        {"List[2].Enemy", name("ship_insurgent_bomber"), -4, 1, false},
    };
    for (const auto& row : rows) {
        const String path = Format("BattleMail.PlayerResult.{0}", row.side);
        EXPECT_EQ(Field(Format("{0}.Ships", path).View())->AsString(), row.ships) << path;
        EXPECT_FLOAT_EQ(Field(Format("{0}.Count", path).View())->AsFloat(), row.count) << path;
        EXPECT_FLOAT_EQ(Field(Format("{0}.Ratio", path).View())->AsFloat(), row.ratio) << path;
        EXPECT_EQ(Field(Format("{0}.IsEmpty", path).View())->AsBool(), row.empty) << path;
    }
    EXPECT_EQ(
        m_model->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey("BattleMail.PlayerResult.List"))->Count(),
        3)
        << "the miners are not a shown class";
    // The sum over both damage types, 30 + 10.
    EXPECT_EQ(Field("BattleMail.PlayerResult.Ally.FleetStrength")->AsLong(), 40);
}

TEST_F(OpenMail, SectionsBecomeFullOrHalfContainersClosedByTheButtons) {
    // The first section has a left column alone and becomes a full container with its two widgets.
    // The second has both columns and becomes a half container with one widget on each side. The
    // buttons are added after the sections of the layout.
    Show("sectionsMail");
    EXPECT_THAT(Shape(), ElementsAre("full 2", "half 1 1", "buttons"));
    // Nothing to claim: the rewards widget is left out, and with it a claim that the server could only refuse.
    Show("sectionsMail", "m4", false);
    EXPECT_THAT(Shape(), ElementsAre("full 1", "half 1 1", "buttons"));
    // This layout has no sections, so the buttons are all there is.
    Show("keptMail", "m2");
    EXPECT_THAT(Shape(), ElementsAre("buttons"));

    // A section without a left column stops the layout where it stands.
    try {
        Show("brokenMail", "m3");
        ADD_FAILURE() << "a section without left widgets was laid out";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Invalid mail layout has no entries in section");
    }
    // The section before the invalid one stays, and the closing buttons are missing because the
    // error came first. After such an error the open mail is left partly built.
    EXPECT_THAT(Shape(), ElementsAre("full 1"));
}

TEST_F(OpenMail, AWidgetCarriesItsTypeItsKeysAndItsTextsTranslatedBelowTheMail) {
    Show("sectionsMail");
    // Reads a key of the first widget in the first section, whose extra keys come from the
    // sections layout.
    const auto widget = [&](std::string_view key) {
        return Open()->TryGetModel<StringModel>(*UIDataKey::CreateDataKey(Format("Contents[0].Widgets[0].{0}", key)));
    };
    EXPECT_EQ(widget("WidgetType")->AsString(), "Text");
    // The caption holds a text id that the view translates later. The plain key is shown as it
    // stands, and the heading is already translated here, with the alliance's name put in its
    // place, so it must not be translated again.
    EXPECT_TRUE(widget("Caption")->DoesStringRequireLocalization());
    EXPECT_EQ(widget("Plain")->AsString(), "as it is");
    EXPECT_FALSE(widget("Plain")->DoesStringRequireLocalization());
    EXPECT_EQ(widget("Heading")->AsString(), "From Kestrels");
    EXPECT_FALSE(widget("Heading")->DoesStringRequireLocalization());
}

TEST_F(OpenMail, ButtonsActByTheirTypeAndTheFirstOfANameWins) {
    Show("sectionsMail");
    // Two buttons of this widget are named Go. A single link shows that just one of them answered
    // the press.
    EXPECT_TRUE(Press("SelectedMail.Contents[0].Widgets[0]", "Go"));
    EXPECT_THAT(m_links->Links, ElementsAre("goto://global/transition=open_alliances_hub"));
    // Offers of governorship are not answered from a mail.
    EXPECT_TRUE(Press("SelectedMail.Contents[0].Widgets[0]", "Offer"));
    EXPECT_THAT(m_popups->Open.Keys(), testing::IsEmpty());
    // A button whose value names nothing in the mail does nothing.
    EXPECT_TRUE(Press("SelectedMail.Contents[1].RightWidgets[0]", "Sector"));
    EXPECT_EQ(m_links->Links.size(), 1u);

    // Showing the mail and the earlier presses may have sent requests, so the list is emptied to
    // see what the claim alone sends.
    m_requests->Sent.clear();
    EXPECT_TRUE(Press("SelectedMail.Contents[0].Widgets[1]", "ClaimRewards"));
    EXPECT_THAT(m_requests->Sent, ElementsAre("claim m1"));
    // Claiming also closes the screen by going back.
    EXPECT_THAT(m_navigation->Requests, ElementsAre("global_menu_back"));
}

// Each kind of button, named after its kind, on one widget; its argument names a value inside the open mail.
TEST_F(OpenMail, EachKindOfButtonGoesWhereItsKindSaysWithTheValueItsArgumentNames) {
    // The links and requests are the complete result expected from one press. A missing value
    // stops the sector buttons, while the generic one still passes on an empty link. The prize
    // track of a sector takes two links in a fixed order, first to the sector and then to its
    // menu. The governance hub is opened through the navigation service and not by a link, and an
    // unknown kind of button does nothing.
    const struct {
        MailButtonType type;
        const char* argument;
        std::vector<String> links, requests;
    } presses[] = {
        {MailButtonType::GotoSector, "Alliance.Id", {"goto://sector/sectorId=a7"}, {}},
        {MailButtonType::GotoSector, "Alliance.Missing", {}, {}},
        {MailButtonType::GotoFactionGovernance, nullptr, {"goto://global/transition=open_governance_hub"}, {}},
        {MailButtonType::GotoSectorGovernance, nullptr, {"goto://global/transition=open_leadership_event_hub"}, {}},
        {MailButtonType::GotoFactionPrizetrack,
         nullptr,
         {"goto://global/transition=open_leadership_event/tab_model=SelectedLeadershipEventTab/tab=PrizetrackTab"},
         {}},
        {MailButtonType::GotoSectorPrizetrack,
         "Alliance.Id",
         {"goto://sector/sectorId=a7",
          "goto://global/transition=open_sector_events_menu/sectorId=a7/tab_model=SectorEvent.SelectedTab/"
          "tab=RewardsTab"},
         {}},
        {MailButtonType::GotoSectorPrizetrack, "Alliance.Missing", {}, {}},
        {MailButtonType::GotoGovernanceHub, nullptr, {}, {"open_governance_hub"}},
        {MailButtonType::GenericGoto, "Alliance.Leader", {"goto://global/transition=open_alliances_hub"}, {}},
        {MailButtonType::GenericGoto, "Alliance.Missing", {""}, {}},
        {MailButtonType::GovernorshipOfferDecline, nullptr, {}, {}},
        {MailButtonType::FactionSwitch, nullptr, {}, {}},
        {static_cast<MailButtonType>(15), nullptr, {}, {}},
    };
    // Counts the requests for a faction switch. The press on that button is seen here and nowhere
    // else, since its row expects no link and no navigation.
    struct RecordingSwitches final : IFactionSwitchRequestsService {
        void RequestFactionSwitch() override { ++Requests; }
        int Requests = 0;
    };
    const auto switches = m_services->Register<IFactionSwitchRequestsService>(Make<RecordingSwitches>());
    auto widget = Make<MailLayoutElementData>();
    widget->Type = "Text";
    int button = 0;
    for (const auto& each : presses) {
        auto behaviour = Make<MailButtonBehaviourData>();
        // The buttons get the names B0, B1 and so on, because of several buttons with one name on
        // a widget the first is the one that answers.
        behaviour->ButtonName = Format("B{0}", button++);
        behaviour->ButtonType = each.type;
        if (each.argument) behaviour->AdditionalArgs.push_back(each.argument);
        widget->ButtonBehaviours.push_back(behaviour);
    }
    // The layout travels with the mail as a part of its own, which takes precedence over the one
    // that its type would give.
    auto layout = Make<MailLayoutData>();
    layout->Layout.push_back(Make<MailLayoutSectionData>());
    layout->Layout.back()->Left.push_back(widget);
    auto alliance = Make<AllianceMailData>();
    alliance->Id = RuntimeEntityRef(EntityId("a7"));
    alliance->Leader = "goto://global/transition=open_alliances_hub";
    Open()->SetWrapper(PushMail("buttons", "reportMail", {alliance, layout}));
    // Starts again from 0, so the second loop produces the same names in the same order.
    button = 0;
    for (const auto& each : presses) {
        const String name = Format("B{0}", button++);
        EXPECT_TRUE(Press("SelectedMail.Contents[0].Widgets[0]", name.CStr())) << name;
        EXPECT_EQ(m_links->Links, each.links) << name;
        EXPECT_EQ(m_navigation->Requests, each.requests) << name;
        // Emptied after each press, so the next row is compared with its own effects alone.
        m_links->Links.clear();
        m_navigation->Requests.clear();
    }
    EXPECT_TRUE(m_reviews->Sent.empty());
    EXPECT_EQ(m_popups->Open.Count(), 0);
    EXPECT_EQ(switches->Requests, 1) << "only the faction switch asks for one";

    // A mail that finds no layout at all is not laid out.
    m_services->GetProvider<ISharedConstantsService>()->MailSettings()->MailLayout.Remove("defaultMail");
    try {
        Open()->SetWrapper(PushMail("bare", "unknownMail"));
        ADD_FAILURE() << "a mail without a layout was laid out";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Cannot display mail with no layout!");
    }
}

TEST_F(OpenMail, OnePledgeReviewAtATimeAndEachOutcomeSaysHowItWent) {
    Show("sectionsMail");
    constexpr const char* Pledge = "SelectedMail.Contents[1].RightWidgets[0]";
    EXPECT_TRUE(Press(Pledge, "Approve"));
    // Pressed again while the first review is open. The press is taken up but sends nothing, so a
    // quick double press cannot send two reviews for one application.
    EXPECT_TRUE(Press(Pledge, "Approve"));
    EXPECT_THAT(m_reviews->Sent, ElementsAre("approve a7"));
    m_reviews->Answer_(AllianceOperationStatus::ApplicationNotFound);
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_err_coalition_application_not_found");
    m_popups->Reset();

    // The press is accepted again, because an answer frees the button whatever it says. The failed
    // call below does so too, or the next press would send nothing.
    Press(Pledge, "Approve");
    m_reviews->Fail();
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_err_approve_coalition_application_general");
    m_popups->Reset();
    Press(Pledge, "Approve");
    m_reviews->Answer_(AllianceOperationStatus::UnknownError);
    EXPECT_EQ(m_popups->Front().Message.Text, "txt_err_approve_coalition_application_general") << "another refusal";
    m_popups->Reset();

    // Without a coalition the approval goes to the alliances, while the button alone says it cannot go.
    Press(Pledge, "Approve");
    // The player has no alliance summary yet and so no coalition to go to.
    m_reviews->Answer_(AllianceOperationStatus::Success);
    EXPECT_THAT(m_links->Links, ElementsAre("goto://global/transition=open_alliances_hub"));
    Press(Pledge, "Coalition");
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_mail_action_unavailable_title");
    m_popups->Reset();

    // A successful refusal tells the player with a popup and also leaves the mail, where a
    // successful approval follows a link.
    Press(Pledge, "Decline");
    m_reviews->Answer_(AllianceOperationStatus::Success);
    EXPECT_EQ(m_popups->Front().Title.Text, "txt_coalition_application_decline_success_title");
    EXPECT_EQ(m_popups->Front().Layer, UILayerId::LocalPopupLayer);
    EXPECT_THAT(m_navigation->Requests, ElementsAre("global_menu_back"));
    // Six presses asked for a review, and the second is the one without an entry.
    EXPECT_THAT(m_reviews->Sent, ElementsAre("approve a7", "approve a7", "approve a7", "approve a7", "decline a7"));

    // In an alliance of a coalition, an approval and the button both go to the coalition.
    auto player = Make<PlayerSummaryData>();
    player->Contents = Make<PlayerSummaryContentsData>();
    player->Contents->AllianceId = "a7";
    Entities()->UpdateEntityData(EntityId("me"), {}, {player});
    Entities()->Update();
    // Holding the proxy gives the test the shared model of alliance a7, so the summary set on it
    // is the one that the buttons find through the same service. It carries a coalition, which
    // changes where both of them go.
    const auto held = m_shared->GetAllianceModelProxy("Held", EntityId("a7"));
    auto summary = Make<AllianceSummaryData>();
    summary->Id = RuntimeEntityRef(EntityId("a7"));
    summary->CoalitionId = RuntimeEntityRef(EntityId("c1"));
    held->TryCastReferencedModel<AllianceModel>()->SetAllianceSummaryData(summary);
    m_links->Links.clear();
    m_popups->Reset();
    Press(Pledge, "Approve");
    m_reviews->Answer_(AllianceOperationStatus::Success);
    Press(Pledge, "Coalition");
    EXPECT_THAT(m_links->Links, ElementsAre("goto://global/transition=open_coalition_menu",
                                            "goto://global/transition=open_coalition_menu"));
    EXPECT_EQ(m_popups->Open.Count(), 0);
    // Released before the fixture's destructor resets the shared models.
    held->Dispose();
}

/// A conflict phase in a sector of seven points of interest: five planets that take bases, in the order p_e, p_c,
/// p_a, p_d, p_b, a planet that takes none and an asteroid field.
class PhaseSummary : public OpenMail {
protected:
    // The planets stand in an order that is neither alphabetical nor the mail's own, so the tests
    // can tell which order each list uses. The closed planet and the asteroid field lie between
    // them and must not be counted as bases.
    static constexpr const char* Sector = R"(
SectorDefinition:
  sector_front:
    ui_display_fields: {display_name: txt_sector_front}
    pois:
      - {template: p_e, position: [0, 0]}
      - {template: p_c, position: [1, 0]}
      - {template: p_closed, position: [2, 0]}
      - {template: p_a, position: [3, 0]}
      - {template: field, position: [4, 0]}
      - {template: p_d, position: [5, 0]}
      - {template: p_b, position: [6, 0]}
SpaceNodeTemplate:
  open_planet: {node_type: Planet, player_base_allowed: true}
  closed_planet: {node_type: Planet, player_base_allowed: false}
  asteroids: {node_type: Asteroid, player_base_allowed: true}
SpaceNodeDefinition:
  p_a: {space_node_template: open_planet}
  p_b: {space_node_template: open_planet}
  p_c: {space_node_template: open_planet}
  p_d: {space_node_template: open_planet}
  p_e: {space_node_template: open_planet}
  p_closed: {space_node_template: closed_planet}
  field: {space_node_template: asteroids}
)";

    // The sector is loaded into the database before the service that works on that database is
    // created.
    PhaseSummary() {
        LoadPackage(*m_database, PackDefinitions(Sector));
        m_services->Register<ISpaceNodeDataService>(Make<SpaceNodeDataService>(m_database));
    }

    // Must be called before a mail is shown: scores, banners and the choice of the local board are
    // worked out when the blocks are built.
    void SetFaction(const String& faction) {
        auto summary = Make<PlayerSummaryData>();
        summary->Contents = Make<PlayerSummaryContentsData>();
        summary->Contents->Faction = faction;
        Entities()->UpdateEntityData(EntityId("me"), {}, {summary});
        Entities()->Update();
    }
    static Ref<LeaderboardPlayerViewData> Board(std::initializer_list<std::pair<const char*, double>> entries) {
        auto board = Make<LeaderboardPlayerViewData>();
        for (const auto& [id, score] : entries) {
            auto entry = Make<LeaderBoardEntryData>();
            entry->Id = id;
            entry->Score = score;
            board->Entries.push_back(entry);
        }
        return board;
    }
    // One summary for all the tests, with the Insurgency attacking. TotalBeachheads lists the
    // planets that are established, and BeachheadPlanets the ones contested in this phase; p_b and
    // p_d are in both. There are four contested planets but three thresholds, which is the case of
    // lists of unequal length.
    Ref<ConflictPhaseSummaryMailData> Summary() const {
        auto summary = Make<ConflictPhaseSummaryMailData>();
        summary->DominionPoints = 70;
        summary->CommonwealthPoints = 30;
        summary->AttackingFaction = "Insurgency";
        summary->CurrentRound = 2;
        summary->TotalRounds = 5;
        summary->BeachheadsRequired = 3;
        summary->BeachheadsPercentageRequired = 0.6f;
        summary->TotalBeachheads = {"p_d", "p_e", "p_b"};
        summary->BeachheadPlanets = {"p_a", "p_b", "p_c", "p_d"};
        summary->BeachheadThresholds = {10, 20, 40};
        summary->TopDominionEntries = Board({{"al1", 2.5}});
        summary->TopCommonwealthEntries = Board({{"al2", 3.5}, {"al3", 1}, {"al4", 9}, {"al5", 12}});
        return summary;
    }
    // Hides the Show methods of the base fixture. The id is the same each time, so a second call
    // updates the mail and its summary takes the place of the first. The sector part is needed
    // because the beachheads are looked up in its definition.
    void Show(const Ref<ConflictPhaseSummaryMailData>& summary) {
        auto sector = Make<SectorMailData>();
        sector->SectorTemplate = "sector_front";
        m_model->SetWrapper(PushMail("phase", "defaultMail", {summary, sector}));
    }
    /// The names of a beachhead list, each with its threshold and "!" for established, "*" for the winning one.
    std::vector<String> Beachheads(std::string_view path) const {
        std::vector<String> shown;
        const auto list = m_model->TryGetModel<ListModelCollection>(*UIDataKey::CreateDataKey(path));
        for (const auto& model : list->GetIndexedModels()) {
            // Each beachhead must have all of the fields read below, since the result is used
            // without a check.
            const auto field = [&](const char* key) { return model->TryGetModel<PrimitiveModel>(String(key)); };
            shown.push_back(Format("{0} {1}{2}{3}{4}", model->Name(), field("Threshold")->AsInt(),
                                   field("IsEstablished")->AsBool() ? "!" : "",
                                   field("WinningThreshold")->AsBool() ? "*" : "",
                                   field("IsCommonwealth")->AsBool() ? " cmw"
                                   : field("IsDominion")->AsBool()   ? " dom"
                                                                     : ""));
        }
        return shown;
    }
};

TEST_F(PhaseSummary, TheWinnersListIsHeadedAsTheConflictsLeadersAndScoresFollowThePlayersFaction) {
    // The winner follows from the player's faction and from Won: the Insurgency losing means that
    // the Dominion won. The scores follow the faction and not the outcome, so in the last case the
    // player won with 30 against 70.
    const struct {
        const char* faction;
        bool won;
        const char *winner, *local, *opposing, *banner;
        int score, opposingScore;
    } cases[] = {
        {"Dominion", true, "Dominion", "txt_conflict_mail_conflict_leaders", "txt_btn_governancehub_leaders_cmw",
         "bnr_Victory_dom", 70, 30},
        {"Insurgency", false, "Dominion", "txt_btn_governancehub_leaders_cmw", "txt_conflict_mail_conflict_leaders",
         "bnr_Defeat_cmw", 30, 70},
        {"Insurgency", true, "Insurgency", "txt_conflict_mail_conflict_leaders", "txt_btn_governancehub_leaders_dom",
         "bnr_Victory_cmw", 30, 70},
    };
    for (const auto& each : cases) {
        SetFaction(each.faction);
        auto summary = Summary();
        summary->Won = each.won;
        Show(summary);
        const String label = Format("{0} won {1}", each.faction, each.won);
        EXPECT_EQ(Field("PhaseSummaryMail.WinningFaction")->AsString(), each.winner) << label;
        EXPECT_EQ(Field("PhaseSummaryMail.LocalLeaders")->AsString(), each.local) << label;
        EXPECT_EQ(Field("PhaseSummaryMail.OpposingLeaders")->AsString(), each.opposing) << label;
        EXPECT_EQ(Field("PhaseSummaryMail.Image")->AsString(), each.banner) << label;
        EXPECT_EQ(Field("PhaseSummaryMail.PlayerFactionScore")->AsInt(), each.score) << label;
        EXPECT_EQ(Field("PhaseSummaryMail.OpposingFactionScore")->AsInt(), each.opposingScore) << label;
        EXPECT_EQ(Field("PhaseSummaryMail.IsPlayerAttacking")->AsBool(), String(each.faction) == "Insurgency");
        EXPECT_EQ(Field("PhaseSummaryMail.IsPlayerDefending")->AsBool(), String(each.faction) != "Insurgency");
        EXPECT_EQ(Field("PhaseSummaryMail.AttackingFaction")->AsString(), "Insurgency");
        EXPECT_EQ(Field("PhaseSummaryMail.DefendingFaction")->AsString(), "Dominion");
    }
    // The phase of how many, as the mail's title names it.
    EXPECT_EQ(Field("PhaseSummaryMail.Phase")->AsInt(), 2);
    EXPECT_EQ(Field("PhaseSummaryMail.TotalPhases")->AsInt(), 5);
    EXPECT_EQ(Field("PhaseSummaryMail.Sector")->AsString(), "txt_sector_front");
    EXPECT_EQ(Field("PhaseSummaryMail.PlayerFaction")->AsString(), "txt_new_commonwealth");
    EXPECT_EQ(Field("PhaseSummaryMail.OpposingFaction")->AsString(), "txt_galactic_dominion");
}

TEST_F(PhaseSummary, EachFactionsBoardShowsThreeCardsWithScoresRoundedHalfToEven) {
    SetFaction("Dominion");
    Show(Summary());
    // The first faction's board is the local one for its player; entries past the third are left out.
    const struct {
        // A count of -1 means that there is no such card, and a score of -1 that the card has no
        // score. A board is filled up to three cards: the local one has a single entry and two
        // empty cards with count 0. On the other, al4 is third with 9, and al5 is dropped despite
        // its 12, because the order of the mail decides and not the score.
        const char* card;
        int count;
        bool empty;
        int64_t score;
    } cards[] = {{"LocalLeaderboard[0]", 1, false, 2},    {"LocalLeaderboard[1]", 0, true, -1},
                 {"LocalLeaderboard[2]", 0, true, -1},    {"OpposingLeaderboard[0]", 1, false, 4},
                 {"OpposingLeaderboard[2]", 3, false, 9}, {"OpposingLeaderboard[3]", -1, false, -1}};
    for (const auto& each : cards) {
        const String path = Format("PhaseSummaryMail.{0}", each.card);
        const auto count = Field(Format("{0}.Count", path).View());
        if (each.count < 0) {
            EXPECT_FALSE(count) << path;
            continue;
        }
        EXPECT_EQ(count->AsInt(), each.count) << path;
        EXPECT_EQ(Field(Format("{0}.IsEmpty", path).View())->AsBool(), each.empty) << path;
        const auto score = Field(Format("{0}.Score", path).View());
        if (each.score < 0)
            EXPECT_FALSE(score) << path;
        else
            EXPECT_EQ(score->AsLong(), each.score) << path;
    }
}

TEST_F(PhaseSummary, ACardsScoreThatTheEntryLeftOutIsNoneAndOnePastALongsRangeStopsAtItsEnd) {
    SetFaction("Dominion");
    int mail = 0;
    // The score -2.5 goes to -2, the even neighbour. An entry without a score is still an entry:
    // its card is filled and shows 0, unlike the empty cards that pad a board.
    for (const auto& [score, shown] : {std::pair{UnsetDouble, int64_t{0}},
                                       {1e300, std::numeric_limits<int64_t>::max()},
                                       {-1e300, std::numeric_limits<int64_t>::min()},
                                       {-2.5, -2}}) {
        auto summary = Summary();
        summary->TopDominionEntries = Board({{"al1", score}});
        auto sector = Make<SectorMailData>();
        sector->SectorTemplate = "sector_front";
        m_model->SetWrapper(PushMail(Format("phase{0}", ++mail), "defaultMail", {summary, sector}));
        EXPECT_FALSE(Field("PhaseSummaryMail.LocalLeaderboard[0].IsEmpty")->AsBool()) << score;
        EXPECT_EQ(Field("PhaseSummaryMail.LocalLeaderboard[0].Score")->AsLong(), shown) << score;
    }
}

TEST_F(PhaseSummary, BeachheadsOfTheSectorPutTheEstablishedFirstAndThoseOfThePhaseKeepTheirThresholds) {
    // The player's faction does not decide the owners below. Established planets go to the
    // attacker, here shown as cmw, and the rest stay with the defender.
    SetFaction("Dominion");
    Show(Summary());
    // The third base planet in the sector's order, p_a, is the one whose capture wins.
    EXPECT_THAT(Beachheads("PhaseSummaryMail.BeachheadSummary.Overall.Beachheads"),
                ElementsAre("p_b 0! cmw", "p_d 0! cmw", "p_e 0! cmw", "p_a 0* dom", "p_c 0 dom"));
    // Established are p_d, p_e and p_b. The attacker needs a share of 0.6, which leaves 1 - 0.6 =
    // 0.4 for the defence.
    EXPECT_EQ(Field("PhaseSummaryMail.BeachheadSummary.Overall.BeachheadsEstablished")->AsInt(), 3);
    EXPECT_EQ(Field("PhaseSummaryMail.BeachheadSummary.Overall.BeachheadsDefended")->AsInt(), 0);
    EXPECT_FLOAT_EQ(Field("PhaseSummaryMail.BeachheadSummary.Overall.RequiredDefensivePercentage")->AsFloat(), 0.4f);
    // Four contested planets but three thresholds: the phase shows three, in the mail's order.
    EXPECT_THAT(Beachheads("PhaseSummaryMail.BeachheadSummary.Phase.Beachheads"),
                ElementsAre("p_a 10 dom", "p_b 20! cmw", "p_c 40* dom"));
    // The last threshold in use is the final one. Of the three planets shown, p_b is established
    // and p_a and p_c are defended; p_d has no threshold and counts for neither.
    EXPECT_EQ(Field("PhaseSummaryMail.BeachheadSummary.Phase.FinalThreshold")->AsInt(), 40);
    EXPECT_EQ(Field("PhaseSummaryMail.BeachheadSummary.Phase.BeachheadsEstablished")->AsInt(), 1);
    EXPECT_EQ(Field("PhaseSummaryMail.BeachheadSummary.Phase.BeachheadsDefended")->AsInt(), 2);

    // Contested planets without thresholds: no beachhead of the phase, and a final threshold of 0.
    auto bare = Summary();
    // With no thresholds left the list is cut to nothing, although four planets are still
    // contested.
    bare->BeachheadThresholds.clear();
    Show(bare);
    EXPECT_THAT(Beachheads("PhaseSummaryMail.BeachheadSummary.Phase.Beachheads"), testing::IsEmpty());
    EXPECT_EQ(Field("PhaseSummaryMail.BeachheadSummary.Phase.FinalThreshold")->AsInt(), 0);
    EXPECT_EQ(Field("PhaseSummaryMail.BeachheadSummary.Phase.BeachheadsEstablished")->AsInt(), 0);
}

TEST_F(PhaseSummary, OnlyAMailWithAPhaseSummaryHasTheBlock) {
    m_model->SetWrapper(PushMail("plain", "defaultMail"));
    EXPECT_FALSE(m_model->ContainsModel("PhaseSummaryMail"));
}

TEST_F(OpenMail, ItemRowsCarryUnitStatsTiersAndRaritiesAndUnitRowsWhatEachUnitKept) {
    // One item for each kind of row: a ship with stats and a tier, a material with a rarity, and a
    // resource with neither.
    LoadPackage(*m_database, PackDefinitions(R"(
ItemDefinition:
  ship_scout:
    item_type: ship
    unit: {classes: [Starfighter], tier: ship_tier_2, hull: 40, cargo_capacity: 100}
  mat_alloy:
    item_type: material
    material_info: {sub_class: mat_alloy_class, tier: rarity_common}
  crystals: {item_type: resource}
ShipTierDefinition:
  ship_tier_2: {level: 2}
RarityDefinition:
  rarity_common: {}
OrderedRaritySetDefinition:
  ordered_rarity_set_materials: {rarities: [rarity_common]}
SkillTreeDefinition:
  research_fleet:
    nodes:
      node_hulls: {title: txt_node_hulls}
)"));
    const auto rarities = m_services->Register<IRarityService>(Make<RarityService>(*m_services));
    // Initialized after the package has been loaded, so that the rarities and their ordered set
    // can be found.
    rarities->Initialize();
    auto items = Make<ItemListMailData>();
    // The order sets the indices used below: 0 is the ship, 1 the material and 2 the resource.
    for (const char* item : {"ship_scout", "mat_alloy", "crystals"}) {
        auto row = Make<ItemWithAmountData>();
        row->Item = item;
        row->Amount = 2;
        items->Items.push_back(row);
    }
    auto battle = Make<BattleResultMailData>();
    auto unit = Make<ItemWithInitialAndCurrentData>();
    unit->Item = "ship_scout";
    unit->Initial = 10;
    unit->Current = 7;
    battle->PlayerUnits.push_back(unit);
    auto research = Make<ResearchItemCompleteMailData>();
    research->ResearchSkillTreeId = "research_fleet";
    research->ResearchSkillNodeId = "node_hulls";
    // Levels are stored counted from 0, so index 0 is shown as level 1. The name is the title of
    // the node in the skill tree.
    research->ResearchSkillNodeLevelIndex = 0;
    m_model->SetWrapper(PushMail("m1", "defaultMail", {items, battle, research}));

    const auto has = [&](std::string_view path) {
        return m_model->TryGetModel<ModelBase>(*UIDataKey::CreateDataKey(path));
    };
    EXPECT_TRUE(has("Items.ItemList[0].UnitStats"));
    EXPECT_TRUE(has("Items.ItemList[0].Tier"));
    EXPECT_TRUE(Field("Items.ItemList[0].HasTiers")->AsBool());
    EXPECT_EQ(Field("Items.ItemList[0].Tier.Level")->AsInt(), 2);
    EXPECT_FALSE(Field("Items.ItemList[0].HasMaterial")->AsBool());
    // The row refers to the shared rarity model and does not build its own, so the test compares
    // the object itself and not its values.
    const auto common = rarities->GetRarityModel(OrderedRaritySets::ORDERED_RARITY_SET_MATERIALS, "rarity_common");
    ASSERT_TRUE(common);
    EXPECT_EQ(
        m_model->TryGetModel<ProxyModel>(*UIDataKey::CreateDataKey("Items.ItemList[1].Rarity"))->ReferencedModel(),
        common)
        << "the material's tier";
    EXPECT_TRUE(Field("Items.ItemList[1].HasMaterial")->AsBool());
    EXPECT_FALSE(Field("Items.ItemList[1].HasTiers")->AsBool());
    // A plain resource gets no stats and no rarity at all, so a view has to test for these models
    // before it uses them.
    EXPECT_FALSE(has("Items.ItemList[2].UnitStats"));
    EXPECT_FALSE(has("Items.ItemList[2].Rarity"));
    // A battle's own units show what each stack had and kept.
    EXPECT_EQ(Field("BattleMail.Units[0].Initial")->AsLong(), 10);
    EXPECT_EQ(Field("BattleMail.Units[0].Current")->AsLong(), 7);
    EXPECT_TRUE(has("BattleMail.Units[0].UnitStats"));
    EXPECT_EQ(Field("Research.Name")->AsString(), "txt_node_hulls");
    EXPECT_EQ(Field("Research.Level")->AsInt(), 1);
}

}  // namespace
}  // namespace Brask
