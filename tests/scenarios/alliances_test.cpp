#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

#include "components/messages/alliance_requests.h"
#include "components/messages/alliances.h"
#include "components/messages/players.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "contracts/services/i_shared_model_service.h"
#include "contracts/ui/i_localization_service.h"
#include "contracts/ui/i_ui_action_registry.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/event_orders.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/selectable.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_object.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/framework_data.h"
#include "foundation/property_block.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "processors/player/player_processors.h"
#include "screens/shared/alliance/alliance_membership_models.h"
#include "screens/shared/alliance/alliance_model.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

/// Two players of the dev server and their alliances: the client's player plays through the alliance screens, and a
/// second player of the server answers through the server's own orders.
class AllianceScenario : public GameScenario {
protected:
    static constexpr const char* Second = "second";
    static constexpr const char* Confirm = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/GoodButton/btn_neutral";
    static constexpr const char* NameField = "AllianceNameInputFieldCreate_VISBOUND";
    static constexpr const char* DescriptionField = "AllianceDescriptionInputFieldCreate_VISBOUND";
    static constexpr const char* CreateButton = "CreateGuild_Button/btn_primary(Clone)";

    /// From the HUD, the form that founds an alliance, as the hub's button opens it.
    void OpenTheCreateForm() {
        Tap("HudButton_Alliances");
        ASSERT_TRUE(AwaitWidget("CreateAllianceButton_VISBOUND")) << Log();
        Tap("CreateAllianceButton_VISBOUND");
        ASSERT_TRUE(AwaitWidget(NameField)) << Log();
    }
    /// The form's Create may be tapped when it gives no reason, and is dim beside the reason it gives otherwise.
    static void ExpectCreateSays(const String& reason) {
        EXPECT_EQ(UiDriver::Find<Engine::CanvasText>("AllianceCreateEditMenu/Body/Content/InvalidReason")->Text(),
                  reason);
        EXPECT_EQ(UiDriver::Find(CreateButton)->GetComponent<Engine::Selectable>()->IsInteractable(),
                  reason.IsNullOrEmpty());
    }

    void EnterGame() {
        EnterGameAs("Wren", "Dominion");
        if (HasFatalFailure()) return;
        m_server.Invoke([&] { m_server.Game().Live().AddPlayer(Second, "Dominion", "Meridian", ""); });
        const auto navigation = Services().GetProvider<INavigationService>();
        if (IsIn("global", "Dialogue")) navigation->HandleNavigationRequest(String("global_menu_close"));
        ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    }
    static String AllianceId() {
        const auto player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerEntity();
        const auto summary = player ? player->Current<PlayerSummaryData>() : nullptr;
        return summary && summary->Contents ? summary->Contents->AllianceId : String();
    }
    static void Navigate(const char* transition) {
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String(transition));
    }
    static Ref<ModelBase> Model(const std::string& key) {
        return Services().GetProvider<IUIDataProvidingService>()->TryGetModel(*UIDataKey::CreateDataKey(key));
    }
    static bool Act(const std::string& key, std::string_view action) {
        return Services().GetProvider<IUIDataProvidingService>()->HandleDataAction(*UIDataKey::CreateDataKey(key),
                                                                                   action);
    }
    static String Text(const std::string& key) {
        const auto model = Model(key).As<PrimitiveModel>();
        return model ? model->AsString() : String("(none)");
    }
    static bool Flag(const std::string& key) {
        const auto model = Model(key).As<PrimitiveModel>();
        return model && model->AsBool();
    }
    static int Count(const std::string& key) {
        const auto list = Model(key).As<ListModelCollection>();
        return list ? list->Count() : -1;
    }
    static String Translated(std::string_view id) {
        return Services().GetProvider<ILocalizationService>()->Translate(id);
    }
    /// Founds an alliance through the create form and waits until the player is in it.
    void Found(const char* name) {
        // The HUD's alliance button opens the hub.
        ASSERT_TRUE(AwaitWidget("HudButton_Alliances")) << Log();
        Tap("HudButton_Alliances");
        ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing"); })) << StateOf("global") << Log();
        ASSERT_TRUE(AwaitWidget("CreateAllianceButton_VISBOUND")) << Log();
        Tap("CreateAllianceButton_VISBOUND");
        ASSERT_TRUE(AwaitWidget("AllianceNameInputFieldCreate_VISBOUND")) << Log();
        Type("AllianceNameInputFieldCreate_VISBOUND", String(name));
        Type("AllianceDescriptionInputFieldCreate_VISBOUND", "Ignore it! It's for tests only");
        Tap("CreateGuild_Button/btn_primary(Clone)");
        ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home") && !AllianceId().IsNullOrEmpty(); }))
            << StateOf("global") << Log();
        ASSERT_TRUE(Await([&] { return Count("Alliance.AllianceMembers") == 1; })) << Log();
    }
    /// What a player's alliance orders answer, on the server's thread.
    template <class Order>
    auto As(const char* player, Order order) {
        decltype(order(std::declval<DevServer::AllianceOrders&>())) result;
        m_server.Invoke([&] {
            auto orders = m_server.Game().AlliancesOf(player);
            result = order(orders);
        });
        return result;
    }
    template <class Order>
    auto AsSecond(Order order) {
        return As(Second, std::move(order));
    }
    /// The player founds an alliance of that name, open to all or by application, on the server's side.
    void FoundAs(const char* player, const char* name, AllianceMembershipStatus membership) {
        const auto created = As(player, [&](auto& orders) {
            CreateAllianceRequestData request;
            request.DisplayName = name;
            request.Description = "Another player's";
            request.AllianceMembershipStatus = membership;
            return orders.Create(request);
        });
        ASSERT_EQ(created->AllianceCreationOutcome, AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
    }
    /// Opens the list of alliances from the hub and waits for its page.
    void OpenTheList() {
        ASSERT_TRUE(AwaitWidget("HudButton_Alliances")) << Log();
        Tap("HudButton_Alliances");
        ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing") || IsIn("global", "Alliance Home"); }))
            << StateOf("global") << Log();
        if (IsIn("global", "Alliance Home")) Navigate("global_menu_back");
        ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing"); })) << StateOf("global") << Log();
        Navigate("open_alliance_list");
        ASSERT_TRUE(Await([] { return Flag("RecommendedAlliances.RecommendedAlliancesListReady"); })) << Log();
    }
    /// The list's row of the alliance of that name; -1 when the page has none.
    static int RowOf(const char* name) {
        for (int i = 0; i < Count("RecommendedAlliances.List"); ++i) {
            if (Text(fmt::format("RecommendedAlliances.List[{}].Alliance.Name", i)) == name) return i;
        }
        return -1;
    }
    /// The shown objects of that name anywhere under the menu, such as the rows of a list, which share their names.
    static std::vector<Ref<Engine::SceneObject>> ShownUnder(const char* menu, std::string_view name) {
        std::vector<Ref<Engine::SceneObject>> found;
        std::function<void(const Ref<Engine::SceneObject>&)> walk = [&](const Ref<Engine::SceneObject>& object) {
            if (!object->ActiveInHierarchy()) return;
            if (object->Name() == name) found.push_back(object);
            for (const auto& child : object->Children()) walk(child);
        };
        if (const auto root = Engine::SceneObject::Find(menu)) walk(root);
        return found;
    }
    /// The player names that the alliance's page lists in rows of that template ("MemberRow", "ApplicationRow").
    static std::vector<String> NamesInRows(const char* row) {
        std::vector<String> names;
        for (const auto& shown : ShownUnder("AllianceHomeMenu", fmt::format("{}(Clone)", row))) {
            if (const auto name = shown->FindChild("Line/PlayerNameButton/Player"))
                names.push_back(name->GetComponent<Engine::CanvasText>()->Text());
        }
        return names;
    }
    /// The second player leads "SCND"; the player founds "WREN" and opens the list of alliances, which offers SCND.
    void OpenTheListBesideASecondAlliance() {
        const auto created = AsSecond([](auto& orders) {
            CreateAllianceRequestData request;
            request.DisplayName = "SCND";
            request.Description = "The second player's";
            return orders.Create(request);
        });
        ASSERT_EQ(created->AllianceCreationOutcome, AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
        ASSERT_NO_FATAL_FAILURE(Found("WREN"));
        Navigate("global_menu_back");
        ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing"); })) << StateOf("global") << Log();
        Navigate("open_alliance_list");
        ASSERT_TRUE(Await([] { return Flag("RecommendedAlliances.RecommendedAlliancesListReady"); })) << Log();
    }
    /// Whether the alliance's summary, as the screens have it, names a coalition.
    static bool InACoalition(const String& allianceId) {
        const auto proxy =
            Services().GetProvider<ISharedModelService>()->GetAllianceModelProxy("", EntityId(allianceId));
        const auto alliance = proxy->TryCastReferencedModel<AllianceModel>();
        const bool pledged = alliance && alliance->Summary() && !alliance->Summary()->CoalitionId.IsEmpty();
        proxy->Dispose();
        return pledged;
    }
    std::string Diagnose() {
        const auto entity = Services().EntityManager()->GetEntity(EntityId(AllianceId()));
        const auto data = entity ? entity->Current<AllianceSubscriptionData>() : nullptr;
        const auto alliance = Model("Alliance").As<ProxyModel>();
        const auto model = alliance ? alliance->TryCastReferencedModel<AllianceModel>() : nullptr;
        return fmt::format(
            "entity {} data {} model {} summary {} local {}", bool(entity), bool(data), bool(model),
            model && model->Summary(),
            Model("Alliance.IsLocalPlayerAlliance") ? Text("Alliance.IsLocalPlayerAlliance").Str() : "-");
    }
    /// What a row of the profile's facts shows: its value, or the word that stands in for none.
    static String ProfilesFact(std::string_view row, std::string_view none) {
        for (const std::string_view value : {std::string_view("Value"), none}) {
            const auto shown = Engine::SceneObject::Find(fmt::format("PlayerProfileMenu/Card/Facts/{}/{}", row, value));
            if (shown && shown->ActiveInHierarchy()) return shown->GetComponent<Engine::CanvasText>()->Text();
        }
        return String("(nothing)");
    }
    static String ProfilesCoalition() { return ProfilesFact("CoalitionName", "NoCoalition"); }
    static String ProfilesAlliance() { return ProfilesFact("Alliance", "NoAlliance"); }
    /// Whether a box with this message shows.
    bool AwaitPopup(std::string_view textId) {
        const String expected = Translated(textId);
        return Await([&] {
            if (!CanSee(Confirm)) return false;
            return UiDriver::Find<Engine::CanvasText>("GenericMessageBox_Styled(Clone)/Message")->Text() == expected;
        });
    }
};

TEST_F(AllianceScenario, AMemberIsApprovedPromotedAndKickedThenTheLeaderLeavesAndAnotherAllianceIsDisbanded) {
    EnterGame();
    Found("WREN");
    Step(30);
    SaveScreenshot("alliance_home");
    const String allianceId = AllianceId();

    // The second player applies, and the leader sees the application and approves it.
    EXPECT_EQ(AsSecond([&](auto& orders) { return orders.Apply(allianceId.Str()); })->SubmitResult,
              AllianceOperationStatus::Success);
    ASSERT_TRUE(Await([] { return Count("Alliance.AllianceMembershipApplications") == 1; })) << Log() << Diagnose();
    EXPECT_EQ(Text("Alliance.AllianceMembershipsAllTypes[0].TemplateType"), "AllianceApplication");
    EXPECT_TRUE(Flag("Alliance.AllianceMembershipsAllTypes[0].CanBeManaged")) << "the leader approves or declines";
    TapAction("Alliance.AllianceMembershipsAllTypes[0].Player", "AllianceApplicationApprove");
    ASSERT_TRUE(Await([] { return Count("Alliance.AllianceMembers") == 2; })) << Log();
    EXPECT_EQ(Count("Alliance.AllianceMembershipApplications"), 0);
    Step(30);
    SaveScreenshot("alliance_members");

    // The leadership goes to the second player and comes back; then the leader kicks the second player.
    const auto rowOf = [](const char* playerId) {
        for (int i = 0; i < Count("Alliance.AllianceMembers"); ++i) {
            const auto row = Model(fmt::format("Alliance.AllianceMembers[{}]", i)).As<AlliancePlayerRowModel>();
            if (row && row->PlayerId().Id() == playerId) return fmt::format("Alliance.AllianceMembers[{}].Player", i);
        }
        return std::string();
    };
    ASSERT_FALSE(rowOf(Second).empty());
    const String me = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id();
    // The row of a member says whether its kick and promote buttons show.
    const auto manageable = [&](const char* playerId) {
        const std::string row = rowOf(playerId);
        return Flag(row.substr(0, row.size() - std::string_view(".Player").size()) + ".CanBeManaged");
    };
    EXPECT_TRUE(manageable(Second));
    EXPECT_FALSE(manageable(me.Str().c_str())) << "the leader neither kicks nor promotes themself";
    TapAction(rowOf(Second), "Promote");
    Tap(Confirm);
    ASSERT_TRUE(Await([] { return !Services().GetProvider<ILocalPlayerService>()->IsLocalPlayerAllianceLeader(); }))
        << Log();
    EXPECT_EQ(Text("LeaveAllianceButtonLabel"), "txt_btn_alliancelist_leave_label");
    EXPECT_TRUE(Await([&] { return !manageable(Second) && !manageable(me.Str().c_str()); }))
        << "a member who no longer leads manages nobody";
    EXPECT_EQ(AsSecond([&](auto& orders) { return orders.Promote(me.Str()); })->PromotionResult,
              AlliancePromoteResultData::PromotionResultEnum::Success);
    ASSERT_TRUE(Await([] { return Services().GetProvider<ILocalPlayerService>()->IsLocalPlayerAllianceLeader(); }))
        << Log();
    EXPECT_EQ(Text("LeaveAllianceButtonLabel"), "txt_btn_alliancelist_disband_label");

    // A refusal stays on the screen with its reason: the leader cannot kick themself.
    // The leader's own row shows no kick button, so the kick is raised on the row itself.
    ASSERT_TRUE(Act(rowOf(me.Str().c_str()), "Kick"));
    Tap(Confirm);
    EXPECT_TRUE(AwaitPopup("txt_err_kick_alliance_leader_cannot_leave")) << Log();
    Tap(Confirm);
    EXPECT_TRUE(IsIn("global", "Alliance Home"));

    TapAction(rowOf(Second), "Kick");
    Tap(Confirm);
    ASSERT_TRUE(Await([] { return Count("Alliance.AllianceMembers") == 1; })) << Log();

    // The second player joins again and takes the lead; the former leader leaves.
    EXPECT_EQ(AsSecond([&](auto& orders) { return orders.Join(allianceId.Str()); })->AllianceJoinOutcome,
              AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    ASSERT_TRUE(Await([] { return Count("Alliance.AllianceMembers") == 2; })) << Log();
    TapAction(rowOf(Second), "Promote");
    Tap(Confirm);
    ASSERT_TRUE(Await([] { return !Services().GetProvider<ILocalPlayerService>()->IsLocalPlayerAllianceLeader(); }))
        << Log();
    Tap("LeaveButton_VISBOUND/btn_regressive(Clone)");
    Tap(Confirm);
    ASSERT_TRUE(Await([] { return AllianceId().IsNullOrEmpty(); })) << Log();
    EXPECT_TRUE(Await([] { return IsIn("global", "Alliance List"); }))
        << "a player out of an alliance looks for another; " << StateOf("global") << Log();

    // A new alliance of the player's own is disbanded.
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    Found("WRN2");
    Services().GetProvider<IUIActionRegistry>()->TriggerAction("LeaveAlliance");
    Tap(Confirm);
    ASSERT_TRUE(Await([] { return AllianceId().IsNullOrEmpty(); })) << Log();
    m_server.Invoke([&] { EXPECT_EQ(m_server.Game().Alliances().All().size(), 1u) << "only the second's is left"; });
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The answer that the alliance is founded can come before the player's own record names it, as on a busy line: the
// home that opens on the answer shows the new alliance and its one member once the record follows.
TEST_F(AllianceScenario, TheHomeThatOpensBeforeThePlayersRecordNamesTheNewAllianceShowsItOnceTheRecordComes) {
    EnterGame();
    const std::string me = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    // The server answers at once, and founds the alliance only once the home is open.
    m_server.InjectFault("PUT", "/alliance/v2/create",
                         DevServer::Response::Json(R"({"AllianceCreationOutcome": "Success"})"), 1);
    ASSERT_NO_FATAL_FAILURE(OpenTheCreateForm());
    Type(NameField, "WREN");
    Type(DescriptionField, "Ignore it! It's for tests only");
    Tap(CreateButton);
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AllianceId().IsNullOrEmpty()) << "the record has not come yet";

    ASSERT_NO_FATAL_FAILURE(FoundAs(me.c_str(), "WREN", AllianceMembershipStatus::Open));
    ASSERT_TRUE(Await([] { return !AllianceId().IsNullOrEmpty(); })) << Log();
    EXPECT_TRUE(Await([] { return Count("Alliance.AllianceMembers") == 1; }))
        << Count("Alliance.AllianceMembers") << Log();
    EXPECT_EQ(Text("Alliance.Name"), "WREN");
    EXPECT_TRUE(Flag("Alliance.IsLocalPlayerAlliance"));
    EXPECT_EQ(Text("LeaveAllianceButtonLabel"), "txt_btn_alliancelist_disband_label");
    EXPECT_TRUE(IsIn("global", "Alliance Home")) << StateOf("global");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The back key on the question whether to leave, or to disband, is its Cancel: the button is offered again and the
// player stays in the alliance; asked again and confirmed, the player is out of it.
TEST_F(AllianceScenario, TheBackKeyOnTheLeaveAndDisbandQuestionsIsTheirCancel) {
    EnterGame();
    const String me = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id();
    const auto leaveIsOffered = [] {
        return Services().GetProvider<IUIActionRegistry>()->GetActionContext("LeaveAlliance")->Context() ==
               ActionContextValue::Valid;
    };
    constexpr const char* Leave = "LeaveButton_VISBOUND/btn_regressive(Clone)";
    constexpr const char* Disband = "DisbandButton_VISBOUND/btn_regressive(Clone)";
    const auto askThenBackOut = [&](const char* button, std::string_view question) {
        ASSERT_TRUE(AwaitTappable(button)) << Log();
        Tap(button);
        ASSERT_TRUE(AwaitPopup(question)) << Log();
        EXPECT_FALSE(leaveIsOffered()) << "the button waits on the answer";
        Step(30);
        // The button that stands out is the Cancel that the back key takes; the OK that cannot be undone is plain.
        constexpr const char* Cancel = "GenericMessageBox_Styled(Clone)/ButtonLayoutGroup/SecondButton/btn_neutral";
        const auto look = [](const char* path) { return UiDriver::Find<Engine::CanvasImage>(path)->GetColor(); };
        EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(Cancel) + "/Label")->Text(), "Cancel");
        EXPECT_EQ(look(Cancel).ToHex(false), "3D8BFF") << question;
        EXPECT_NE(look(Confirm), look(Cancel)) << question;
        SaveScreenshot(String(question));
        Ui().Press(Engine::Key::Escape);
        ASSERT_TRUE(Await([] { return !CanSee(Confirm); })) << "the question stays";
        Step(30);
        EXPECT_TRUE(leaveIsOffered()) << "the button stays busy";
        EXPECT_FALSE(AllianceId().IsNullOrEmpty()) << "left on the back key";
        EXPECT_TRUE(IsIn("global", "Alliance Home")) << StateOf("global");
    };

    // A member of the second player's alliance.
    const auto created = AsSecond([](auto& orders) {
        CreateAllianceRequestData request;
        request.DisplayName = "SCND";
        request.Description = "The second player's";
        return orders.Create(request);
    });
    ASSERT_EQ(created->AllianceCreationOutcome, AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
    std::string theirs;
    m_server.Invoke([&] { theirs = m_server.Game().Alliances().All().begin()->first; });
    ASSERT_EQ(As(me.Str().c_str(), [&](auto& orders) { return orders.Join(theirs); })->AllianceJoinOutcome,
              AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    ASSERT_TRUE(Await([] { return !AllianceId().IsNullOrEmpty(); })) << Log();
    ASSERT_TRUE(AwaitWidget("HudButton_Alliances")) << Log();
    Tap("HudButton_Alliances");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global") << Log();
    askThenBackOut(Leave, "txt_leave_alliance_confirmation");
    Tap(Leave);
    ASSERT_TRUE(AwaitPopup("txt_leave_alliance_confirmation")) << Log();
    Tap(Confirm);
    ASSERT_TRUE(Await([] { return AllianceId().IsNullOrEmpty(); })) << Log();

    // The leader of an alliance of the player's own.
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    ASSERT_NO_FATAL_FAILURE(Found("WREN"));
    askThenBackOut(Disband, "txt_alliance_disband_body");
    const auto mine = Model("Alliance").As<ProxyModel>()->TryCastReferencedModel<AllianceModel>();
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->IsDisbanding()) << "the alliance is still marked as disbanding";
    Tap(Disband);
    ASSERT_TRUE(AwaitPopup("txt_alliance_disband_body")) << Log();
    Tap(Confirm);
    ASSERT_TRUE(Await([] { return AllianceId().IsNullOrEmpty(); })) << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The form sends one create, however the player goes on typing and tapping while the server has not answered, and
// the founded alliance opens without a word of failure.
TEST_F(AllianceScenario, AFormThatIsSentOnceFoundsTheAllianceWithoutAFailureShown) {
    EnterGame();
    Tap("HudButton_Alliances");
    ASSERT_TRUE(AwaitWidget("CreateAllianceButton_VISBOUND")) << Log();
    Tap("CreateAllianceButton_VISBOUND");
    constexpr const char* Description = "AllianceDescriptionInputFieldCreate_VISBOUND";
    constexpr const char* Create = "CreateGuild_Button/btn_primary(Clone)";
    ASSERT_TRUE(AwaitWidget("AllianceNameInputFieldCreate_VISBOUND")) << Log();
    Type("AllianceNameInputFieldCreate_VISBOUND", String("PLAY"));
    // Return ends the one-line description; it sends nothing.
    Type(Description, "Hold the line");
    Ui().Press(Engine::Key::Return);
    Step(10);
    const auto creates = [&] {
        return std::ranges::count(m_server.RequestPaths(), std::string("/alliance/v2/create"));
    };
    EXPECT_EQ(creates(), 0);
    EXPECT_EQ(Text("CreateEditAlliance.Description"), "Hold the line");

    // The server is busy: the create waits for it while the player edits the description again and taps Create.
    std::atomic<bool> holds = true;
    std::thread busy([&] {
        m_server.Invoke([&] {
            while (holds) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    });
    Tap(Create);
    Step(5);
    Type(Description, "Hold the line, always");
    Ui().Press(Engine::Key::Return);
    Step(5);
    Tap(Create);
    Step(5);
    holds = false;
    busy.join();

    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home") && !AllianceId().IsNullOrEmpty(); }))
        << StateOf("global") << Log();
    Pass(1);
    EXPECT_EQ(creates(), 1);
    EXPECT_FALSE(CanSee("GenericMessageBox_Styled(Clone)/Message")) << "a failure shown for a founded alliance";
}

// A dim Create says which rule the form breaks, as the player types, and nothing once it may be sent.
TEST_F(AllianceScenario, ADimCreateSaysWhichRuleTheFormBreaks) {
    EnterGame();
    ASSERT_NO_FATAL_FAILURE(OpenTheCreateForm());
    // With no tag yet it says what a tag is, in the words of the tag's hint, which the rules below agree with.
    const String rule = "A tag of 4 capital letters, digits or _";
    Step(5);
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(std::string(NameField) + "/Hint")->Text(), rule);
    ExpectCreateSays(rule);
    SaveScreenshot("alliance_create_no_tag");
    const struct {
        const char* Name;
        const char* Description;
        String Reason;
    } cases[] = {
        {"RIM", "Free worlds", "A tag has 4 characters; RIM has 3."},
        {"RIMSA", "Free worlds", "A tag has 4 characters; RIMSA has 5."},
        {"RI-M", "Free worlds", Translated("txt_alliances_rule_tag_characters")},
        {"RIMS", "", Translated("txt_alliances_rule_description")},
        {"RIMS", "Free worlds", ""},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(fmt::format("{} / {}", each.Name, each.Description));
        Type(NameField, String(each.Name));
        Type(DescriptionField, String(each.Description));
        Ui().Press(Engine::Key::Return);
        Step(5);
        ExpectCreateSays(each.Reason);
    }
    Tap(CreateButton);
    EXPECT_TRUE(Await([] { return IsIn("global", "Alliance Home") && !AllianceId().IsNullOrEmpty(); }))
        << StateOf("global") << Log();
}

// Create and its reason follow each keystroke, without Enter: a field commits its text as it changes and again as
// the player taps away from it, when the tag takes its capitals.
TEST_F(AllianceScenario, CreateFollowsWhatThePlayerTypesWithoutEnter) {
    EnterGame();
    ASSERT_NO_FATAL_FAILURE(OpenTheCreateForm());
    const struct {
        const char* Field;
        const char* Typed;
        const char* Tag;
        String Reason;
    } steps[] = {
        // Typing the description ends the tag's edit; the description itself is still being typed.
        {NameField, "RIMS", "RIMS", Translated("txt_alliances_rule_description")},
        {DescriptionField, "Free worlds", "RIMS", ""},
        {DescriptionField, "", "RIMS", Translated("txt_alliances_rule_description")},
        {DescriptionField, "Free worlds", "RIMS", ""},
        {NameField, "RIM", "RIM", "A tag has 4 characters; RIM has 3."},
        // In small letters the tag breaks its rule while it is typed, and takes its capitals once the player leaves it.
        {NameField, "rimz", "rimz", Translated("txt_alliances_rule_tag_characters")},
        {DescriptionField, "Free worlds", "RIMZ", ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(fmt::format("{} typed into {}", step.Typed, step.Field));
        Type(step.Field, String(step.Typed));
        Step(5);
        EXPECT_EQ(Text("CreateEditAlliance.AllianceName"), step.Tag);
        ExpectCreateSays(step.Reason);
    }
    Tap(CreateButton);
    EXPECT_TRUE(Await([] { return IsIn("global", "Alliance Home") && !AllianceId().IsNullOrEmpty(); }))
        << StateOf("global") << Log();
}

TEST_F(AllianceScenario, TheProfilesAllianceButtonOpensThePlayersAllianceAndShowsOnlyForAMember) {
    EnterGame();
    Tap("Hud/TopBar/btn_PlayerActions");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << Log();
    ASSERT_TRUE(AwaitWidget("PlayerProfileMenu/Card/OwnButtons/MoreButton")) << Log();
    EXPECT_FALSE(CanSee("PlayerProfileMenu/Card/AllianceButtons")) << "a player without an alliance has none to open";
    EXPECT_TRUE(Await([] { return ProfilesAlliance() == "None"; })) << ProfilesAlliance();
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();

    Found("WREN");
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    // A contribution to the home sector's leadership event adds its row.
    m_server.Invoke([&] {
        auto& live = m_server.Game().Live();
        const std::string local = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
        DevServer::SectorLeadershipEvents(live).Contribute(
            local, live.FindPlayer(local)->HomeSpaceNode->Sector()->Id.Str(), 32);
    });
    ASSERT_TRUE(Await([] {
        const auto contributions = Services().EntityManager()->GetProcessor<PlayerSoloContributionProcessor>();
        return contributions && !contributions->ContributionData().empty();
    })) << Log();
    Tap("Hud/TopBar/btn_PlayerActions");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << Log();
    ASSERT_TRUE(AwaitWidget("PlayerProfileMenu/Card/AllianceButtons/ViewAllianceButton")) << Log();
    ASSERT_TRUE(Await([] {
        const auto rows = Engine::SceneObject::Find("PlayerProfileMenu/Card/Contributions");
        return rows && std::ranges::any_of(rows->Children(), [](const auto& row) { return row->ActiveInHierarchy(); });
    })) << Log();
    // With the alliance's row of buttons and its tag beside the name, the card still fits a screen 720 high, with a
    // margin above and below.
    Pass(1);
    for (const char* part : {"PlayerProfileMenu/Card", "PlayerProfileMenu/Card/ChangeButtons"}) {
        const auto corners = Engine::SceneObject::Find(part)->GetComponent<Engine::RectTransform>()->WorldCorners();
        EXPECT_GE(corners[0].y, 16) << part;
        EXPECT_LE(corners[2].y, Engine::Screen::Size().y - 16) << part;
    }
    // An alliance of its own pledged to no other is in no coalition, and the row says so.
    EXPECT_TRUE(Await([] { return ProfilesCoalition() == "None"; })) << ProfilesCoalition();
    EXPECT_TRUE(Await([] { return ProfilesAlliance() == "WREN"; })) << ProfilesAlliance();
    Step(10);
    SaveScreenshot("profile_in_an_alliance");
    Tap("PlayerProfileMenu/Card/AllianceButtons/ViewAllianceButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global") << Log();
    EXPECT_TRUE(Await([] { return Flag("Alliance.IsLocalPlayerAlliance"); })) << Log();
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(AllianceScenario, AListWithNoAllianceToOfferSaysSo) {
    EnterGame();
    Tap("HudButton_Alliances");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing"); })) << StateOf("global") << Log();
    Navigate("open_alliance_list");
    ASSERT_TRUE(Await([] { return Flag("RecommendedAlliances.RecommendedAlliancesListReady"); })) << Log();
    constexpr const char* Empty = "AllianceSearchMenu/Body/Content/AllianceScrollView/Empty";
    EXPECT_EQ(Count("RecommendedAlliances.List"), 0);
    ASSERT_TRUE(Await([&] {
        const auto note = Engine::SceneObject::Find(Empty);
        return note && note->ActiveInHierarchy();
    })) << Log();
    EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(Empty)->Text(), Translated("txt_alliances_list_empty"));
    Step(10);
    SaveScreenshot("alliance_list_empty");

    // The text sends the player to found one, and the list's own button does so.
    constexpr const char* Found =
        "AllianceSearchMenu/Body/Content/Header/CreateAllianceButton_VISBOUND/btn_tertiary(Clone)";
    ASSERT_TRUE(AwaitTappable(Found)) << "the list's Found an alliance can be tapped" << Log();
    Tap(Found);
    EXPECT_TRUE(AwaitWidget("AllianceNameInputFieldCreate_VISBOUND")) << StateOf("global") << Log();
}

TEST_F(AllianceScenario, AnApplicantSeesTheOwnApplicationWithoutApproveAndDecline) {
    EnterGame();
    const auto created = AsSecond([](auto& orders) {
        CreateAllianceRequestData request;
        request.DisplayName = "SCND";
        request.Description = "The second player's";
        return orders.Create(request);
    });
    ASSERT_EQ(created->AllianceCreationOutcome, AllianceCreationResultData::AllianceCreationOutcomeEnum::Success);
    std::string other;
    m_server.Invoke([&] {
        for (const auto& [id, alliance] : m_server.Game().Alliances().All()) {
            if (alliance.Leader == Second) other = id;
        }
    });
    ASSERT_FALSE(other.empty());
    const std::string me = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    m_server.Invoke([&] { m_server.Game().AlliancesOf(me).Apply(other); });
    ASSERT_TRUE(Await([&] {
        return Services().GetProvider<ILocalPlayerService>()->HasAppliedToAlliance(EntityId(String(other)));
    })) << Log();

    // The player views the alliance from the list: the own application is listed, without the leader's buttons.
    Tap("HudButton_Alliances");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing"); })) << StateOf("global") << Log();
    Navigate("open_alliance_list");
    ASSERT_TRUE(Await([] { return Flag("RecommendedAlliances.RecommendedAlliancesListReady"); })) << Log();
    int row = -1;
    for (int i = 0; i < Count("RecommendedAlliances.List"); ++i) {
        if (Text(fmt::format("RecommendedAlliances.List[{}].Alliance.Name", i)) == "SCND") row = i;
    }
    ASSERT_GE(row, 0) << Log();
    TapAction(fmt::format("RecommendedAlliances.List[{}]", row), "View");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global") << Log();
    ASSERT_TRUE(Await([] { return Count("Alliance.AllianceMembershipApplications") == 1; })) << Log();
    const auto shown = [](const char* name) {
        std::function<bool(const Engine::SceneObject&)> any = [&](const Engine::SceneObject& object) {
            if (object.Name() == name && object.ActiveInHierarchy()) return true;
            for (const auto& child : object.Children()) {
                if (any(*child)) return true;
            }
            return false;
        };
        const auto menu = UiDriver::Find("AllianceHomeMenu");
        return menu && any(*menu);
    };
    ASSERT_TRUE(Await([&] { return shown("ApplicationRow(Clone)"); })) << Log();
    Step(10);
    SaveScreenshot("alliance_applicant");
    EXPECT_FALSE(shown("ApproveButton")) << "only the alliance's leader decides on the application";
    EXPECT_FALSE(shown("DeclineButton"));
    // The page says that the player has applied, and offers no second application.
    EXPECT_TRUE(Await([&] { return shown("AppliedToAlliance"); }));
    EXPECT_FALSE(shown("ApplyButton"));
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A player of no alliance is offered each alliance's own way in: "Join" for an open one, "Apply" for one that takes
// its members by application, and no coalition application, which only a leader's alliance makes. The application
// that the player sends shows as the player's application, apart from the members, until the leader declines it.
TEST_F(AllianceScenario, APlayerOfNoAllianceJoinsAnOpenOneAndAppliesToOneByApplication) {
    EnterGame();
    constexpr const char* Third = "third";
    m_server.Invoke([&] { m_server.Game().Live().AddPlayer(Third, "Dominion", "Tamsin", ""); });
    ASSERT_NO_FATAL_FAILURE(FoundAs(Third, "OPEN", AllianceMembershipStatus::Open));
    ASSERT_NO_FATAL_FAILURE(FoundAs(Second, "BYAP", AllianceMembershipStatus::Closed));
    ASSERT_NO_FATAL_FAILURE(OpenTheList());
    ASSERT_GE(RowOf("OPEN"), 0) << Log();
    ASSERT_GE(RowOf("BYAP"), 0) << Log();
    ASSERT_TRUE(AwaitWidget("TAFAlliance_BYAP/Alliance/Buttons/ViewButton/btn_Primary_pfb")) << Log();
    for (const char* name : {"OPEN", "BYAP"}) {
        EXPECT_FALSE(CanSee(fmt::format("TAFAlliance_{}/Alliance/Buttons/CoalitionButton", name)))
            << name << ": a player of no alliance has no alliance to apply to a coalition with";
        // Each row shows its board score beside its rank.
        const String score = Text(fmt::format("RecommendedAlliances.List[{}].Score", RowOf(name)));
        EXPECT_NE(score, "(none)") << name;
        EXPECT_EQ(UiDriver::Find<Engine::CanvasText>(fmt::format("TAFAlliance_{}/Alliance/Facts/Score", name))->Text(),
                  score)
            << name;
    }
    Step(10);
    SaveScreenshot("alliance_list_no_alliance");

    constexpr const char* TopJoin = "AllianceHomeMenu/JoinButton_VISBOUND";
    constexpr const char* Join = "AllianceHomeMenu/AllianceActionButtons/JoinButton_VISBOUND";
    constexpr const char* Apply = "AllianceHomeMenu/AllianceActionButtons/ApplyButton";
    const struct {
        const char* name;
        const char* leader;
        const char* offered;  // the one way in that the page shows
        std::vector<const char*> hidden;
    } cases[] = {
        {"OPEN", "Tamsin", Join, {Apply}},
        {"BYAP", "Meridian", Apply, {Join, TopJoin}},
    };
    for (const auto& alliance : cases) {
        SCOPED_TRACE(alliance.name);
        if (!IsIn("global", "Alliance List")) {
            Navigate("global_menu_back");
            ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing"); })) << StateOf("global") << Log();
            Navigate("open_alliance_list");
            ASSERT_TRUE(Await([] { return Flag("RecommendedAlliances.RecommendedAlliancesListReady"); })) << Log();
        }
        const int row = RowOf(alliance.name);
        ASSERT_GE(row, 0) << Log();
        TapAction(fmt::format("RecommendedAlliances.List[{}]", row), "View");
        ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global") << Log();
        ASSERT_TRUE(Await([&] {
            return Text("Alliance.Name") == alliance.name &&
                   NamesInRows("MemberRow") == std::vector<String>{alliance.leader} && CanSee(alliance.offered);
        })) << Log();
        // What a page binds comes a few frames after it shows.
        Step(20);
        EXPECT_TRUE(CanSee(alliance.offered));
        for (const char* other : alliance.hidden) EXPECT_FALSE(CanSee(other)) << other;
        EXPECT_TRUE(ShownUnder("AllianceHomeMenu", "CanSupport").empty()) << "the player has no alliance to pledge";
        SaveScreenshot(fmt::format("alliance_ways_in_{}", alliance.name));
    }

    // The application goes, and the page lists it as the player's, with the leader alone among the members.
    Tap(Apply);
    ASSERT_TRUE(AwaitPopup("txt_alliance_application_success_message")) << Log();
    Tap(Confirm);
    ASSERT_TRUE(Await([] { return NamesInRows("ApplicationRow") == std::vector<String>{"Wren"}; })) << Log();
    EXPECT_EQ(NamesInRows("MemberRow"), std::vector<String>{"Meridian"});
    const auto tags = ShownUnder("AllianceHomeMenu", "ApplicantTag");
    ASSERT_EQ(tags.size(), 1u) << "the application row says what it is";
    EXPECT_EQ(tags[0]->GetComponent<Engine::CanvasText>()->Text(), Translated("txt_alliances_applicant"));
    EXPECT_TRUE(Await([] { return ShownUnder("AllianceHomeMenu", "AppliedToAlliance").size() == 1; }))
        << "the page says that the player has applied";
    EXPECT_EQ(Text("Alliance.AllianceMembersCount"), "1");
    for (const char* other : {Apply, Join, TopJoin}) EXPECT_FALSE(CanSee(other)) << other;
    Step(30);
    SaveScreenshot("alliance_applied");

    // Declined by the leader, the application goes from the player's page too, and Apply comes back.
    const std::string player = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
    const auto review = AsSecond([&](auto& orders) { return orders.Review(player, false); });
    ASSERT_TRUE(review);
    ASSERT_TRUE(Await([] {
        return NamesInRows("ApplicationRow").empty() && ShownUnder("AllianceHomeMenu", "AppliedToAlliance").empty() &&
               CanSee(Apply);
    })) << testing::PrintToString(NamesInRows("ApplicationRow"))
        << Log();
    EXPECT_EQ(NamesInRows("MemberRow"), std::vector<String>{"Meridian"});
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A plain member of another's alliance, who joins it by its page's Join, is offered neither the alliance's edit on the
// landing page nor a coalition application for it in the list; the leader of an alliance is offered both.
TEST_F(AllianceScenario, OnlyTheLeaderIsOfferedTheAlliancesEditAndItsCoalitionApplication) {
    EnterGame();
    ASSERT_NO_FATAL_FAILURE(FoundAs(Second, "SCND", AllianceMembershipStatus::Open));
    ASSERT_NO_FATAL_FAILURE(OpenTheList());
    const int row = RowOf("SCND");
    ASSERT_GE(row, 0) << Log();
    TapAction(fmt::format("RecommendedAlliances.List[{}]", row), "View");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global") << Log();
    Tap("AllianceHomeMenu/AllianceActionButtons/JoinButton_VISBOUND");
    ASSERT_TRUE(Await([] { return !AllianceId().IsNullOrEmpty(); })) << Log();

    constexpr const char* Landing = "AllianceLandingPageMenu/Body/Content/Member/";
    // A member: "My alliance" and "Coalition", but no "Edit alliance"; the list offers the member's alliance no
    // coalition application.
    Navigate("global_menu_back");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget(fmt::format("{}ViewAllianceButton", Landing))) << Log();
    Step(20);
    EXPECT_TRUE(CanSee(fmt::format("{}CoalitionButton", Landing)));
    EXPECT_FALSE(CanSee(fmt::format("{}EditAllianceButton", Landing))) << "only the leader changes the alliance";
    SaveScreenshot("alliance_landing_plain_member");

    // A third player's alliance stands in the list beside the member's own.
    m_server.Invoke([&] { m_server.Game().Live().AddPlayer("third", "Dominion", "Tamsin", ""); });
    ASSERT_NO_FATAL_FAILURE(FoundAs("third", "THRD", AllianceMembershipStatus::Open));
    Navigate("open_alliance_list");
    ASSERT_TRUE(Await([] { return Flag("RecommendedAlliances.RecommendedAlliancesListReady") && RowOf("THRD") >= 0; }))
        << Log();
    ASSERT_TRUE(AwaitWidget("TAFAlliance_THRD/Alliance/Buttons/ViewButton/btn_Primary_pfb")) << Log();
    Step(20);
    EXPECT_FALSE(CanSee("TAFAlliance_THRD/Alliance/Buttons/CoalitionButton"))
        << "a plain member's alliance applies to no coalition through the member";
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// Outside an alliance the HUD's button opens the landing page (as founding one shows); a member lands on the
// alliance's own page, and goes back from it to the landing page, which names the alliance above the member's buttons.
TEST_F(AllianceScenario, TheHudsAllianceButtonOpensTheAlliancesOwnPageForAMember) {
    EnterGame();
    Found("WREN");
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget("HudButton_Alliances")) << Log();
    Tap("HudButton_Alliances");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Home"); })) << StateOf("global") << Log();
    ASSERT_TRUE(AwaitWidget("AllianceHomeMenu/TopBar/BackButton")) << Log();
    SaveScreenshot("alliance_hub_member");
    Tap("AllianceHomeMenu/TopBar/BackButton");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing"); })) << StateOf("global") << Log();
    EXPECT_TRUE(AwaitWidget("AllianceLandingPageMenu/Body/Content/Member/ViewAllianceButton")) << Log();
    EXPECT_FALSE(CanSee("AllianceLandingPageMenu/Body/Content/None/CreateAllianceButton_VISBOUND"));
    // "Your alliance" names it.
    EXPECT_TRUE(Await([] {
        const auto name =
            UiDriver::Find<Engine::CanvasText>("AllianceLandingPageMenu/Body/Content/Member/AllianceName");
        return name && name->GetSceneObject()->ActiveInHierarchy() && name->Text() == "[WREN]";
    })) << Log();
    // The leader, who founded it, edits it.
    EXPECT_TRUE(AwaitWidget("AllianceLandingPageMenu/Body/Content/Member/EditAllianceButton")) << Log();
    SaveScreenshot("alliance_landing_member");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The landing's Coalition of an alliance in no coalition shows the alliance alone, with its free vassal slots and no
// coalition to leave, and no failure: the server's answer of no tree says it is in none.
TEST_F(AllianceScenario, TheCoalitionOfAnAllianceInNoneShowsItAlone) {
    EnterGame();
    Found("WREN");
    Navigate("global_menu_back");
    ASSERT_TRUE(Await([] { return IsIn("global", "Alliance Landing"); })) << StateOf("global") << Log();
    constexpr const char* Button = "AllianceLandingPageMenu/Body/Content/Member/CoalitionButton";
    ASSERT_TRUE(AwaitTappable(Button)) << Log();
    const auto shown = [](std::string_view path) {
        const auto object = Engine::SceneObject::Find(path);
        return object && object->ActiveInHierarchy();
    };
    EXPECT_TRUE(Await([&] { return shown("AllianceLandingPageMenu/Body/Content/Member/NoCoalition"); }));
    Tap(Button);
    ASSERT_TRUE(Await([] { return IsIn("global", "Coalition Tree"); })) << StateOf("global") << Log();
    ASSERT_TRUE(Await([] { return Flag("AllianceOnly"); })) << Log();
    EXPECT_EQ(Text("HighlightedAlliance.Name"), "WREN");
    // Whatever retries a failure would make, none comes.
    Step(120);
    EXPECT_FALSE(CanSee("GenericMessageBox_Styled(Clone)/Message"))
        << "a failure shown for an alliance in no coalition";
    EXPECT_TRUE(IsIn("global", "Coalition Tree")) << StateOf("global");
    EXPECT_FALSE(shown("CoalitionMenu/Body/Content/Actions/LeaveButton")) << "a coalition to leave";
    EXPECT_TRUE(shown("CoalitionMenu/Body/Content/Header/Name"));
    SaveScreenshot("coalition_alliance_alone");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// A fellow member's fleet in a sector opens its own inspection: its panel names the owner and offers none of the
// owner's buttons; the back key lets go of it.
TEST_F(AllianceScenario, AFellowMembersFleetInASectorShowsItsOwnerWithoutTheOwnersButtons) {
    EnterGame();
    Found("WREN");
    EXPECT_EQ(AsSecond([&](auto& orders) { return orders.Join(AllianceId().Str()); })->AllianceJoinOutcome,
              AllianceJoinResultData::AllianceJoinOutcomeEnum::Success);
    ASSERT_TRUE(Await([] { return Count("Alliance.AllianceMembers") == 2; })) << Log();
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();

    constexpr const char* Sector = "sec_aurelon";
    const auto navigation = Services().GetProvider<INavigationService>();
    navigation->PropertyBlock()->SetProperty("Sector", String(Sector));
    Navigate("enter_sector");
    ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    const int64_t now = Services().GetProvider<ITimeProvider>()->NowMillis();
    const Json identity = {{"identifier", "fleet-9"}};
    m_server.Push(Sector,
                  {{"FleetSummary",
                    {{"message_template", identity}, {"owner", Second}, {"unit_to_show", "ship_dominion_starfighter"}}},
                   {"FleetTravel",
                    {{"message_template", identity},
                     {"position_keys",
                      {{{"time", now}, {"position", {{"sector", Sector}, {"position", {-100, 0}}}}},
                       {{"time", now + 60000}, {"position", {{"sector", Sector}, {"position", {100, 0}}}}}}}}}});
    const auto fleet = [] { return Services().EntityManager()->GetEntity(EntityId("fleet-9")); };
    ASSERT_TRUE(Await([&] { return fleet() && fleet()->ContainsData<SceneObjectData>(); })) << "in sight" << Log();
    const auto selection = Services().GetProvider<IEntitySelectionService>();
    selection->SetSelectedEntity(fleet());
    ASSERT_TRUE(Await([] { return IsIn("base", "OtherFleetInspection"); })) << StateOf("base") << Log();
    // The panel comes a few frames after the state.
    const auto name = [] {
        try {
            return UiDriver::Find<Engine::CanvasText>("SelectedFleetHud/Panel/Name")->Text();
        } catch (const Error&) {
            return String("(no panel)");
        }
    };
    EXPECT_TRUE(Await([&] { return name() == "Meridian"; })) << name().Str();
    EXPECT_FALSE(CanSee("SelectedFleetHud/Panel/Buttons/RecallButton"));
    Step(30);
    SaveScreenshot("fellow_members_fleet");

    Ui().Press(Engine::Key::Escape);
    EXPECT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
    EXPECT_EQ(selection->SelectedEntity(), nullptr);
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

TEST_F(AllianceScenario, APledgeFromTheAllianceListShowsTheCoalitionTreeAtItsNewTier) {
    EnterGame();
    // The list offers the other alliance for support: the player leads an alliance outside any coalition.
    ASSERT_NO_FATAL_FAILURE(OpenTheListBesideASecondAlliance());
    const String own = AllianceId();
    int row = -1;
    for (int i = 0; i < Count("RecommendedAlliances.List"); ++i) {
        if (Text(fmt::format("RecommendedAlliances.List[{}].Alliance.Name", i)) == "SCND") row = i;
    }
    ASSERT_GE(row, 0) << Log();
    const std::string entry = fmt::format("RecommendedAlliances.List[{}]", row);
    ASSERT_TRUE(Await([&] { return Flag(entry + ".Alliance.CanBeSupported"); })) << Log();
    Step(20);
    SaveScreenshot("alliance_list");
    // Each row is named after its alliance, so that a test finds it.
    EXPECT_TRUE(AwaitWidget("TAFAlliance_SCND/Alliance/Buttons/ViewButton/btn_Primary_pfb")) << Log();
    // The leader's alliance may apply to the other's coalition, and never to its own.
    EXPECT_TRUE(CanSee("TAFAlliance_SCND/Alliance/Buttons/CoalitionButton"));
    EXPECT_FALSE(CanSee("TAFAlliance_WREN/Alliance/Buttons/CoalitionButton"));
    TapAction(entry, "Support");

    // The coalition shows the other alliance at the top, and the player's alliance as its vassal at the second tier.
    ASSERT_TRUE(Await([&] { return InACoalition(own); })) << Log();
    // Both have scored in the faction leadership event: the player 7 points, the second player 3.
    m_server.Invoke([&] {
        DevServer::FactionLeadershipEvent event(m_server.Game().Live());
        event.Contribute(Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str(), 7);
        event.Contribute(Second, 3);
    });
    Navigate("open_coalition_menu");
    ASSERT_TRUE(Await([] { return IsIn("global", "Coalition Tree"); })) << StateOf("global") << Log();
    ASSERT_TRUE(Await([] { return Text("HighlightedAlliance.Name") == "SCND"; })) << Log();
    EXPECT_EQ(Text("HighlightedAlliance.Tier"), "1");
    EXPECT_EQ(Text("VassalAlliances[0].Name"), "WREN");
    EXPECT_TRUE(Flag("IsLocalPlayerCoalition"));
    // Each alliance's own points, what its vassals add and the sum; the coalition's total is its top alliance's sum.
    const auto contributions = [] {
        std::vector<std::string> shown;
        for (const char* label : {"Own", "Vassal", "Total"}) {
            shown.push_back(
                UiDriver::Find<Engine::CanvasText>(std::string("CoalitionMenu/Body/Content/Contributions/") + label)
                    ->Text()
                    .Str());
        }
        return shown;
    };
    using Shown = std::vector<std::string>;
    EXPECT_TRUE(Await([&] { return contributions() == Shown{"3", "7", "10"}; }))
        << fmt::format("{}", fmt::join(contributions(), ", ")) << Log();
    EXPECT_EQ(Text("CoalitionContribution"), "10");
    // The player's alliance leads the board of the alliances' own points; the top alliance that of their sums.
    for (const auto& [board, first, second] : {std::tuple("CoalitionSoloLeaderboard", "WREN 7", "SCND 3"),
                                               std::tuple("CoalitionAttributedLeaderboard", "SCND 10", "WREN 7")}) {
        const auto row = [&](int i) {
            return fmt::format("{} {}", Text(fmt::format("{}[{}].Name", board, i)),
                               Text(fmt::format("{}[{}].Score", board, i)));
        };
        EXPECT_EQ(row(0), first) << board;
        EXPECT_EQ(row(1), second) << board;
    }
    TapAction("VassalAlliances[0]", "SetCoalitionTreeFocus");
    EXPECT_EQ(Text("HighlightedAlliance.Name"), "WREN");
    EXPECT_EQ(Text("HighlightedAlliance.Tier"), "2");
    EXPECT_TRUE(Await([&] { return contributions() == Shown{"7", "0", "7"}; }))
        << fmt::format("{}", fmt::join(contributions(), ", "));
    Step(20);
    SaveScreenshot("coalition");
    // The profile names the coalition by its top alliance, and gives the coalition's contribution.
    Navigate("global_menu_close");
    ASSERT_TRUE(Await([] { return IsIn("global", "Closed"); })) << StateOf("global") << Log();
    Tap("Hud/TopBar/btn_PlayerActions");
    ASSERT_TRUE(Await([] { return IsIn("global", "Player Profile"); })) << Log();
    EXPECT_TRUE(Await([] { return ProfilesCoalition() == "<SCND>"; })) << ProfilesCoalition();
    const auto profileContribution = [] {
        return UiDriver::Find<Engine::CanvasText>("PlayerProfileMenu/Card/Facts/Coalition/Value")->Text().Str();
    };
    EXPECT_TRUE(Await([&] { return profileContribution() == "10"; })) << profileContribution();
    Step(20);
    SaveScreenshot("profile_coalition_contribution");
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

// The coalition screen walks its tree by taps, and its tabs show the boards by sector, each sector opening into its
// board of the coalition's alliances.
TEST_F(AllianceScenario, TheCoalitionScreenWalksItsTreeAndOpensItsSectorBoards) {
    EnterGame();
    ASSERT_NO_FATAL_FAILURE(OpenTheListBesideASecondAlliance());
    const String own = AllianceId();
    ASSERT_TRUE(AwaitTappable("TAFAlliance_SCND/Alliance/Buttons/SupportButton")) << Log();
    Tap("TAFAlliance_SCND/Alliance/Buttons/SupportButton");
    ASSERT_TRUE(Await([&] { return InACoalition(own); })) << Log();
    Navigate("open_coalition_menu");
    ASSERT_TRUE(Await([] { return IsIn("global", "Coalition Tree"); })) << StateOf("global") << Log();
    ASSERT_TRUE(Await([] { return Text("HighlightedAlliance.Name") == "SCND"; })) << Log();

    // Down to the vassal and back up, by the slot's and the header's buttons.
    constexpr const char* Content = "CoalitionMenu/Body/Content/";
    ASSERT_TRUE(AwaitTappable(std::string(Content) + "Vassals/Slot0/Filled/Buttons/FocusButton")) << Log();
    Tap(std::string(Content) + "Vassals/Slot0/Filled/Buttons/FocusButton");
    ASSERT_TRUE(Await([] { return Text("HighlightedAlliance.Name") == "WREN"; })) << Log();
    EXPECT_EQ(Text("HighlightedAlliance.Tier"), "2");
    Tap(std::string(Content) + "Header/UpButton");
    ASSERT_TRUE(Await([] { return Text("HighlightedAlliance.Name") == "SCND"; })) << Log();
    EXPECT_EQ(Text("HighlightedAlliance.Tier"), "1");

    // The sector events tab: a header for the sector of the alliances' headquarters, which opens into both with what
    // their members contributed to its leadership event.
    m_server.Invoke([&] {
        auto& live = m_server.Game().Live();
        const std::string local = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
        DevServer::SectorLeadershipEvents events(live);
        for (const auto& [player, points] : {std::pair{local, 7}, std::pair{std::string(Second), 3}}) {
            const auto home = live.FindPlayer(player)->HomeSpaceNode;
            events.Contribute(player, home->Sector()->Id.Str(), points);
        }
    });
    const std::string tabs = std::string(Content) + "TabGroup/";
    Tap(tabs + "Tabs/CoalitionSectorEventsLeaderboardTab/Unselected");
    ASSERT_TRUE(Await([] { return Text("CoalitionLeaderboardTabs") == "CoalitionSectorEventsLeaderboardTab"; }))
        << Text("CoalitionLeaderboardTabs") << Log();
    const std::string rows = tabs + "Pages/SectorEvents/Board/Rows/";
    ASSERT_TRUE(AwaitTappable(rows + "SectorHeader(Clone)/ExpandButton")) << Log();
    EXPECT_FALSE(UiDriver::Find<Engine::CanvasText>(rows + "SectorHeader(Clone)/Title")->Text().IsNullOrEmpty());
    Tap(rows + "SectorHeader(Clone)/ExpandButton");
    const auto names = [&] {
        std::vector<std::string> shown;
        const auto list = Engine::SceneObject::Find(rows.substr(0, rows.size() - 1));
        for (const auto& row : list ? list->Children() : std::vector<Ref<Engine::SceneObject>>()) {
            if (row->Name() != "LeaderboardRow(Clone)" || !row->ActiveInHierarchy()) continue;
            const auto name = row->FindChild("Line/Name");
            if (name) shown.push_back(name->GetComponent<Engine::CanvasText>()->Text().Str());
        }
        return shown;
    };
    ASSERT_TRUE(Await([&] { return names() == std::vector<std::string>{"WREN", "SCND"}; }))
        << fmt::format("{}", fmt::join(names(), ", ")) << Log();
    ASSERT_TRUE(AwaitTappable(rows + "SectorHeader(Clone)/CollapseButton")) << Log();
    Step(20);
    SaveScreenshot("coalition_sector_events");
    Tap(rows + "SectorHeader(Clone)/CollapseButton");
    EXPECT_TRUE(Await([&] { return names().empty(); })) << "closed again";

    // The conflicts tab, and back to the alliances' own.
    Tap(tabs + "Tabs/CoalitionConflictEventsLeaderboardTab/Unselected");
    EXPECT_TRUE(Await([] { return Text("CoalitionLeaderboardTabs") == "CoalitionConflictEventsLeaderboardTab"; }));
    Tap(tabs + "Tabs/CoalitionIndividualLeaderboardTab/Unselected");
    EXPECT_TRUE(Await([] { return Text("CoalitionLeaderboardTabs") == "CoalitionIndividualLeaderboardTab"; }));
    EXPECT_TRUE(AwaitWidget(tabs + "Pages/Individual/TopPerformers")) << Log();
    // Both boards of the alliances' own list both alliances of the coalition.
    for (const char* board : {"Solo", "Attributed"}) {
        const std::string list = tabs + "Pages/Individual/Boards/" + board + "/Board/Rows";
        const auto listed = [&] {
            std::vector<std::string> shown;
            const auto rowsOf = Engine::SceneObject::Find(list);
            for (const auto& row : rowsOf ? rowsOf->Children() : std::vector<Ref<Engine::SceneObject>>()) {
                const auto name = row->ActiveInHierarchy() ? row->FindChild("Name") : nullptr;
                if (name && name->ActiveInHierarchy())
                    shown.push_back(name->GetComponent<Engine::CanvasText>()->Text().Str());
            }
            std::ranges::sort(shown);
            return shown;
        };
        EXPECT_TRUE(Await([&] { return listed() == std::vector<std::string>{"SCND", "WREN"}; }))
            << board << ": " << fmt::format("{}", fmt::join(listed(), ", "));
    }
    EXPECT_EQ(m_log.Errors(), std::vector<String>());
}

}  // namespace
}  // namespace Brask
