/*
 * Checks how a finished combat round is turned into a timed story: the milestones between start
 * and end, the major and minor events built from them, and the service that raises those events as
 * the clock moves. The fixture builds round summaries from compact tables, registers a definition
 * database and a hand-set clock, and runs a creator over them. Later tests go below the creator to
 * the sequencer and the single-step extractor, or above it to the narrator service. Randomness is
 * seeded throughout, so exact texts, times and counts can be expected. Event times count from the
 * start of the round, while the clock and the summaries use absolute milliseconds.
 */
#include <gmock/gmock.h>

#include "cinematics/combat/combat_round_narrator_service.h"
#include "components/definitions/constants.h"
#include "components/definitions/items.h"
#include "components/definitions/presentation.h"
#include "components/messages/combat.h"
#include "core/format.h"
#include "definitions/definition_database.h"
#include "foundation/entity/entity_template.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A clock that stands still until a test writes Millis. The narrator tests depend on this: they
// place the time before, inside or past a round and then call Update themselves.
class ManualTime final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return Millis; }
    int64_t Millis = 0;
};

// Takes the map by value and moves it into a new object, so each summary owns its amounts and no
// two units share one.
Ref<DamageAmountsData> Amounts(FleetStrength::Strengths amounts) {
    auto data = Make<DamageAmountsData>();
    data->Amounts = std::move(amounts);
    return data;
}

/// One unit type's round: counts, health and damage.
struct UnitRound {
    // The fields are filled by designated initialisers, so their order here is the order a test
    // has to use. Everything except Type may be left out and is then zero or empty.
    const char* Type;
    int Fighting = 0;
    int Final = 0;
    int Arrived = 0;
    int Departed = 0;
    double InitialHealth = 0;
    double FinalHealth = 0;
    FleetStrength::Strengths Output;
    FleetStrength::Strengths Received;
};

class NarrativeTest : public testing::Test {
protected:
    // The services are registered under their interface types. Units may be defined after this
    // point, because the database service is given the same m_definitions that DefineUnit adds to.
    NarrativeTest() {
        m_services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(m_definitions));
        m_services->Register<ITimeProvider>(m_time);
        // With the 9000 ms of Fight this gives three intervals and so four milestones: 0, 3000,
        // 6000 and 9000. Tests that need another number of intervals change it before narrating.
        m_settings.MaxRoundMilestoneInterval = 3000;
    }

    // Registers a unit under the name that the summaries use as its Type. The order of the classes
    // matters: the first one becomes the cinematic class and picks the damage curve and the
    // weights in the tests below.
    void DefineUnit(const char* name, const char* faction, std::vector<ShipClass> classes) {
        auto definition = Make<UnitDefinitionData>();
        definition->Unit = Make<UnitData>();
        definition->Unit->Faction = faction;
        definition->Unit->Classes = classes;
        // An empty list would make front() undefined, so a unit without classes counts as a
        // starfighter.
        definition->Unit->CinematicClass = classes.empty() ? ShipClass::Starfighter : classes.front();
        const auto entity = Make<EntityTemplate>(name);
        entity->AddData(definition);
        m_definitions->AddDefinition(name, entity);
    }

    // Sides and units keep the order in which they are listed. PresentCount is set to the fighting
    // count and MaxHealth to the initial health, so every unit type starts the round complete and
    // undamaged.
    static Ref<CombatRoundSummaryData> Summary(int64_t start, int64_t end,
                                               std::vector<std::pair<const char*, std::vector<UnitRound>>> sides,
                                               int round = 1) {
        auto summary = Make<CombatRoundSummaryData>();
        summary->RoundNumber = round;
        summary->StartTime = start;
        summary->EndTime = end;
        for (const auto& [faction, units] : sides) {
            auto side = Make<FactionCombatRoundSummaryData>();
            side->Faction = faction;
            for (const auto& unit : units) {
                auto data = Make<UnitTypeCombatRoundSummaryData>();
                data->Type = unit.Type;
                data->FightingCount = unit.Fighting;
                data->PresentCount = unit.Fighting;
                data->FinalCount = unit.Final;
                data->ArrivedCount = unit.Arrived;
                data->DepartedCount = unit.Departed;
                data->MaxHealth = unit.InitialHealth;
                data->InitialHealth = unit.InitialHealth;
                data->FinalHealth = unit.FinalHealth;
                data->RawDamageOutput = Amounts(unit.Output);
                data->HullDamageReceived = Amounts(unit.Received);
                side->UnitTypeSummaries.push_back(data);
            }
            summary->FactionSummaries.push_back(side);
        }
        return summary;
    }

    /// A fight of three intervals: frigates against bombers and a capital ship.
    static Ref<CombatRoundSummaryData> Fight(int64_t start = 5000) {
        return Summary(start, start + 9000,
                       {{"Dominion",
                         {{.Type = "frigate",
                           .Fighting = 10,
                           .Final = 5,
                           .Arrived = 2,
                           .InitialHealth = 1000,
                           .FinalHealth = 500,
                           .Output = {{DamageType::Blaster, 600}},
                           .Received = {{DamageType::Torpedo, 500}}}}},
                        {"Insurgency",
                         {{.Type = "bomber",
                           .Fighting = 6,
                           .Final = 6,
                           .Departed = 3,
                           .InitialHealth = 600,
                           .FinalHealth = 600,
                           .Output = {{DamageType::Torpedo, 500}}},
                          {.Type = "capital",
                           .Fighting = 1,
                           .Final = 0,
                           .InitialHealth = 900,
                           .FinalHealth = 300,
                           .Output = {{DamageType::Torpedo, 100}},
                           .Received = {{DamageType::Blaster, 600}}}}}});
    }

    void DefineFightUnits() {
        DefineUnit("frigate", "Dominion", {ShipClass::Starfighter});
        DefineUnit("bomber", "Insurgency", {ShipClass::Bomber});
        DefineUnit("capital", "Insurgency", {ShipClass::CapitalShip, ShipClass::Bomber});
    }

    // Makes a new creator for each call, so a change to m_settings takes effect at once and two
    // calls share no random state.
    Ref<CombatRoundNarrative> Narrate(const CombatRoundSummaryData& summary) {
        return CombatRoundNarrativeCreator(*m_services, m_settings).GenerateRoundNarrative(summary);
    }

    // Flattens each description to "faction subject verb other amount". When there is no other
    // party its place stays empty, which leaves two spaces, as in "Dominion frigate Arrived  2".
    static std::vector<String> Told(const CombatRoundEvent& event) {
        std::vector<String> told;
        for (const auto& d : event.Description) {
            told.push_back(Format("{0} {1} {2} {3} {4}", d->SubjectFaction, d->SubjectTemplate, EnumName(d->Verb),
                                  d->OtherTemplate, d->SubjectAmount));
        }
        return told;
    }

    // These are initialised before the constructor body runs, which already uses three of them. A
    // derived fixture can likewise rely on the registered services in its own member initialisers.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_definitions = Make<DefinitionDatabase>();
    Ref<ManualTime> m_time = Make<ManualTime>();
    BattleNarratorSettingsData m_settings;
};

// Narratives are reproducible only as long as this generator is, so its output is pinned to
// literal values. Changing the algorithm would change the stories told for every existing seed.
TEST(NarrativeRandomTest, DrawsTheSubtractiveSequenceFromItsSeed) {
    NarrativeRandom random(12345);
    std::vector<int> draws;
    for (int i = 0; i < 6; ++i) draws.push_back(random.Next(1000));
    EXPECT_THAT(draws, ElementsAre(613, 844, 728, 453, 162, 655));
    EXPECT_DOUBLE_EQ(NarrativeRandom(0).NextDouble(), 0.920463917274244);

    // A range of one draws nothing, a bound of one does; a seed and its negation are the same seed.
    NarrativeRandom a(-77), b(77);
    EXPECT_EQ(a.Next(5, 6), 5);
    EXPECT_EQ(a.Next(1), 0);
    b.NextDouble();
    EXPECT_EQ(a.NextDouble(), b.NextDouble());
    EXPECT_THROW(a.Next(-1), ArgumentError);
    EXPECT_THROW(a.Next(3, 2), ArgumentError);
}

// The frigates show the rounding. After a third of the round 5 / 3 = 1.67 ships are due, so 1 is
// lost and 9 remain; after two thirds 3.33 are due, so 7 remain; at the end all 5 are gone.
TEST_F(NarrativeTest, MilestonesFollowTheDamageCurveAndRoundLossesTowardZero) {
    DefineFightUnits();
    // The two outer milestones come straight from the summary, and CalculateMilestones fills in
    // those between them and returns the whole row, both ends included.
    const auto [start, end] = CombatRoundNarrativeCreator::ComputeStartAndEndMilestones(*Fight());
    const auto milestones = CombatRoundNarrativeCreator(*m_services, m_settings).CalculateMilestones(*start, *end);
    ASSERT_EQ(milestones.size(), 4u);
    std::vector<int64_t> times, frigates, arriving, departing;
    for (const auto& milestone : milestones) {
        times.push_back(milestone->Time);
        const auto& states = milestone->State->FactionCombatStates;
        // The summary lists the Dominion first, yet the states put the Insurgency first. The order
        // of the chase descriptions in the major events follows from this.
        EXPECT_THAT(states.Keys(), ElementsAre("Insurgency", "Dominion"));
        frigates.push_back(states.At("Dominion")->Units().At("frigate")->ActiveCount);
        arriving.push_back(states.At("Dominion")->Units().At("frigate")->ToArrive);
        departing.push_back(states.At("Insurgency")->Units().At("bomber")->ToDepart);
    }
    EXPECT_THAT(times, ElementsAre(0, 3000, 6000, 9000));
    EXPECT_THAT(frigates, ElementsAre(10, 9, 7, 5));
    // Arrivals are still outstanding at the first milestone alone and departures appear at the
    // last alone. That is how the events come to tell arrivals in the first interval and
    // departures in the final one.
    EXPECT_THAT(arriving, ElementsAre(2, 0, 0, 0));
    EXPECT_THAT(departing, ElementsAre(0, 0, 0, 3));
    // Damage follows the time itself: a third of the round's output by a third of the round.
    EXPECT_NEAR(milestones[1]
                    ->State->FactionCombatStates.At("Dominion")
                    ->Units()
                    .At("frigate")
                    ->DamageToOutput.At(DamageType::Blaster),
                200, 0.01);
}

// A unit type's losses follow the damage curve of the first of its classes; a class without one follows the time.
TEST_F(NarrativeTest, LossesFollowTheCurveOfTheUnitsFirstClass) {
    DefineFightUnits();
    auto none = Make<BezierCurveData>();  // a curve that holds every loss back
    // All four control points have y = 0, so the share of the damage stays 0 for any time, even at
    // the end of the round.
    none->Point1 = none->Handle1 = Vector2(0, 0);
    none->Point2 = none->Handle2 = Vector2(1, 0);
    // Capital ships get no curve on purpose, so that the last check can tell which class of the
    // two-class unit was used.
    m_settings.RoundDamageCurves = {{ShipClass::Starfighter, none}, {ShipClass::Bomber, none}};
    const auto [start, end] = CombatRoundNarrativeCreator::ComputeStartAndEndMilestones(*Fight());
    const auto milestones = CombatRoundNarrativeCreator(*m_services, m_settings).CalculateMilestones(*start, *end);
    std::vector<int64_t> frigates, capitals;
    std::vector<double> health;
    for (const auto& milestone : milestones) {
        const auto& states = milestone->State->FactionCombatStates;
        frigates.push_back(states.At("Dominion")->Units().At("frigate")->ActiveCount);
        health.push_back(states.At("Dominion")->Units().At("frigate")->CurrentHealth);
        capitals.push_back(states.At("Insurgency")->Units().At("capital")->ActiveCount);
    }
    // Even the last milestone follows the curve: the summary ends with 5 frigates and 500 health,
    // but a curve that stays at 0 leaves 10 and 1000.
    EXPECT_THAT(frigates, ElementsAre(10, 10, 10, 10));
    EXPECT_THAT(health, ElementsAre(1000, 1000, 1000, 1000));
    // A capital ship that is a bomber too takes the capital ships' curve: its loss waits for the end.
    EXPECT_THAT(capitals, ElementsAre(1, 1, 1, 0));
}

TEST_F(NarrativeTest, ARoundTellsArrivalsFirstDeparturesLastAndWhoDestroyedWhom) {
    DefineFightUnits();
    const auto narrative = Narrate(*Fight());
    // Four milestones enclose three intervals, and each major event carries the time at which its
    // interval starts. Hence the last one is at 6000 and not at 9000.
    ASSERT_EQ(narrative->MajorEvents.size(), 3u);
    EXPECT_EQ(narrative->MajorEvents[0]->Time, 0);
    EXPECT_EQ(narrative->MajorEvents[2]->Time, 6000);
    const auto first = Told(*narrative->MajorEvents[0]);
    EXPECT_EQ(first.front(), "Dominion frigate Arrived  2");
    // Dogfights: the Insurgency chases first, so the Dominion's frigates are the first subjects.
    EXPECT_EQ(first[1], "Dominion frigate ChasedBy bomber 10");
    EXPECT_EQ(first[2], "Dominion frigate ChasedBy capital 10");
    EXPECT_EQ(first[3], "Insurgency bomber ChasedBy frigate 6");
    // The frigates' losses are told once, with the strongest torpedo dealer that still fights.
    // At the round's start nothing has been dealt yet, so the last fighting unit type is named.
    EXPECT_THAT(first, testing::Contains("Dominion frigate DestroyedBy capital 1"));
    EXPECT_THAT(first, testing::Not(testing::Contains(testing::HasSubstr("Departed"))));
    EXPECT_THAT(Told(*narrative->MajorEvents[2]), testing::Contains("Insurgency bomber Departed  3"));
    EXPECT_THAT(
        Told(*narrative->MajorEvents[1]),
        testing::Not(testing::Contains(testing::AnyOf(testing::HasSubstr("Arrived"), testing::HasSubstr("Departed")))));

    // Minor steps run from the start to shortly before the end, 700 to 1399 ms apart.
    ASSERT_FALSE(narrative->MinorEvents.empty());
    EXPECT_EQ(narrative->MinorEvents.front()->Time, 0);
    for (size_t i = 1; i < narrative->MinorEvents.size(); ++i) {
        const int64_t gap = narrative->MinorEvents[i]->Time - narrative->MinorEvents[i - 1]->Time;
        // Zero is accepted as a gap, so the loop checks that the steps are in order and never 1400
        // ms or more apart; it does not check the lower spacing.
        EXPECT_TRUE(gap >= 0 && gap < 1400) << i << ": " << gap;
    }
    EXPECT_LT(narrative->MinorEvents.back()->Time, 9000);
    EXPECT_GT(narrative->MinorEvents.size(), 6u);
}

TEST_F(NarrativeTest, OneSummaryGivesOneNarrativeAndOnlyItsStartTimeSeedsIt) {
    DefineFightUnits();
    // Reduces a narrative to one text per minor step, with time, ships left and health to one
    // decimal. Two narratives that drew different random numbers will differ somewhere in this
    // list.
    const auto Minor = [](const CombatRoundNarrative& narrative) {
        std::vector<String> steps;
        for (const auto& event : narrative.MinorEvents) {
            const auto& frigate = event->ResultingState->FactionCombatStates.At("Dominion")->Units().At("frigate");
            steps.push_back(Format("{0}:{1}:{2:n1}", event->Time, frigate->ActiveCount, frigate->CurrentHealth));
        }
        return steps;
    };
    const auto once = Minor(*Narrate(*Fight()));
    EXPECT_EQ(Minor(*Narrate(*Fight())), once);
    // A start 2 * MBIG later leads to the same seed. The steps can match because their times are
    // relative to the start. The cast makes the doubling a 64-bit product.
    EXPECT_EQ(Minor(*Narrate(*Fight(5000 + 2 * int64_t(NarrativeRandom::MBIG)))), once);
    // One millisecond is enough for a different seed and so for different steps.
    EXPECT_NE(Minor(*Narrate(*Fight(5001))), once);
}

TEST_F(NarrativeTest, ARoundShorterThanAnIntervalOrWithoutOneTellsNothing) {
    // An interval longer than the round would divide 0 by 0 for its one milestone.
    m_settings.MaxRoundMilestoneInterval = 10000;
    auto narrative = Narrate(*Fight());
    EXPECT_THAT(narrative->MajorEvents, IsEmpty());
    EXPECT_THAT(narrative->MinorEvents, IsEmpty());
    // An interval of 0 cannot divide the round at all, so it too yields no events. The narrative
    // itself still exists and carries its round number, so callers get an object and not null.
    m_settings.MaxRoundMilestoneInterval = 0;
    narrative = Narrate(*Fight());
    EXPECT_THAT(narrative->MajorEvents, IsEmpty());
    EXPECT_EQ(narrative->RoundNumber, 1);
}

TEST_F(NarrativeTest, OtherFactionsAreLeftOutOfTheMilestones) {
    const auto narrative = Narrate(*Summary(0, 2000,
                                            {{"Pirates", {{.Type = "raider", .Fighting = 4, .Final = 2}}},
                                             {"Dominion", {{.Type = "frigate", .Fighting = 3, .Final = 3}}}}));
    for (const auto& event : narrative->MajorEvents) {
        EXPECT_FALSE(event->PreviousState->FactionCombatStates.Find("Pirates"));
        EXPECT_THAT(event->Description, IsEmpty());  // nobody to chase
    }
}

// A weight is looked up from the special to the general: first by verb, subject class and other
// class, then by the verb's default, and finally 1 if neither is set.
TEST_F(NarrativeTest, TheNarratorDefinitionWeighsDescriptionsByVerbAndShipClasses) {
    DefineFightUnits();
    auto weights = Make<BattleNarratorDefinitionData>();
    weights->DefaultEventWeights = {{CombatEventVerb::ChasedBy, 0.25f}, {CombatEventVerb::Arrived, 4}};
    auto byOther = Make<ShipClassEventWeightData>();
    // Only capital ships are listed as chasers. A bomber chasing the same frigate finds no entry
    // here and falls back to the default of 0.25.
    byOther->ClassWeight = {{ShipClass::CapitalShip, 9}};
    auto bySubject = Make<SubjectShipClassEventWeightsData>();
    bySubject->ShipClassWeight = {{ShipClass::Starfighter, byOther}};
    weights->SubjectSpecificEventWeights = {{CombatEventVerb::ChasedBy, bySubject}};
    const auto entity = Make<EntityTemplate>("narrator");
    entity->AddData(weights);
    m_definitions->AddDefinition("narrator", entity);
    // The weights are found by this name in the definition database, so adding the entity without
    // naming it in the settings would not be enough.
    m_settings.BattleNarratorDefinition = "narrator";

    const auto narrative = Narrate(*Fight());
    const auto& told = narrative->MajorEvents[0]->Description;
    EXPECT_EQ(told[0]->Weight, 4);      // arrival
    EXPECT_EQ(told[1]->Weight, 0.25f);  // frigate chased by a bomber
    EXPECT_EQ(told[2]->Weight, 9);      // frigate chased by a capital ship
    EXPECT_EQ(told.back()->Weight, 1);  // no weight for damage
}

// Drives the sequencer directly with two hand-made states, without a summary or a creator. Between
// them the capital ships fall from 3 to 1 and receive 100 damage of each of two types.
TEST_F(NarrativeTest, TheSequencerDescribesLossesOnceAndNamesTheNextStrongestDealer) {
    DefineUnit("capital", "Insurgency", {ShipClass::CapitalShip, ShipClass::Bomber});
    DefineUnit("fighterA", "Dominion", {ShipClass::Starfighter});
    DefineUnit("fighterB", "Dominion", {ShipClass::Starfighter});
    const auto State = [](int64_t capitals, FleetStrength::Strengths received) {
        auto state = Make<CombatState>();
        auto insurgency = Make<FactionCombatState>();
        auto capital = Make<UnitTypeCombatState>();
        capital->ActiveCount = capitals;
        capital->DamageToReceive = std::move(received);
        insurgency->Units().Add("capital", capital);
        auto dominion = Make<FactionCombatState>();
        // The weaker fighterA is added first, so a result that merely followed the insertion order
        // would name the wrong dealer. Both fighters are the same at the start and at the end.
        for (const auto& [name, output] : {std::pair{"fighterA", 50.0}, std::pair{"fighterB", 80.0}}) {
            auto fighter = Make<UnitTypeCombatState>();
            fighter->ActiveCount = 1;
            fighter->DamageToOutput = {{DamageType::Blaster, output}, {DamageType::Torpedo, output}};
            dominion->Units().Add(name, fighter);
        }
        state->FactionCombatStates.Add("Insurgency", insurgency);
        state->FactionCombatStates.Add("Dominion", dominion);
        return state;
    };
    CombatStateMilestone start, end;
    start.State = State(3, {{DamageType::Blaster, 0}, {DamageType::Torpedo, 0}});
    end.State = State(1, {{DamageType::Blaster, 100}, {DamageType::Torpedo, 100}});
    end.Time = 5000;
    NarrativeRandom random(1);
    CombatRoundEventSequencer sequencer(m_definitions);
    const auto event = sequencer.GetMajorEventForStateChange(start, end, random, nullptr);
    std::vector<String> hits;
    for (const auto& told : Told(*event)) {
        // Keeps the hits dealt by the two fighters. Chases also contain "By fighter" and have to
        // be dropped by their verb; descriptions with the capital ship as the dealer never match.
        if (told.Contains("By fighter") && !told.Contains("ChasedBy")) {
            hits.push_back(told);
        }
    }
    // The losses are told once, by the strongest torpedo dealer. Each dealer then has spent that output, so the next
    // lookups name the next-strongest, and the damage left shrinks by each one's amount.
    EXPECT_THAT(hits,
                ElementsAre("Insurgency capital DestroyedBy fighterB 2", "Insurgency capital DamagedBy fighterA 100",
                            "Insurgency capital DamagedBy fighterB 20", "Insurgency capital DamagedBy fighterA 0"));
    // Only the closing step fits between two milestones 1400 ms apart.
    end.Time = 1400;
    EXPECT_EQ(sequencer.GetMinorEventsForStateChange(start, end, random, nullptr).size(), 1u);
}

// A minor step changes at most two of a unit type's arrivals, departures and health, draws a whole number of
// arrivals or departures below what is left (so never one of a last one), and ignores damage below 8 hull points.
TEST_F(NarrativeTest, MinorStepsMakeAtMostTwoSmallChangesAUnitType) {
    // Used for both arguments of a step: first as the state before it, then as the change still to
    // be made, where a negative count or health means a loss.
    const auto State = [](int toArrive, int toDepart, int64_t active, double health) {
        auto unit = Make<UnitTypeCombatState>();
        unit->ToArrive = toArrive;
        unit->ToDepart = toDepart;
        unit->ActiveCount = active;
        unit->CurrentHealth = health;
        auto faction = Make<FactionCombatState>();
        faction->Units().Add("frigate", unit);
        auto state = Make<CombatState>();
        state->FactionCombatStates.Add("Dominion", faction);
        return state;
    };
    const auto Unit = [](const CombatRoundEvent& event) {
        return event.ResultingState->FactionCombatStates.At("Dominion")->Units().At("frigate");
    };
    NonDescriptCombatRoundEventExtractor step;
    int departures = 0;
    for (int seed = 0; seed < 200; ++seed) {
        // A new generator for each seed keeps the runs independent. As the seeds are fixed, the
        // totals below are the same on every run, and their tolerances only allow for the spread
        // of 200 draws.
        NarrativeRandom random(seed);
        const auto event = step.ExtractEventForStateChange(*m_definitions, nullptr, random, State(1, 2, 10, 100),
                                                           State(1, 2, -3, -7.9));
        const auto unit = Unit(*event);
        // The one arrival left can only draw 0, as the draw is below what is left. The health
        // change of 7.9 is under the limit of 8, and without it no ship is lost although 3 losses
        // are due.
        ASSERT_EQ(unit->ToArrive, 1) << seed;
        ASSERT_EQ(unit->CurrentHealth, 100) << seed;
        ASSERT_EQ(unit->ActiveCount, 10) << seed;
        if (unit->ToDepart == 1) ++departures;
    }
    // With 2 departures left the draw is 0 or 1, each about half the time, so around 100 of 200
    // seeds lower ToDepart to 1. ActiveCount stays at 10 in either case.
    EXPECT_NEAR(departures, 100, 30);

    int twice = 0;
    std::array<int, 3> kept{};
    for (int seed = 0; seed < 200; ++seed) {
        NarrativeRandom random(seed);
        // Here all three changes are large enough to be made, so the limit of two becomes visible.
        // Health starts at 0, which means that the resulting value is the step's own damage.
        const auto event = step.ExtractEventForStateChange(*m_definitions, nullptr, random, State(1000, 1000, 10, 0),
                                                           State(1000, 1000, -5, -10000));
        const auto unit = Unit(*event);
        const bool changed[] = {unit->ToArrive != 1000, unit->ToDepart != 1000, unit->CurrentHealth != 0};
        const int changes = changed[0] + changed[1] + changed[2];
        ASSERT_LE(changes, 2) << seed;
        if (changes == 2) ++twice;
        for (int i = 0; i < 3; ++i) kept[i] += !changed[i];
        // A loss of ships is a share of the count's change, rounded away from zero.
        const double share = unit->CurrentHealth / -10000;
        // For a step with -3000 health the share is 0.3, the loss 0.3 * -5 = -1.5, and floor makes
        // it -2, so 8 ships remain. When health is untouched the share is 0 and the count stays
        // 10.
        EXPECT_EQ(unit->ActiveCount, 10 + static_cast<int64_t>(std::floor(share * -5))) << seed;
    }
    // Not quite 200, since a chosen arrival or departure can still draw 0 and then counts as
    // unchanged.
    EXPECT_GT(twice, 190);
    // Leaving out one of three at random gives about 67 per change; a fixed order would leave one
    // of them near 0.
    for (int i = 0; i < 3; ++i) EXPECT_GT(kept[i], 30) << i;  // the list is shuffled, so each change is left out
}

// In the cases for amount and verb the subject's text points the other way, so a comparison that
// looked at the texts too early would return the opposite sign. The amount is ascending: 5 against
// 6 gives -1.
TEST(CombatRoundEventDescriptionTest, DescriptionsSortByAmountThenVerbThenTheirTextsButNotByWeight) {
    const auto Description = [](double amount, CombatEventVerb verb, const char* subject, float weight = 1) {
        auto description = Make<CombatRoundEventDescription>();
        description->SubjectAmount = amount;
        description->Verb = verb;
        description->SubjectTemplate = subject;
        description->Weight = weight;
        return description;
    };
    const auto base = Description(5, CombatEventVerb::DamagedBy, "frigate");
    const struct {
        const char* what;
        Ref<CombatRoundEventDescription> other;
        // The expected result of comparing base with other, checked as exactly -1, 0 or 1 and not
        // merely by its sign.
        int order;
    } cases[] = {
        {"a larger amount", Description(6, CombatEventVerb::Arrived, "a"), -1},
        {"a later verb", Description(5, CombatEventVerb::ChasedBy, "a"), -1},
        {"an earlier verb", Description(5, CombatEventVerb::Departed, "z"), 1},
        {"a later subject", Description(5, CombatEventVerb::DamagedBy, "gunship"), -1},
        {"another weight", Description(5, CombatEventVerb::DamagedBy, "frigate", 9), 0},
        {"no subject", Description(5, CombatEventVerb::DamagedBy, nullptr), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(base->CompareTo(c.other.Get()), c.order) << c.what;
    EXPECT_EQ(base->CompareTo(base.Get()), 0);
    EXPECT_EQ(base->CompareTo(nullptr), 1);
}

class NarratorTest : public NarrativeTest {
protected:
    // The handlers record the times of the raised events and nothing else, so the tests can see
    // which were raised, in what order, and which were skipped.
    NarratorTest() {
        DefineFightUnits();
        m_narrator->MajorEventTriggered.Add([this](const auto& event) { m_major.push_back(event->Time); });
        m_narrator->MinorEventTriggered.Add([this](const auto& event) { m_minor.push_back(event->Time); });
    }

    // The base fixture is complete when this is made, so the services passed in already hold the
    // clock and the definitions.
    const Ref<CombatRoundNarratorService> m_narrator = Make<CombatRoundNarratorService>(m_services);
    std::vector<int64_t> m_major, m_minor;
};

TEST_F(NarratorTest, RaisesOnlyTheLatestDueEventsAndEndsAfterTheLastMinorOne) {
    const auto fight = Fight(5000);
    m_time->Millis = 4000;  // before the round starts
    m_narrator->SetupNarrativeForRound(fight, m_settings);
    const auto firstState = m_narrator->Narrative->MajorEvents[0]->PreviousState;
    EXPECT_EQ(m_narrator->GetCurrentCombatState(), m_narrator->Narrative->MinorEvents[0]->PreviousState);
    // Before the first event the current state is the one ahead of the first minor step. It equals
    // the state ahead of the first major event in value, which is what this checks; identity is
    // checked in the line above.
    EXPECT_TRUE(m_narrator->GetCurrentCombatState()->Equals(*firstState));
    m_narrator->Update();
    EXPECT_THAT(m_major, IsEmpty());

    m_time->Millis = 5000;
    m_narrator->Update();
    EXPECT_THAT(m_major, ElementsAre(0));
    EXPECT_THAT(m_minor, ElementsAre(0));

    // Stopped for a while, the narrator catches up with one jump.
    m_narrator->StopNarrative();
    // This is 6500 ms into the round, so the major events at 3000 and 6000 are both due. After
    // resuming just the one at 6000 is raised and the other is skipped for good.
    m_time->Millis = 11500;
    m_narrator->Update();
    EXPECT_EQ(m_major.size(), 1u);
    m_narrator->ResumeNarrative();
    m_narrator->Update();
    EXPECT_THAT(m_major, ElementsAre(0, 6000));
    // The state now is the one before the latest minor step raised.
    const auto& minor = m_narrator->Narrative->MinorEvents;
    const auto latest = std::ranges::find_if(minor, [&](const auto& event) { return event->Time == m_minor.back(); });
    ASSERT_NE(latest, minor.end());
    // Rules out that the position stayed at the first step, where the next check would hold
    // without any progress.
    EXPECT_NE(latest, minor.begin());
    EXPECT_EQ(m_narrator->GetCurrentCombatState(), (*latest)->PreviousState);

    // The same round again changes nothing; past the end only the last events come, and narration ends.
    m_narrator->SetupNarrativeForRound(fight, m_settings);
    m_time->Millis = 100000;
    m_narrator->Update();
    EXPECT_THAT(m_major, ElementsAre(0, 6000));
    EXPECT_EQ(m_minor.back(), m_narrator->Narrative->MinorEvents.back()->Time);
    EXPECT_FALSE(m_narrator->IsNarrationActive());

    // A null summary is a valid way to clear the narrator: the narrative goes, and with it the
    // current state.
    m_narrator->SetupNarrativeForRound(nullptr, m_settings);
    EXPECT_FALSE(m_narrator->Narrative);
    EXPECT_FALSE(m_narrator->GetCurrentCombatState());
}

TEST_F(NarratorTest, AForcedDescriptionReplacesTheNextMajorEventOrWaitsForTheNextRound) {
    const auto forced = Make<CombatRoundEventDescription>();
    // No narrative exists yet, so the description is kept until the setup, where it becomes the
    // sole description of the first major event.
    m_narrator->ReplaceNextMajorEvent(forced);
    m_narrator->SetupNarrativeForRound(Fight(0), m_settings);
    EXPECT_THAT(m_narrator->Narrative->MajorEvents[0]->Description, ElementsAre(forced));

    // Past the last major event at 6000, so nothing is left in this round that could take the next
    // forced description.
    m_time->Millis = 6500;
    m_narrator->Update();
    const auto late = Make<CombatRoundEventDescription>();
    m_narrator->ReplaceNextMajorEvent(late);  // the last major event has been raised
    auto next = Fight(0);
    // Gives the summary a number of its own, so that it stands for a new round and not for the one
    // already being told.
    next->RoundNumber = 2;
    m_narrator->SetupNarrativeForRound(next, m_settings);
    EXPECT_THAT(m_narrator->Narrative->MajorEvents[0]->Description, ElementsAre(late));

    // Authored major events stand in for the invented ones; the position stays.
    CombatRoundNarrative authored;
    authored.MajorEvents.push_back(Make<CombatRoundEvent>());
    // The event objects themselves are taken over, as the comparison below shows, so a later
    // change to an authored event is seen by the narrative too.
    m_narrator->ReplaceMajorEvents(authored);
    EXPECT_THAT(m_narrator->Narrative->MajorEvents, ElementsAre(authored.MajorEvents[0]));
}

}  // namespace
}  // namespace Brask
