/*
 * Checks how a player's solo contribution messages become the figures a screen shows: a list of
 * whole-number lines, largest first, and the conflict value of the sector whose map is open.
 * Report writes the messages onto the entity "me", the processor registered by the fixture takes
 * them in, and a ContributionDataProvider initialised with the same services exposes the result
 * under the model PlayerSoloContribution. The tests read that model by name and do not ask the
 * processor for results. The last test leaves all of this aside and checks the order of two lines
 * directly.
 */
#include "screens/events/contribution_models.h"

#include "components/messages/leaderboards.h"
#include "contracts/navigation/hierarchical_navigation_state.h"
#include "foundation/property_block.h"
#include "navigation/galaxy_map/galaxy_map_states.h"
#include "navigation/sector_map/sector_map_states.h"
#include "processors/player/player_processors.h"
#include "screens/world/world_fixture.h"
#include "services/game/world/active_sector_service.h"
#include "services/game/world/entity_selection_service.h"
#include "support/game/starter_services.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

class Contributions : public WorldModels {
protected:
    Contributions() {
        m_processor->Initialize();
        Entities()->AddProcessor(m_processor);
    }

    // An empty entity text becomes an empty reference, which is how the faction line names no
    // sector. Entries that a later report leaves out keep their last value: after a report with
    // only a faction entry of 30, the line of 40 is still listed.
    void Report(std::vector<std::tuple<String, EventContributionType, double>> entries) {
        auto update = Make<SoloContributionUpdateData>();
        for (const auto& [entity, type, value] : entries) {
            auto entry = Make<EventSoloContributionData>();
            entry->EntityId = entity.IsNullOrEmpty() ? RuntimeEntityRef() : RuntimeEntityRef(EntityId(entity));
            entry->EventContributionType = type;
            entry->CurrentValue = value;
            update->Updates.push_back(entry);
        }
        // The first report creates the player's entity. Later ones override the component on that
        // same entity, and Update has to run so that the expectations after the call see the
        // change.
        if (const auto existing = Entities()->GetEntity(EntityId("me"))) {
            existing->AddOrOverride(update);
            Entities()->Update();
        } else {
            AddEntity("me", "", {update});
        }
    }
    static std::vector<std::pair<String, int64_t>> Lines(ModelBase& list) {
        std::vector<std::pair<String, int64_t>> lines;
        for (const auto& item : list.Cast<ListModelCollection>()->GetIndexedModels()) {
            const auto line = item.CastTo<ContributionEntryModel>();
            lines.emplace_back(line->TryGetModel<StringModel>("Name")->AsString(), line->Contribution());
        }
        return lines;
    }

    // Built from m_services of the base class, which is ready because bases are constructed before
    // members. The member is in turn ready before the constructor's body adds it to the entities.
    Ref<PlayerSoloContributionProcessor> m_processor = Make<PlayerSoloContributionProcessor>(*m_services);
};

TEST_F(Contributions, PositiveWholeContributionsAreListedLargestFirstFromTheMomentTheScreenOpens) {
    AddTexts(*m_services,
             {{"txt_fle_contribution", "Faction"}, {"txt_sector_sle", "SLE {0}"}, {"Txt_sector_sce_total", "SCE {0}"}});
    AddEntity("sec_aurelon", "sec_aurelon", {});
    Report({{"", EventContributionType::FLE, 12.9},
            {"sec_aurelon", EventContributionType::SLE, 1.5},
            {"sec_aurelon", EventContributionType::SCETotal, 0.9},
            {"gone", EventContributionType::SCETotal, 40}});

    auto provider = Make<ContributionDataProvider>();
    provider->Initialize(*m_services);
    const auto root = provider->TryGetModel<ModelBase>("PlayerSoloContribution");
    const auto lines = Lines(*Child(*root, "ContributionEntries"));
    ASSERT_EQ(lines.size(), 3u);                                // 0.9 truncates to nothing.
    EXPECT_EQ(lines[0], (std::pair<String, int64_t>{"", 40}));  // Its sector is not in the store.
    EXPECT_EQ(lines[1], (std::pair<String, int64_t>{"Faction", 12}));
    // 1.5 is cut to 1. Only the start of the name is compared, so the check does not depend on
    // what fills {0}.
    EXPECT_EQ(lines[2].second, 1);
    EXPECT_TRUE(lines[2].first.StartsWith("SLE "));
    EXPECT_EQ(root->TryGetModel<LongModel>("FleContribution")->Get(), 12);
    EXPECT_FALSE(Flag(*root, "IsCurrentSectorContributionValid"));

    Report({{"", EventContributionType::FLE, 30}});
    EXPECT_EQ(root->TryGetModel<LongModel>("FleContribution")->Get(), 30);
    EXPECT_EQ(Lines(*Child(*root, "ContributionEntries"))[0].second, 40);
    // Held past Dispose, so the last value can still be read: it stays 30 although 31 is reported
    // afterwards.
    const auto fle = root->TryGetModel<LongModel>("FleContribution");
    provider->Dispose();
    Report({{"", EventContributionType::FLE, 31}});  // A closed screen no longer listens.
    EXPECT_EQ(fle->Get(), 30);
}

TEST_F(Contributions, TheSectorsConflictContributionCountsOnlyOnTheMapOfASectorWhoseConflictRuns) {
    const auto navigation = m_services->Register<INavigationService>(Make<StandingNavigation>());
    m_services->Register<IUIActionRegistry>(Make<UIActionRegistry>());
    m_services->Register<IEntitySelectionService>(Make<EntitySelectionService>(*m_services));
    const auto active = m_services->Register<IActiveSectorService>(Make<ActiveSectorService>(*m_services));
    const auto sector = [&](const String& id, bool fighting) {
        auto summary = Make<SectorSummaryData>();
        summary->ConflictSummary = Make<ConflictSummaryData>();
        summary->ConflictSummary->Active = fighting;
        AddEntity(id, "", {summary});
    };
    sector("sec_war", true);
    sector("sec_calm", false);
    sector("sec_led", true);
    // sec_war has both a total and a phase value. The 25 expected below is the total alone, cut
    // from 25.7; adding the phase would give 34.
    Report({{"sec_war", EventContributionType::SCETotal, 25.7},
            {"sec_war", EventContributionType::SCEPhase, 9},
            {"sec_calm", EventContributionType::SCETotal, 5},
            {"sec_led", EventContributionType::SLE, 7}});
    auto provider = Make<ContributionDataProvider>();
    provider->Initialize(*m_services);
    const auto root = provider->TryGetModel<ModelBase>("PlayerSoloContribution");
    const auto shown = [&] {
        return std::pair(root->TryGetModel<LongModel>("CurrentSectorConflictContribution")->Get(),
                         Flag(*root, "IsCurrentSectorContributionValid"));
    };

    active->EnterSectorMap(EntityId("sec_war"));
    navigation->StandIn({Make<SectorMapRootNavState>()});
    EXPECT_EQ(shown(), std::pair(int64_t{25}, true));
    // Over the galaxy map, in a sector whose conflict has ended or in one of only a leadership event: nothing.
    navigation->StandIn({Make<SectorMapRootNavState>(), Make<GalaxyMapActiveNavState>()});
    EXPECT_EQ(shown(), std::pair(int64_t{0}, false));
    // sec_calm has a total of 5 but an inactive conflict; sec_led has an active conflict but only
    // a leadership value of 7. Each lacks one of the two conditions, so both read 0.
    for (const char* other : {"sec_calm", "sec_led"}) {
        active->EnterSectorMap(EntityId(other));
        navigation->StandIn({Make<SectorMapRootNavState>()});
        EXPECT_EQ(shown(), std::pair(int64_t{0}, false)) << other;
    }
    // Off the sector's map the value is still read, but does not count.
    active->EnterSectorMap(EntityId("sec_war"));
    navigation->StandIn({});
    EXPECT_EQ(shown(), std::pair(int64_t{25}, false));
    provider->Dispose();
}

TEST_F(Contributions, TheOrderPutsMissingAndForeignLinesLast) {
    const ContributionEntryModelComparer comparer;
    auto big = Make<ContributionEntryModel>("", *m_services);
    big->UpdateContribution(5);
    auto small = Make<ContributionEntryModel>("", *m_services);
    small->UpdateContribution(2);
    const Ref<ModelBase> foreign = Make<NamedModelCollection>("x");
    // A negative result puts the first argument ahead, so 5 comes before 2. Each pair is checked
    // both ways round, since a sort needs the two answers to have opposite signs.
    EXPECT_LT(comparer.Compare(big, small), 0);
    EXPECT_GT(comparer.Compare(small, big), 0);
    EXPECT_LT(comparer.Compare(big, nullptr), 0);
    EXPECT_GT(comparer.Compare(nullptr, big), 0);
    EXPECT_LT(comparer.Compare(big, foreign), 0);
    EXPECT_GT(comparer.Compare(foreign, big), 0);
}

}  // namespace
}  // namespace Brask
