/*
 * Checks how a collection of fake players gains and loses ids, and how a fleet that can't be made
 * or removed is reported. The first test calls the request callback by hand with made-up answers.
 * The later ones run on a suite fixture and compare failure texts through its Failure helper,
 * which takes the step expected to fail and, where that step waits for a message, a second
 * callable that triggers the failure.
 */
#include <gmock/gmock.h>

#include "automation/helpers/fake_fleet_collection.h"
#include "automation/suite_step_fixture.h"
#include "taf/taf_core.h"

namespace Brask::Automation {
namespace {

TEST(FakeFleetCollectionTest, NotesEachFinishedAnswersFakePlayerAndNothingElse) {
    const auto fleets = Make<FakeFleetCollection>();
    const auto request = Make<Engine::HttpRequest>("http://127.0.0.1/debug/fakeFleet");
    fleets->OnRequestFinishedCallback(request, nullptr);
    const auto streamed = Make<Engine::HttpRequest>("http://127.0.0.1/debug/fakeFleet");
    // The fragment size sets this request apart from the first one: its answer counts only once
    // IsStreamingFinished is set, while a plain request's answer counts without that flag.
    streamed->StreamFragmentSize = 16;
    const auto partial = Make<Engine::HttpResponse>(200, "fake_0");
    fleets->OnRequestFinishedCallback(streamed, partial);
    EXPECT_EQ(fleets->Count(), 0) << "no answer, or one still streaming, names nobody yet";

    partial->IsStreamingFinished = true;
    fleets->OnRequestFinishedCallback(streamed, partial);
    fleets->OnRequestFinishedCallback(request, Make<Engine::HttpResponse>(200, "fake_1"));
    fleets->OnRequestFinishedCallback(request, Make<Engine::HttpResponse>(200, "fake_1"));
    EXPECT_THAT(fleets->PlayerIds(), testing::ElementsAre("fake_0", "fake_1", "fake_1"));

    // Add skips an id that is present, though the callback above listed fake_1 twice. Remove takes
    // out one occurrence: 0, 1, 1 becomes 0, 1, 1, 2 and then 0, 1, 2.
    fleets->Add("fake_0");  // listed already
    fleets->Add("fake_2");
    fleets->Remove("fake_1");
    EXPECT_THAT(fleets->PlayerIds(), testing::ElementsAre("fake_0", "fake_1", "fake_2"));
    fleets->Dispose();
}

class FakeFleetFailureTest : public SuiteStepFixture {
protected:
    Ref<FakeFleetCollection> Fleets = Make<FakeFleetCollection>();
    // Runs before the base fixture is torn down, so the collection is disposed while the fixture's
    // services still exist.
    ~FakeFleetFailureTest() override { Fleets->Dispose(); }
};

TEST_F(FakeFleetFailureTest, ASuiteIsToldWhyNoFakeFleetCame) {
    // With this sector in the store, the second call below can fail only on its position; the
    // first has valid positions and fails on its sector.
    Push("sec_velmora", {}, "sec_velmora");
    constexpr auto Capital = FakeFleetPosition::CapitalPlanet;
    EXPECT_THAT(Failure([&] { Fleets->CreateSingleFleet("sec_lost", Capital, Capital); }),
                testing::HasSubstr("The sector sec_lost is not known to the game"));
    EXPECT_THAT(Failure([&] { Fleets->CreateSingleFleet("sec_velmora", static_cast<FakeFleetPosition>(99), Capital); }),
                testing::HasSubstr("99 is no fake fleet position"));

    // A request the network let go of without an answer still fails the suite that waits for the fleet's player.
    EXPECT_THAT(Failure([] { Taf::TAFCore::Receive(FakeFleetCollection::CREATE_REMOTE_FAKE_FLEET_MSG); },
                        [&] { Fleets->OnRequestFailed(nullptr); }),
                testing::HasSubstr("The server made no fake fleet: no answer"));
    // A request that ended without an answer fails it with why, as the network tells it.
    const auto aborted = Make<Engine::HttpRequest>("http://127.0.0.1:9/debug/fakeFleet");
    aborted->Send();
    aborted->Abort();
    EXPECT_THAT(Failure([] { Taf::TAFCore::Receive(FakeFleetCollection::CREATE_REMOTE_FAKE_FLEET_MSG); },
                        [&] { Fleets->OnRequestFailed(aborted); }),
                testing::HasSubstr("The server made no fake fleet: The request was aborted"));
}

TEST_F(FakeFleetFailureTest, FleetsThatCouldNotBeRemovedStayListedAndTheLogSaysSo) {
    // Lists a player without making a fleet, so Clear has one removal to attempt.
    Fleets->Add("fake_0");
    // The game's failure stays the test's, as every failure of a game command does; Clear goes on all the same.
    EXPECT_THAT(Failure([&] { Fleets->Clear(); }), testing::HasSubstr("IDebugRequests"));
    EXPECT_TRUE(HasLogged("The fake fleets of 1 player stay:"));
    EXPECT_THAT(Fleets->PlayerIds(), testing::ElementsAre("fake_0"));
}

}  // namespace
}  // namespace Brask::Automation
