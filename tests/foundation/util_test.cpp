/*
 * Pins down the results of the small helpers for text, numbers, random draws, curves, textures,
 * data binding and timing. Most checks compare against literal values, so a change in rounding,
 * encoding or the order of random draws shows at once. The random tests compare generators draw by
 * draw, which makes the number of draws behind each call part of what is checked. The binding
 * tests use small local models that expose the change notification so that it can be raised by
 * hand.
 */
#include <gmock/gmock.h>

#include "engine/math/rotation.h"
#include "foundation/binding/bindable.h"
#include "foundation/math/bezier_2d.h"
#include "foundation/math/float_utils.h"
#include "foundation/math/lin_alg_utils.h"
#include "foundation/math/random_util.h"
#include "foundation/math/smooth_damper.h"
#include "foundation/math/tween_utils.h"
#include "foundation/scene/texture_utilities.h"
#include "foundation/util/app_domain_ext.h"
#include "foundation/util/benchmarker.h"
#include "foundation/util/email_verifier.h"
#include "foundation/util/endian.h"
#include "foundation/util/garbage_free_string.h"
#include "foundation/util/sequential_id.h"
#include "foundation/util/ui_utils.h"
#include "foundation/util/url_util.h"
#include "support/log_capture.h"

namespace Brask {
namespace {

TEST(UrlUtilTest, StartsOrContinuesTheQuery) {
    const UrlParameters parameters{{"name", "a b&é"}, {"id", "1"}, {"id", "2"}};
    // A space becomes a plus sign, other special characters become lower-case hex of their UTF-8
    // bytes, and values that share a name are joined with an encoded comma.
    const std::string query = "name=a+b%26%c3%a9&id=1%2c2";
    EXPECT_EQ(UrlUtil::AttachParameters("http://h/p", parameters), "http://h/p?" + query);
    // An existing query is continued with an ampersand, and the fragment must stay behind the
    // added parameters. Without parameters, as below, no question mark is added.
    EXPECT_EQ(UrlUtil::AttachParameters("http://h/p?x=1#top", parameters), "http://h/p?x=1&" + query + "#top");
    EXPECT_EQ(UrlUtil::AttachParameters("http://h/p", {}), "http://h/p");
}

TEST(EmailVerifierTest, AcceptsOnlyWholeAddresses) {
    for (const char* good : {"a@b.co", "First.Last+tag@EXAMPLE.org", "a@bücher.example"}) {
        EXPECT_TRUE(EmailVerifier::IsValidEmail(good)) << good;
    }
    // Each entry breaks one rule: for example, the host needs a dot, a label may not begin with a
    // hyphen, and even a trailing line break makes the address invalid.
    for (const char* bad :
         {"", "a@", ".a@b.co", "a..b@c.co", "a@host", "a@-b.co", "a b@c.co", "a@b.co\n", "a@b@c.co"}) {
        EXPECT_FALSE(EmailVerifier::IsValidEmail(bad)) << bad;
    }
}

TEST(EmailVerifierTest, TheOldCheckFindsAnAddressAnywhereButRefusesWhiteSpace) {
    EXPECT_TRUE(EmailVerifier::IsValidEmailOld("<a.b@c.co>")) << "unanchored";
    EXPECT_FALSE(EmailVerifier::IsValidEmailOld("a@c.co\t"));
    EXPECT_FALSE(EmailVerifier::IsValidEmailOld("A@C.CO")) << "case-sensitive";
    EXPECT_FALSE(EmailVerifier::IsValidEmailOld(""));
}

TEST(SmallUtilitiesTest, BytesSwapAndIdsFollowOneAnother) {
    EXPECT_EQ(Endian::SwapEndianness(int32_t{0x01020304}), 0x04030201);
    EXPECT_EQ(Endian::SwapEndianness(int16_t{0x0102}), 0x0201);
    // -2 is 0xFFFFFFFE, so the sign bits have to move as ordinary bytes and give 0xFEFFFFFF.
    EXPECT_EQ(Endian::SwapEndianness(int32_t{-2}), int32_t(0xFEFFFFFF));
    // Variables in one declaration are initialized from left to right, so the second takes the id
    // after the first.
    const SequentialId first, second;
    EXPECT_EQ(second.Value(), first.Value() + 1);
}

// Numbers are cut toward zero and held within the range of an int, so 2^40 becomes INT32_MAX. A
// string must be a number as a whole, which makes "12ab" 0, and a bool or null gives 0 too.
TEST(UiUtilsTest, ReadsActionParametersAsInts) {
    const std::pair<Value, int> cases[] = {
        {-2.7f, -2}, {int64_t{1} << 40, INT32_MAX}, {"12", 12}, {"12ab", 0}, {true, 0}, {nullptr, 0}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(UiUtils::ConvertToInt(value), expected);
}

TEST(SeededRandomTest, ASeedFixesTheSequence) {
    RandomNET4 random(42);
    EXPECT_THAT((std::vector{random.Next(), random.Next(), random.Next()}),
                testing::ElementsAre(1434747710, 302596119, 269548474));
    // Only a seed's magnitude counts. INT32_MIN has no positive counterpart in an int, so it is
    // treated as INT32_MAX.
    EXPECT_EQ(RandomNET4(INT32_MIN).Next(), RandomNET4(INT32_MAX).Next());
    EXPECT_EQ(RandomNET4(-5).Next(), RandomNET4(5).Next());
    RandomNET4::State state{};
    state[2] = 7;
    state[23] = 2;
    // Both places move on by one before they are used, from 1 and 22 to 2 and 23, and the result
    // is the difference 7 - 2 = 5.
    EXPECT_EQ(RandomNET4(1, 22, state).Next(), 5) << "a generator given its place and state goes on from there";
    EXPECT_THROW(RandomNET4(-1, 21, state), OutOfRangeError);

    const auto first = RandomFactory::Create(42), second = RandomFactory::Create(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(first->Next(), second->Next());
    const auto clone = first->Clone();
    const int eleventh = first->Next();
    EXPECT_EQ(clone->Next(), eleventh) << "the clone goes on from the same place";
    EXPECT_EQ(clone->Next(), first->Next()) << "and then on its own";
    EXPECT_EQ(first->Next(5, 5), 5);
    EXPECT_EQ(first->Next(1), 0);
    first->Next(INT32_MIN, INT32_MAX);
    // Both generators had made ten draws. The first has since made two beside its clone, one for
    // each of the two narrow ranges and two for the wide one, so six bring the second level. Even
    // a range with a single possible result uses up a draw.
    for (int draw = 0; draw < 6; ++draw) second->Next();
    EXPECT_EQ(first->Next(), second->Next()) << "a range wider than the modulus takes two draws";
    EXPECT_THAT(RandomUtil::Shuffled(std::vector{1, 2, 3, 4}, *RandomFactory::Create(1)),
                testing::UnorderedElementsAre(1, 2, 3, 4));
}

// Saving stores only the seed and the number of queries, and restoring replays that many draws. It
// therefore matters that each kind of query takes exactly one draw.
TEST(SeededRandomTest, APersistentGeneratorGoesOnWhereItWasSaved) {
    RandomNET4 raw(7);
    // A persistent generator begins one draw into its seed's sequence, so the plain one must skip
    // a number to match it.
    raw.Next();
    const auto saved = Make<PersistantRandomSaveData>();
    saved->Seed = 7;
    const auto first = Make<PersistantRandom>(saved);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first->Next(), raw.Next());
    EXPECT_EQ(first->Next(100), raw.Next(100));
    EXPECT_EQ(first->Next(10, 20), raw.Next(10, 20));
    EXPECT_FLOAT_EQ(first->fNext(2, 4), 2 * static_cast<float>(raw.NextDouble()) + 2);
    EXPECT_EQ(saved->TimesQueried, 6) << "every kind of query counts once";
    first->Clone()->Next();
    EXPECT_EQ(saved->TimesQueried, 6) << "a clone counts in a copy of its own";
    // Restored with six queries counted, the new generator gives the eighth number of the
    // sequence, just as the plain one does after its seven draws.
    EXPECT_EQ(Make<PersistantRandom>(saved)->Next(), raw.Next());
}

TEST(CurvesTest, KeepTheirShapes) {
    using TweenUtils::TweenTypes;
    for (auto tween : {TweenTypes::Linear, TweenTypes::EaseOut, TweenTypes::EaseInOut}) {
        // Three of the types share one curve, 3t² - 2t³: at 0.25 that is 0.1875 - 0.03125 =
        // 0.15625.
        EXPECT_FLOAT_EQ(TweenUtils::GetValue(tween, 0.25f), 0.15625f);
    }
    // This curve is 1 - (1 - t)³, which at 0.5 is 0.875, and 0.875 of the way from 0 to 8 is 7.
    EXPECT_FLOAT_EQ(TweenUtils::GetValue(TweenTypes::EaseIn, 0.5f, 0.0f, 8.0f), 7);
    EXPECT_NEAR(Bezier2D().GetYatX(0.37f), 0.37f, 1e-6);
    // An x outside the curve gives 0; it is not held at the end value of 1.
    EXPECT_EQ(Bezier2D().GetYatX(1.5f), 0);
    // Halves go to the even neighbor, so -2.5 and 2.5 both lose their half while 3.5 rises to 4.
    EXPECT_EQ(FloatExtensions::Round(-2.5f, 0), -2);
    EXPECT_EQ(FloatExtensions::Round(2.5f, 0), 2);
    EXPECT_EQ(FloatExtensions::Round(3.5f, 0), 4);
    EXPECT_EQ(Bezier2D().GetYatX(0), 0);
    EXPECT_EQ(Bezier2D().GetYatX(1), 1);
    EXPECT_FLOAT_EQ(TweenUtils::GetValue(TweenTypes::Linear, 0.5f), 0.5f);
    // Unlike the Bezier curve, a tween holds a time outside 0 to 1 at the nearer end.
    EXPECT_FLOAT_EQ(TweenUtils::GetValue(TweenTypes::Linear, 1.5f), TweenUtils::GetValue(TweenTypes::Linear, 1));
    EXPECT_FLOAT_EQ(TweenUtils::GetValue(TweenTypes::EaseIn, -1), TweenUtils::GetValue(TweenTypes::EaseIn, 0));
    EXPECT_FLOAT_EQ(FloatExtensions::Round(1.2345f, 2), 1.23f);
    EXPECT_TRUE(
        Engine::NearlyEqual(LinAlgUtils::QuatPow(Engine::FromEuler(0, 60, 0)).Calc(0.5f), Engine::FromEuler(0, 30, 0)));

    // Through (2, 5) and (4, 1) the slope is (1 - 5) / (4 - 2) = -2, and the constant is 5 + 2 · 2
    // = 9.
    const LinAlgUtils::LinearEquation line(2, 5, 4, 1);
    EXPECT_EQ(std::pair(line.Slope, line.Constant), std::pair(-2.0f, 9.0f));
    bool reachedBeyondTheHalfSize = false;
    for (int draw = 0; draw < 50; ++draw) {
        // The vector gives half sizes and the 3 scales them, so x may reach 6 and z 3, while y
        // stays 0.
        const Vector3 point = RandomUtil::RandomPointInBox(Vector3(2, 0, 1), 3);
        EXPECT_TRUE(std::abs(point.x) <= 6 && point.y == 0 && std::abs(point.z) <= 3) << point.x << point.z;
        reachedBeyondTheHalfSize |= std::abs(point.x) > 2;
    }
    EXPECT_TRUE(reachedBeyondTheHalfSize) << "scaled";
    const Vector4 turned = LinAlgUtils::Make2DRotationMatrix(30);
    EXPECT_TRUE(Engine::NearlyEqual(turned, Vector4(0.8660254f, -0.5f, 0.5f, 0.8660254f)));
    // The result packs 2 · cos 90° = 0, -2 · sin 90° = -2 and the offset of 7 into one vector.
    const Vector3 encoded = LinAlgUtils::Encode1DRotationScaleMove(90, 2, 7);
    EXPECT_TRUE(Engine::NearlyEqual(encoded, Vector3(0, -2, 7)));
    for (int draw = 0; draw < 50; ++draw) {
        const float value = FloatRange{.From = 3, .To = 3.5f}.GetValue();
        EXPECT_TRUE(value >= 3 && value <= 3.5f) << value;
    }

    // The destination of 9 lies above the maximum, so the value must settle at 2. 100 steps of
    // 0.02 make two seconds, long enough to come within the tolerance.
    SmoothDamper damper{.SmoothSpeed = 0.1f, .Destination = 9, .MaxValue = 2};
    for (int step = 0; step < 100; ++step) damper.Update(0.02f);
    EXPECT_NEAR(damper.Value, 2, 1e-3);
    SmoothDamperVector mover{.SmoothTime = 0.1f, .Destination = {1, -2, 3}};
    for (int step = 0; step < 100; ++step) mover.Update(0.02f);
    EXPECT_TRUE(Engine::NearlyEqual(mover.Value, Vector3(1, -2, 3)));
}

TEST(TextureUtilitiesTest, ASheetRepeatsItsTexturesAndFlipsThem) {
    TextureUtilities::TextureList textures;
    // Marks one corner of each 2 by 2 texture with its own red value, so a cell shows which
    // texture it holds and which way up it is.
    for (uint8_t red : {1, 2, 3}) textures.emplace_back(Make<Engine::Texture>(2, 2))->SetPixel(0, 0, {red, 0, 0});
    const auto sheet = TextureUtilities::GetParticleSheet(textures, true, 2, 2).Texture;
    std::vector<int> corners;
    // Reads the second row of each cell, where flipping has moved the pixel that was set in row 0.
    // The fourth cell starts over with the first texture.
    for (int cell = 0; cell < 4; ++cell) corners.push_back(sheet->GetPixel(cell % 2 * 2, cell / 2 * 2 + 1).R);
    EXPECT_THAT(corners, testing::ElementsAre(1, 2, 3, 1));
}

TEST(BindableTest, WatchesOneModelOnce) {
    struct Model : PropertyChangeBase {
        using PropertyChangeBase::OnPropertyChanged;
    };
    struct Watcher : Bindable<Model> {
        void ItemPropertyChanged(const PropertyChangedEventArgs& change) override { Heard += change.PropertyName; }
        String Heard;
    };
    const auto first = Make<Model>(), second = Make<Model>();
    const auto watcher = Make<Watcher>();
    // Setting a source must leave the previous one, so "a" goes unheard, and setting the same one
    // twice must not subscribe twice, which would give "bb".
    for (const auto& model : {first, second, second}) watcher->SetDataSource(model);
    first->OnPropertyChanged("a");
    second->OnPropertyChanged("b");
    watcher->Dispose();
    second->OnPropertyChanged("c");
    EXPECT_EQ(watcher->Heard, "b");
}

TEST(BindableTest, AListenerThatLeavesWhileToldCostsTheOthersNothing) {
    struct Model : PropertyChangeBase {
        using PropertyChangeBase::OnPropertyChanged;
    };
    // Can remove itself from the model in the middle of being told about a change.
    struct Ear : Object {
        void Hear(const PropertyChangedEventArgs&) {
            ++Heard;
            if (Leaves) From->PropertyChanged.Remove(Bind(this, &Ear::Hear));
        }
        Ref<Model> From;
        bool Leaves = false;
        int Heard = 0;
    };
    const auto model = Make<Model>();
    model->OnPropertyChanged("nobody listens");
    std::vector<Ref<Ear>> ears;
    // The one that leaves comes first, so removing it while the list is being walked would make
    // the next ear miss the change if the walk were not protected.
    for (const bool leaves : {true, false, false}) {
        ears.push_back(Make<Ear>());
        ears.back()->From = model;
        ears.back()->Leaves = leaves;
        model->PropertyChanged.Add(Bind(ears.back(), &Ear::Hear));
    }
    model->OnPropertyChanged("a");
    model->OnPropertyChanged("b");
    EXPECT_EQ(ears[0]->Heard, 1);
    EXPECT_EQ(ears[1]->Heard, 2);
    EXPECT_EQ(ears[2]->Heard, 2);
}

TEST(GarbageFreeStringTest, RewritesTheSameTextUntilItsCapacityIsRaised) {
    GarbageFreeString text(8);
    // Remembered to show that rewriting the text within its capacity reuses the same memory.
    const char* const start = text.View().data();
    text.StartChange();
    text.Append("12345");
    EXPECT_TRUE(text.EndChange());
    EXPECT_EQ(text.View(), "12345");
    // Asking for less than the present capacity does not shrink it: eight characters still fit
    // below. With nothing appended since the start, EndChange returns false.
    text.StartChange(4);
    EXPECT_FALSE(text.EndChange());
    EXPECT_EQ(text.View().data(), start);
    text.Append("12345678");
    EXPECT_THROW(text.Append("9"), OutOfRangeError);
    // The append that did not fit has left the text as it was.
    EXPECT_EQ(text.View(), "12345678");

    text.StartChange(16);
    EXPECT_EQ(text.Capacity(), 16);
    text.Append("0123456789abcdef");
    EXPECT_EQ(text.View(), "0123456789abcdef");
}

TEST(BenchmarkerTest, NestedRegionsFinishIntoTheirGroupAndAnOpenOneIsReportedOnce) {
    const LogCapture log;
    Benchmarker::Start("Load", "all");
    Benchmarker::Start("Load", "parse");
    Benchmarker::End();
    Benchmarker::End();
    const auto& group = *Benchmarker::BenchmarkGroups().At("Load");
    EXPECT_EQ(group.Name, "Load (0)") << "named when it was made";
    ASSERT_EQ(group.Benchmarks.size(), 2u);
    // End closes the region opened last, so the inner one is finished and listed first. The total
    // adds up both, which counts the inner region's time twice.
    EXPECT_EQ(group.Benchmarks[0]->Data, "parse");
    EXPECT_EQ(group.TotalTime, group.Benchmarks[0]->ElapsedTime + group.Benchmarks[1]->ElapsedTime);
    EXPECT_THAT(Benchmarker::AsString().Str(), testing::StartsWith("= = = = = = = = = = \nLoad (0): (Total time: "));
    EXPECT_THAT(Benchmarker::AsString().Str(), testing::HasSubstr("\n\t parse : "));

    // Left open on purpose: the first StartOfFrame reports and drops it, so the second has nothing
    // to report.
    Benchmarker::Start("Draw");
    Benchmarker::StartOfFrame();
    Benchmarker::StartOfFrame();
    EXPECT_EQ(log.Count("Missing Benchmarker.End for Benchmarker.Start"), 1);
    EXPECT_TRUE(Benchmarker::BenchmarkGroups().At("Draw")->Benchmarks.empty()) << "dropped, not finished";
}

struct Hull : virtual Object {
    static void Describe(Fields<Hull>& fields) { fields.Add("Mass", &Hull::Mass); }
    int Mass = 0;
};
struct Frigate final : Hull {};
struct Beacon final : virtual Object {
    static void Describe(Fields<Beacon>& fields) { fields.Add("Range", &Beacon::Range); }
    int Range = 0;
};

TEST(AppDomainExtTest, FindsTheRegisteredClassesThatDeriveFromABaseButNotTheBase) {
    TypeRegistry types;
    types.Add<Hull, Beacon, Frigate>();
    // Beacon is registered but unrelated, and Hull itself is left out, so only Frigate remains.
    EXPECT_THAT(AppDomainExt::GetAllDerivedTypes(types, TypeOf<Hull>()), testing::ElementsAre(&TypeOf<Frigate>()));
    EXPECT_THAT(AppDomainExt::GetAllDerivedTypes(types, TypeOf<Beacon>()), testing::IsEmpty());
}

}  // namespace
}  // namespace Brask
