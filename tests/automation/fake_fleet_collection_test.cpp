#include <gmock/gmock.h>

#include "automation/helpers/fake_fleet_collection.h"

namespace Brask::Automation {
namespace {

TEST(FakeFleetCollectionTest, NotesEachFinishedAnswersFakePlayerAndNothingElse) {
    const auto fleets = Make<FakeFleetCollection>();
    const auto request = Make<Engine::HttpRequest>("http://127.0.0.1/debug/fakeFleet");
    fleets->OnRequestFinishedCallback(request, nullptr);
    const auto streamed = Make<Engine::HttpRequest>("http://127.0.0.1/debug/fakeFleet");
    streamed->StreamFragmentSize = 16;
    const auto partial = Make<Engine::HttpResponse>(200, "fake_0");
    fleets->OnRequestFinishedCallback(streamed, partial);
    EXPECT_EQ(fleets->Count(), 0) << "no answer, or one still streaming, names nobody yet";

    partial->IsStreamingFinished = true;
    fleets->OnRequestFinishedCallback(streamed, partial);
    fleets->OnRequestFinishedCallback(request, Make<Engine::HttpResponse>(200, "fake_1"));
    fleets->OnRequestFinishedCallback(request, Make<Engine::HttpResponse>(200, "fake_1"));
    EXPECT_THAT(fleets->PlayerIds(), testing::ElementsAre("fake_0", "fake_1", "fake_1"));

    fleets->Add("fake_0");  // listed already
    fleets->Add("fake_2");
    fleets->Remove("fake_1");
    EXPECT_THAT(fleets->PlayerIds(), testing::ElementsAre("fake_0", "fake_1", "fake_2"));
    fleets->Dispose();
}

}  // namespace
}  // namespace Brask::Automation
