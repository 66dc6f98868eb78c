#include <gmock/gmock.h>

#include "boot/content/asset_bundle_manager.h"
#include "boot/content/dlc_utility.h"
#include "devtools/tools/perf_metrics.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/device/native_calls.h"
#include "foundation/service_context.h"
#include "network/stomp/i_websocket_service.h"
#include "support/engine_fixture.h"

namespace Brask {
namespace {

using PerfMetricsHUD::Flags;
using PerfMetricsHUD::PerfMetricsComponent;
using PerfMetricsHUD::PerfMetricsInstantiator;

/// A push channel whose round trip the test sets.
class SlowSocket final : public IWebsocketService {
public:
    // A negative latency stands for a dropped connection. Zero is a valid round trip, so a new
    // socket counts as connected.
    bool HasWebsocketConnection() const override { return LatencyMs >= 0; }
    bool SupportsLogging() const override { return false; }
    int Latency() const override { return LatencyMs; }
    void RequestConnection() override {}
    void Disconnect() override {}
    void StompSubscribe(const String&, const String&) override {}
    void StompUnsubscribe(const String&) override {}
    void StompSend(Map<String, String>, const String&) override {}
    // Returned by reference, so the empty map is a member; a temporary would be gone before the
    // caller could read it.
    const SubscriptionCounts& Subscriptions() const override { return m_none; }

    int LatencyMs = 0;

private:
    SubscriptionCounts m_none;
};

/// A battery whose temperature the test sets; none while unset.
class Thermometer final : public AndroidNativeUtil {
public:
    bool GetTemperature(int zone, TemperatureInfo& temperature) override {
        // A missing reading and any zone but the battery both answer false and leave the output
        // untouched, so callers must not read it then.
        if (!Degrees || zone != TemperatureZones::TEMPERATURE_BATTERY) return false;
        temperature = {zone, *Degrees, TemperatureAcuracy::TEMPERATURE_ACCURACY_SENSOR};
        return true;
    }

    std::optional<float> Degrees;
};

class PerfMetricsTest : public EngineFixture {
protected:
    Ref<PerfMetricsComponent> MakeOverlay(int flags) {
        auto overlay = Engine::SceneObject::Create("Overlay")->AddComponent<PerfMetricsComponent>();
        // The flags are set before the first frame is stepped, so the overlay starts with them.
        // They are bits and can be combined.
        overlay->SettFlags(flags);
        // Its start, and a first interval that counts the frame of its start as well.
        StepFrames(65, 1.0 / 64);
        return overlay;
    }

    /// Runs the frames of one measurement interval at that frame rate, which should give whole seconds.
    void Measure(int framesPerSecond = 64) { StepFrames(framesPerSecond, 1.0 / framesPerSecond); }

    static std::string Line(std::string_view color, std::string_view label, std::string_view value) {
        // Gives the line without a line feed, which is how the overlay's last line ends; a test
        // that expects several lines joins them itself.
        return fmt::format("<color=\"{}\">{}: {}</color>", color, label, value);
    }
};

TEST_F(PerfMetricsTest, ShowsTheFrameRateAloneWithoutAFinalLineFeed) {
    const auto overlay = MakeOverlay(Flags::None);
    Measure(64);
    EXPECT_EQ(overlay->Text(), Line("#00ff00", "FPS", "64.0"));
    Measure(16);
    EXPECT_EQ(overlay->Text(), Line("#ff0000", "FPS", "16.0"));
    // The change shows from the next finished interval on, and the milliseconds then take the
    // place of the frame rate. They are rounded to whole numbers before being written with a
    // decimal: 1000 / 32 = 31.25 gives 31.0.
    overlay->SettFlags(Flags::DisplayMilliseconds);
    Measure(32);
    EXPECT_EQ(overlay->Text(), Line("#00ff00", "MS", "31.0")) << "31.25 ms, below 36";
    Measure(16);
    EXPECT_EQ(overlay->Text(), Line("#ff0000", "MS", "63.0")) << "62.5 ms, rounded";
}

TEST_F(PerfMetricsTest, ThePeakFrameRateIsTheSlowestFrameOfTheInterval) {
    const auto overlay = MakeOverlay(Flags::DisplayPeakValues);
    // 60 frames of 1/64 and one of 1/16 add up to 0.9375 + 0.0625 = 1 second, so the interval
    // closes on the slow frame. Its average would be 61 frames per second, in green; the peak
    // value has to show 16, in red.
    StepFrames(60, 1.0 / 64);
    StepFrames(1, 1.0 / 16);
    EXPECT_EQ(overlay->Text(), Line("#ff0000", "PFPS", "16.0")) << "one slow frame among fast ones";
    Measure(64);
    EXPECT_EQ(overlay->Text(), Line("#00ff00", "PFPS", "64.0")) << "a new interval forgets it";
}

TEST_F(PerfMetricsTest, ColoursEachValueAgainstItsTwoThresholds) {
    struct Case {
        const char* color;
        int value;
        bool lowerIsBetter;
    };
    // Frames per second 28/20, milliseconds 36/50.
    for (const auto& [color, value, lowerIsBetter] : std::vector<Case>{{"#00ff00", 29, false},
                                                                       {"#ffff00", 28, false},
                                                                       {"#ffff00", 21, false},
                                                                       {"#ff0000", 20, false},
                                                                       {"#00ff00", 35, true},
                                                                       {"#ffff00", 36, true},
                                                                       {"#ff0000", 50, true}}) {
        // The thresholds themselves belong to the worse side. For frame rates 29 is green, 28
        // already yellow and 20 already red; for values where less is better 35 is green, 36
        // yellow and 50 red.
        const char* picked = lowerIsBetter ? PerfMetricsComponent::PickColorRev(value, 36, 50)
                                           : PerfMetricsComponent::PickColor(value, 28, 20);
        EXPECT_STREQ(picked, color) << value;
    }
}

TEST_F(PerfMetricsTest, WritesOneDecimalAndNoIntegerDigitForZero) {
    // Values are rounded to tenths with halves going up, so 36.66 becomes 36.7 and 0.25 becomes
    // .3. A whole part of zero is left out, which is why 0 is written as .0.
    for (const auto& [value, text] : std::vector<std::pair<double, std::string>>{
             {57, "57.0"}, {36.66, "36.7"}, {0, ".0"}, {0.25, ".3"}, {1200, "1200.0"}}) {
        GarbageFreeString line(64);
        line.StartChange();
        PerfMetricsComponent::FormatLine(line, "#00ff00", "X", value);
        // FormatLine ends its line with a line feed, so that lines can follow each other; the
        // overlay drops the last one from its finished text.
        EXPECT_EQ(line.View(), Line("#00ff00", "X", text) + "\n");
    }
}

TEST_F(PerfMetricsTest, LatencyTurnsRedPastItsThresholdAndADroppedSocketHidesIt) {
    const auto overlay = MakeOverlay(Flags::DisplayNetworkLatency | Flags::DisplayActiveConnections);
    // The first measurement came with its start.
    for (int measurement = 1; measurement <= 5; ++measurement) {
        // The first pass does not measure, since making the overlay has done so already.
        // Measurements 1 to 5 show the cached zero, and the one after the loop is the sixth, where
        // the latency is first asked for.
        if (measurement > 1) Measure();
        EXPECT_THAT(overlay->Text(), testing::HasSubstr(Line("#00ff00", "LAT", ".0")))
            << "the cached zero until the first costly measurement";
    }
    Measure();
    // With the costly measurement done and no socket known, the cached zero must go away: a
    // missing channel is not the same as a latency of zero.
    EXPECT_THAT(overlay->Text(), testing::Not(testing::HasSubstr("LAT"))) << "no push channel";
    EXPECT_THAT(overlay->Text(), testing::HasSubstr(Line("#00ff00", "CON", ".0")));

    const auto socket = Make<SlowSocket>();
    socket->LatencyMs = 1200;
    overlay->OnWebsocketServiceAdded(socket);
    // Five intervals contain exactly one costly measurement, wherever the cycle stands, so the new
    // latency has been read by the end of them.
    for (int i = 0; i < 5; ++i) Measure();
    EXPECT_THAT(overlay->Text(), testing::HasSubstr(Line("#ff0000", "LAT", "1200.0")));
    socket->LatencyMs = 700;
    for (int i = 0; i < 5; ++i) Measure();
    EXPECT_THAT(overlay->Text(), testing::HasSubstr(Line("#ffff00", "LAT", "700.0")));
    // Makes the socket report no connection, so the line disappears instead of showing -1 or the
    // last value of 700.
    socket->LatencyMs = -1;
    for (int i = 0; i < 5; ++i) Measure();
    EXPECT_THAT(overlay->Text(), testing::Not(testing::HasSubstr("LAT")));
}

TEST_F(PerfMetricsTest, MeasuresTheProcessMemoryAndKeepsItsPeakWithThePeakStrategy) {
    const auto overlay = MakeOverlay(Flags::DisplayTotalMemory | Flags::DisplayManagedMemory);
    // The overlay's start counts as the first measurement, so the sixth falls within these and the
    // memory has really been read.
    for (int i = 0; i < 6; ++i) Measure();
    const int total = overlay->CurrentStats().Memory.TotalMb;
    EXPECT_GT(total, 10) << "the resident memory of this process";
    EXPECT_THAT(overlay->Text(), testing::HasSubstr("TM: "));
    EXPECT_THAT(overlay->Text(), testing::HasSubstr("MM: "));

    // Replacing the flags switches to peak values while the memory figures already measured
    // remain. In the text each label gains a P, and the slowest frame of 1000 / 64 = 15.625 ms is
    // rounded to 16.0.
    overlay->SettFlags(Flags::DisplayPeakValues | Flags::DisplayMilliseconds | Flags::DisplayTotalMemory |
                       Flags::DisplayManagedMemory);
    Measure();
    EXPECT_THAT(overlay->Text(), testing::StartsWith("<color=\"#00ff00\">PMS: 16.0</color>")) << "15.6 ms";
    EXPECT_THAT(overlay->Text(), testing::HasSubstr("PTM: "));
    EXPECT_THAT(overlay->Text(), testing::HasSubstr("PMM: "));
    {
        // Memory that is taken and given back raises the peak, which then stays. The margin is well under the
        // ballast's size, since a loaded machine may meanwhile take back pages of the program's own image.
        std::vector<char> ballast(64 << 20, 1);
        for (int i = 0; i < 5; ++i) Measure();
        EXPECT_GE(overlay->CurrentStats().Memory.TotalMb, total + 40);
    }
    const int peak = overlay->CurrentStats().Memory.TotalMb;
    // The block has ended and the ballast is released, so a plain reading could now be lower. Five
    // more intervals bring a new costly measurement, which must not pull the peak down.
    for (int i = 0; i < 5; ++i) Measure();
    EXPECT_GE(overlay->CurrentStats().Memory.TotalMb, peak);
}

TEST_F(PerfMetricsTest, TheTemperatureShowsOnlyWhereTheDeviceTellsAndSmallChangesKeepTheText) {
    const auto thermometer = Make<Thermometer>();
    // Put in place before the overlay is made, so that its measurements ask this thermometer from
    // the start.
    NativeCalls::Instance().Utils = thermometer;
    const auto overlay = MakeOverlay(Flags::DisplayTemperature);
    for (int i = 0; i < 5; ++i) Measure();
    EXPECT_EQ(overlay->Text(), Line("#00ff00", "FPS", "64.0")) << "no sensor, no line";
    EXPECT_EQ(overlay->CurrentStats().Temperature, PerfMetricsHUD::Stats::NoTemperature);

    thermometer->Degrees = 37.5f;
    for (int i = 0; i < 5; ++i) Measure();
    EXPECT_THAT(overlay->Text(), testing::EndsWith(Line("#ffff00", "T", "37.5")));
    // The change of 0.005 is below the 0.01 that counts, so the stored value stays at 37.5 and
    // there is no need to rebuild the text. The next reading, 39.2, is well past it and also
    // crosses into red.
    thermometer->Degrees = 37.505f;
    for (int i = 0; i < 5; ++i) Measure();
    EXPECT_FLOAT_EQ(overlay->CurrentStats().Temperature, 37.5f) << "within 0.01 is no change";
    thermometer->Degrees = 39.2f;
    for (int i = 0; i < 5; ++i) Measure();
    EXPECT_THAT(overlay->Text(), testing::EndsWith(Line("#ff0000", "T", "39.2")));
}

TEST_F(PerfMetricsTest, TheBundleChecksAndLowMemoryWarningsShowOnlyWhenOn) {
    const auto overlay = MakeOverlay(Flags::DisplayCrcCheckStatus | Flags::DisplayLowMemoryWarning);
    Measure();
    EXPECT_EQ(overlay->Text(), Line("#00ff00", "FPS", "64.0")) << "checks off, no warnings";
    // The event is raised once, and the line shows the number of warnings, so it reads 1.0. Before
    // that, a count of zero hides the line even though its flag is set.
    Engine::Runtime::Events().LowMemory.Raise();
    Measure();
    EXPECT_THAT(overlay->Text(), testing::EndsWith(Line("#ff0000", "LOW MEM WARN", "1.0")));
}

TEST_F(PerfMetricsTest, TheBundleManagersEstimateTurnsYellowAtItsUnloadThresholdAndTheChecksShowWhileOn) {
    const auto services = Make<ServiceContext>();
    const auto bundles = Make<AssetBundleManager>();
    services->Register<IAssetBundleManager>(bundles);
    // The overlay gets at the bundle manager through this global context, so it is set before the
    // overlay is made. It is cleared at the end, as it would otherwise keep this test's services
    // for the tests that follow.
    IServiceContext::Instance() = services;
    // A positive number of seconds switches the checks on, and -1 further down switches them off.
    BundleUtility::SetPerformCrcChecksInSecs(3600);
    const auto overlay = MakeOverlay(Flags::DisplayAssetBundleManagerStats | Flags::DisplayCrcCheckStatus);
    Measure();
    // The order of the lines is fixed: frame rate, checks, then the manager's estimate. Each but
    // the last is followed by a line feed.
    EXPECT_EQ(overlay->Text(), Line("#00ff00", "FPS", "64.0") + "\n" + Line("#ff0000", "CRC", "ON") + "\n" +
                                   Line("#00ff00", "ABM", ".0"));
    // One MiB short of the threshold is shown as 149.0 and is still green. Adding exactly that MiB
    // gives 150.0, which must be yellow, so reaching the threshold is enough. The heuristic adds
    // up, so the second call passes only the difference.
    bundles->IncreaseAssetMemoryGarbageHeuristic(AssetBundleManager::MaxMemoryToUnloadUnusedAssets - (1 << 20));
    for (int i = 0; i < 6; ++i) Measure();
    EXPECT_THAT(overlay->Text(), testing::EndsWith(Line("#00ff00", "ABM", "149.0")));
    bundles->IncreaseAssetMemoryGarbageHeuristic(1 << 20);
    for (int i = 0; i < 5; ++i) Measure();
    EXPECT_THAT(overlay->Text(), testing::EndsWith(Line("#ffff00", "ABM", "150.0")));
    BundleUtility::SetPerformCrcChecksInSecs(-1);
    Measure();
    EXPECT_THAT(overlay->Text(), testing::Not(testing::HasSubstr("CRC"))) << "checks off again";
    IServiceContext::Instance() = nullptr;
}

TEST_F(PerfMetricsTest, AToolsLabelMadeFromTheTemplateShowsOnlyWhileItHoldsText) {
    const auto overlay = MakeOverlay(Flags::None);
    const auto labelTemplate = Engine::SceneObject::Create("DebugText");
    // Kept inactive so that the template itself does not run or show; the label made from it is
    // what the checks below look at.
    labelTemplate->SetActive(false);
    labelTemplate->AddComponent<Engine::RectTransform>();
    labelTemplate->AddComponent<Engine::CanvasText>();
    labelTemplate->AddComponent<PerfMetricsHUD::DebugTextComponent>();
    overlay->DebugTextTemplate = labelTemplate;
    // The two fractions become the label's anchor, with x first, as the check of AnchorMin shows.
    const auto label =
        overlay->CreateDebugText(0.25f, 0.75f, Engine::Alignment::UpperLeft, Engine::Alignment::UpperLeft);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->GetSceneObject()->Parent(), overlay->GetSceneObject());
    const auto rect = label->GetComponent<Engine::RectTransform>();
    EXPECT_EQ(rect->AnchorMin(), Vector2(0.25f, 0.75f));
    const auto text = label->GetComponent<Engine::CanvasText>();
    // Text is appended between the start and the end of a change, and the checks read the canvas
    // text after the end.
    label->StartTextChange().Append("Tiles: 12");
    label->EndTextChange();
    EXPECT_EQ(text->Text(), "Tiles: 12");
    EXPECT_TRUE(text->Enabled());
    // Starting a change discards the former text, so ending it with nothing appended leaves an
    // empty label, which turns its canvas text off.
    label->StartTextChange();
    label->EndTextChange();
    EXPECT_FALSE(text->Enabled()) << "an empty label is hidden";
}

TEST_F(PerfMetricsTest, AnInstantiatorRemovesItselfAndMakesNoOverlay) {
    // The template carries a real overlay component but is inactive, so it does not start by
    // itself. It is the one that the search at the end must find.
    const auto overlay = Engine::SceneObject::Create("OverlayTemplate");
    overlay->SetActive(false);
    overlay->AddComponent<PerfMetricsComponent>();
    const auto holder = Engine::SceneObject::Create("Holder");
    // The holder is inactive until the template is assigned, so the instantiator wakes with its
    // template set. A missing template therefore cannot be the reason why no overlay appears.
    holder->SetActive(false);
    const auto instantiator = holder->AddComponent<PerfMetricsInstantiator>();
    instantiator->Template = overlay;
    holder->SetActive(true);
    StepFrames();
    // The reference is still held but tests false once its component is destroyed. The holder's
    // own reference still tests true, so just the component was removed.
    EXPECT_FALSE(instantiator) << "it removes itself as it is created";
    EXPECT_TRUE(holder) << "its object stays";
    EXPECT_EQ(holder->ChildCount(), 0);
    // Inactive objects are included, as the template would be passed over otherwise and an
    // inactive copy would go unnoticed.
    EXPECT_EQ(Engine::Scenes::FindComponents<PerfMetricsComponent>(Engine::Include::Inactive).size(), 1u)
        << "only the template: no overlay was made";
}

}  // namespace
}  // namespace Brask
