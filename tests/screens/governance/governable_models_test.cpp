/*
 * Builds planet and sector rows from hand-made server data and reads their keys back, then feeds
 * rows to the sector comparers in pairs or through a sorted tree. The fixture puts a local
 * Dominion player and a fixed server time behind the rows, so offers, opposition homes and
 * viewable events are judged against those. The comparer tests hang their nodes under the root of
 * one shared tree. Some nodes are full sector rows, others bare collections that hold just the
 * keys under test, which lets a test pick values freely or leave a key out.
 */
#include "screens/governance/governable_models.h"

#include "screens/governance/governance_fixture.h"
#include "screens/governance/governance_list_menu_data_provider.h"
#include "screens/governance/sector_node_comparers.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {
namespace {

using Governable = GovernanceScreens;

// One row is carried through three summaries: an offer that runs out, an offer without a receiver,
// and a planet without a faction. Reusing the row shows that UpdateModels replaces what the
// previous summary left behind.
TEST_F(Governable, APlanetRowShowsItsOfferUntilItExpiresAndItsFactionsTitle) {
    const auto sector = AddSector("sec_a", "sec_aurelon", "Dominion");
    auto planet = Make<GovernablePlanetModel>("", *m_services, sector, Planet("p1", "pln_castellan", "", "ally", Now));
    EXPECT_TRUE(Flag(*planet, "OfferPending"));  // Expiring this very millisecond is not yet expired.
    EXPECT_EQ(planet->TryGetModel<LongModel>("OfferPendingTime")->Get(), Now);
    const auto nobody = m_shared->GetEmptyPlayerModelProxy("Nobody");
    EXPECT_NE(planet->TryGetModel<ProxyModel>("OfferPendingPlayer")->ReferencedModel(), nobody->ReferencedModel());
    // Only the server time moves here; the fixture's m_clock still stands at Now. The flag that
    // drops below therefore follows ServerTimeUtil, and it is checked after UpdatePendingOffer has
    // been called.
    ServerTimeUtil::Instance().UpdateServerTime(Now + 1);
    planet->UpdatePendingOffer();
    EXPECT_FALSE(Flag(*planet, "OfferPending"));
    // Only a new summary raises it again; an offer to nobody is no offer.
    planet->UpdateModels(Planet("p1", "pln_castellan", "", "", Now + 5000));
    EXPECT_FALSE(Flag(*planet, "OfferPending"));
    // The pushed offer carried Now + 5000, but with an empty receiver the row shows neither its
    // time nor a player: the time is 0 and the proxy points at the shared empty player.
    EXPECT_EQ(planet->TryGetModel<LongModel>("OfferPendingTime")->Get(), 0);
    EXPECT_EQ(planet->TryGetModel<ProxyModel>("OfferPendingPlayer")->ReferencedModel(), nobody->ReferencedModel());

    // The planet names no faction of its own, yet a title is still expected, and it is the
    // Dominion's. The sector and the local player are both Dominion in this test as well.
    auto unaligned = Planet("p2", "pln_castellan", "gov");
    unaligned->Faction = "None";
    unaligned->GovernorContribution = 1234;
    planet->UpdateModels(unaligned);
    EXPECT_EQ(Text(*planet, "PositionName"),
              m_services->GetProvider<IFactionConfigProviderService>()->Dominion()->GetPlayerTitleDisplayName(
                  PlayerTitleType::PlanetGovernor));
    EXPECT_EQ(Child(*planet, "Governor")->TryGetModel<StringModel>("Contribution")->AsString(), "1234");
    // The 2 comes from the Planet helper, which gives each planet it makes two residents.
    EXPECT_EQ(Int(*planet, "ResidentCount"), 2);
    planet->Dispose();
}

// The sector row is asked for keys such as Name and IsCore that the sector's shared model also
// holds, while its own counts come from the summary. The planet row in the same sector shows the
// limit: a key it has itself is not taken from the sector.
TEST_F(Governable, ARowAnswersWhatItLacksFromItsSectorsModel) {
    auto summary = Make<SectorSummaryData>();
    summary->PlanetCount = 2;
    summary->AssignedGovernorshipCount = 3;
    const auto sector = AddSector("sec_a", "sec_tarnhollow", "Insurgency", summary);
    auto row = Make<GovernableSectorModel>("", *m_services, sector);
    EXPECT_EQ(Text(*row, "Name"), Text(*SharedSector("sec_a"), "Name"));
    EXPECT_TRUE(row->TryGetModel<BoolModel>("IsCore"));
    // Vacant titles are planets less assigned governorships, here 2 - 3 = -1, and the result is
    // not held at zero.
    EXPECT_EQ(Int(*row, "VacantTitles"), -1);  // More governors than planets shows as it is.
    // A Dominion player's opposition home is the Insurgency's capital.
    EXPECT_TRUE(Flag(*row, "IsOppositionHomeSector"));
    auto planet = Make<GovernablePlanetModel>("", *m_services, sector, Planet("p1", "pln_castellan"));
    EXPECT_EQ(Int(*planet, "PlanetCount"), 0);  // Its own, not the sector's.
    // The row is not rebuilt after the player changes sides, so IsOppositionHomeSector has to look
    // at the player's present faction when called. For an Insurgency player this sector is the
    // home of their own side.
    SetPlayer("Insurgency", "");
    EXPECT_FALSE(row->IsOppositionHomeSector());
    row->Dispose();
    planet->Dispose();
}

// A sector has an event to view when its conflict runs, and otherwise only in the player's own faction: its capital,
// or a sector whose leadership event is on. A capital's governor is the faction's leader.
TEST_F(Governable, ASectorHasAnEventWhenItsConflictRunsOrItIsTheFactionsCapitalOrHoldsALeadershipEvent) {
    // The local player is Dominion throughout. The two Insurgency cases show that a conflict
    // counts in a foreign sector while a leadership event does not; the Dominion cases turn on the
    // capital, then the leadership event, then nothing at all.
    const struct {
        const char* Template;
        const char* Faction;
        bool Conflict, Leadership, Viewable;
    } cases[] = {
        {"sec_velmora", "Insurgency", true, false, true}, {"sec_velmora", "Insurgency", false, true, false},
        {"sec_aurelon", "Dominion", false, false, true},  {"sec_velmora", "Dominion", false, true, true},
        {"sec_velmora", "Dominion", false, false, false},
    };
    const auto factions = m_services->GetProvider<IFactionConfigProviderService>();
    int index = 0;
    for (const auto& c : cases) {
        auto summary = Make<SectorSummaryData>();
        // Without a conflict the ConflictSummary stays null, so the cases also cover a row built
        // from a summary that lacks one.
        if (c.Conflict) {
            summary->ConflictSummary = Make<ConflictSummaryData>();
            summary->ConflictSummary->Active = true;
        }
        // An empty leadership summary is enough: no field of it is set, so its presence alone
        // marks the event as on.
        if (c.Leadership) summary->SLESummary = Make<SectorLeadershipEventSummaryData>();
        // The cases share templates, so each takes its own entity id, "sec_0" to "sec_4", and no
        // case meets the data of an earlier one.
        const auto sector = AddSector(Format("sec_{0}", index++), c.Template, c.Faction, summary);
        const auto row = Make<GovernableSectorModel>("", *m_services, sector);
        EXPECT_EQ(Flag(*row, "HasViewableEvent"), c.Viewable) << c.Template << " " << c.Faction;
        const auto config = factions->GetFactionConfig(c.Faction);
        EXPECT_EQ(Text(*row, "PositionName"), config->GetPlayerTitleDisplayName(String(c.Template) == "sec_aurelon"
                                                                                    ? PlayerTitleType::FactionLeader
                                                                                    : PlayerTitleType::SectorGovernor))
            << c.Template;
        row->Dispose();
    }
}

/// Sector rows as the list menu's root holds them.
class SectorComparers : public GovernanceScreens {
protected:
    // A missing summary is replaced by an empty one, because an explicit null would bypass
    // AddSector's own default. The row is also kept in m_rows so that the destructor can dispose
    // it.
    TreeNodeRef Node(const String& id, const String& templateName, Ref<SectorSummaryData> summary = nullptr) {
        const auto sector = AddSector(id, templateName, "Dominion", summary ? summary : Make<SectorSummaryData>());
        const auto row = Make<TreeGovernableSectorModel>("", *m_services, sector);
        m_rows.push_back(row);
        return m_tree->GetRoot()->AddChild(row);
    }
    // The body runs before the members and the base fixture are destroyed, so the rows are
    // disposed while the tree and the services they were built with still exist.
    ~SectorComparers() override {
        for (const auto& row : m_rows) row->Dispose();
    }

    Ref<TreeModelCollection> m_tree = Make<TreeModelCollection>("", false);
    std::vector<Ref<TreeGovernableSectorModel>> m_rows;
};

TEST_F(SectorComparers, RecommendedPutsOrdinarySectorsFirstAndCapitalsLast) {
    const auto capital = Node("sec_a", "sec_aurelon");
    const auto velmora = Node("sec_v", "sec_velmora");
    const auto quillan = Node("sec_q", "sec_quillan");
    SectorReccomendedNodeComparer comparer(*m_services);
    // Both directions are checked because a sort needs them to agree: if the capital comes after
    // the other sector, the other must come before the capital.
    EXPECT_GT(comparer.Compare(capital, velmora), 0);
    EXPECT_LT(comparer.Compare(velmora, capital), 0);
    EXPECT_EQ(comparer.Compare(quillan, quillan), 0);
    // Neither sector is a capital, so a later key has to separate them; the test asks that they
    // differ, not which comes first.
    EXPECT_NE(comparer.Compare(velmora, quillan), 0);
}

// The list's recommended order, as its root sorts it: ordinary sectors before capitals of either faction, then
// non-core before core, then non-frontier before frontier, then by name.
TEST_F(SectorComparers, RecommendedSortsByCapitalThenCoreThenFrontierThenName) {
    // The values make each key decide somewhere. Cedar, frontier but not core, precedes Elm, core
    // but not frontier, so core outranks frontier; Elm then precedes Birch, which is both. Aster
    // and Dune are capitals of different factions and tie down to their names, while Gale follows
    // them because it is also core.
    const struct {
        const char* Name;
        bool DominionCapital, CommonwealthCapital, Core, Frontier;
    } rows[] = {
        {"Aster", false, true, false, false},  {"Birch", false, false, true, true},
        {"Cedar", false, false, false, true},  {"Dune", true, false, false, false},
        {"Elm", false, false, true, false},    {"txt_a", false, false, false, false},
        {"txt_z", false, false, false, false}, {"Gale", true, false, true, false},
    };
    // The names are ids, compared as the player reads them: "txt_z" reads "Ash" and comes before "txt_a", "Fern".
    m_services->GetProvider<ILocalizationService>().CastTo<BraskLocalizationManager>()->LocalizedTextTable().AddTable(
        {{"txt_a", "Fern"}, {"txt_z", "Ash"}});
    for (const auto& row : rows) {
        auto model = NamedModelCollection::Create("");
        model->Add<BoolModel>("IsDominionCapital", row.DominionCapital);
        model->Add<BoolModel>("IsCommonwealthCapital", row.CommonwealthCapital);
        model->Add<BoolModel>("IsCore", row.Core);
        model->Add<BoolModel>("IsFrontier", row.Frontier);
        model->Add<StringModel>("Name", row.Name);
        m_tree->GetRoot()->AddChild(model);
    }
    // The root keeps the lambda longer than this local variable lives, so the comparer is held by
    // a Ref that the lambda copies.
    const auto comparer = Make<SectorReccomendedNodeComparer>(*m_services);
    m_tree->GetRoot()->Comparer = [comparer](const TreeNodeRef& lhs, const TreeNodeRef& rhs) {
        return comparer->Compare(lhs, rhs);
    };
    m_tree->GetRoot()->SortChildren();
    std::vector<String> order;
    for (int row = 0; row < m_tree->Count(); ++row)
        order.push_back(m_tree->Item(row)->TryGetModel<StringModel>("Name")->AsString());
    EXPECT_THAT(order, testing::ElementsAre("txt_z", "txt_a", "Cedar", "Elm", "Birch", "Aster", "Dune", "Gale"));
}

// A row without what a comparer reads names what it lacks; the faction order, which no sort mode installs, runs by
// the factions' names.
TEST_F(SectorComparers, ARowWithoutTheKeyNamesWhatItLacksAndFactionsRunByName) {
    const auto plain = m_tree->GetRoot()->AddChild(NamedModelCollection::Create("plain"));
    const auto sector = Node("sec_v", "sec_velmora");
    // Runs the comparer with the complete row on the left and the bare one on the right, and
    // returns the text of the error. When nothing is thrown it returns an empty string, which
    // fails the comparisons below.
    const auto message = [&](auto&& comparer) -> std::string {
        try {
            comparer.Compare(sector, plain);
        } catch (const Error& error) {
            return std::string(error.Message());
        }
        return "";
    };
    EXPECT_EQ(message(SectorReccomendedNodeComparer(*m_services)), "Could not get sector isCapital to compare");
    EXPECT_EQ(message(SectorVacantTitlesNodeComparer()), "Could not get sector vacant titles count to compare");
    EXPECT_EQ(message(SectorFactionNodeComparer()), "Could not get sector factions to compare");

    // These nodes hold nothing but the faction's name, so no other key can influence the order.
    const auto faction = [&](const char* name) {
        auto row = NamedModelCollection::Create("");
        row->Add<StringModel>("Faction", name);
        return m_tree->GetRoot()->AddChild(row);
    };
    const auto dominion = faction("Dominion");
    const auto insurgency = faction("Insurgency");
    IServiceContext::Instance() = m_services;  // Where the faction order finds the culture.
    SectorFactionNodeComparer comparer;
    EXPECT_LT(comparer.Compare(dominion, insurgency), 0);
    EXPECT_GT(comparer.Compare(insurgency, dominion), 0);
    EXPECT_EQ(comparer.Compare(dominion, dominion), 0);
}

TEST_F(SectorComparers, ConflictOrdersPutTheNearestChangeFirst) {
    // Builds a node whose only model is a conflict, with its state and change time set directly,
    // so the times need no relation to the server's clock.
    const auto node = [&](bool active, int64_t change) {
        auto row = NamedModelCollection::Create("");
        const auto conflict = row->AddModel(Make<SectorConflictModel>(*m_services, "Conflict"));
        conflict->TryGetModel<BoolModel>("Active")->SetValue(active);
        conflict->TryGetModel<LongModel>("NextStateChangeTime")->SetValue(change);
        return m_tree->GetRoot()->AddChild(row);
    };
    // The running conflict changes later than the upcoming one.
    const auto upcoming = node(false, 1000);
    const auto running = node(true, 5000);
    const auto runningSooner = node(true, 2000);
    SectorConflictNodeComparer starting(SectorConflictNodeComparer::SortOrder::StartingSoon);
    SectorConflictNodeComparer ending(SectorConflictNodeComparer::SortOrder::EndingSoon);
    // Starting soon puts the upcoming conflict, at 1000, before the running one at 5000. Ending
    // soon reverses the pair although 5000 is the later time, so there the running state weighs
    // more than the time.
    EXPECT_LT(starting.Compare(upcoming, running), 0);
    EXPECT_LT(ending.Compare(running, upcoming), 0);
    // Ending soon means the sooner end first among running conflicts.
    EXPECT_LT(ending.Compare(runningSooner, running), 0);
    // Two running conflicts are ordered by time in this mode too: 2000 comes before 5000.
    EXPECT_LT(starting.Compare(runningSooner, running), 0);
    EXPECT_EQ(ending.Compare(running, running), 0);

    const auto plain = m_tree->GetRoot()->AddChild(NamedModelCollection::Create("plain"));
    try {
        starting.Compare(plain, running);
        // Reached only when Compare does not throw; without it, a comparer that accepted the bare
        // node would pass unnoticed.
        FAIL();
    } catch (const Error& error) {
        EXPECT_EQ(error.Message(), "Comparing nodes with different types of models");
    }
}

// The order is descending: the first sector has 4 - 1 = 3 vacant titles and the others 2 - 1 = 1,
// so the larger count compares as less. Equal counts give 0, with no fall back to the name,
// although the two sectors' names and templates may differ.
TEST_F(SectorComparers, VacantTitlesPutsTheMostVacantFirst) {
    auto many = Make<SectorSummaryData>();
    many->PlanetCount = 4;
    many->AssignedGovernorshipCount = 1;
    auto few = Make<SectorSummaryData>();
    few->PlanetCount = 2;
    few->AssignedGovernorshipCount = 1;
    const auto a = Node("sec_v", "sec_velmora", many);
    const auto b = Node("sec_q", "sec_quillan", few);
    const auto c = Node("sec_t", "sec_tarnhollow", few);
    SectorVacantTitlesNodeComparer comparer;
    EXPECT_LT(comparer.Compare(a, b), 0);
    EXPECT_EQ(comparer.Compare(b, c), 0);
}

}  // namespace
}  // namespace Brask
