/*
 * Exercises the field descriptions by which types are written to JSON, read back, cloned, injected
 * and called by name. Slot and Ship each list their members once in Describe, and the reading,
 * writing and registry calls below work from those lists. The tests cover the round trip, the
 * wording of errors, and a subclass reached through its base. Two further tests hold Map and
 * StableSort to a model and to awkward input.
 */
#include <gmock/gmock.h>

#include <random>

#include "core/date_time.h"
#include "core/json.h"
#include "core/type_registry.h"

namespace Brask {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

BRASK_ENUM(Hull, Light, Heavy);

struct Slot {
    static void Describe(Fields<Slot>& fields) { fields.Add("At", &Slot::At); }
    Vector2 At;
};

struct Ship : virtual Object {
    // The order here is the order in the JSON. Speed goes through its getter and setter rather
    // than a member, and Crew is only injected, so it does not appear in the text.
    static void Describe(Fields<Ship>& fields) {
        fields.Add("Name", &Ship::Name)
            .Add("Cargo", &Ship::Cargo)
            .Add("Slots", &Ship::Slots)
            .Add("Escort", &Ship::Escort)
            .Add("Leader", &Ship::Leader)
            .Add("Built", &Ship::Built)
            .Property("Speed", &Ship::Speed, &Ship::SetSpeed)
            .Inject("crew", &Ship::Crew, Injection::Required)
            .Method("Accelerate", &Ship::SetSpeed);
    }
    float Speed() const { return Tenths / 10.0f; }
    // Tenths are cut, not rounded: 2.97 becomes 29 and reads back as 2.9, while 1.5 is kept as 15
    // and survives unchanged.
    void SetSpeed(float speed) { Tenths = static_cast<int>(speed * 10); }

    String Name;
    Map<Hull, int64_t> Cargo;
    std::vector<Slot> Slots;
    Ref<Ship> Escort;
    // Weak, so that a leader and its escort can point at each other without keeping both alive.
    WeakRef<Ship> Leader;
    std::optional<DateTime> Built;
    int Tenths = 0;
    int Crew = 0;
};

// Has no Describe of its own and is served by the one it inherits.
struct Carrier final : Ship {};

TEST(Fields, RoundTripThroughJson) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so it survives only if integers
    // stay integers. The key 7 belongs to no member of Hull and is kept as a number. The text is
    // compared whole, so its fields must stand in declared order.
    const char* text = R"({"Name":"a","Cargo":{"Heavy":9007199254740993,"7":1},"Slots":[{"At":{"x":0.1,"y":2.0}}],)"
                       R"("Escort":null,"Leader":null,"Built":"2024-01-02T03:04:05.0000000Z","Speed":1.5})";
    EXPECT_EQ(PrintJson(ToJson(FromJson<Ref<Ship>>(ParseJson(text)))), text);
}

TEST(Fields, ARotationIsWrittenAsXYZWAndAMissingWReadsAsOne) {
    const auto turn = FromJson<Quaternion>(ParseJson(R"({"x":1,"y":2,"z":3,"w":4})"));
    // The constructor takes w first, while the JSON puts it last.
    EXPECT_EQ(turn, Quaternion(4, 1, 2, 3));
    EXPECT_EQ(FromJson<Quaternion>(ToJson(turn)), turn);
    // With w read as 1, three zeros give the identity rotation and not a zero quaternion.
    EXPECT_EQ(FromJson<Quaternion>(ParseJson(R"({"x":0,"y":0,"z":0})")), Quaternion(1, 0, 0, 0));
}

TEST(Fields, AMismatchNamesTheFieldUnlessSkipped) {
    const Json json = ParseJson(R"({"Name":"a","Escort":{"Name":5}})");
    // Each level puts its own type and field in front of the message, outermost first, so the path
    // leads to the value 5.
    EXPECT_THAT([&] { FromJson<Ref<Ship>>(json); },
                ThrowsMessage<JsonError>(HasSubstr("Ship.Escort: Ship.Name: Expected string in 5")));
    ReadContext lenient;
    lenient.SkipMismatches = true;
    EXPECT_EQ(FromJson<Ref<Ship>>(json, std::move(lenient))->Name, "a");
    EXPECT_THROW(FromJson<int>(ParseJson("1e30")), JsonError);
    // Matched brackets are well-formed JSON, so this refusal is for depth alone.
    EXPECT_THROW(ParseJson(std::string(9999, '[') + std::string(9999, ']')), JsonError);
}

// A value of the wrong kind is refused with what was expected and what was found.
TEST(Fields, AValueOfTheWrongKindIsRefusedWithWhatWasExpected) {
    // Each case holds a label, the read to run and the entire message. 2023-02-29 has the shape of
    // a date, but 2023 is no leap year.
    const std::vector<std::tuple<const char*, std::function<void()>, const char*>> cases{
        {"1", [] { FromJson<bool>(ParseJson("1")); }, "Expected true or false in 1"},
        {"\"Medium\"", [] { FromJson<Hull>(ParseJson("\"Medium\"")); }, "Expected a member of Hull in \"Medium\""},
        {"true", [] { FromJson<Hull>(ParseJson("true")); }, "Expected a member of Hull in true"},
        {"[1]", [] { FromJson<Vector2>(ParseJson("[1]")); }, "Expected 2 numbers in [1]"},
        {"\"2023-02-29\"", [] { FromJson<DateTime>(ParseJson("\"2023-02-29\"")); },
         "Expected a date in \"2023-02-29\""},
        {"5", [] { FromJson<Ref<Ship>>(ParseJson("5")); }, "Expected Ship in 5"},
    };
    for (const auto& [text, read, words] : cases) {
        EXPECT_THAT(read, ThrowsMessage<JsonError>(testing::StrEq(words))) << text;
    }
}

// What does not parse is told in our words, which callers may pass on: the library's quote whatever bytes it read.
TEST(Fields, TextThatIsNotJsonIsToldWhereItGoesWrong) {
    // Bytes are counted from 1: six come before 0xFF, which cannot occur in UTF-8.
    EXPECT_THAT([] { ParseJson("{\"a\":\"\xff\"}"); },
                ThrowsMessage<JsonError>(testing::StrEq("The text is not JSON: it goes wrong at byte 7.")));
    // Correct as JSON grammar, but beyond the largest double, about 1.8e308.
    EXPECT_THAT([] { ParseJson("1e999"); }, ThrowsMessage<JsonError>(HasSubstr("too large")));
}

TEST(Fields, ASubclassIsMadeClonedAndInjectedThroughItsBasesTable) {
    TypeRegistry types;
    types.Add<Carrier>();
    ReadContext context;
    context.Types = &types;
    // Escort is declared as Ref<Ship>; its $type is looked up in the registry and makes it a
    // Carrier.
    auto ship = FromJson<Ref<Ship>>(ParseJson(R"({"Escort":{"$type":"Carrier","Speed":2}})"), std::move(context));
    // Cloning goes deep, so the escort is a new object. Its Ref is copied out and outlives the
    // temporary clone.
    auto escort = Clone(ship)->Escort;
    EXPECT_NE(escort, ship->Escort);
    EXPECT_TRUE(escort.Is<Carrier>());
    EXPECT_EQ(escort->Tenths, 20);

    const TypeInfo& type = *escort->DescribedType();
    // Values are converted to the type of their target: 2.9 is cut to 2 for the integer Crew, and
    // the integer 3 below becomes a float speed.
    type.Injectables.at(0).Set(*escort, 2.9f);
    type.FindMethod("Accelerate")->Invoke(*escort, 3);
    EXPECT_EQ(escort->Crew, 2);
    EXPECT_EQ(type.FindField("Speed")->Get(*escort), Value(3.0f));
    // Slot was not added itself; the schema reaches it through the fields Carrier inherits.
    EXPECT_EQ(types.Schema()["Slot"]["fields"]["At"]["kind"], "vector");
}

TEST(Map, AgreesWithAListUnderRandomEdits) {
    Map<int, int> map;
    // The model is a plain list of keys in order of insertion. Keys run from 0 to 59, so 5000
    // steps often meet a key that is present, and -1 never is one. The fixed seed repeats the same
    // edits on each run.
    std::vector<int> order;
    std::mt19937 random(1);
    for (int step = 0; step < 5000; ++step) {
        const int key = random() % 60;
        if (random() % 2) {
            ASSERT_EQ(map.Remove(key), RemoveFirst(order, key));
        } else if (map.TryAdd(key, step)) {
            order.push_back(key);
        }
        ASSERT_EQ(map.Keys(), order);
    }
    EXPECT_THROW(map.Add(order.at(0), 0), ArgumentError);
    EXPECT_THROW(map.At(-1), KeyNotFoundError);
}

TEST(StableSort, KeepsTiesAndSurvivesAnInconsistentComparer) {
    std::vector<int> list = {31, 12, 33, 14, 25};
    // Only the tens are compared, so 31 and 33 tie, as do 12 and 14, and each pair must keep its
    // order.
    StableSort(list, [](int left, int right) { return Compare(left / 10, right / 10); });
    EXPECT_THAT(list, testing::ElementsAre(12, 14, 25, 31, 33));
    // This comparer calls the left side greater even when the sides are swapped, for which
    // std::sort has no defined result. The order is left open here, but no element may be lost or
    // doubled.
    StableSort(list, [](int, int) { return 1; });
    EXPECT_THAT(list, testing::UnorderedElementsAre(12, 14, 25, 31, 33));
}

}  // namespace
}  // namespace Brask
