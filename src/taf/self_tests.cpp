/*
 * Checks the framework with its own assertions, in four suites that RegisterSelfTests puts into
 * the TestRegistry. The suites name their tests in DescribeTests, flag them self-sufficient and
 * keep the bodies static, so no suite object carries state from one test to the next. Most tests
 * are tables of inputs and expected results handed to a small helper that does the comparing,
 * while the list test plays random steps against a std::list. Negative cases go through Fail or
 * Assert::Throws, which turn an expected exception into a pass.
 */
#include "taf/self_tests.h"
#include "core/format.h"

#include <chrono>
#include <list>
#include <random>

#include "core/clock.h"
#include "taf/assert.h"
#include "taf/intrusive_list.h"
#include "taf/str_prs.h"
#include "taf/taf_core.h"
#include "taf/test_filter.h"
#include "taf/test_runner.h"

namespace Brask::Taf::Tests {

// Shared by the tests that need no tags. Only the flag is set, which is what the filter "+ss"
// selects.
const TestAttribute SelfSufficient{.Flags = TestFlags::SelfSufficient};

/// Runs `action`, which must fail an assertion.
static void Fail(const TestDelegate& action) {
    // Only an AssertionException counts as the expected outcome. Other exceptions from the action
    // leave this function, so a wrong kind of error is not mistaken for a failed assertion.
    try {
        action();
    } catch (const AssertionException& expected) {
        TAFCore::LogInfo(Format("Expected: {0}", expected.Message()));
        return;
    }
    // Reached only when the action returned normally. The throw stands outside the try block, so
    // the handler above cannot swallow it.
    throw TestFailedException("Method should fail");
}

// Captures both numbers by value, so the predicate stays valid after this call has returned.
static std::function<bool()> MyTestEqual(int a, int b) {
    return [a, b] { return a == b; };
}

// Negates the predicate inside the constraint, so a predicate that holds makes the assertion fail:
// MyTestEqual(2, 2) gives true, the constraint gives false, and the Fail around it in TafAsserts
// is satisfied.
static void MyTestNot(const std::function<bool()>& predicate, const AssertMessage& message = {}) {
    Assert::That("MyTestNot", {}, [&] { return !predicate(); }, message);
}

// Covers the assertions, the filter language and the chopping of long report lines.
class TAFSelfTests {
public:
    static void DescribeTests(SuiteTable<TAFSelfTests>& table) {
        table.Test("TafAsserts", &TAFSelfTests::TafAsserts, SelfSufficient);
        table.Test("FilterTest", &TAFSelfTests::FilterTest, SelfSufficient);
        table.Test("TestChopMessageString", &TAFSelfTests::TestChopMessageString, SelfSufficient);
    }

    // Passing assertions run directly and failing ones are wrapped in Fail. The order matters
    // around the ignore-case option, which changes how the string comparisons after it come out.
    static void TafAsserts() {
        Assert::AreEqual(true, true);
        Fail([] { Assert::AreEqual(true, false); });
        Fail([] { Assert::False(true, {"Some message {0}", {"here"}}); });
        Assert::That(true);
        Assert::Throws<InvalidOperationError>([] { throw InvalidOperationError("Test1"); });
        // The wrong exception type has to fail the assertion, not escape from it, or Fail would
        // let the ArgumentError through.
        Fail([] { Assert::Throws<InvalidOperationError>([] { throw ArgumentError("Test2"); }); });
        // Throws wants the exact type, so an ArgumentError does not satisfy it for its base Error.
        // Catch in the next line accepts the derived type.
        Fail([] { Assert::Throws<Error>([] { throw ArgumentError("Test3"); }); });
        Assert::Catch<Error>([] { throw ArgumentError("Test4"); });
        Assert::DoesNotThrow([] {});
        Fail([] { Assert::DoesNotThrow([] { throw ArgumentError("Test5"); }); });
        Assert::NotNull(String(""));
        // A default-constructed Value counts as null.
        Fail([] { Assert::IsNotNull(Value()); });
        Assert::AreEqual(String("test"), String("test"));
        Fail([] { Assert::AreEqual(String("test"), String("teSt")); });
        // Has to stay below the "teSt" comparison that is expected to fail, since with this option
        // the same two strings compare equal.
        Assert::EqualityComparer().SetIgnoreCase(true);
        Assert::AreEqual(String("test"), String("teSt"));
        Assert::AreEqual(123.04f, 123.04f);
        Fail([] { Assert::AreEqual(123.04f, 123.05f); });
        // The two numbers are about 0.01 apart, so a delta of 0.011 accepts them and the 0.005
        // below rejects them.
        Assert::AreEqualDelta(123.04f, 123.05f, 0.011f);
        Fail([] { Assert::AreEqualDelta(123.04f, 123.05f, 0.005f); });
        // One percent of 123 is about 1.23, far more than the difference of 0.01.
        Assert::AreEqual(123.04f, 123.05f, Tolerance(1).Percent());
        Assert::AreEqual(std::vector{1, 2, 3}, std::vector{1, 2, 3});
        Fail([] { Assert::AreEqual(std::vector{1, 4, 3}, std::vector{1, 2, 3}); });
        Assert::AreEqual(Values{1, 2.0f, "str"}, Values{1, 2.0f, "str"});
        // The common elements match, so the failure comes from the extra fourth value alone.
        Fail([] { Assert::AreEqual(Values{1, 2.0f, "str", 7}, Values{1, 2.0f, "str"}); });
        Assert::AreEqual(12.3f, 12.3f);
        Assert::AreEqual(12.0f, 12.0f);
        Assert::AreNotEqual(12.0, 12.3);
        // Widening 12.3f to double gives about 12.30000019, which is 0.00000019 away from the
        // double 12.3 and thus within the delta.
        Assert::AreEqualDelta(static_cast<double>(12.3f), 12.3, 0.000001);
        Assert::Greater(3, 2);
        Fail([] { Assert::Greater(10.0, 12.3, "Test msg"); });
        Assert::Less(-12.0f, -11.0f);
        Assert::LessOrEqual(12.3f, 12.3f);
        Fail([] { Assert::LessOrEqual(12.4f, 12.3f, {"Some test {0}", {123}}); });
        Assert::Contains(String("bar"), std::vector<String>{"foo", "bar", "baz"});
        Fail([] { Assert::Contains(12, std::vector{1, 2, 3}); });
        Fail([] { MyTestNot(MyTestEqual(2, 2)); });
        Fail([] { Assert::That("AlwaysFalse", {}, [] { return false; }); });
    }

    static void FilterTest() {
        // The three records overlap on purpose: the first two share the tag Performance, the last
        // two share Full and NS21, and only the third is self-sufficient. A change to one of them
        // shifts the expected lists of many cases.
        auto a = MakeRecord("TestA", "NS3.NS2.NS1", {"Performance"}, TestFlags::None, 0);
        auto b = MakeRecord("TestB", "NS4.NS21.NS1", {"Performance", "Full"}, TestFlags::EditorOnly, 1);
        auto c = MakeRecord("TestC", "NS5.NS21.NS1", {"Full"}, TestFlags::SelfSufficient, 2);
        const std::vector<TestInfo> all{a, b, c};
        // The cases show the rules: "+" terms add up, so "+n = TestA +fn = *NS4*" keeps two tests;
        // a "-" term removes a test even if a "+" term matches it; "!" inverts a term; "&" asks
        // for all the tags. Without wildcards "n" must match the whole name, so "+n=Test" keeps
        // nothing, while the bare word "Test" matches part of a name.
        const std::vector<std::pair<const char*, std::vector<TestInfo>>> cases{
            {"", {a, b, c}},
            {"Test", {a, b, c}},
            {"+fn = *NS2*", {a, b, c}},
            {"+fn = *NS2.*", {a}},
            {"+fn = NS2.*", {}},
            {"sometest", {}},
            {"+n=Test", {}},
            {"+n = TestB", {b}},
            {"+n = TestA +fn = *NS4*", {a, b}},
            {" + t  =  Performance ", {a, b}},
            {"-t = Performance +n=*", {c}},
            {"+!t = Performance", {c}},
            {"+t = Performance +t=Full", {a, b, c}},
            {" -t=Full+t = Performance ", {a}},
            {" +!t=Performance ", {c}},
            {"+t = Full & Performance", {b}},
            {"+t = fuLL & pERFormancE", {b}},
            {"+t = Full & Performance&Foo", {}},
            {"-!t = Full +t=Performance", {b}},
            {"-!t = Full -!t=Performance +n=*", {b}},
            {"+ss", {c}},
            {"-ss +n=*", {a, b}},
            {"+!ss", {a, b}},
            {"-!fn=*.NS21.* +t=Performance", {b}},
        };
        // Expected lists must follow the order of the records, because CheckFilter compares the
        // names as ordered lists.
        for (const auto& [text, expected] : cases) CheckFilter(text, all, expected);
    }

    static void TestChopMessageString() {
        // Eight display names of different lengths, so that the pieces hold two, two and three of them.
        const size_t lengths[] = {50, 50, 60, 60, 45, 45, 45, 40};
        std::vector<std::string> names;
        // Pads each name to its exact length: "Test1.SmokeSuite." has 17 characters, so 33 times
        // "x" bring it to 50. A length below 17 would make the unsigned subtraction wrap around.
        for (size_t i = 0; i < 8; ++i) {
            std::string name = "Test" + std::to_string(i + 1) + ".SmokeSuite.";
            names.push_back(name + std::string(lengths[i] - name.size(), 'x'));
        }
        std::string runTests = "[TAF>RunTests\t8";
        for (const auto& name : names) runTests += "\t" + name;
        runTests += "<TAF]";
        // With a limit of 150, the 15 characters of the header, two names of 50 and three tabs
        // make 118, and a further name of 60 would not fit. The next pieces have 122 and 138
        // characters. The last name with its end mark has 45, fits the limit, and so stays behind
        // as the rest.
        CheckChop(runTests, 150,
                  {"[TAF>RunTests\t8\t" + names[0] + "\t" + names[1] + "\t", names[2] + "\t" + names[3] + "\t",
                   names[4] + "\t" + names[5] + "\t" + names[6] + "\t"},
                  names[7] + "<TAF]");
        // The piece keeps the tab it was cut after, which makes it 5 characters long.
        CheckChop("Test\ttest", 6, {"Test\t"}, "test");
        // A newline is preferred to a tab, even though the tab after "defg" would also lie within
        // the limit of 10. Unlike a tab, the newline is dropped from the piece.
        CheckChop("abc\ndefg\thigk", 10, {"abc"}, "defg\thigk");
        // Mixes all the cuts with a limit of 7: at newlines, after tabs and, as "higfhfgk" has 8
        // characters without a break, in the middle of a word. The last 6 characters fit and
        // remain.
        CheckChop("abc\ndefg\thigk\ta\ndg\thigfhfgk\tdsds", 7, {"abc", "defg\t", "higk\ta", "dg\t", "higfhfg"},
                  "k\tdsds");
    }

private:
    static TestInfo MakeRecord(const char* name, const char* reversedType, std::vector<String> tags, TestFlags flags,
                               int index) {
        // Display names as "TestA.NS1.NS2.NS3": the filter's examples hold with the name in front as well.
        auto attribute = std::make_shared<TestAttribute>(TestAttribute{.Tags = std::move(tags), .Flags = flags});
        // The body is empty because these records are only filtered and not run.
        return TestInfo(name, reversedType, attribute, index, [] {});
    }

    static void CheckFilter(const String& text, const std::vector<TestInfo>& tests,
                            const std::vector<TestInfo>& expected) {
        std::vector<String> kept;
        // Parsing the filter happens inside the assertion too, so a text that the filter rejects
        // with an exception is reported as a failed assertion.
        Assert::DoesNotThrow([&] {
            TestFilter filter(text);
            for (const TestInfo& test : tests) {
                if (filter.Apply(test)) kept.push_back(test.DisplayName());
            }
        });
        std::vector<String> names;
        for (const TestInfo& test : expected) names.push_back(test.DisplayName());
        // Compares display names in place of the records, so a mismatch reads as two lists of
        // names along with the filter's text.
        Assert::AreEqual(names, kept, {"Filter '{0}'", {text}});
    }

    static void CheckChop(const std::string& text, int limit, const std::vector<std::string>& pieces,
                          const std::string& rest) {
        String remaining = text;
        std::string written;
        // The text is both input and output: pieces go to the callback, and what is left in it
        // afterwards is checked as the rest. Both sides end each piece with a newline before they
        // are compared.
        TAFCore::ChopMessageString(remaining, limit, [&](const String& piece) { written += piece.Str() + "\n"; });
        std::string expected;
        for (const auto& piece : pieces) expected += piece + "\n";
        Assert::AreEqual(String(expected), String(written), {"Output is not equal for '{0}':{1}", {text, limit}});
        Assert::AreEqual(String(rest), remaining, {"Final is not equal for '{0}':{1}", {text, limit}});
    }
};

// Checks which logged errors TestRunner::IsLogErrorFiltered tolerates.
class TAFSettingTest {
public:
    static void DescribeTests(SuiteTable<TAFSettingTest>& table) {
        // Has an attribute of its own for the tag, but still sets the flag, so "+ss" selects this
        // test as well.
        table.Test("TestLogErrorFilter", &TAFSettingTest::TestLogErrorFilter,
                   {.Tags = std::vector<String>{"Essential"}, .Flags = TestFlags::SelfSufficient});
    }

    static std::function<bool()> Not(std::function<bool()> predicate) {
        return [predicate] { return !predicate(); };
    }
    // Defers the call to the runner until the assertion evaluates the predicate. The strings are
    // captured by value, so they outlive the loop step or expression that made them.
    static std::function<bool()> IsFiltered(String message, String stackTrace) {
        return [message, stackTrace] { return TestRunner::IsLogErrorFiltered(message, stackTrace); };
    }

    static void TestLogErrorFilter() {
        // The counterexample: an ordinary null reference with a stack trace must not be tolerated.
        // Without it, a filter that lets everything pass would satisfy the whole test.
        Assert::That("Not", {{"message", "NullReferenceException"}},
                     Not(IsFiltered("NullReferenceException: A null value was found where an object instance was "
                                    "required.",
                                    "  at PlayerBaseAssetLoader.LoadBuilding (slot 3)\n"
                                    "  at PlayerBaseAssetLoader.LoadAll ()\n"
                                    "  at LoadingNavState.OnEnter ()")));
        // Each sample has to be recognised by its message alone, because it is passed with a null
        // stack trace. The last one carries its stack inside the message. Keys, names and numbers
        // in the samples are concrete values, such as fleet_7.
        const char* const tolerated[] = {
            "CRC Mismatch. Provided 1a2b3c, calculated 4d5e6f from data. Will not load AssetBundle",
            "[OptimizeMe] The sector's node list was rebuilt twice in one frame",
            "Assertion failed on expression: 'curveT >= GetRange ().first && curveT <= GetRange ().second'",
            "Assertion failed on expression: 'curveT >= m_Curve[lhs].time && curveT <= m_Curve[rhs].time'",
            "Transition wasn't handled by any Stately States: open_alliance_info_state",
            "No panel provider is available when attempting to activate panel: NetworkWarning",
            "Binder was unable to bind. Binder: MultiKeysSpriteAssetBinder. Key:Fleet.Icon GameObject:IconImage. "
            "Panel:null.",
            "Binder was unable to bind. Binder: InteractivityBinder. Key:PlayerCommanders.Deployed[2].Fleet."
            "CanAffordRecallFleet GameObject:invis_not_enough_points_recall. Panel:FleetManagement.",
            "Player summaries request made with null or empty player id value.",
            "FleetActivitySummaryData recieved out of order: 12 after 14",
            "Unable to find action context for action select_fleet with key fleet_7",
            "Failed to get ActionContext for the selected node",
            "Binder was unable to bind. Binder: TextBinder. Key:SelectedSpaceNode.Mining.MiningDrops[0].Amount "
            "GameObject:DropAmount. Panel:POIInspectMenu.",
            "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. Mesh asset "
            "path: ships/bomber Mesh name: hull",
            "Binder was unable to bind. Binder: ImageBinder. Key:PlayerProfile.Player.Alliance.Emblem "
            "GameObject:PlanetImage. Panel:PlayerProfileMenu.",
            "Binder was unable to bind. Binder: ImageBinder. Key:PlayerProfile.Player.AllianceRank "
            "GameObject:PlanetImage. Panel:PlayerProfileMenu.",
            "An AdvancedVisibilityBinder has a null target. GameObject:SkillNode_4 Panel:SkillsMenu.",
            "Binder was unable to bind. Binder: TextBinder. Key:Chat.CurrentChat.Player.Name GameObject:Placeholder. "
            "Panel:ChatMenu.",
            "Unable to check out ship bomber_t2. Was either unable to load visual settings, or cutscene prefab is not "
            "set.",
            "Exception thrown\nSystem.NullReferenceException: Object reference not set\n  at "
            "SpaceNode.SpaceNodeOccupationModel.CorrectRatiosIfDisabled ()\n",
        };
        for (const char* message : tolerated) {
            Assert::That("IsFiltered", {{"message", message}}, IsFiltered(message, nullptr));
        }
    }
};

// Feeds well-formed and malformed lines to EventArgsParser and checks the name, the argument
// count, and the kind and value of each argument.
class TestEventArgsParser {
public:
    static void DescribeTests(SuiteTable<TestEventArgsParser>& table) {
        table.Test("EventArgsParserTest", &TestEventArgsParser::EventArgsParserTest, SelfSufficient);
    }

    static void EventArgsParserTest() {
        ParseThrows("");
        ParseThrows("   ");
        // No argument at all gives nullopt, not an empty list, and the white space around the name
        // makes no difference.
        Parse("TestEvent", "TestEvent", std::nullopt);
        Parse("  TestEvent", "TestEvent", std::nullopt);
        Parse("  TestEvent    ", "TestEvent", std::nullopt);
        // A bare word is no argument: text needs quotation marks, and sd is neither a number nor
        // true or false.
        ParseThrows("  TestEvent   sd");
        Parse("  TestEvent   \"sd\"", "TestEvent", Values{"sd"});
        // After the closing quotation mark only white space, a comma or the end may follow, so the
        // second string without a comma is an error.
        ParseThrows("Event   \"sd\" \"sd2\" ");
        // The string closes at the second quotation mark and yields "sd ", after which the parser
        // finds an s where it expects a comma.
        ParseThrows("Event \"sd \"sd2\" ");
        ParseThrows("Event \"sd sd2 ");
        // The first comma ends the 7. The second one then stands where an argument should begin,
        // and an empty argument is an error.
        ParseThrows("Event 7,,");
        // The name stops at the comma, which leaves an empty argument before it.
        ParseThrows("Event,3");
        Parse("Event12 3,4", "Event12", Values{3, 4});
        Parse("Event \"sd\",\"sd2\"", "Event", Values{"sd", "sd2"});
        Parse("  Event   \"sd\", \"sd2\"   ", "Event", Values{"sd", "sd2"});
        // A comma between quotation marks belongs to the string and does not split it.
        Parse("  Event   \"sd\", \"sd2 , test here\" ", "Event", Values{"sd", "sd2 , test here"});
        // The kinds differ by spelling: without a decimal point 12444 and -73 become integers,
        // while 456.3 becomes a float.
        Parse("Event 12444, -73,   456.3, false", "Event", Values{12444, -73, 456.3f, false});
        // Without the comma the last argument is the whole text "456.3 false", which converts to
        // nothing.
        ParseThrows("Event 12444, -73,   456.3 false");
        // One trailing comma is accepted, with or without white space after it, because the parser
        // finds the end of the line before another argument begins.
        Parse("Event 12444, -73,", "Event", Values{12444, -73});
        Parse("Event 12444, -73,   ", "Event", Values{12444, -73});
        Parse("Event true, -73.12e-4", "Event", Values{true, -73.12e-4f});
    }

private:
    static void Parse(const String& line, const String& name, const std::optional<Values>& expected) {
        String eventName;
        std::optional<Values> args;
        Assert::DoesNotThrow([&] { EventArgsParser::Parse(line, eventName, args); });
        Assert::AreEqual(name, eventName);
        // Tells a missing argument list from a present one before either is dereferenced.
        Assert::AreEqual(expected.has_value(), args.has_value(), "Args are invalid");
        if (!expected) return;
        Assert::AreEqual(expected->size(), args->size());
        for (size_t i = 0; i < args->size(); ++i) {
            // The kind is checked before the value, so a whole number that was parsed as a float
            // is reported as a wrong type.
            Assert::AreEqual(static_cast<int>((*expected)[i].GetKind()), static_cast<int>((*args)[i].GetKind()),
                             {"Argument #{0}: different types", {static_cast<int>(i)}});
            Assert::AreEqual((*expected)[i], (*args)[i], {"Argument #{0}: not equal", {static_cast<int>(i)}});
        }
    }

    static void ParseThrows(const String& line) {
        // Asks for exactly ArgumentError. The message is then logged together with the line that
        // caused it.
        auto error = Assert::Throws<ArgumentError>([&] {
            String eventName;
            std::optional<Values> args;
            EventArgsParser::Parse(line, eventName, args);
        });
        TAFCore::LogInfo(Format("ExpectedException:\n[{0}]\n{1}", line, error ? error->Message() : ""));
    }
};

// Applies the same random steps to the intrusive list and to a std::list of numbers, and compares
// the two after each step.
class TestIntrusiveList {
public:
    struct Item : IntrusiveListNode {
        explicit Item(int value) : N(value) {}
        int N;
    };

    static void DescribeTests(SuiteTable<TestIntrusiveList>& table) {
        table.Test("RandomCompareWithModel", &TestIntrusiveList::RandomCompareWithModel, SelfSufficient);
    }

    static void RandomCompareWithModel() {
        std::random_device device;
        const unsigned seed = device();
        std::mt19937 random(seed);
        // Owns the items, as the list only links them. It never shrinks, so removed items stay
        // alive to the end of the test, and it is declared before the list, so the list is
        // destroyed while its items still exist.
        std::vector<std::unique_ptr<Item>> owned;
        IntrusiveList<Item> list;
        std::list<int> model;
        // Gives each item a number of its own, so comparing numbers is enough to tell that the
        // right item sits in each place.
        int counter = 0;
        // The count must not be zero, because count - 1 would wrap around. That is why callers
        // check for an empty model first.
        auto below = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
        auto make = [&] {
            owned.push_back(std::make_unique<Item>(++counter));
            return owned.back().get();
        };
        // Walks from the front and counts the index down to zero. Running out of items means that
        // the list has lost some, and ends the test.
        auto listAt = [&](size_t index) {
            for (Item* item : list) {
                if (index-- == 0) return item;
            }
            throw InvalidOperationError("The list is shorter than its model");
        };
        auto modelAt = [&](size_t index) { return std::next(model.begin(), static_cast<std::ptrdiff_t>(index)); };
        // One weight for each action from 0 to 8, 81 in total. Four actions add and four remove
        // with equal weight, and Clear comes up about once in 81 steps.
        const int weights[] = {10, 10, 10, 10, 10, 10, 10, 10, 1};
        // One second of wall-clock time, also under a stepped clock.
        const auto start = std::chrono::steady_clock::now();
        int iteration = 0;
        do {
            ++iteration;
            // Draws 0 to 80 and subtracts weights until the rest falls inside one. For 25 the loop
            // leaves 15, then 5, and stops at action 2; for 80 it passes eight weights, leaves 0
            // and picks action 8. The range has to match the sum of the weights.
            int r = static_cast<int>(below(81));
            int action = 0;
            while (action < 9 && weights[action] <= r) r -= weights[action++];
            if (action == 9) throw InvalidOperationError("No action was picked");
            switch (action) {
                case 0: {
                    Item* item = make();
                    list.AddLast(item);
                    model.push_back(item->N);
                    break;
                }
                case 1: {
                    Item* item = make();
                    list.AddFirst(item);
                    model.push_front(item->N);
                    break;
                }
                // Removal is skipped when the model is empty, since pop_front and pop_back need an
                // element.
                case 2:
                    if (!model.empty()) {
                        list.RemoveFirst();
                        model.pop_front();
                    }
                    break;
                case 3:
                    if (!model.empty()) {
                        list.RemoveLast();
                        model.pop_back();
                    }
                    break;
                case 4:
                case 5: {
                    // The number is used up even when the model is empty and nothing gets
                    // inserted; gaps do no harm, as only uniqueness matters.
                    ++counter;
                    if (model.empty()) break;
                    size_t index = below(model.size());
                    owned.push_back(std::make_unique<Item>(counter));
                    Item* item = owned.back().get();
                    if (action == 4) {
                        list.AddBefore(listAt(index), item);
                        model.insert(modelAt(index), item->N);
                    } else {
                        list.AddAfter(listAt(index), item);
                        // std::list inserts before a position, so inserting after the index needs
                        // the next one. The index is below the size, so this reaches the end at
                        // most.
                        model.insert(std::next(modelAt(index)), item->N);
                    }
                    break;
                }
                case 6:
                case 7:
                    if (!model.empty()) {
                        size_t index = below(model.size());
                        // Exercises both ways to unlink an item, through the list and through the
                        // node itself, which must leave the same result.
                        if (action == 6) {
                            list.Remove(listAt(index));
                        } else {
                            listAt(index)->Remove();
                        }
                        model.erase(modelAt(index));
                    }
                    break;
                default: list.Clear(); model.clear();
            }
            // Goes with each comparison, so a failure names the seed and the step. With the same
            // seed and standard library the steps repeat.
            const AssertMessage state{"seed {0}, iteration {1}", {static_cast<int64_t>(seed), iteration}};
            Assert::AreEqual(!model.empty(), !list.IsEmpty(), state);
            // The ends can only be read when there is an element. They are compared apart from the
            // walk below, which goes forward and would not notice a wrong Last.
            if (!model.empty()) {
                Assert::AreEqual(model.front(), list.First()->N, state);
                Assert::AreEqual(model.back(), list.Last()->N, state);
            }
            std::vector<int> walked;
            for (Item* item : list) walked.push_back(item->N);
            Assert::AreEqual(std::vector<int>(model.begin(), model.end()), walked, state);
        } while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1));
    }
};

}  // namespace Brask::Taf::Tests

namespace Brask::Taf {

// RegisterTafTypes calls this before it starts the controller from the launch parameters, so the
// suites are already registered by then.
void RegisterSelfTests() {
    TestRegistry::AddSuite<Tests::TAFSelfTests>();
    TestRegistry::AddSuite<Tests::TAFSettingTest>();
    TestRegistry::AddSuite<Tests::TestEventArgsParser>();
    TestRegistry::AddSuite<Tests::TestIntrusiveList>();
}

}  // namespace Brask::Taf
