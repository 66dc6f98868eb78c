/*
 * Drives two tooltips of the world screen, the player's interaction menu and the resource tooltip,
 * through services that record what reaches them. A player test triggers a show action in the
 * registry, which points the provider's one model at a player, then raises button actions on that
 * model and looks at the popups, navigation requests, petitions and mute notices they leave. A
 * resource test builds definitions and holdings first, makes a tooltip for one item and reads its
 * properties by key. Changes to buff lists are deferred, so the dispatcher has to be updated
 * before the flags are read.
 */
#include <gmock/gmock.h>

#include "contracts/ui/i_tooltip_service.h"
#include "first_session/requests/ftue_request_services.h"
#include "foundation/binding/models/proxy_model.h"
#include "network/settings/brask_client_config.h"
#include "processors/player/item_processors.h"
#include "screens/base/base_fixture.h"
#include "screens/register_types.h"
#include "screens/shared/fleet/buff_set_model.h"
#include "screens/shared/profile/models/player_model.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/social/chat_channel_model.h"
#include "screens/shared/social/report_behaviour_popup.h"
#include "screens/shared/store/inventory_store_data.h"
#include "screens/shared/world/player_interaction_tooltip.h"
#include "screens/shared/world/resource_tooltip_model.h"
#include "screens/world/world_fixture.h"
#include "services/account/lumio_desk_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/game/service_stand_ins.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

// Keeps the petitions about players in the order they were filed. A report of an alliance
// description is dropped, so it can't be mistaken for one about a player.
class RecordingDesk final : public ILumioDeskService {
public:
    void ReportAllianceDescription(UrlParameters) override {}
    void ReportPlayer(UrlParameters petitionParams) override { Petitions.push_back(std::move(petitionParams)); }

    std::vector<UrlParameters> Petitions;
};

/// Counts the closings of every tooltip.
class CountedTooltips final : public ITooltipService {
public:
    void ActivateTooltip(const TooltipInitializeData&) override {}
    // Only this call counts. Closing popups or resetting the service leaves the number as it is,
    // so a test sees just the closings of tooltips.
    void DeactivateAllTooltips() override { ++Closed; }
    void DeactivateAllPopups() override {}
    void Reset() override {}
    bool IsPopupActive(int) const override { return false; }
    bool IsPopupDisplayed(int) const override { return false; }
    bool IsAnyPopupActive() const override { return false; }
    bool AreAnyPopupsInTransition() const override { return false; }
    void RegisterPopupProvider(const Ref<IPopupProvider>&) override {}

    // A running total that nothing here sets back, so a test with several actions has to compare
    // it with a total of its own.
    int Closed = 0;
};

/// The tooltip over the world models' services, with recording popups, navigation and support desk, and a chat
/// service that tells whom it muted.
class PlayerTooltip : public WorldModels {
protected:
    // The recording services are registered before the provider is initialized at the end, because
    // Initialize is handed the service container. A service that a new test needs belongs above
    // that call.
    PlayerTooltip() {
        m_services->Register<IUIActionRegistry>(m_registry);
        m_services->Register<IUIPopupService>(m_popups);
        m_services->Register<INavigationService>(m_navigation);
        m_services->Register<ILumioDeskService>(m_desk);
        m_services->Register<IChatService>(m_chat);
        m_services->Register<IRequirementsService>(m_requirements);
        m_services->Register<ITooltipService>(m_tooltips);
        m_services->Register<IAuthService>(Make<SessionOnlyAuthService>());
        // The requirement starts out met, so the button for sending resources is visible unless a
        // test changes this status or the feature switch.
        m_requirements->Status.Set("req_headquarters_3", true);
        // The second argument of the notice is ignored, so Muted gathers the player of every
        // change to the mute list, an unmuting as well as a muting.
        m_chat->AddMuteListChangedListener([this](const EntityId& player, auto&&) { Muted.push_back(player); });
        m_provider->Initialize(*m_services);
    }
    // One test disposes the provider itself, after which this call comes a second time, so Dispose
    // has to bear being repeated.
    ~PlayerTooltip() override { m_provider->Dispose(); }

    /// The shared model of a player, with a persona id when one is given, held by a proxy as a name on screen is.
    Ref<ProxyModel> Shown(const char* id, const char* personaId = "") {
        auto proxy = m_shared->GetPlayerModelProxy("Player", EntityId(id));
        // The persona id is passed on even when it is the empty default. Asking again for the same
        // player with an id, as is done for p2, makes that player known with a persona from then
        // on.
        proxy->TryCastReferencedModel<PlayerModel>()->UpdatePersonaId(personaId);
        // Holding the proxy until the fixture goes keeps a holder of the shared player besides the
        // tooltip, whatever the test does with the returned reference.
        m_held.push_back(proxy);
        return proxy;
    }
    /// A line of the chat written by the player shown, as the chat screen binds it.
    Ref<ChatMessageModel> Message(const Ref<ProxyModel>& shown, int index) {
        // Both ids are copied from the player's model, so the line and the proxy name the same
        // player. The persona id must therefore be set before the line is made.
        const auto player = shown->TryCastReferencedModel<PlayerModel>();
        auto line = Make<ChatMessage>();
        line->PlayerId = player->PlayerId().Id();
        line->PersonaId = player->PersonaId();
        line->Contents = "Hello";
        return Make<ChatMessageModel>(*m_services, line, String(ChatType::Faction), index);
    }
    // Gives a reference to the provider's own handle. A test that needs the model after the
    // provider is disposed has to copy it first.
    const Ref<PlayerInteractionTooltipModel>& Tooltip() const { return m_provider->Model(); }
    // The result tells whether the model handled the action, not whether it had an effect: muting
    // a player without a persona id still returns true.
    bool Act(const char* action) { return RaiseAction(Tooltip(), action); }

    Ref<UIActionRegistry> m_registry = Make<UIActionRegistry>();
    Ref<RecordingPopups> m_popups = Make<RecordingPopups>();
    Ref<RecordingNavigation> m_navigation = Make<RecordingNavigation>(Make<PropertyBlock>());
    Ref<RecordingDesk> m_desk = Make<RecordingDesk>();
    // Built from the container of the base class, which exists before the members here are
    // initialized.
    Ref<DecidedRequirements> m_requirements = Make<DecidedRequirements>(*m_services);
    Ref<FTUEChatService> m_chat = Make<FTUEChatService>();
    Ref<CountedTooltips> m_tooltips = Make<CountedTooltips>();
    Ref<PlayerInteractionTooltipDataProvider> m_provider = Make<PlayerInteractionTooltipDataProvider>();
    std::vector<Ref<ProxyModel>> m_held;
    std::vector<EntityId> Muted;
};

// Runs the three ways of opening on the same player. They differ in the model handed over, a chat
// line or the player's proxy, and in the two flags that tell the menu where it was opened.
TEST_F(PlayerTooltip, EachShowActionPointsTheOneModelAtThePlayerAndSaysWhereItOpened) {
    struct Case {
        const char* action;
        bool fromChat;
        bool hidesAlliance;
    };
    for (const Case& c : {Case{PlayerInteractionTooltipDataProvider::SHOW_ACTION, false, false},
                          Case{PlayerInteractionTooltipDataProvider::SHOW_FROM_ALLIANCE_ACTION, false, true},
                          Case{PlayerInteractionTooltipDataProvider::SHOW_FOR_CHAT_ACTION, true, false}}) {
        SCOPED_TRACE(c.action);
        const auto player = Shown("p1", "persona-1");
        // The two branches have different types, so both are converted to the common base handle.
        // The chat case hands over the line and the tooltip has to find the player through it.
        const Ref<ModelBase> shown = c.fromChat ? Ref<ModelBase>(Message(player, 3)) : Ref<ModelBase>(player);
        m_registry->TriggerAction(c.action, {String("Key"), shown});
        EXPECT_EQ(Tooltip()->PlayerId(), EntityId("p1"));
        // Compares the models behind the proxies, not the proxies themselves: the tooltip must
        // show the shared player, so that later changes to that player reach it.
        EXPECT_EQ(Tooltip()->TryGetModel<ProxyModel>("Player")->ReferencedModel(), player->ReferencedModel());
        EXPECT_EQ(Flag(*Tooltip(), "IsFromChat"), c.fromChat);
        EXPECT_EQ(Flag(*Tooltip(), "HideAlliance"), c.hidesAlliance);
        EXPECT_TRUE(Flag(*Tooltip(), "SendResourcesVisible")) << "the sender's requirement is met";
        EXPECT_EQ(Tooltip()->TryGetOwnActionContext("ViewAlliance")->Context(), ActionContextValue::Invalid)
            << "a player without alliance";
        // The requirement is withdrawn while the tooltip already shows p1, so the flag can turn
        // false only if OnOpen evaluates it anew.
        m_requirements->Status.Set("req_headquarters_3", false);
        Tooltip()->OnOpen();
        EXPECT_FALSE(Flag(*Tooltip(), "SendResourcesVisible")) << "an opening asks again";
        // Met again for the next case, which expects the button to be visible on its first
        // opening.
        m_requirements->Status.Set("req_headquarters_3", true);
        // Back to an unknown player in between, so that every case starts afresh.
        m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_ACTION, {String("Key"), Shown("p0")});
    }
}

// Follows one model through p1, p2 without a persona id and p2 with one. Whatever is left over
// from an earlier player would show up as a wrong entry in Muted or in the petition.
TEST_F(PlayerTooltip, MuteAndReportActOnThePlayerShownAndNeverOnAnEarlierOne) {
    // Opened from chat on p1, whose persona id the chat gives; then from the map on p2, whose id is unknown here.
    m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_FOR_CHAT_ACTION,
                              {String("Key"), Message(Shown("p1", "persona-1"), 0)});
    m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_ACTION, {String("Key"), Shown("p2")});
    EXPECT_FALSE(Flag(*Tooltip(), "IsFromChat"));
    EXPECT_EQ(Tooltip()->PersonaId(), "") << "p1's persona id is not p2's";

    EXPECT_TRUE(Act("Mute"));
    // Asserted rather than expected, because the next step presses a button of this popup.
    ASSERT_EQ(m_popups->Open.Count(), 1) << "muting asks first";
    // Button 0 is the one that agrees to the muting, as the second round below shows, so the empty
    // list is due to the missing persona id and not to a refusal.
    m_popups->Press(0);
    EXPECT_TRUE(Muted.empty()) << "without p2's persona id nobody is muted";

    // p2 known with a persona id: the same steps mute p2.
    m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_ACTION,
                              {String("Key"), Shown("p2", "persona-2")});
    EXPECT_TRUE(Act("Mute"));
    m_popups->Press(0);
    // The exact list also rules out p1 and a second notice for p2.
    EXPECT_THAT(Muted, testing::ElementsAre(EntityId("p2")));

    // Reporting: the listener is added once however often the menu opens, files one petition about p2, and goes.
    EXPECT_TRUE(Act("OpenReportMenu"));
    EXPECT_TRUE(Act("OpenReportMenu"));
    EXPECT_TRUE(Tooltip()->IsReportListenerRegistered());
    // Both openings reach the popup service, while the single petition below shows that they share
    // one listener.
    ASSERT_EQ(m_popups->Activated.size(), 2u);
    const auto report = m_popups->Activated.back().As<ReportBehaviourInitializationData>();
    ASSERT_TRUE(report) << "the report menu is told what it reports";
    EXPECT_EQ(report->ReportType, "ReportPlayer");
    // Raised in the registry and not on the tooltip, so it reaches whoever listens at that moment.
    // This is why the tooltip must drop its listener once the report is filed.
    m_registry->TriggerAction(PlayerInteractionTooltipModel::REPORT_CONTENT_ACTION);
    ASSERT_EQ(m_desk->Petitions.size(), 1u);
    // The petition names the player by persona id, not by the entity id p2. Other parameters may
    // be present without failing the check.
    EXPECT_THAT(m_desk->Petitions[0], testing::Contains(std::pair<String, String>("target1accountId", "persona-2")));
    EXPECT_FALSE(Tooltip()->IsReportListenerRegistered());
    m_registry->TriggerAction(PlayerInteractionTooltipModel::REPORT_CONTENT_ACTION);
    EXPECT_EQ(m_desk->Petitions.size(), 1u) << "a later report of another screen files nothing here";
    // The two mute questions were answered above, so the one popup still open is the offer that
    // follows the report.
    EXPECT_EQ(m_popups->Open.Count(), 1) << "and the reporter is offered to mute p2";
}

// A report raised after the player closed the tooltip's menu is another screen's, and a report on a player whose
// persona id is unknown names nobody: neither files anything, and the second closes the menu and lets go.
TEST_F(PlayerTooltip, AReportAfterTheMenuClosedOrOnAPlayerWithoutAPersonaFilesNothing) {
    m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_ACTION,
                              {String("Key"), Shown("p1", "persona-1")});
    EXPECT_TRUE(Act("OpenReportMenu"));
    // Emptying the recorded popups plays the part of the player closing the menu while the
    // tooltip's listener may still be there.
    m_popups->Reset();
    m_registry->TriggerAction(PlayerInteractionTooltipModel::REPORT_CONTENT_ACTION);
    EXPECT_TRUE(m_desk->Petitions.empty()) << "the menu was closed";

    m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_ACTION, {String("Key"), Shown("p2")});
    EXPECT_TRUE(Act("OpenReportMenu"));
    m_registry->TriggerAction(PlayerInteractionTooltipModel::REPORT_CONTENT_ACTION);
    EXPECT_TRUE(m_desk->Petitions.empty()) << "p2's persona id is unknown";
    // OpenPopups holds the menus that are showing and Open the questions waiting for an answer, so
    // both are checked: the menu is gone and no question took its place.
    EXPECT_EQ(m_popups->OpenPopups.Count(), 0) << "the menu closed";
    EXPECT_EQ(m_popups->Open.Count(), 0) << "no mute is offered";
    EXPECT_FALSE(Tooltip()->IsReportListenerRegistered());
}

// The player is shown without a persona id on purpose: unmuting works without one, while muting
// does not. The entry in Muted is the notice of the change, since the listener records both
// directions.
TEST_F(PlayerTooltip, UnmuteLetsThePlayerShownBackAtOnce) {
    m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_ACTION, {String("Key"), Shown("p1")});
    EXPECT_TRUE(Act("Unmute"));
    EXPECT_THAT(Muted, testing::ElementsAre(EntityId("p1"))) << "the chat service heard of p1";
    EXPECT_EQ(m_popups->Open.Count(), 0) << "without asking";
}

TEST_F(PlayerTooltip, NavigatesToProfileGiftingAndAllianceAndLeavesUnknownActionsAlone) {
    m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_ACTION, {String("Key"), Shown("p1")});
    EXPECT_TRUE(Act("ViewProfile"));
    EXPECT_TRUE(Act("SendResources"));
    EXPECT_TRUE(Act("ViewAlliance")) << "handled, but a player without alliance opens none";
    // Three actions were handled but two requests were made, in the order of the buttons; viewing
    // the alliance adds nothing for a player who has none.
    EXPECT_THAT(m_navigation->Requests, testing::ElementsAre("open_playerprofile", "enter_resource_transfer"));
    // The target screens learn about the player from the property block. Each request writes its
    // own key, so the later one leaves the profile's player in place.
    EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("SelectedPlayer")->AsString(), "p1");
    EXPECT_EQ(m_navigation->PropertyBlock()->GetProperty("ResourceGiftRecipientPlayer")->AsString(), "p1");
    EXPECT_FALSE(Act("Dance"));
}

// Goes through the buttons on a single opening, so closing the tooltips must not make the model
// stop handling actions.
TEST_F(PlayerTooltip, EachOfItsButtonsClosesTheTooltipsAndAnUnknownActionLeavesThemOpen) {
    m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_ACTION, {String("Key"), Shown("p1")});
    int closed = 0;
    for (const char* action :
         {"InitiateChat", "SendResources", "ViewAlliance", "ViewProfile", "Mute", "Unmute", "OpenReportMenu"}) {
        EXPECT_TRUE(Act(action)) << action;
        // The expected total grows by one per button, from 1 after the first to 7 after the last.
        // A button that closes twice fails here just like one that doesn't close at all.
        EXPECT_EQ(m_tooltips->Closed, ++closed) << action;
    }
    EXPECT_FALSE(Act("Dance"));
    EXPECT_EQ(m_tooltips->Closed, closed);
}

TEST_F(PlayerTooltip, TheGiftingSwitchHidesSendResourcesWhateverTheRequirement) {
    auto config = Make<ClientConfigData>();
    config->FeatureSwitches = {{String(BraskClientConfig::KillswitchAllianceGifting), true}};
    // The configuration is a single instance shared by the whole process, so the value set here
    // outlasts the fixture. The second configuration below switches it off again for later tests
    // as well; keep the checks in between non-fatal so that it is reached.
    BraskClientConfig::Instance().SetConfigFromServer(config);
    m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_ACTION, {String("Key"), Shown("p1")});
    EXPECT_FALSE(Flag(*Tooltip(), "SendResourcesVisible")) << "the requirement is met, the switch is on";
    config = Make<ClientConfigData>();
    config->FeatureSwitches = {{String(BraskClientConfig::KillswitchAllianceGifting), false}};
    BraskClientConfig::Instance().SetConfigFromServer(config);
    // The player stays the same and the tooltip is merely opened again, which is enough for the
    // changed switch to be read.
    Tooltip()->OnOpen();
    EXPECT_TRUE(Flag(*Tooltip(), "SendResourcesVisible"));
}

TEST_F(PlayerTooltip, ClosingTheScreenLetsGoOfTheReportListenerAndTheSharedPlayer) {
    m_registry->TriggerAction(PlayerInteractionTooltipDataProvider::SHOW_ACTION,
                              {String("Key"), Shown("p1", "persona-1")});
    Act("OpenReportMenu");
    // A copy of the handle, not a reference to the provider's, so that the model can still be
    // examined after Dispose.
    const auto model = Tooltip();
    const auto player = model->TryGetModel<ProxyModel>("Player")->ReferencedModel();
    // Counted while the tooltip is open, so it includes the tooltip's own proxy next to the one
    // the fixture holds. Disposing must release exactly one.
    const int proxies = player->ProxyCount();
    m_provider->Dispose();
    EXPECT_FALSE(model->IsReportListenerRegistered());
    EXPECT_EQ(player->ProxyCount(), proxies - 1);
    // With the menu's listener gone, the report action finds nobody here who would file it,
    // although p1 has a persona id.
    m_registry->TriggerAction(PlayerInteractionTooltipModel::REPORT_CONTENT_ACTION);
    EXPECT_TRUE(m_desk->Petitions.empty());
}

/// A resource made by one building and buffed on the player's stack, over the real inventory and base rules.
class ResourceTooltip : public BaseScreensFixture {
protected:
    ResourceTooltip() {
        RegisterScreenTypes();
        // The table has this one text. Other keys come back unchanged, which is why the rate's
        // unit is expected as its key.
        Services->Register<ILocalizationService>(Make<BraskLocalizationManager>(*Services))
            ->LocalizedTextTable()
            .AddTable({{"txt_ferralloy", "Ferralloy"}});
        Services->Register<ISharedModelService>(m_shared);
        m_shared->Initialize();
        // The base fixture has already registered its navigation, so that provider is taken out
        // before the recording one goes in.
        Services->UnregisterServiceProvider<INavigationService>(Navigation);
        Services->Register<INavigationService>(Navigator);
        // The generator spells the resource in capitals while the item is in small letters, so the
        // production rate is found only if the comparison ignores case.
        DefineBuilding("bld_refinery", BuildingType::Ferralloy, {Levels(2), Generator("FERRALLOY", 0.5f)});
        Building("b1", "bld_refinery", 1);
        Own("ferralloy", 40);
    }
    ~ResourceTooltip() override { m_shared->Reset(); }

    // Gives the three level entries the same rate, so the expected production does not depend on
    // which level is looked up. The rate is per second: 0.5 makes 1800 an hour.
    static Ref<BuildingResourceGeneratorTableData> Generator(const String& resource, float rate) {
        return With<BuildingResourceGeneratorTableData>([&](auto& d) {
            for (int level = 0; level < 3; ++level) {
                d.Levels.push_back(With<BuildingResourceGeneratorEntryData>([&](auto& e) {
                    e.Resource = resource;
                    e.Rate = rate;
                }));
            }
        });
    }
    // Writes the rate, buffs included, straight into the stack's data and then has the inventory
    // processor update that resource, which is how a tooltip that already exists comes to show it.
    void SetStackRate(float rate) {
        const auto stack = Store()->GetEntity(EntityId("stack_ferralloy"));
        stack->Current<ItemStackData>()->GenerationRate = rate;
        Store()->GetProcessor<ItemInventoryProcessor>()->UpdateResourceGeneration("ferralloy");
    }
    // The item must be defined beforehand. The test disposes the tooltip itself, before the
    // fixture's destructor resets the shared models.
    Ref<ResourceTooltipModel> Make_(const char* item) {
        return Make<ResourceTooltipModel>(*Services, "Tooltip", Definitions->TryGetDefinition(item));
    }
    static float Rate(ModelBase& model, std::string_view key) { return model.TryGetModel<FloatModel>(key)->Get(); }
    static bool Flag(ModelBase& model, std::string_view key) { return model.TryGetModel<BoolModel>(key)->AsBool(); }

    Ref<SharedModelService> m_shared = Make<SharedModelService>(nullptr, *Services);
    Ref<RecordingNavigation> Navigator = Make<RecordingNavigation>(Make<PropertyBlock>());
};

TEST_F(ResourceTooltip, SplitsTheHourlyRateIntoBuildingsAndBuffsAndFollowsOnlyItsOwnResource) {
    const auto fields = Definitions->TryGetDefinition("ferralloy")->Current<UIDisplayData>()->UIDisplayFields;
    // The set gets a default image and no small one, so that asking for the small size below has
    // to fall back.
    fields->ImageSet = Make<UIImageSetData>();
    fields->ImageSet->Images.Add(UIImageType::Default, "icon_ferralloy");
    // The storage of a resource is the capacity named after it.
    Capacity->AddCapacity(EntityId("inv"), "ferralloy_capacity", 5000);
    // A decoy under the plain name of the resource. The expected 5000 would be 7 if this one were
    // read and 5007 if the two were added.
    Capacity->AddCapacity(EntityId("inv"), "ferralloy", 7);
    const auto tooltip = Make_("ferralloy");
    const auto other = Make_("credits");
    EXPECT_EQ(tooltip->TryGetModel<LongModel>("Capacity")->Get(), 5000);
    EXPECT_EQ(other->TryGetModel<LongModel>("Capacity")->Get(), 0) << "no capacity of its own";
    EXPECT_EQ(tooltip->TryGetModel<StringModel>("Title")->AsString(), "Ferralloy");
    EXPECT_EQ(tooltip->TryGetModel<UIDisplayDataImageModel>("Image")->GetImageName(UIImageType::Small),
              "icon_ferralloy")
        << "a size that the set lacks shows the default";
    EXPECT_EQ(tooltip->TryGetModel<LongModel>("CapacityUsed")->Get(), 40);

    // The stack's 0.75 a second is 2700 an hour in total. The refinery accounts for 0.5 a second,
    // or 1800, and the remaining 900 is shown as the increase from buffs.
    SetStackRate(0.75f);
    EXPECT_FLOAT_EQ(Rate(*tooltip, "CurrentProductionRate"), 1800) << "the generator names it in other letters";
    EXPECT_FLOAT_EQ(Rate(*tooltip, "TotalProductionRate"), 2700);
    EXPECT_FLOAT_EQ(Rate(*tooltip, "BuffedRateIncrease"), 900);
    EXPECT_EQ(tooltip->TryGetModel<StringModel>("RateUnit")->AsString(), "txt_rate_hour");
    EXPECT_FLOAT_EQ(Rate(*other, "TotalProductionRate"), 0) << "another resource's change leaves it alone";
    // The increase comes from the rates alone; the flag looks at the list of buffs, which holds no
    // consumable one here.
    EXPECT_FALSE(Flag(*tooltip, "HasConsumableBuff"));
    other->Dispose();
    tooltip->Dispose();
}

TEST_F(ResourceTooltip, TheBuffFlagsFollowTheBuffListAndTheConsumableCountTheRewardCratesHeld) {
    const auto tooltip = Make_("ferralloy");
    const auto buffs = Make<ListModelCollection>("ProductionModifiers");
    const auto proxy = tooltip->TryGetModel<ProxyModel>("Buff");
    // Puts a list under the test's control behind the tooltip's proxy, so the flags must follow
    // the proxy's reference and not the list the tooltip began with.
    proxy->ChangeReferencedModel(buffs);
    const auto buff = [](BuffSource source, int64_t expiry) {
        auto stat = BuffStatModel::Create("");
        stat->SetSource(source);
        stat->SetExpiryTime(expiry);
        return stat;
    };
    // The two flags are independent. An expiry other than INT64_MAX makes a buff temporary and the
    // source makes it a consumable one, and a single matching buff is enough: in the last case the
    // research buff changes neither flag.
    const struct {
        std::vector<std::pair<BuffSource, int64_t>> Buffs;
        bool Temporary, Consumable;
    } cases[] = {
        {{}, false, false},
        {{{BuffSource::RESEARCH, INT64_MAX}}, false, false},
        {{{BuffSource::CONSUMABLE, INT64_MAX}}, false, true},
        {{{BuffSource::RESEARCH, 5000}}, true, false},
        {{{BuffSource::RESEARCH, INT64_MAX}, {BuffSource::CONSUMABLE, 5000}}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Buffs.size());
        buffs->Clear();
        for (const auto& [source, expiry] : c.Buffs) buffs->Add(buff(source, expiry));
        UIDataProviderDispatcher::Update();  // the frame's deferred changes
        EXPECT_EQ(Flag(*tooltip, "HasTemporaryBuff"), c.Temporary);
        EXPECT_EQ(Flag(*tooltip, "HasConsumableBuff"), c.Consumable);
    }
    proxy->ChangeReferencedModel(Make<ListModelCollection>(""));
    UIDataProviderDispatcher::Update();  // the frame's deferred changes
    EXPECT_FALSE(Flag(*tooltip, "HasTemporaryBuff")) << "an empty list again";
    EXPECT_FALSE(Flag(*tooltip, "HasConsumableBuff"));

    // Two crates of a reward that holds 25 ferralloy, and a buff, which is no reward: counted as it is looked up.
    EXPECT_EQ(tooltip->TryGetModel<LongModel>("ConsumableInventoryCount")->Get(), 0);
    // The crate also holds credits, which must not be counted for ferralloy.
    Define("rwd_crate",
           {With<RewardDefinitionData>([](auto& d) { d.Rewards = {Cost("ferralloy", 25), Cost("credits", 10)}; })});
    // Both consumables name the same reward, so nothing but the type keeps the boosts out of the
    // count.
    const auto consumable = [&](const char* name, ConsumableType type) {
        Define(name, {With<ItemDefinitionData>([&](auto& d) {
                   d.ItemType = ItemType::Consumable;
                   d.Consumable = With<ConsumableData>([&](auto& c) {
                       c.Type = type;
                       c.Reward = "rwd_crate";
                   });
               })});
    };
    consumable("con_crate", ConsumableType::Reward);
    consumable("con_boost", ConsumableType::Buff);
    Own("con_crate", 2);
    Own("con_boost", 4);
    // Two crates of 25 make 50. Counting the credits too would give 70, and counting the four
    // boosts as crates would give 150.
    EXPECT_EQ(tooltip->TryGetModel<LongModel>("ConsumableInventoryCount")->Get(), 50);
    tooltip->Dispose();
}

// Takes the whole way from a buff in the player's data to the tooltip's list, where the test
// before puts the list in by hand. The credits tooltip is the counterpart that the same buff must
// not reach.
TEST_F(ResourceTooltip, ItsBuffsAreThePlayersProductionBuffsOfThatResource) {
    // A buff from an item the player used, which makes the player's ferralloy refineries produce more.
    Define("buff_refining", {With<BuffDefinitionData>([](auto& d) {
               auto entry = Make<EntitySpecificBuffInfoData>();
               // The buff goes to buildings, and among them to those that generate ferralloy. This
               // condition is what ties it to one resource.
               entry->Appliers = {With<BuffApplierData>([](auto& a) {
                   a.RecipientType = BuffableEntityType::Building;
                   a.ApplicationConditions = {With<BuffConditionData>([](auto& c) {
                       c.ConditionId = BuffConditionId::SubjectGeneratesX;
                       c.Param = "ferralloy";
                   })};
               })};
               entry->Mods = Make<StatModifierSetData>();
               entry->Mods->PercentageBonuses = {With<StatModifierData>([](auto& m) {
                   m.Stat = GlobalStatModifierId::ResourceGeneration;
                   m.Amount = 0.25f;
               })};
               // The entry is filed under the same entity type that its applier names as
               // recipient.
               d.EntitySpecificInfo.Add(BuffableEntityType::Building, entry);
               d.StatDisplayName = "txt_stat_production";
               d.StatDisplayValue = "+25%";
           })});
    auto status = Make<BuffStatusData>();
    status->Buff = "buff_refining";
    // Without an end the buff is not temporary, and its source makes it a consumable one, hence
    // the opposite flags expected below.
    status->ExpirationTime = INT64_MAX;
    status->Source = BuffSource::CONSUMABLE;
    status->IsActive = true;
    Player()->AddOrOverride(With<PlayerBuffsData>([&](auto& d) { d.Buffs = {status}; }));
    // The store is updated after the player's buffs are replaced and before the tooltips are made,
    // so they are built on the buffed state.
    Store()->Update();

    const auto tooltip = Make_("ferralloy");
    const auto credits = Make_("credits");
    UIDataProviderDispatcher::Update();  // the frame's deferred changes
    const auto list = tooltip->TryGetModel<ProxyModel>("Buff")->TryCastReferencedModel<ListModelCollection>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_TRUE(Flag(*tooltip, "HasConsumableBuff"));
    EXPECT_FALSE(Flag(*tooltip, "HasTemporaryBuff"));
    const auto none = credits->TryGetModel<ProxyModel>("Buff")->TryCastReferencedModel<ListModelCollection>();
    // A resource without buffs may have no list at all or an empty one; both count as none.
    EXPECT_TRUE(!none || none->Count() == 0) << "no buff adds to the credits";
    EXPECT_FALSE(Flag(*credits, "HasConsumableBuff"));
    credits->Dispose();
    tooltip->Dispose();
}

TEST_F(ResourceTooltip, GetMoreOpensThePremiumStoreForCrystalsAndTheResourceShelfOtherwise) {
    // The kind of store is chosen by the item's type, so it is set before the tooltip for crystals
    // is made.
    Definitions->TryGetDefinition("crystals")->Current<ItemDefinitionData>()->ItemType = ItemType::PremiumCurrency;
    const auto crystals = Make_("crystals");
    const auto ferralloy = Make_("ferralloy");
    EXPECT_TRUE(RaiseAction(crystals, "GetResources"));
    EXPECT_TRUE(RaiseAction(ferralloy, "GetResources"));
    EXPECT_FALSE(RaiseAction(ferralloy, "Other"));
    // The unknown action in between was refused and left no request, so there are two, in the
    // order the buttons were raised.
    EXPECT_THAT(Navigator->Requests, testing::ElementsAre("open_crystal_store", "open_inventory"));
    // The inventory screen gets its start settings through the property block: the object under
    // this key says which shelf to open and for which resource. The cast gives nothing for another
    // type, hence the assertion before its fields are read.
    const auto store = Navigator->PropertyBlock()->GetProperty("StoreData")->AsObject().AsObject<InventoryStoreData>();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Category, "category_resources");
    EXPECT_THAT(store->Providers, testing::ElementsAre("ferralloy"));
    EXPECT_EQ(store->InitialItemSelectionBehaviour, InitialItemSelectionBehaviour::FirstOwnedOrFirstUnowned);
    crystals->Dispose();
    ferralloy->Dispose();
}

}  // namespace
}  // namespace Brask
