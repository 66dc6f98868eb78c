#include <gmock/gmock.h>

#include "components/messages/alliance_requests.h"
#include "components/messages/fleets.h"
#include "contracts/navigation/i_navigation_service.h"
#include "contracts/services/i_local_player_service.h"
#include "devserver/dev_server.h"
#include "devserver/game/alliance_orders.h"
#include "devserver/game/conflict_orders.h"
#include "devserver/game/event_orders.h"
#include "devserver/game/fleet_orders.h"
#include "devserver/game/live_world.h"
#include "engine/canvas/button.h"
#include "engine/canvas/canvas_group.h"
#include "engine/canvas/canvas_image.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/platform/input.h"
#include "engine/platform/screen.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/game_scenario.h"
#include "world_rules/content/ftue_commander.h"
#include "world_rules/content/ftue_galaxy_content.h"
#include "world_rules/content/ftue_player_content.h"
#include "world_rules/content/ftue_sector_content.h"
#include "world_rules/content/ftue_space_node_content.h"

namespace Brask {
namespace {

/// The cards and popups that a player opens from the HUD and from the base, on screens of one height and two widths.
class CardsFit : public GameScenario {
protected:
    /// The window's size in pixels for the clients started from now on.
    std::pair<int, int> m_size{1280, 720};
    void Configure(ApplicationOptions& options) override {
        std::tie(options.Runtime.Width, options.Runtime.Height) = m_size;
    }

    static Engine::Rect ScreenBox(const Ref<Engine::SceneObject>& object) {
        const auto corners = object->GetComponent<Engine::RectTransform>()->WorldCorners();
        return Engine::Rect::FromMinMax(Vector2(corners[0]), Vector2(corners[2]));
    }
    /// Whether the object is drawn at all: active, and no canvas group above it fades it out.
    static bool Shown(const Ref<Engine::SceneObject>& object) {
        if (!object->ActiveInHierarchy()) return false;
        for (auto at = object; at; at = at->Parent()) {
            const auto group = at->GetComponent<Engine::CanvasGroup>();
            if (group && group->Enabled() && group->Alpha() <= 0) return false;
        }
        return true;
    }
    /// The part of the object that its clipping windows let through: a row scrolled out of its list is hidden by
    /// the list, not cut by the screen's edge. Empty when nothing of it shows.
    static std::optional<Engine::Rect> VisiblePart(const Ref<Engine::SceneObject>& object) {
        Engine::Rect box = ScreenBox(object);
        for (auto at = object->Parent(); at; at = at->Parent()) {
            const auto clip = at->GetComponent<Engine::ClipRect>();
            if (!clip || !clip->Enabled()) continue;
            const Engine::Rect window = ScreenBox(at);
            const float x = std::max(box.X, window.X), y = std::max(box.Y, window.Y);
            const float xMax = std::min(box.XMax(), window.XMax()), yMax = std::min(box.YMax(), window.YMax());
            if (xMax <= x || yMax <= y) return std::nullopt;
            box = Engine::Rect::FromMinMax(Vector2(x, y), Vector2(xMax, yMax));
        }
        return box;
    }
    /// What of the open menu a player must read or tap and the screen does not wholly show: each shown button and
    /// each shown line of text that runs over an edge, as "path (x, y)-(x, y)".
    static std::vector<std::string> OffTheScreen(std::string_view menu) {
        std::vector<std::string> found;
        const auto root = Engine::SceneObject::Find(menu);
        if (!root) return {fmt::format("{} is not open", menu)};
        const Vector2 screen = Engine::Screen::Size();
        const auto check = [&](const Ref<Engine::SceneObject>& object) {
            if (!Shown(object)) return;
            const auto box = VisiblePart(object);
            if (!box) return;
            constexpr float slack = 0.5f;
            if (box->X < -slack || box->Y < -slack || box->XMax() > screen.x + slack || box->YMax() > screen.y + slack)
                found.push_back(fmt::format("{} ({:.0f}, {:.0f})-({:.0f}, {:.0f})", object->Path().Str(), box->X,
                                            box->Y, box->XMax(), box->YMax()));
        };
        for (const auto& button : root->GetComponentsInChildren<Engine::Button>()) check(button->GetSceneObject());
        // A card's frame, and any picture on it; a backdrop that fills the screen is meant to run over its edges.
        for (const auto& image : root->GetComponentsInChildren<Engine::CanvasImage>()) {
            const auto box = ScreenBox(image->GetSceneObject());
            if (image->Enabled() && (box.Width < screen.x || box.Height < screen.y)) check(image->GetSceneObject());
        }
        for (const auto& text : root->GetComponentsInChildren<Engine::CanvasText>()) {
            if (text->Enabled() && !text->Text().IsNullOrEmpty()) check(text->GetSceneObject());
        }
        return found;
    }
    /// Where a text's glyphs are drawn on the screen: its rectangle as far as its lines reach, placed by its alignment.
    static Engine::Rect DrawnBox(const Ref<Engine::CanvasText>& text) {
        const auto object = text->GetSceneObject();
        const Engine::Rect box = ScreenBox(object);
        const float own = object->GetComponent<Engine::RectTransform>()->GetRect().Width;
        const float scale = own > 0 ? box.Width / own : 1;
        const float width = std::min(text->PreferredWidth() * scale, box.Width);
        const float height = text->PreferredHeight() * scale;
        const Engine::Alignment align = text->GetAlignment();
        const float x = box.X + (box.Width - width) * Engine::AlignmentFraction(align, 0);
        const float y = box.YMax() - height - (box.Height - height) * Engine::AlignmentFraction(align, 1);
        return Engine::Rect{x, y, width, height};
    }
    static std::vector<Ref<Engine::CanvasText>> ShownTexts(std::string_view menu) {
        std::vector<Ref<Engine::CanvasText>> shown;
        const auto root = Engine::SceneObject::Find(menu);
        for (const auto& text :
             root ? root->GetComponentsInChildren<Engine::CanvasText>() : std::vector<Ref<Engine::CanvasText>>()) {
            if (text->Enabled() && !text->Text().IsNullOrEmpty() && Shown(text->GetSceneObject()) &&
                VisiblePart(text->GetSceneObject()))
                shown.push_back(text);
        }
        return shown;
    }
    /// The shown lines of text of the open menu whose glyphs run into one another's, as "path over path".
    static std::vector<std::string> TextsOverOneAnother(std::string_view menu) {
        const auto texts = ShownTexts(menu);
        std::vector<std::string> found;
        constexpr float slack = 1;
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const Engine::Rect a = DrawnBox(texts[i]), b = DrawnBox(texts[j]);
                if (a.X + slack < b.XMax() && b.X + slack < a.XMax() && a.Y + slack < b.YMax() &&
                    b.Y + slack < a.YMax())
                    found.push_back(fmt::format("\"{}\" over \"{}\" ({})", texts[i]->Text().Str(),
                                                texts[j]->Text().Str(), texts[i]->GetSceneObject()->Path().Str()));
            }
        }
        return found;
    }
    /// The facts of the open menu, a caption and its value side by side, of which either breaks over more than one
    /// line, as "caption: value".
    static std::vector<std::string> FactsOnMoreThanOneLine(std::string_view menu) {
        std::vector<std::string> found;
        for (const auto& text : ShownTexts(menu)) {
            const auto caption = text->GetSceneObject();
            const auto row = caption->Parent();
            const auto value = row && caption->Name() == "Caption" ? row->FindChild("Value") : nullptr;
            const auto valueText = value ? value->GetComponent<Engine::CanvasText>() : nullptr;
            if (!valueText || !value->ActiveInHierarchy() || valueText->Text().IsNullOrEmpty()) continue;
            for (const auto& line : {text, valueText}) {
                const float room = line->GetSceneObject()->GetComponent<Engine::RectTransform>()->GetRect().Width;
                if (line->PreferredWidth() > room + 0.5f) {
                    found.push_back(fmt::format("{}: {} ({} needs {:.0f} of {:.0f})", text->Text().Str(),
                                                valueText->Text().Str(), line->Text().Str(), line->PreferredWidth(),
                                                room));
                }
            }
        }
        return found;
    }
    /// The shown buttons of the open menu that lie over one another, so that a tap meant for one may land on the
    /// other, as "path over path"; a button inside another, such as a row's own button, is not over it.
    static std::vector<std::string> ButtonsOverOneAnother(std::string_view menu) {
        std::vector<std::pair<Ref<Engine::SceneObject>, Engine::Rect>> shown;
        const auto root = Engine::SceneObject::Find(menu);
        for (const auto& button :
             root ? root->GetComponentsInChildren<Engine::Button>() : std::vector<Ref<Engine::Button>>()) {
            const auto object = button->GetSceneObject();
            const auto box = Shown(object) ? VisiblePart(object) : std::nullopt;
            if (box) shown.emplace_back(object, *box);
        }
        const auto inside = [](const Ref<Engine::SceneObject>& inner, const Ref<Engine::SceneObject>& outer) {
            for (auto at = inner->Parent(); at; at = at->Parent()) {
                if (at == outer) return true;
            }
            return false;
        };
        std::vector<std::string> found;
        constexpr float slack = 1;
        for (size_t i = 0; i < shown.size(); ++i) {
            for (size_t j = i + 1; j < shown.size(); ++j) {
                const auto& [a, boxA] = shown[i];
                const auto& [b, boxB] = shown[j];
                if (inside(a, b) || inside(b, a)) continue;
                if (boxA.X + slack < boxB.XMax() && boxB.X + slack < boxA.XMax() && boxA.Y + slack < boxB.YMax() &&
                    boxB.Y + slack < boxA.YMax())
                    found.push_back(a->Path().Str() + " over " + b->Path().Str());
            }
        }
        return found;
    }
    /// What of the card's frame lies nearer the screen's edges than a margin, and the buttons of the menu that stand
    /// outside the frame, as "path (x, y)-(x, y)".
    static std::vector<std::string> OutsideTheFrame(std::string_view menu, std::string_view frame, bool buttonsToo) {
        const auto card = Engine::SceneObject::Find(frame);
        if (!card) return {fmt::format("{} is not open", frame)};
        const auto describe = [](const Ref<Engine::SceneObject>& object, const Engine::Rect& box) {
            return fmt::format("{} ({:.0f}, {:.0f})-({:.0f}, {:.0f})", object->Path().Str(), box.X, box.Y, box.XMax(),
                               box.YMax());
        };
        std::vector<std::string> found;
        constexpr float margin = 8, slack = 0.5f;
        const Vector2 screen = Engine::Screen::Size();
        const Engine::Rect outer = ScreenBox(card);
        if (outer.X < margin || outer.Y < margin || outer.XMax() > screen.x - margin ||
            outer.YMax() > screen.y - margin)
            found.push_back(describe(card, outer));
        for (const auto& button : Engine::SceneObject::Find(menu)->GetComponentsInChildren<Engine::Button>()) {
            if (!buttonsToo) break;
            const auto object = button->GetSceneObject();
            const auto box = Shown(object) ? VisiblePart(object) : std::nullopt;
            if (box && (box->X < outer.X - slack || box->Y < outer.Y - slack || box->XMax() > outer.XMax() + slack ||
                        box->YMax() > outer.YMax() + slack))
                found.push_back(describe(object, *box));
        }
        return found;
    }
    /// The shown buttons under `bar` that the menu's frame lies over, as "path (x, y)-(x, y)".
    static std::vector<std::string> ButtonsUnder(std::string_view frame, std::string_view bar) {
        const auto card = Engine::SceneObject::Find(frame);
        const auto root = Engine::SceneObject::Find(bar);
        if (!card || !root) return {fmt::format("{} or {} is not open", frame, bar)};
        const Engine::Rect over = ScreenBox(card);
        std::vector<std::string> found;
        for (const auto& button : root->GetComponentsInChildren<Engine::Button>()) {
            const auto object = button->GetSceneObject();
            if (!Shown(object)) continue;
            const Engine::Rect box = ScreenBox(object);
            if (over.X < box.XMax() && box.X < over.XMax() && over.Y < box.YMax() && box.Y < over.YMax())
                found.push_back(fmt::format("{} ({:.0f}, {:.0f})-({:.0f}, {:.0f}) under a card down to {:.0f}",
                                            object->Path().Str(), box.X, box.Y, box.XMax(), box.YMax(), over.Y));
        }
        return found;
    }
    static void Navigate(const char* transition) {
        Services().GetProvider<INavigationService>()->HandleNavigationRequest(String(transition));
    }
    /// Presses the back key until no menu is open and the base shows, as a player leaves a card.
    void BackToTheBase() {
        for (int press = 0; press < 8 && !(IsIn("global", "Closed") && IsIn("base", "DefaultBase")); ++press) {
            Ui().Press(Engine::Key::Escape);
            Step(40);
        }
        ASSERT_TRUE(IsIn("global", "Closed") && IsIn("base", "DefaultBase"))
            << StateOf("global") << ", " << StateOf("base") << Log();
    }
};

/// A card, how a player opens it from the base with the HUD over it, and the menu that it is.
struct Card {
    const char* Name;
    /// The navigation that opens it, or that opens the card on which it is a button; null when a tap alone does.
    const char* Transition;
    /// The button tapped then, if any.
    const char* Tap;
    /// The panel that shows it, whose every button and text must lie on the screen.
    const char* Menu;
    /// What the player does on it then, such as choosing a row, which makes it taller.
    std::function<void()> Then = {};
    /// The card's frame, where the row checks it: it keeps a margin from the screen's edges and, unless the menu has
    /// a Close of the screen's own, holds every button.
    const char* Frame = nullptr;
    bool FrameHoldsTheButtons = true;
    /// A card that stands over the HUD rather than in place of it: the HUD's bar whose buttons it must leave clear.
    const char* ClearOf = nullptr;
};

// Every card and popup that the HUD and the base open shows its title, its text and its buttons, Close among them,
// whole on a screen 720 high, with no button over another and no line of text over another, and each fact's caption
// and value on one line, at 16:9 and at 21:9 alike.
TEST_F(CardsFit, EveryCardOpenedFromTheHudAndTheBaseFitsTheScreen) {
    // The store's panel, not the HUD's button of the same name.
    constexpr const char* Inventory = "GloballyAcessibleMenus/InventoryMenu";
    std::vector<Card> cards = {
        {"profile", nullptr, "Hud/TopBar/btn_PlayerActions", "PlayerProfileMenu", {}, "PlayerProfileMenu/Card", false},
        {"name change", "open_player_profile", "PlayerProfileMenu/Card/ChangeButtons/ChangeNameButton",
         "NameChangeMenu"},
        {"portrait change", "open_player_profile", "PlayerProfileMenu/Card/ChangeButtons/ChangeAvatarButton",
         "AvatarChangeMenu"},
        {"faction leadership", "open_player_profile", "PlayerProfileMenu/Card/ChangeButtons/FactionLeadershipButton",
         "FactionLeadershipMenu"},
        {"active buffs", "open_player_profile", "PlayerProfileMenu/Card/OwnButtons/BuffsButton", "ActiveBuffsMenu"},
        {"more", nullptr, "Hud/Menus/MoreButton", "MoreMenu"},
        {"credits", "open_more_hub", "MoreMenu/Buttons Container/Links/CreditsButton", "CreditsMenu"},
        {"about", "open_more_hub", "MoreMenu/Buttons Container/Links/AboutMenu", "AboutMenu"},
        {"inventory", nullptr, "Hud/Menus/InventoryMenu", Inventory},
        {"offers", nullptr, "Hud/Menus/Offers/HudButton_Offers", "OffersMenu"},
        {"mail", nullptr, "Hud/Menus/Mail/HudButton_Mail", "MailListMenu"},
        {"alliances", nullptr, "Hud/Menus/HudButton_Alliances", "AllianceLandingPageMenu"},
        {"governance", nullptr, "Hud/Menus/Governance/HudButton_Governance", "GovernanceHubMenu"},
        {"tasks", "open_tasks_and_ops", nullptr, "TasksOperationsMenu"},
        {"premium store", "open_premium_store", nullptr, "MtxStoreMenu"},
        {"shipyard", "enter_train_units", nullptr, "UnitTrainingMenu"},
        {"tech shop", "enter_tech_shop", nullptr, "TechShopMenu"},
        {"flagship dock", "enter_flagship_dock", nullptr, "FlagShipListMenu"},
    };
    // Choosing an item adds its description and buttons below the list.
    const auto chooseTheFirstItem = [this] {
        const auto firstRow = [] {
            const auto rows = Engine::SceneObject::Find("InventoryMenu/Header/Items/Rows");
            for (const auto& row : rows ? rows->Children() : std::vector<Ref<Engine::SceneObject>>()) {
                if (row->ActiveInHierarchy()) return row->Path().Str();
            }
            return std::string();
        };
        ASSERT_TRUE(Await([&] { return !firstRow().empty(); })) << Log();
        Tap(firstRow());
        ASSERT_TRUE(Await([] { return CanSee("InventoryMenu/Header/Selected/SelectedButtons/PurchaseButton"); }))
            << Log();
    };
    // A ship ordered at the shipyard, whose queue's speed-up opens the store with the queue in its header.
    const auto speedUpAQueue = [this, chooseTheFirstItem] {
        constexpr const char* order = "UnitTrainingMenu/Header/Body/Order/OrderBody/Buttons/OrderButton";
        constexpr const char* speedUp = "UnitTrainingMenu/Header/Queues/QueueRow(Clone)/Busy/SpeedUpButton";
        ASSERT_TRUE(AwaitWidget(order)) << Log();
        Tap(order);
        ASSERT_TRUE(AwaitWidget(speedUp)) << Log();
        ReadGuidance();
        Tap(speedUp);
        ASSERT_TRUE(Await([] { return IsIn("global", "Inventory Store"); })) << StateOf("global") << Log();
        chooseTheFirstItem();
    };
    // A planet's card on the map of the home sector, with the ships that stand there and the titles they hold.
    const auto selectTheHomePlanet = [this] {
        constexpr const char* zoom = "SectorHud/SectorZoomButton_VISBOUND/Button/btn_tertiary(Clone)";
        ASSERT_TRUE(AwaitWidget(zoom)) << StateOf("base") << Log();
        Tap(zoom);
        ASSERT_TRUE(Await([] { return IsIn("base", "DefaultSectorMap"); })) << StateOf("base") << Log();
        const auto home = [] { return Services().GetProvider<ILocalPlayerService>()->BaseSpaceNodeEntity(); };
        ASSERT_TRUE(Await([&] { return home() != nullptr; })) << Log();
        // The server says that a commander of the player's side stands there with warships, and holds a title.
        const std::string me = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str();
        std::string node, sector;
        m_server.Invoke([&] {
            const auto planet = m_server.Game().Live().FindPlayer(me)->HomeSpaceNode;
            node = planet->Id.Str();
            sector = planet->Sector()->Id.Str();
        });
        ASSERT_EQ(node, home()->UniqueId().Id().Str());
        Services().GetProvider<IEntitySelectionService>()->SetSelectedEntity(home());
        ASSERT_TRUE(AwaitWidget("POIInspectMenu/Panel/ResidentsButton")) << Log();
        // Said again until the client, which subscribes to the sector as its map opens, has heard it.
        int calls = 0;
        ASSERT_TRUE(Await([&] {
            if (calls++ % 30 == 0) {
                m_server.Push(sector, {{"StationedFleetsAggregate",
                                        {{"message_template", {{"identifier", node}}},
                                         {"stationed_fleets_faction_aggregates_keys", {"Dominion"}},
                                         {"stationed_fleets_faction_aggregates_values",
                                          {{{"faction", "Dominion"},
                                            {"player_count", 1},
                                            {"units", {{{"unit", "ship_dominion_starfighter"}, {"strength", 120}}}},
                                            {"title_holders_counts_keys", {"SpaceNode"}},
                                            {"title_holders_counts_values", {1}}}}}}}});
            }
            const auto titles =
                Engine::SceneObject::Find("POIInspectMenu/Panel/Facts/Viewport/Rows/Forces/Allied/Titles");
            return titles && titles->ActiveInHierarchy();
        })) << Log();
    };
    cards.push_back(
        {"planet card", nullptr, "MainHudBottom/Modes/NavButton_Sector", "POIInspectMenu", selectTheHomePlanet});
    cards.push_back(
        {"inventory with an item chosen", nullptr, "Hud/Menus/InventoryMenu", Inventory, chooseTheFirstItem});
    cards.push_back({"inventory for a queue", "enter_train_units", nullptr, Inventory, speedUpAQueue});
    // The new fleet's "+" stays under the finger as ships are added, however the hints below the list change.
    constexpr const char* Details =
        "CommandersStrip/Strip/List/Content/Commanders/TAFSortedCommandersSlot_0/CommanderHud_pfb/"
        "CommanderOpenDetailButton_VISBOUND";
    const auto addShips = [this] {
        constexpr const char* create =
            "MainHudCommanderDetails/FleetTemplate_VISBOUND/Buttons/CreateButtonContainer/btn_Create";
        constexpr const char* plus =
            "CreateFleetMenu/CenterElement/Units/Rows/TAFShip_ship_dominion_starfighter/AssignControls/PlusButton/"
            "btn_Plus_pfb";
        Tap(create);
        ASSERT_TRUE(AwaitWidget(plus)) << Log();
        AwaitRest(plus);
        const Vector2 before = UiDriver::PointOn(plus);
        for (int ship = 0; ship < 3; ++ship) {
            Tap(plus);
            Step(20);
            EXPECT_EQ(UiDriver::PointOn(plus), before) << "after ship " << ship + 1;
        }
    };
    // A fleet on its way, whose details list its orders and what they cost.
    const auto launchAFleet = [this] {
        const std::string playerId = Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().ToString().Str();
        m_server.Invoke([&] {
            auto& world = m_server.Game().Live();
            const auto player = world.FindPlayer(playerId);
            const auto home = world.Galaxy()->GetSpaceNode(player->HomeSpaceNodeId);
            std::string node;
            for (const auto& candidate : home->Sector()->SpaceNodes) {
                if (candidate->Id != player->HomeSpaceNodeId && node.empty()) node = candidate->Id.Str();
            }
            auto params = Make<FleetCreateParamsData>();
            params->CommanderId = RuntimeEntityRef(EntityId(player->Commanders.front()->Id));
            params->Units = {{"ship_dominion_starfighter", 3}};
            DevServer::FleetOrders(world, playerId).Launch(node, *params);
        });
        ASSERT_TRUE(Await([] { return CanSee("MainHudCommanderDetails/Selected_Deployed_VISBOUND/Contents"); }))
            << Log();
    };
    cards.push_back({"new fleet with ships", nullptr, Details, "CreateFleetMenu", addShips});
    // The commander's profile, which the details' Skills open, and its skill trees, whose Back and Close stand on the
    // card.
    const auto openTheProfile = [this] {
        ASSERT_TRUE(AwaitWidget("MainHudCommanderDetails/Header/SkillsButton")) << Log();
        Tap("MainHudCommanderDetails/Header/SkillsButton");
        ASSERT_TRUE(Await([] { return IsIn("global", "Buff List"); })) << StateOf("global") << Log();
    };
    const auto openTheTrees = [this, openTheProfile] {
        ASSERT_NO_FATAL_FAILURE(openTheProfile());
        constexpr const char* expertise = "CommanderDetailsMenu/Content/CommanderProfile/btn_Neutral_pfb";
        ASSERT_TRUE(AwaitWidget(expertise)) << Log();
        Tap(expertise);
        ASSERT_TRUE(Await([] { return IsIn("global", "SkillTrees"); })) << StateOf("global") << Log();
    };
    cards.push_back({"commander profile", nullptr, Details, "CommanderDetailsMenu", openTheProfile,
                     "CommanderDetailsMenu/Content"});
    cards.push_back({"skill trees", nullptr, Details, "SkillsMenu", openTheTrees, "SkillsMenu/Card"});
    // The details hang over the HUD beside the commanders' strip; the bottom bar's buttons stay clear of them.
    cards.push_back({"commander details of a fleet on its way", nullptr, Details, "MainHudCommanderDetails",
                     launchAFleet, nullptr, true, "MainHudBottom"});
    // The event hubs' cards with the player's prize track in each event, and the faction leadership event's prizes.
    const auto showsATrack = [this](const char* card) {
        return [this, card] {
            const std::string track =
                fmt::format("GovernanceHubMenu/Body/Content/Cards/Rows/{}(Clone)/PrizeTrack", card);
            ASSERT_TRUE(Await([&] {
                const auto points = Engine::SceneObject::Find(track + "/Standing/Points");
                return points && Shown(points);
            })) << track
                << "; " << Log();
        };
    };
    // A sector's leadership event has a card in the hub for the sector of the player's alliance, which she founds now,
    // after the cards that show her without one.
    const auto foundAnAlliance = [this, showsATrack] {
        m_server.Invoke([&] {
            CreateAllianceRequestData request;
            request.DisplayName = "FITS";
            request.Description = "Of the side";
            m_server.Game()
                .AlliancesOf(Services().GetProvider<ILocalPlayerService>()->LocalPlayerId().Id().Str())
                .Create(request);
        });
        showsATrack("CardSLE")();
    };
    cards.push_back(
        {"leadership events hub", "open_leadership_event_hub", nullptr, "GovernanceHubMenu", foundAnAlliance});
    cards.push_back({"conflicts hub", "open_conflict_hub", nullptr, "GovernanceHubMenu", showsATrack("CardConflict")});
    cards.push_back({"leadership event prizes", "open_leadership_event", nullptr, "FactionLeadershipEventMenu", [this] {
                         Tap("FactionLeadershipEventMenu/Body/Content/TabGroup/Tabs/PrizetrackTab/Unselected");
                         ASSERT_TRUE(Await([] {
                             return CanSee("FactionLeadershipEventMenu/Body/Content/TabGroup/Pages/Prizes/PrizeTrack");
                         })) << Log();
                     }});
    for (const auto& [device, name, size] :
         {std::tuple{"client", "Kestrel", std::pair{1280, 720}}, std::tuple{"wide", "Corvid", std::pair{1680, 720}}}) {
        SCOPED_TRACE(fmt::format("{}x{}", size.first, size.second));
        m_size = size;
        UseDevice(device);
        EnterGameAs(name, "Dominion");
        ASSERT_EQ(Engine::Screen::Size(), Vector2(size.first, size.second));
        ReadGuidance();
        // The offers come with the second level of the headquarters.
        ASSERT_NO_FATAL_FAILURE(RaiseHeadquartersOnServer(2));
        ASSERT_TRUE(AwaitWidget("Hud/Menus/Offers/HudButton_Offers")) << Log();
        // A sector's leadership event and a conflict run, so that their hubs have cards; they run on for the next
        // size.
        if (size.first == 1280) {
            m_server.Invoke([&] {
                DevServer::SectorLeadershipEvents(m_server.Game().Live()).StepSchedule();
                DevServer::ConflictOrders(m_server.Game().Live()).Start("sec_aurelon", "conflict_aurelon");
            });
        }
        for (const auto& card : cards) {
            SCOPED_TRACE(card.Name);
            if (card.Transition) Navigate(card.Transition);
            if (card.Tap) {
                ASSERT_TRUE(AwaitWidget(card.Tap)) << Log();
                Tap(card.Tap);
            }
            ReadGuidance();
            if (card.Then) ASSERT_NO_FATAL_FAILURE(card.Then());
            EXPECT_TRUE(Await([&] {
                const auto menu = Engine::SceneObject::Find(card.Menu);
                return menu && menu->ActiveInHierarchy();
            })) << card.Menu
                << " " << StateOf("global") << ", " << StateOf("base") << Log();
            ReadGuidance();
            Step(60);
            EXPECT_THAT(OffTheScreen(card.Menu), testing::IsEmpty());
            EXPECT_THAT(ButtonsOverOneAnother(card.Menu), testing::IsEmpty());
            EXPECT_THAT(TextsOverOneAnother(card.Menu), testing::IsEmpty());
            EXPECT_THAT(FactsOnMoreThanOneLine(card.Menu), testing::IsEmpty());
            if (card.Frame)
                EXPECT_THAT(OutsideTheFrame(card.Menu, card.Frame, card.FrameHoldsTheButtons), testing::IsEmpty());
            if (card.ClearOf) EXPECT_THAT(ButtonsUnder(card.Menu, card.ClearOf), testing::IsEmpty());
            std::string shot = card.Name;
            std::replace(shot.begin(), shot.end(), ' ', '_');
            SaveScreenshot(fmt::format("fit_{}_{}", shot, size.first));
            ASSERT_NO_FATAL_FAILURE(BackToTheBase());
        }
        Close();
    }
}

}  // namespace
}  // namespace Brask
