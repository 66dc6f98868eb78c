/*
 * Exercises the models that feed the UI, from the keys that address them to the events and actions
 * that reach them. A test builds models, often below a provider added to the fixture's service,
 * changes them, and compares what listeners saw. Immediate events fire inside the change; deferred
 * ones wait until the engine has stepped and the service has updated, so most tests count the two
 * apart. Actions come in by key through the service, where provider handlers are asked before the
 * model, or are raised on a model directly. Queues, pools, caches and action contexts are driven
 * through their own update or sweep calls.
 */
#include <gmock/gmock.h>

#include "engine/runtime.h"
#include "engine/scene/time.h"
#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/consumable_model_collection.h"
#include "foundation/binding/models/model_object_pool.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::ThrowsMessage;

class ModelsTest : public EngineFixture {
protected:
    // Steps the engine before it updates the service, and the order matters: an update without a
    // step leaves a list's removed rows undisposed, as the list test checks. Call it once for each
    // drain that a test wants to tell apart.
    void Deliver() {
        StepFrames();
        service->Update();
    }
    // The service asks the provider added last before the older ones, so the order of these calls
    // decides which model wins when two providers hold the same name.
    Ref<UIDataProviderBase> AddProvider() {
        auto provider = Make<UIDataProviderBase>();
        service->AddDataProvider(provider);
        return provider;
    }
    // Dereferences the parse result without a check, so the text must be one that parses; "*" or
    // an index too large for an int gives no key at all.
    static UIDataKey Key(std::string_view text) { return UIDataKeyRoot::GetDataKeyFromString(text)->GetFullKey(); }
    // The name serves as a row's label in the list and tree tests. A model that goes into a
    // consumable queue can start with an empty one, since the queue names it by number once it is
    // shown.
    static Ref<ModelBase> Named(String name) { return NamedModelCollection::Create(std::move(name)); }
    // Reads through the indexed interface, so lists and trees are checked alike. With names of one
    // character the result spells the order of the rows, as "ACde" for four of them.
    static String Rows(const IIndexedModelCollection& list) {
        String names = "";
        for (int i = 0; i < list.Count(); ++i) names += list.Item(i)->Name();
        return names;
    }

    // The member initializer runs after the EngineFixture constructor and before any SetUp.
    // googletest builds a new fixture for each test, so no provider carries over from one test to
    // the next.
    Ref<UIDataProvidingService> service = Make<UIDataProvidingService>();
};

TEST(UIDataKey, ParsesAndPrints) {
    // The second text is what the parsed key prints, which differs from the first where parsing
    // loses something: the "*." mark is not printed, empty brackets read as index 0, and the "y"
    // after a closing bracket is dropped. An empty part between two dots survives.
    const std::pair<const char*, const char*> cases[] = {
        {"a.b[3].c", "a.b[3].c"}, {"*.Name", "Name"}, {"list[]", "list[0]"}, {"x[12]y", "x[12]"}, {"a..b", "a..b"}};
    for (const auto& [text, printed] : cases) EXPECT_EQ(UIDataKeyRoot::GetDataKeyFromString(text)->ToString(), printed);
    // Three ways to get no key: a star with nothing after it, an index beyond the range of an int,
    // and, in the plain parser, an index that is no number.
    EXPECT_FALSE(UIDataKeyRoot::GetDataKeyFromString("*"));
    EXPECT_FALSE(UIDataKeyRoot::GetDataKeyFromString("a[99999999999]"));
    EXPECT_FALSE(UIDataKey::CreateDataKey("a[x]"));

    // Copied out of the result because the prefix and the index are changed in place. An index is
    // a segment of its own, so with the prefix the segments are p, [4] and name; position 1 is the
    // index, which goes from 4 to 7.
    auto relative = *UIDataKeyRoot::GetDataKeyFromString("*.name");
    relative.SetRelativeKeyPrefix(UIDataKeyRoot::GetDataKeyFromString("p[4]"));
    EXPECT_TRUE(relative.UpdateSegmentIndex(1, 7));
    EXPECT_EQ(relative.ToString(), "p[7].name");
}

TEST(UIDataKey, TheFullParserSplitsAtTheLastBracketsOfAPartAndThePlainOneKeepsOnlyItsName) {
    using Segment = UIDataKeySegment;
    // Only the last pair of brackets becomes an array segment. The first pair stays as text in the
    // name "a[1]", so a nested index is not split into two array segments.
    EXPECT_THAT(UIDataKeyRoot::GetDataKeyFromString("a[1][2]")->Segments(),
                ElementsAre(Segment{"a[1]"}, Segment{.IsInArray = true, .InitialIndex = 2}));
    const auto plain = UIDataKey::CreateDataKey("a[1][2]");
    EXPECT_EQ(plain->Name, "a");
    EXPECT_FALSE(plain->SubKey);
    // Empty text is not a failure, unlike a lone star: it gives a key of one segment that reports
    // itself empty. A caller must therefore ask Empty() as well as test the result.
    const auto empty = UIDataKeyRoot::GetDataKeyFromString("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->NumSegments(), 1);
    EXPECT_TRUE(empty->Empty());
    // A negative initial index is raised to 0 when the key is built from segments.
    EXPECT_EQ(UIDataKey(std::vector{Segment{.IsInArray = true, .InitialIndex = -1}}).Index, 0);
    // The search runs back from the end and passes over the plain part z, so it finds the 7 of y
    // and not the 3 of x.
    EXPECT_EQ(UIDataKeyRoot::GetDataKeyFromString("x[3].y[7].z")->GetLastArrayIndex(), 7);

    auto relative = *UIDataKeyRoot::GetDataKeyFromString("*.a.b");
    EXPECT_TRUE(relative.IsSameKeyAs(*UIDataKeyRoot::GetDataKeyFromString("a.b"))) << "the flag is not compared";
    // Putting names in front of a relative key gives an absolute one: the sum takes no relative
    // flag from its right side.
    const auto sum = UIDataKeyRoot::FromNames({"p"}) + relative;
    EXPECT_EQ(sum.ToString(), "p.a.b");
    EXPECT_FALSE(sum.IsRelative);
    relative.SetRelativeKeyPrefix(UIDataKeyRoot::GetDataKeyFromString("p[4]"));
    EXPECT_EQ(relative.ToString(), "p[4].a.b");
    // The second prefix replaces the first instead of stacking on it; otherwise this would print
    // q.p[4].a.b.
    relative.SetRelativeKeyPrefix(UIDataKeyRoot::GetDataKeyFromString("q"));
    EXPECT_EQ(relative.ToString(), "q.a.b") << "a new prefix is resolved anew";
}

TEST_F(ModelsTest, ManyChangesInAFrameAreDeliveredOnce) {
    auto model = IntModel::Create("Level", 5);
    int immediate = 0, deferred = 0;
    model->PropertyChangedImmediate.Add([&](auto&) { ++immediate; });
    model->PropertyChanged.Add([&](auto&) { ++deferred; });
    // The model starts at 5, so the first 5 and the second 7 are no changes. That leaves 5 to 6
    // and 6 to 7: two immediate events, and one deferred event for both.
    for (int value : {5, 6, 7, 7}) model->Set(value);
    Deliver();
    // The second drain shows that a delivered change is taken off the waiting list; if it stayed
    // there, the deferred count would reach 2.
    Deliver();
    EXPECT_EQ(immediate, 2);
    EXPECT_EQ(deferred, 1);
}

// A deferred listener that throws is logged and does not mute its property: the next change is delivered as before.
TEST_F(ModelsTest, ADeferredListenerThatThrowsLeavesItsPropertyDeliveredAtTheNextChange) {
    auto model = IntModel::Create("Level", 0);
    int deferred = 0;
    // Throws on its first call and counts before it throws, so a total of 2 at the end means that
    // the second change reached the same listener.
    model->PropertyChanged.Add([&](auto&) {
        if (++deferred == 1) throw InvalidOperationError("the first change breaks its listener");
    });
    // Has to exist before the drain, because the drain swallows the exception and the log is the
    // one place where the test can see it.
    const LogCapture log;
    model->Set(1);
    Deliver();
    EXPECT_EQ(log.Count("the first change breaks its listener"), 1);
    model->Set(2);
    Deliver();
    EXPECT_EQ(deferred, 2);
}

TEST_F(ModelsTest, ADrainDeliversTheFirstModelThenTheRestFromTheBackAndLeavesNewChangesForTheNext) {
    std::vector<std::string> order;
    std::vector<Ref<IntModel>> models;
    for (const char* name : {"a", "b", "c", "d"}) {
        const auto model = models.emplace_back(IntModel::Create(name, 0));
        // The name is captured by value, since the loop variable changes with each round, while
        // order is shared by reference among all four listeners.
        model->PropertyChanged.Add([&order, name](auto&) { order.push_back(name); });
    }
    // Runs while b is delivered, which is last. By then a has had its turn in this drain, so its
    // new value has to wait for the next one.
    models[1]->PropertyChanged.Add([&](auto&) { models[0]->Set(2); });
    for (const auto& model : models) model->Set(1);
    Deliver();
    // The changes were made in the order a, b, c, d. The first goes out first and the others from
    // the back: d, c, b. Code that listens to several models must not count on the order of their
    // changes.
    EXPECT_THAT(order, ElementsAre("a", "d", "c", "b"));
    order.clear();
    Deliver();
    EXPECT_THAT(order, ElementsAre("a"));
}

TEST_F(ModelsTest, ValuesConvertByTheModelsKind) {
    // Each row sets a new model and reads it back as text. The int model takes -0.5 to -1, not
    // toward zero, holds 1e20 at the int maximum, and keeps the low 32 bits of a long, so 2^32 + 1
    // gives 1. Pairs with no conversion, such as a double into an int or a long into a float,
    // leave 0 and raise no error.
    const std::tuple<Ref<PrimitiveModel>, Value, const char*> cases[] = {
        {Make<IntModel>(), -0.5f, "-1"},       {Make<IntModel>(), 1e20f, "2147483647"},
        {Make<IntModel>(), "12.5", "0"},       {Make<IntModel>(), (int64_t{1} << 32) + 1, "1"},
        {Make<IntModel>(), 2.0, "0"},          {Make<LongModel>(), 3e9f, "3000000000"},
        {Make<FloatModel>(), int64_t{7}, "0"}, {Make<FloatModel>(), std::nanf(""), ""},
        {Make<BoolModel>(), 0.5f, "True"},     {Make<BoolModel>(), "true", "False"},
        {Make<StringModel>(), true, "1"},      {Make<EnumModel<LogType>>(), "Warning", "LogType.Warning"},
    };
    for (const auto& [model, value, text] : cases) {
        model->Set(value);
        EXPECT_EQ(model->AsString(), text) << model->ToString() << " set to " << value.ToString();
    }
}

TEST_F(ModelsTest, APooledModelComesBackOnlyUnheldAndCleared) {
    auto held = IntModel::Create("a");
    // Disposed, but still referenced by the local variable. A pool that handed it out now would
    // give two owners the same model.
    held->Dispose();
    EXPECT_NE(IntModel::Create("b"), held);

    auto dropped = IntModel::Create("c");
    // The number is noted because the reference is about to go; the same number later proves that
    // the same object came back.
    const int id = dropped->UniqueId();
    dropped->PropertyChangedImmediate.Add([](auto&) { ADD_FAILURE() << "a listener of its last life"; });
    // The exchange empties the variable first, so the temporary holds the last reference here
    // while Dispose runs and lets go at the end of the statement. A plain dropped->Dispose() would
    // leave the model held, as in the case above.
    std::exchange(dropped, nullptr)->Dispose();
    auto reused = IntModel::Create("d");
    EXPECT_EQ(reused->UniqueId(), id);
    EXPECT_FALSE(reused->IsDisposed());
    // Raises the immediate event. Had the listener of the former life survived the pool, it would
    // fail the test here.
    reused->Set(1);
}

TEST_F(ModelsTest, LookupsAndActionsFallThroughToOlderProviders) {
    auto older = AddProvider()->Add<BoolModel>("Thing");
    auto newer = AddProvider()->Add<StringModel>("Thing");
    EXPECT_EQ(service->TryGetModel("Thing"), newer);
    // Asking for a type passes over a model of the right name but the wrong class, so the older
    // flag is found behind the newer text.
    EXPECT_EQ(service->TryGetModel<BoolModel>("Thing"), older);
    // The newer provider's text model has no Toggle, and its refusal lets the action go on to the
    // older provider. An action that no provider takes comes back false.
    EXPECT_TRUE(service->HandleDataAction(Key("Thing"), "Toggle"));
    EXPECT_TRUE(older->AsBool());
    EXPECT_FALSE(service->HandleDataAction(Key("Thing"), "Unknown"));
}

TEST_F(ModelsTest, AnActionGoesToItsHandlersInTurnThenToTheModelUnlessOneEndedIt) {
    const auto provider = AddProvider();
    const auto yard = provider->Add<NamedModelCollection>("Yard");
    const auto level = yard->Add<IntModel>("Level", 1);
    const auto name = yard->Add<StringModel>("Name", "Vesta");
    const auto hull = yard->Add<StringModel>("Hull", "Light");
    std::vector<String> seen;
    // Looks, and lets the model take it.
    provider->HandleAction("Set", level, [&](const DataAction& action) {
        // The key starts at the provider, so its name is the collection's, while the model is the
        // one at the end of the key: "Yard" and "Level" for Yard.Level.
        seen.push_back(action.Key.Name + "." + action.Model->Name());
        return ActionResult::PassOn;
    });
    // Takes it from the name alone, which keeps its value.
    provider->HandleAction("Set", name, Action([&] { seen.push_back("name"); }));
    // Registered without a model, so it is asked whichever model of the provider is addressed, and
    // has to pick its own from the action.
    provider->HandleAction("Scrap", [&](const DataAction& action) {
        return action.Model == hull ? ActionResult::Handled : ActionResult::NotHandled;
    });

    // The handler answers PassOn, so the model takes the action after it and the value goes from 1
    // to 5.
    EXPECT_TRUE(service->HandleDataAction(Key("Yard.Level"), "Set", {Value(5)}));
    EXPECT_EQ(level->AsInt(), 5);
    EXPECT_TRUE(service->HandleDataAction(Key("Yard.Name"), "Set", {String("Ceres")}));
    EXPECT_EQ(name->AsString(), "Vesta");
    // No "Set" handler is tied to this model, so the action reaches it directly.
    EXPECT_TRUE(service->HandleDataAction(Key("Yard.Hull"), "Set", {String("Heavy")}));
    EXPECT_EQ(hull->AsString(), "Heavy");
    EXPECT_THAT(seen, ElementsAre("Yard.Level", "name"));

    EXPECT_TRUE(service->HandleDataAction(Key("Yard.Hull"), "Scrap"));
    EXPECT_FALSE(service->HandleDataAction(Key("Yard.Name"), "Scrap"));

    // Added again for the same model, a handler replaces the first.
    provider->HandleAction("Set", name, [](const DataAction&) { return ActionResult::NotHandled; });
    // NotHandled also ends the way to the model, which would have taken a "Set" had it been asked.
    // A handler that merely looks on must answer PassOn.
    EXPECT_FALSE(service->HandleDataAction(Key("Yard.Name"), "Set", {String("Ceres")}));
    // Still the two entries from before: the replaced handler, which would have added "name"
    // again, was not called.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ModelsTest, AProxyFollowsItsReferentAndOutlivesItsDisposal) {
    auto proxy = AddProvider()->Add<ProxyOf<NamedModelCollection>>("Fleet");
    auto first = NamedModelCollection::Create("first"), second = NamedModelCollection::Create("second");
    second->Add<StringModel>("Name", "Second");
    proxy->Set(first);
    // Disposing the referent disposes the proxy too and takes it off the referent's count, so
    // neither is left pointing at the other.
    first->Dispose();
    EXPECT_TRUE(proxy->IsDisposed());
    EXPECT_EQ(first->ProxyCount(), 0);

    // The proxy is disposed at this point, yet setting a new referent puts it back to work under
    // the same name in its provider.
    proxy->Set(second);
    // Collects the proxies met on the way along the key. A view needs them to know when the model
    // it found may no longer be the right one.
    RebindTriggers triggers;
    EXPECT_EQ(service->TryGetModel<StringModel>(Key("Fleet.Name"), &triggers)->AsString(), "Second");
    EXPECT_EQ(triggers.at(0), proxy);

    // Nothing keeps the new proxy, so it is gone after the drain and must give back its count on
    // the referent. The 1 that remains is the "Fleet" proxy.
    ProxyModel::Create("dropped", second);
    Deliver();
    EXPECT_EQ(second->ProxyCount(), 1);
}

TEST_F(ModelsTest, AListDisposesWhatLeftInALaterFrameAndSparesWhatStayed) {
    auto list = AddProvider()->Add<ListModelCollection>("List");
    auto gone = Named("a"), kept = Named("b");
    // The 100 is the data index of the first row, so the rows answer to List[100] and List[101].
    list->SetRange({gone, kept}, 100);
    // Given no index, the list keeps 100. The model b stands in both ranges, so it must not be
    // treated as removed, while a has left.
    list->SetRange({kept, Named("c")});
    // Updates without stepping a frame: what left the list stays usable for the rest of the frame,
    // since a view may still show it.
    service->Update();
    EXPECT_FALSE(gone->IsDisposed());
    // One row in front moves the first data index from 100 to 99, so b is still found at 100, c at
    // 101, and 102 is past the end.
    list->InsertRangeAtBeginning({Named("z")});
    Deliver();
    EXPECT_TRUE(gone->IsDisposed());
    EXPECT_FALSE(kept->IsDisposed());
    EXPECT_EQ(service->TryGetModel(Key("List[100]")), kept);
    EXPECT_FALSE(service->TryGetModel(Key("List[102]")));
    EXPECT_EQ(service->TryGetModel<IntModel>(Key("List.Count"))->Get(), 3);
}

TEST_F(ModelsTest, ACollectionDisposesItsItemsOnlyWhenItOwnsThem) {
    for (const bool owns : {true, false}) {
        SCOPED_TRACE(owns);
        const auto listed = Named("listed"), branch = Named("branch");
        // The second argument says whether the collection owns its items. With false, disposing
        // the list or tree must leave them to whoever made them.
        const auto list = Make<ListModelCollection>("", owns);
        list->Add(listed);
        const auto tree = Make<TreeModelCollection>("", owns);
        tree->GetRoot()->AddChild(branch);
        list->Dispose();
        tree->Dispose();
        EXPECT_EQ(listed->IsDisposed(), owns);
        EXPECT_EQ(branch->IsDisposed(), owns);
    }
}

TEST_F(ModelsTest, SyncKeepsRowsInPlace) {
    auto list = Make<ListModelCollection>();
    // Makes rows as needed and writes each value through the given setter, one row for each value.
    list->Sync<IntModel>(std::vector{1, 2, 3}, &IntModel::SetValue);
    const auto first = list->Item(0);
    // Shrinks from three rows to one. The row that stays is the same object with 7 written into
    // it, so a view bound to it does not have to bind again.
    list->Sync<IntModel>(std::vector{7}, &IntModel::SetValue);
    EXPECT_THAT(list->GetIndexedModels(), ElementsAre(first));
    EXPECT_EQ(first->Cast<IntModel>()->Get(), 7);
}

TEST_F(ModelsTest, ATreeShowsTheRowsOfExpandedNodesInOrder) {
    auto tree = Make<TreeModelCollection>();
    // Orders the children of this one node, the root. Rows below other nodes are not touched by
    // it.
    tree->GetRoot()->Comparer = [](auto& left, auto& right) {
        return Compare(left->Model()->Name(), right->Model()->Name());
    };
    auto c = tree->GetRoot()->AddChild(Named("C"));
    // AddChild returns the new node, so the chain puts e below d and not beside it.
    c->AddChild(Named("d"))->AddChild(Named("e"));
    auto a = tree->GetRoot()->AddChild(Named("A"));
    // Collapsed before it gets its child, so b is stored but shows no row until the node is
    // opened.
    a->SetIsExpanded(false);
    a->AddChild(Named("b"));
    EXPECT_EQ(Rows(*tree), "ACde");
    a->SetIsExpanded(true);
    c->SetIsExpanded(false);
    EXPECT_EQ(Rows(*tree), "AbC");
    c->SetIsExpanded(true);
    // The number counts children in sorted order, not in the order they were added: child 0 is A,
    // though C was added first. Its row and that of its child b go together.
    tree->GetRoot()->RemoveChild(0);
    EXPECT_EQ(Rows(*tree), "Cde");
    // The node is still referenced here, but its model was disposed with the removal.
    EXPECT_TRUE(a->Model()->IsDisposed());
}

TEST_F(ModelsTest, BoundsClampOnlyWhenTheValueChanges) {
    auto model = Make<SoftBoundedNumberModel>("n", int64_t{0}, int64_t{10'000'000'000}, 5);
    // Puts the soft limit below the current 5. A limit alone moves nothing, so the value stays at
    // 5 until it is next changed.
    model->SetSoftMaxValue(3);
    EXPECT_EQ(model->AsInt(), 5);
    // The text becomes 7, which the soft limit of 3 then holds down.
    RaiseAction(model, "Set", {"7.9"});
    EXPECT_EQ(model->AsInt(), 3);
    // Beyond the hard maximum. The soft limit is brought back to 10,000,000,000 when the deferred
    // events go out, hence the drain. The numbers do not fit an int, so the limits must stay longs
    // all the way.
    model->SetSoftMaxValue(int64_t{20'000'000'001});
    Deliver();
    EXPECT_EQ(model->SoftMax->AsLong(), 10'000'000'000);
}

// "Decrement", as the store's "less" and the age picker's minus raise it, steps down by one while above the model's
// lower limit, the soft one where there is one, and is told of only then; at the limit it is taken and changes nothing.
TEST_F(ModelsTest, ADecrementStepsDownOnlyAboveTheLowerLimitAndIsToldOfOnlyThen) {
    const auto hard = Make<BoundedNumberModel>("age", Value(0), Value(99), Value(1));
    const auto soft = Make<SoftBoundedNumberModel>("amount", Value(0), Value(10), Value(3));
    soft->SetSoftMinValue(Value(2));
    // Each model is used twice, once above its lower limit and once on it. The soft model stops at
    // 2 although its hard minimum is 0, which shows that the soft limit is the one that counts.
    const struct {
        Ref<BoundedNumberModel> Model;
        int Before, After;
        int Told;
    } cases[] = {{hard, 1, 0, 1}, {hard, 0, 0, 0}, {soft, 3, 2, 1}, {soft, 2, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Model->Name().Str() + " from " + std::to_string(c.Before));
        // Setting the value clamps it, so each starting number has to lie inside the model's
        // limits to arrive unchanged.
        c.Model->SetCurrentValue(Value(c.Before));
        int told = 0;
        c.Model->DecrementActionHandled.Add([&](auto&) { ++told; });
        EXPECT_TRUE(RaiseAction(c.Model, "Decrement"));
        EXPECT_EQ(c.Model->AsInt(), c.After);
        EXPECT_EQ(told, c.Told);
        // The listener refers to a local variable of this round and the model is used again in the
        // next, so it must be taken off before the variable goes out of scope.
        c.Model->DecrementActionHandled.Clear();
    }
}

TEST_F(ModelsTest, TheSoftLimitsStandOnTheWholeRangeAsRatiosWhichHoldWhileTheRangeIsEmpty) {
    auto model = Make<SoftBoundedNumberModel>("n", 100.0f, 300.0f, 150.0f);
    // Looks the two parts up by name at each call, so it reads the values of that moment. A
    // missing part would be a null dereference here, not a failed check.
    const auto ratios = [&] {
        return std::pair(model->TryGetModel<FloatModel>("SoftMinRatio")->Get(),
                         model->TryGetModel<FloatModel>("SoftMaxRatio")->Get());
    };
    EXPECT_EQ(ratios(), std::pair(0.0f, 1.0f)) << "the soft limits start at the hard ones";
    struct Case {
        float SoftMin, SoftMax, MinRatio, MaxRatio;
    };
    // The range runs from 100 to 300, so 150 stands at (150 - 100) / 200 = 0.25 and 250 at 0.75.
    // The limits 50 and 400 lie outside and are pulled back to 0 and 1. The last case must end at
    // 0.5 for both, as the check of the empty range builds on it.
    for (const auto& c : {Case{150, 250, 0.25f, 0.75f}, Case{50, 400, 0.0f, 1.0f}, Case{200, 200, 0.5f, 0.5f}}) {
        model->SetSoftMinValue(c.SoftMin);
        model->SetSoftMaxValue(c.SoftMax);
        Deliver();
        EXPECT_FLOAT_EQ(ratios().first, c.MinRatio) << c.SoftMin;
        EXPECT_FLOAT_EQ(ratios().second, c.MaxRatio) << c.SoftMax;
    }
    // With both bounds at 200 the ratio would divide by zero, so the 0.5 of the last case stays.
    model->SetRange(200.0f, 200.0f, 200.0f);
    Deliver();
    EXPECT_EQ(ratios(), std::pair(0.5f, 0.5f)) << "an empty range keeps the last ratios";
}

TEST_F(ModelsTest, AValueModelTakesItsOwnActionsAndLeavesTheRestToItsHandlers) {
    const auto level = IntModel::Create("Level", 4);
    // Text is converted on the way in: "12" makes 12, and the step after it makes 13.
    EXPECT_TRUE(RaiseAction(level, "Set", {String("12")}));
    EXPECT_TRUE(RaiseAction(level, "Increment"));
    EXPECT_EQ(level->Get(), 13);
    EXPECT_FALSE(RaiseAction(level, "Set")) << "nothing to set it to";
    // An object has no number in it. This is an error of the caller, so it throws, where a missing
    // value is merely refused.
    EXPECT_THROW(RaiseAction(level, "Set", {Value(Ref<Object>(level))}), InvalidCastError);
    int reset = 0;
    level->HandleAction("Reset", Action([&] { ++reset; }));
    EXPECT_TRUE(RaiseAction(level, "Reset"));
    EXPECT_EQ(reset, 1) << "a name that is not the model's own goes to its handlers";

    const auto shown = BoolModel::Create("Shown");
    EXPECT_TRUE(RaiseAction(shown, "Toggle"));
    EXPECT_TRUE(shown->AsBool());

    // Starts at its upper limit, so the step counts as taken, which keeps the action from being
    // offered elsewhere, while the value stays at 3.
    const auto amount = Make<BoundedNumberModel>("Amount", Value(0), Value(3), Value(3));
    EXPECT_TRUE(RaiseAction(amount, "Increment")) << "a step at the limit is taken";
    EXPECT_EQ(amount->AsInt(), 3);
    EXPECT_FALSE(RaiseAction(amount, "Set"));

    const auto rows = Make<ListModelCollection>("Rows");
    // The values are the lowest index, the highest, and a number for the view that shows them.
    // ClearRange below finds the range again by that number.
    EXPECT_TRUE(RaiseAction(rows, "SetRange", {Value(2), Value(7), Value(1)}));
    ASSERT_EQ(rows->GetActivelyViewedRanges().size(), 1u);
    EXPECT_EQ(rows->GetActivelyViewedRanges()[0].IndexHigh, 7);
    EXPECT_TRUE(RaiseAction(rows, "SetRange", {Value(2)})) << "a malformed range is taken and changes nothing";
    EXPECT_TRUE(RaiseAction(rows, "ClearRange", {Value(1)}));
    EXPECT_TRUE(rows->GetActivelyViewedRanges().empty());

    const auto sorting = Make<SelectionListModel>("Sorting");
    int chosen = -1;
    sorting->SelectionChanged.Add([&](const Ref<SelectionListModel>&, int index) { chosen = index; });
    // The picker has no options yet, and 2 is told all the same: a choice is not checked against
    // the number of rows.
    EXPECT_TRUE(RaiseAction(sorting, "Set", {Value(2)}));
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(RaiseAction(sorting, "Set", {String("first")})) << "only a position chooses";
    // A vector of the base type brings the five different classes into one loop; a braced list of
    // them alone would have no common type.
    for (const Ref<ModelBase>& model : std::vector<Ref<ModelBase>>{level, shown, amount, rows, sorting})
        model->Dispose();
}

// A step adds or takes one, wraps an integer round at its limits, and always tells a change, even one that a float
// cannot hold.
TEST_F(ModelsTest, AStepOfANumberWrapsAtItsLimitsAndAlwaysTellsAChange) {
    constexpr int intMax = std::numeric_limits<int>::max();
    constexpr int64_t longMax = std::numeric_limits<int64_t>::max();
    // The lowest int is written as -intMax - 1 because its positive counterpart does not fit an
    // int. Near 1e9 neighbouring floats lie 64 apart, so adding one rounds back to the same
    // number, yet the change is still told once.
    const std::tuple<Ref<PrimitiveNumericModelBase>, const char*, const char*> cases[] = {
        {IntModel::Create("Count", intMax), "Increment", "-2147483648"},
        {IntModel::Create("Count", -intMax - 1), "Decrement", "2147483647"},
        {LongModel::Create("Count", longMax), "Increment", "-9223372036854775808"},
        {LongModel::Create("Count", 5), "Decrement", "4"},
        {FloatModel::Create("Count", 1.5f), "Decrement", "0.5"},
        {FloatModel::Create("Count", 1e9f), "Increment", "1E+09"},
    };
    for (const auto& [model, action, after] : cases) {
        int changes = 0;
        model->PropertyChangedImmediate.Add([&](auto&) { ++changes; });
        EXPECT_TRUE(RaiseAction(model, action)) << model->ToString();
        EXPECT_EQ(model->AsString(), after) << model->ToString() << " " << action;
        EXPECT_EQ(changes, 1) << model->ToString() << " " << action;
        model->Dispose();
    }
}

// Two models are alike when they are of one class and name, hold the same value, and their parts are alike in turn.
TEST_F(ModelsTest, ModelsCompareByClassNameValueAndParts) {
    // Builds new parts at each call, so two results that compare as alike do so by their content
    // and not by being the same object.
    const auto parent = [](int level, float share) {
        const auto model = Make<ModelBase>("Fleet");
        model->AddModel(Make<IntModel>("Level", level));
        model->AddModel(Make<FloatModel>("Share", share));
        return model;
    };
    // Adding 1e-7 to 1 gives the next float above it, which still counts as equal, while 1.001
    // does not. An int and a long of the same name and number differ, since the class is compared
    // too.
    const struct {
        Ref<ModelBase> Left, Right;
        bool Alike;
        const char* What;
    } cases[] = {
        {Make<IntModel>("Level", 3), Make<IntModel>("Level", 3), true, "the same value"},
        {Make<IntModel>("Level", 3), Make<IntModel>("Level", 4), false, "another value"},
        {Make<IntModel>("Level", 3), Make<IntModel>("Rank", 3), false, "another name"},
        {Make<IntModel>("Level", 3), Make<LongModel>("Level", 3), false, "another class"},
        {Make<LongModel>("Level", 3), Make<LongModel>("Level", 3), true, "a long"},
        {Make<FloatModel>("Share", 1.0f), Make<FloatModel>("Share", 1.0f + 1e-7f), true, "floats approximately equal"},
        {Make<FloatModel>("Share", 1.0f), Make<FloatModel>("Share", 1.001f), false, "floats apart"},
        {Make<BoolModel>("Shown", true), Make<BoolModel>("Shown", false), false, "another flag"},
        {Make<StringModel>("Name", ""), Make<StringModel>("Name", String()), true, "empty and no text"},
        {Make<StringModel>("Name", "Vex"), Make<StringModel>("Name", "vex"), false, "text compared ordinally"},
        {parent(2, 0.5f), parent(2, 0.5f), true, "alike parts"},
        {parent(2, 0.5f), parent(2, 0.25f), false, "a part that differs"},
        {parent(2, 0.5f), Make<ModelBase>("Fleet"), false, "parts against none"},
        {Make<IntModel>("Level", 3), nullptr, false, "no other model"},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(each.Left->CompareValue(each.Right), each.Alike) << each.What;
        // Compares from the other side as well, so a part held by just one of the two models is
        // noticed whichever is asked. There is nobody to ask when the right side is null.
        if (each.Right) EXPECT_EQ(each.Right->CompareValue(each.Left), each.Alike) << each.What << ", the other way";
    }
}

// The chosen position is a plain number: a resize keeps it below the size but sets no lower limit, and the player's
// choice is told even when it repeats the one that was chosen.
TEST_F(ModelsTest, APickersChoiceIsAPlainPositionToldAtEveryChoice) {
    const auto hull = Make<SelectionListModel>("Hull");
    const auto list = hull->TryGetModel<ListModelCollection>("List");
    const auto selected = hull->TryGetModel<IntModel>("SelectedItem");
    // Stops the test here, since the lines below dereference both parts.
    ASSERT_TRUE(list && selected);
    EXPECT_EQ(hull->Count(), 0);
    EXPECT_EQ(hull->SelectedIndex(), 0);

    const auto option = [](int i) { return StringModel::Create("", fmt::format("Hull {}", i)); };
    // Handed in for rows that exist already and leaves them as they are; the function above makes
    // the ones that are missing.
    const auto keep = [](const Ref<StringModel>&, int) {};
    // The position is held to size - 1 at most: 9 of 5 becomes 4, and 3 of none becomes -1.
    // Nothing raises a low number, so -2 stays -2. Code that reads the position has to be ready
    // for a negative one.
    const struct {
        int Size, Asked, Count, Selected;
    } resizes[] = {{0, 3, 0, -1}, {5, 9, 5, 4}, {5, -2, 5, -2}, {3, 1, 3, 1}};
    for (const auto& resize : resizes) {
        hull->SetRange<StringModel>(resize.Size, resize.Asked, keep, option);
        EXPECT_EQ(hull->Count(), resize.Count) << resize.Size << "," << resize.Asked;
        EXPECT_EQ(hull->SelectedIndex(), resize.Selected) << resize.Size << "," << resize.Asked;
    }

    int ownChanges = 0, indexChanges = 0;
    std::vector<int> chosen;
    hull->PropertyChangedImmediate.Add([&](auto&) { ++ownChanges; });
    selected->PropertyChangedImmediate.Add([&](auto&) { ++indexChanges; });
    hull->SelectionChanged.Add([&](const Ref<SelectionListModel>& model, int index) {
        EXPECT_EQ(model, hull);
        chosen.push_back(index);
    });
    // The last resize left the position at 1, so this choice changes nothing on it, and is told as
    // a choice nonetheless.
    EXPECT_TRUE(RaiseAction(hull, "Set", {Value(1)}));
    EXPECT_EQ(indexChanges, 0) << "the same position again";
    EXPECT_TRUE(RaiseAction(hull, "Set", {Value(7)})) << "outside the options";
    EXPECT_EQ(indexChanges, 1);
    // Text, a long and a null are all refused: the position must come as an int, with no
    // conversion as in the number models.
    for (const Value& other : {Value(String("2")), Value(int64_t(2)), Value()})
        EXPECT_FALSE(RaiseAction(hull, "Set", {other}));
    EXPECT_FALSE(RaiseAction(hull, "Set"));
    EXPECT_EQ(chosen, (std::vector<int>{1, 7}));
    EXPECT_EQ(ownChanges, 0) << "a choice is told on the position, not on the picker";

    hull->SetSelectedIndex(7);
    EXPECT_EQ(ownChanges, 1) << "the picker reports a write even of the same position";
    EXPECT_EQ(indexChanges, 1);
    EXPECT_EQ(chosen.size(), 2u) << "a write is no choice";

    // Moves the data index off 0 to show that Clear leaves it alone, while the position does go
    // back to 0.
    list->SetFirstItemDataIndex(20);
    hull->Clear();
    EXPECT_EQ(hull->Count(), 0);
    EXPECT_EQ(hull->SelectedIndex(), 0);
    EXPECT_EQ(list->FirstItemDataIndex(), 20);
    EXPECT_EQ(ownChanges, 1);
    hull->Dispose();
}

TEST_F(ModelsTest, ConsumedModelsExpireAreBuriedAndComeBack) {
    // The arguments after the name say that the queue owns its models and that its graveyard has
    // room for one.
    auto queue = Make<ConsumableModelCollection>("Toasts", true, 1);
    auto first = Named(""), second = Named(""), late = Named("");
    queue->AddRange({first, second});
    // Given one second to live. After the 1.1 seconds below it has left the queue without being
    // shown, and two are left.
    queue->Add(late, 1);
    StepSeconds(1.1);
    EXPECT_EQ(queue->QueuedModelCount(), 2);
    // A queue with nothing left returns null, which ends the loop. Each model is named by number
    // as it is shown, so its name is also the key that its "Consume" is sent to.
    while (auto model = queue->BeginConsumingNextModel())
        EXPECT_TRUE(queue->HandleDataAction(Key(model->Name()), "Consume"));
    Deliver();
    // The graveyard holds one model, so burying the second pushed out the first, which is disposed
    // at the drain along with the expired one.
    EXPECT_TRUE(first->IsDisposed() && late->IsDisposed());
    EXPECT_EQ(queue->ResurrectLatestModelFromGraveyard(), second);
    // Coming back counts as being shown anew and takes the next number: 0 and 1 went to the first
    // showings, so this is 2.
    EXPECT_EQ(second->Name(), "2");
}

// What leaves the queue on its own is told as it goes: an expired toast once its time has passed (not at the very
// moment), one pushed out of the graveyard before the one that pushed it is told finished, and one finished with no
// graveyard to go to after it is told finished; an owned model is disposed only at the frame's delivery.
TEST_F(ModelsTest, ConsumedModelsAreToldLeavingInTheirOrder) {
    using Names = std::vector<std::pair<Ref<ModelBase>, std::string>>;
    std::vector<std::string> told;
    // The listeners copy the names, because they stay on the queue after the temporary list in the
    // call is gone. Each model that the queue reports has to be in that list, as the search result
    // is used without a check.
    const auto listen = [&](ConsumableModelCollection& queue, const Names& names) {
        const auto log = [&told, names](std::string what) {
            return [&told, names, what](const Ref<ModelBase>& model) {
                told.push_back(what + std::ranges::find(names, model, &Names::value_type::first)->second);
            };
        };
        queue.ModelTimedOut += log("timed out ");
        queue.ModelConsumeEnded += log("ended ");
        queue.ModelAutoRemoved += log("removed ");
    };
    const auto a = Named(""), b = Named("");
    const auto toasts = Make<ConsumableModelCollection>("Toasts", true);
    listen(*toasts, {{a, "a"}, {b, "b"}});
    // Added without a time, so it outlasts b, which gets three seconds.
    toasts->Add(a);
    toasts->Add(b, 3);
    // Twelve steps of 0.25 make exactly 3 seconds, with no rounding, as a quarter is exact in
    // binary. That puts the clock right on the expiry time, and the next step puts it past.
    StepFrames(12, 0.25);
    EXPECT_EQ(toasts->QueuedModelCount(), 2) << "at its expiry time a toast is still queued";
    StepFrames(1, 0.25);
    EXPECT_EQ(toasts->QueuedModelCount(), 1);
    EXPECT_EQ(toasts->TryGetModel<IntModel>("Count")->Get(), 1);
    EXPECT_THAT(told, ElementsAre("timed out b", "removed b"));
    told.clear();
    EXPECT_EQ(toasts->BeginConsumingNextModel(), a);
    // Finishes by name: a was the first to be shown, so its number is 0. b expired in the queue
    // and was not shown.
    EXPECT_TRUE(toasts->FinishConsumingModel("0"));
    EXPECT_THAT(told, ElementsAre("ended a", "removed a")) << "no graveyard";
    // Both have left the queue, but listeners and views may still use them until the drain.
    EXPECT_FALSE(a->IsDisposed() || b->IsDisposed());
    Deliver();
    EXPECT_TRUE(a->IsDisposed() && b->IsDisposed());
    toasts->Dispose();

    told.clear();
    const auto x = Named(""), y = Named(""), z = Named("");
    const auto recent = Make<ConsumableModelCollection>("Recent", true, 2);
    listen(*recent, {{x, "x"}, {y, "y"}, {z, "z"}});
    recent->AddRange({x, y, z});
    for (int i = 0; i < 3; ++i) recent->BeginConsumingNextModel();
    for (const auto& model : {x, y, z}) EXPECT_TRUE(recent->FinishConsumingModel(model));
    // x and y fill the two places of the graveyard. z needs one, so x is removed first, and z is
    // told finished after that.
    EXPECT_THAT(told, ElementsAre("ended x", "ended y", "removed x", "ended z"));
    EXPECT_FALSE(recent->FinishConsumingModel(z)) << "already finished";
    Deliver();
    EXPECT_TRUE(x->IsDisposed());
    EXPECT_FALSE(y->IsDisposed() || z->IsDisposed());
    recent->Dispose();
}

// A consumed model answers "Consume" only while it is shown; everything else goes to the addressed model's own
// handling. Extracting hands every model over in the order queued, shown, buried, and clearing takes the shown ones
// out of the collection's names.
TEST_F(ModelsTest, AConsumedModelsMembershipEndsByConsumingExtractingOrClearing) {
    // Does not own its models, so what is extracted or pushed out belongs to the test, and has
    // room for three in its graveyard.
    const auto queue = Make<ConsumableModelCollection>("Chat", false, 3);
    const auto buried = Named(""), shown = Named(""), next = Named(""), waiting = Named("");
    queue->AddRange({shown, next, waiting});
    queue->AddToGraveyard(buried);
    // The numbers are given out here and not when a model is added: shown becomes 0 and next
    // becomes 1, while waiting stays in the queue without one.
    EXPECT_EQ(queue->BeginConsumingNextModel(), shown);
    EXPECT_EQ(queue->BeginConsumingNextModel(), next);
    EXPECT_TRUE(queue->HandleDataAction(Key("1"), "Consume"));
    EXPECT_FALSE(queue->HandleDataAction(Key("1"), "Consume")) << "finished: no model of that number";
    // "Count" is the collection's own part and not a consumed model, so the action goes to an int
    // model, which does not know it.
    EXPECT_FALSE(queue->HandleDataAction(Key("Count"), "Consume"));
    EXPECT_FALSE(queue->HandleDataAction(Key("0"), "Toggle"));
    // The graveyard gives back the one buried last, so next comes before buried. It is shown
    // again, under the number 2.
    EXPECT_EQ(queue->ResurrectLatestModelFromGraveyard(), next);
    EXPECT_EQ(next->Name(), "2");

    EXPECT_EQ(queue->ExtractAllModels(), (ModelList{waiting, shown, next, buried}));
    // With every model handed over, the count is the one part left under the collection's names.
    EXPECT_EQ(queue->GetAllModels(false), ModelList{queue->TryGetModel<IntModel>("Count")});
    EXPECT_EQ(queue->QueuedModelCount(), 0);
    EXPECT_EQ(queue->GraveyardModelCount(), 0);

    // Extracted models are free to join again, and the three are shown once more so that clearing
    // has shown models to take out.
    queue->AddRange({shown, next, waiting});
    for (int i = 0; i < 3; ++i) queue->BeginConsumingNextModel();
    // True forces the disposal although the collection does not own its models. The model buried
    // was extracted earlier and not added again, so it is spared.
    queue->ClearAllModels(true);
    EXPECT_EQ(queue->GetAllModels(false).size(), 1u);
    Deliver();
    EXPECT_TRUE(shown->IsDisposed() && next->IsDisposed() && waiting->IsDisposed()) << "forced";
    EXPECT_FALSE(buried->IsDisposed());
    queue->Dispose();
}

TEST_F(ModelsTest, AnActionSpinsWhileItsRequestRuns) {
    auto registry = Make<UIActionRegistry>();
    // Registered before the manager, so the manager starts its request only if the registry goes
    // on after a listener that throws.
    registry->AddActionListener("Buy", [](auto, auto&) { throw Error("must not stop the others"); });
    Action answer;
    // Keeps the completion instead of calling it, which leaves the request running until the test
    // answers it. The second function turns waiting or not into the state to show.
    auto manager = Make<AsyncActionContextManager>(
        registry, "Buy", [&](auto& started) { answer = started->Completion(); },
        [](bool isWaiting) { return isWaiting ? ActionContextValue::Spinning : ActionContextValue::Valid; });
    std::vector<ActionContextValue> shown;
    auto button = Make<ActionDispatcher>(registry, "Buy", [&](auto& context) { shown.push_back(context->Context()); });
    // Reports the present state at once, which is the first Valid in the list. The other two come
    // from the updates, one after the trigger and one after the answer.
    button->FetchContext();
    button->TriggerAction();
    registry->Update();
    answer();
    registry->Update();
    EXPECT_THAT(shown, ElementsAre(ActionContextValue::Valid, ActionContextValue::Spinning, ActionContextValue::Valid));

    // An action on a model has the model's own state for that action, and is valid while the model has none.
    const auto fleet = Named("Fleet");
    Action recalled;
    const auto recall = Make<AsyncDataActionContextManager>(
        fleet, "Recall", [&](auto& started) { recalled = started->Completion(); },
        [](bool isWaiting) { return isWaiting ? ActionContextValue::Spinning : ActionContextValue::Invalid; });
    fleet->SetActionContextValue("Scrap", ActionContextValue::Blocked);
    // The evaluator would give Invalid for an idle request, so the Valid here shows that it is not
    // asked before an operation has started.
    EXPECT_EQ(recall->GetCurrentContextValue(), ActionContextValue::Valid) << "another action's state is not its own";
    fleet->SetActionContextValue("Recall", ActionContextValue::Blocked);
    EXPECT_EQ(recall->GetCurrentContextValue(), ActionContextValue::Blocked);
    recall->StartAsyncOperation();
    EXPECT_EQ(recall->GetCurrentContextValue(), ActionContextValue::Spinning);
    // Ending the operation asks the evaluator again, and its Invalid takes the place of the
    // Blocked that was set by hand.
    recalled();
    EXPECT_EQ(recall->GetCurrentContextValue(), ActionContextValue::Invalid);
}

// A name that changes again while it waits is delivered once; one that a listener adds is delivered in the same drain,
// and names that nobody hears at the drain are dropped.
TEST_F(ModelsTest, ADrainSendsEachChangedNameOnceInTheOrderOfItsFirstChange) {
    const auto model = Named("Fleet");
    std::vector<String> immediate, deferred;
    model->PropertyChangedImmediate.Add(
        [&](const PropertyChangedEventArgs& args) { immediate.emplace_back(args.PropertyName); });
    // Has an immediate listener but no deferred one, so the drain drops the name, and the listener
    // added afterwards does not hear of it.
    model->OnPropertyChanged("Lost");
    Deliver();
    model->PropertyChanged.Add([&](const PropertyChangedEventArgs& args) {
        deferred.emplace_back(args.PropertyName);
        if (args.PropertyName != "A") return;
        // Raised during the delivery of A itself. The immediate listener hears it again, but the
        // deferred one does not, neither in this drain nor in the next, while C is new and follows
        // in the same drain.
        model->OnPropertyChanged("A");
        model->OnPropertyChanged("C");
    });
    // B comes twice and keeps the place of its first change, so the deferred order is B, A and
    // then the C that the listener adds.
    for (const char* name : {"B", "A", "B"}) model->OnPropertyChanged(name);
    Deliver();
    Deliver();
    EXPECT_THAT(immediate, ElementsAre("Lost", "B", "A", "B", "A", "C"));
    EXPECT_THAT(deferred, ElementsAre("B", "A", "C"));
    EXPECT_EQ(model->ToString(), "Fleet (NamedModelCollection)");
}

TEST_F(ModelsTest, AModelIsBoundFromItsFirstBinderOrProxyUntilItsLastAndRemembersTheFrameItWasLeftIn) {
    const auto model = Named("Fleet");
    std::vector<const char*> events;
    model->OnBind.Add([&] { events.push_back("bind"); });
    model->OnUnbind.Add([&] { events.push_back("unbind"); });
    model->IncrementBinderCount();
    model->IncrementProxyCount();
    // The proxy still counts, so the model stays bound and no event is raised.
    model->DecrementBinderCount();
    EXPECT_FALSE(model->IsUnreferenced());
    StepFrames(3);
    // Read just before the last reference goes. The steps before and after it set this frame apart
    // from those of the other calls.
    const int frame = Engine::Time::FrameNumber();
    model->DecrementProxyCount();
    StepFrames(2);
    // Takes the count below zero and the next line brings it back to 0. Neither passes from no
    // reference to one or back, so there is no event, and the remembered frame stays.
    model->DecrementBinderCount();
    model->IncrementBinderCount();
    EXPECT_THAT(events, ElementsAre("bind", "unbind")) << "counts below zero are no references";
    EXPECT_TRUE(model->IsUnreferenced());
    EXPECT_EQ(model->UnreferencedFrame(), frame);
}

TEST_F(ModelsTest, AModelDeliversTheLastStateOfItsActionAndEveryActionListenerHearsTheAction) {
    const auto model = Named("Card");
    // A model hands out a context for an action that nobody has set yet, and such a context starts
    // as Valid.
    const auto context = model->TryGetOwnActionContext("Buy");
    ASSERT_TRUE(context);
    EXPECT_EQ(context->Context(), ActionContextValue::Valid);
    std::vector<ActionContextValue> shown;
    context->ContextChangedDeferred.Add(
        [&](const Ref<ActionContext>& changed) { shown.push_back(changed->Context()); });
    EXPECT_EQ(model->SetActionContextValue("Buy", ActionContextValue::Valid), context);
    Deliver();
    EXPECT_TRUE(shown.empty()) << "the value it had changes nothing";
    model->SetActionContextValue("Buy", ActionContextValue::Spinning);
    // Follows Spinning in the same frame, so the deferred listener is told once and reads the
    // state of that moment, Invalid.
    model->SetActionContextValue("Buy", ActionContextValue::Invalid);
    Deliver();
    EXPECT_THAT(shown, ElementsAre(ActionContextValue::Invalid));

    const auto copy = Named("Copy");
    copy->CopyActionContextsFrom(*model);
    EXPECT_EQ(copy->TryGetOwnActionContext("Buy")->Context(), ActionContextValue::Invalid);

    std::vector<String> heard;
    // Added before the other listener, so the fault has to be held back for the second one to be
    // called.
    model->AddActionListener([](const Ref<ModelBase>&, std::string_view, const Values&) { throw Error("a fault"); });
    model->AddActionListener([&](const Ref<ModelBase>& raisedOn, std::string_view actionName, const Values&) {
        heard.push_back(raisedOn->Name() + ":" + actionName);
    });
    model->NotifyActionListeners("Buy", {});
    EXPECT_THAT(heard, ElementsAre("Card:Buy"));
}

TEST_F(ModelsTest, ALazyModelBuildsItsPartsOnceWhenTheFirstIsAskedFor) {
    class Card final : public LazilyInitializedModelBase {
    public:
        using LazilyInitializedModelBase::LazilyInitializedModelBase;
        int Builds = 0;

    private:
        void LazyInitialize() override {
            ++Builds;
            // The model must count as built before its parts are made. Otherwise this lookup would
            // start the building again, without end.
            EXPECT_FALSE(GetModel("Name")) << "a lookup while it builds does not build again";
            Add<StringModel>("Name", "Vesta");
        }
    };
    const auto card = Make<Card>("Card");
    EXPECT_FALSE(card->HasBeenLazilyInitialized());
    // The first lookup builds the parts and then answers from them; listing all parts afterwards
    // does not build a second time.
    EXPECT_EQ(card->TryGetModel<StringModel>("Name")->AsString(), "Vesta");
    EXPECT_EQ(card->GetAllModels(false).size(), 1u);
    EXPECT_EQ(card->Builds, 1);
    card->Dispose();
}

TEST_F(ModelsTest, APoolHandsOutItsFirstModelThenItsLastAndLowMemoryEmptiesIt) {
    ModelObjectPool<NamedModelCollection> pool;
    std::vector<Ref<NamedModelCollection>> held;
    // Plain pointers, used just to compare identities, so that they do not count as holding the
    // models.
    std::vector<const NamedModelCollection*> made;
    // Each model is held while the next is asked for, so the pool has none to give back and makes
    // three.
    for (int i = 0; i < 3; ++i) made.push_back(held.emplace_back(pool.GetObject()).Get());
    EXPECT_EQ(pool.ObjectsCreated, 3);
    // Only what the pool made goes back into it.
    pool.PutObject(Make<NamedModelCollection>());
    for (const auto& model : held) pool.PutObject(model);
    // Drops the test's own references, so that the pool is the last to hold its models before they
    // are asked for again.
    held.clear();
    EXPECT_EQ(pool.Count(), 3);
    // A braced list is evaluated from left to right, so the first entry is the first call. Of the
    // three stored it gives the first, then the last.
    EXPECT_THAT((std::vector{pool.GetObject().Get(), pool.GetObject().Get()}), ElementsAre(made[0], made[2]));
    EXPECT_EQ(pool.PoolHits, 2);

    Engine::Runtime::Events().LowMemory.Raise();
    EXPECT_EQ(pool.Count(), 0);
    // The pool was emptied, so this has to make a fourth model and is no hit.
    pool.GetObject();
    EXPECT_EQ(pool.ObjectsCreated, 4);
}

// The sweep of shared models spares one shown again, and the one that a new model of its key replaces.
TEST_F(ModelsTest, ACacheDisposesWhatNothingHasShownForLongerThanTheGraceAndOnlyThat) {
    UIModelCache<ModelBase> cache;
    const auto unshown = Named("unshown"), shown = Named("shown"), replaced = Named("replaced");
    for (const auto& model : {unshown, shown, replaced}) cache.AddModel(model, model->Name());
    // Takes over the key. The model that had it is out of the cache from here on, and the cache no
    // longer disposes it.
    cache.AddModel(Named("newer"), "replaced");
    shown->IncrementBinderCount();
    // The arguments are the frame of the sweep and the grace in frames. Models that were not yet
    // shown count from frame 0, so at 1800 they have waited just as long as allowed and stay; at
    // 1801 they go.
    cache.DisposeUnreferencedModels(1800, 1800);
    EXPECT_EQ(cache.Count(), 3);
    cache.DisposeUnreferencedModels(1801, 1800);
    EXPECT_TRUE(unshown->IsDisposed());
    EXPECT_FALSE(shown->IsDisposed());
    EXPECT_FALSE(replaced->IsDisposed());
    // The sweep took the unshown model and the newer one, which nobody shows either, so the bound
    // one is left.
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_TRUE(cache.HasModel("shown"));
}

TEST_F(ModelsTest, TheModelStatisticsKeepTheirModelsByNumberAndCountThemByClass) {
    // One instance for the whole process, so the exact lists and counts below hold only if nothing
    // else is recorded when the test starts.
    auto& statistics = DebugModelStatistics::Instance();
    const auto first = Named("first"), second = Named("second");
    const auto level = IntModel::Create("Level");
    // Told in another order than they were made in. The check below expects them by number, so the
    // list sorts as it takes them in.
    for (const Ref<ModelBase>& model : std::vector<Ref<ModelBase>>{second, level, first})
        statistics.OnModelCreated(model);
    EXPECT_THAT(statistics.AllModels, ElementsAre(first, second, level));
    statistics.OnModelDisposed(second);
    // The second report of the same model is ignored, and the count of disposed models stays at 1.
    statistics.OnModelDisposed(second);
    EXPECT_EQ(statistics.NumRecentlyCreatedModels, 3);
    EXPECT_EQ(statistics.NumRecentlyDisposedModels, 1);
    EXPECT_EQ(statistics.Get(typeid(NamedModelCollection)).ModelCount, 1);
    EXPECT_EQ(statistics.Get(typeid(IntModel)).ModelCount, 1);
}

TEST_F(ModelsTest, AProviderKeepsTheFirstModelOfANameAndAsksItsLazyCreatorUntilItMakesOne) {
    const auto provider = AddProvider();
    const auto first = provider->Add<IntModel>("Level", 1);
    const auto second = IntModel::Create("Level", 2);
    // Returns the model it was given although the name is taken, so the return value does not tell
    // whether the model was added.
    EXPECT_EQ(provider->AddModel(second), second);
    EXPECT_EQ(provider->TryGetModel("Level"), first);
    // Looks for the model itself and not for its name, so a stranger that shares the name of a
    // stored model is an error and leaves the stored one in place.
    EXPECT_THAT([&] { provider->RemoveModel(second); },
                ThrowsMessage<Error>(HasSubstr("Trying to remove model named \"Level\", but could not find it")));
    EXPECT_THAT([&] { provider->RemoveModel("Rank"); },
                ThrowsMessage<Error>(HasSubstr("Trying to remove model by name (Rank), but could not find it")));

    int asked = 0;
    provider->AddLazyInstantiator("Later", [&](const String&) { ++asked; });
    // Adds a model under the very name it was asked for, which is what makes the lookup succeed
    // after the call.
    provider->AddLazyInstantiator("Rank", [&](const String& name) { provider->Add<StringModel>(name, "Captain"); });
    EXPECT_FALSE(provider->TryGetModel("Later"));
    EXPECT_FALSE(provider->TryGetModel("Later"));
    EXPECT_EQ(asked, 2) << "a creator that made nothing is asked again";
    // True has every creator run. That adds "Rank" to "Level", which makes 2, and asks the idle
    // creator a third time, after which no lookup calls it.
    EXPECT_EQ(provider->GetAllModels(true).size(), 2u);
    EXPECT_FALSE(provider->TryGetModel("Later"));
    EXPECT_EQ(asked, 3) << "once all were made, the creators are forgotten";

    // An action that the newer provider refuses is heard in both, and the older one takes it.
    const auto newer = AddProvider();
    const auto shadow = newer->Add<IntModel>("Level", 3);
    std::vector<int> heard;
    for (const auto& model : {first, shadow}) {
        model->AddActionListener([&](const Ref<ModelBase>& on, std::string_view, const Values&) {
            heard.push_back(on.As<IntModel>()->Get());
        });
    }
    newer->HandleAction("Scrap", [](const DataAction&) { return ActionResult::NotHandled; });
    provider->HandleAction("Scrap", Action([] {}));
    EXPECT_TRUE(service->HandleDataAction(Key("Level"), "Scrap"));
    // The newer provider's model is told first, with its 3, and then the older one with its 1:
    // listeners hear an action even where it is refused.
    EXPECT_THAT(heard, ElementsAre(3, 1));

    int removed = 0;
    service->DataProviderRemoved.Add([&](const Ref<IUIDataProvider>&) { ++removed; });
    service->RemoveDataProvider(Make<UIDataProviderBase>());
    EXPECT_EQ(removed, 1) << "also for a provider that was never added";
}

TEST_F(ModelsTest, AProxyPassesEventsAndActionsOnAndAsksForARebindAtEachNewReferent) {
    const auto proxy = AddProvider()->Add<ProxyModel>("Fleet");
    const auto shown = BoolModel::Create("Shown", true);
    int rebinds = 0;
    std::vector<String> changes, actions;
    proxy->RebindRequested.Add([&] { ++rebinds; });
    proxy->PropertyChangedImmediate.Add(
        [&](const PropertyChangedEventArgs& args) { changes.emplace_back(args.PropertyName); });
    proxy->AddActionListener([&](const Ref<ModelBase>& on, std::string_view actionName, const Values&) {
        actions.push_back(on == proxy ? String(actionName) : "not through the proxy");
    });
    proxy->ChangeReferencedModel(shown);
    // The same referent again is no change, so there is no second request to bind anew and no
    // further "All" event.
    proxy->ChangeReferencedModel(shown);
    EXPECT_EQ(rebinds, 1);
    // A cast to a class that the proxy is not reaches through to the referent. A cast to the base
    // class fits the proxy itself and stops there, so the type asked for decides which of the two
    // comes back.
    EXPECT_EQ(proxy->Cast<BoolModel>(), shown);
    EXPECT_EQ(proxy->Cast<ModelBase>(), proxy);

    RebindTriggers triggers;
    EXPECT_EQ(service->TryGetModel<BoolModel>(Key("Fleet"), &triggers), shown);
    EXPECT_TRUE(triggers.empty()) << "a value found through the proxy does not follow it";
    // Asked for without a type, the proxy is the answer, and it is also listed as something to
    // follow.
    EXPECT_EQ(service->TryGetModel(Key("Fleet"), &triggers), proxy);
    EXPECT_EQ(triggers.size(), 1u);

    shown->SetValue(false);
    shown->NotifyActionListeners("Toggle", {});
    // Letting go of the referent raises "All" on the proxy but asks for no rebind, so the count of
    // rebinds stays at 1.
    proxy->ChangeReferencedModel(nullptr);
    EXPECT_EQ(rebinds, 1);
    EXPECT_EQ(shown->ProxyCount(), 0);
    // The first "All" comes from pointing the proxy, the empty name is the flag's own value event
    // passed on, and the last "All" comes from emptying the proxy.
    EXPECT_THAT(changes, ElementsAre("All", "", "All"));
    EXPECT_THAT(actions, ElementsAre("Toggle"));
    EXPECT_FALSE(shown->IsDisposed());
    triggers.clear();
    EXPECT_FALSE(service->TryGetModel(Key("Fleet.Name"), &triggers));
    EXPECT_EQ(triggers.size(), 1u) << "an empty proxy is followed too, so that a view binds once it is pointed";

    const auto card = NamedModelCollection::Create("Card");
    const auto level = card->Add<StringModel>("Level", "high");
    EXPECT_EQ(card->GetOrCreatePrimitiveChild<StringModel>("Level"), level);
    // The name is held by a text, so this returns a new int model that stands alone. Whoever asks
    // for it has to keep it, since the collection does not.
    EXPECT_FALSE(card->GetOrCreatePrimitiveChild<IntModel>("Level")->IsDisposed());
    EXPECT_EQ(card->TryGetModel("Level"), level) << "the new model of another class is not added";
    EXPECT_EQ(card->Count(), 1);
}

TEST_F(ModelsTest, TheRegistryCallsEachListenerOnceAndAControlSeesTheLastStateOfTheFrame) {
    const auto registry = Make<UIActionRegistry>();
    std::vector<const char*> calls;
    // Declared before it is assigned, so that the function can refer to its own variable and take
    // itself off by it. The variable must live for as long as the action can be raised.
    UIActionDelegate first;
    first = [&](std::string_view, const Values&) {
        calls.push_back("first");
        // Removing a listener while the action runs must not shift the others out of their turn:
        // "second" is still called in this round, and alone in the next.
        registry->RemoveActionListener("Close", first);
    };
    registry->AddActionListener("Close", first);
    registry->AddActionListener("Close", [&](std::string_view, const Values&) { calls.push_back("second"); });
    registry->TriggerAction("Close");
    registry->TriggerAction("Close");
    EXPECT_THAT(calls, ElementsAre("first", "second", "second"));

    // A listener that joins while the action runs hears only the next one.
    calls.clear();
    bool joined = false;
    registry->AddActionListener("Ping", [&](std::string_view, const Values&) {
        calls.push_back("ping");
        // Lets the listener add the other one just once. On the second trigger the flag is already
        // set, so "late" is heard once and not twice.
        if (std::exchange(joined, true)) return;
        registry->AddActionListener("Ping", [&](std::string_view, const Values&) { calls.push_back("late"); });
    });
    registry->TriggerAction("Ping");
    registry->TriggerAction("Ping");
    EXPECT_THAT(calls, ElementsAre("ping", "ping", "late"));

    std::vector<ActionContextValue> shown;
    const auto button = Make<ActionDispatcher>(
        registry, "Buy", [&](const Ref<ActionContext>& context) { shown.push_back(context->Context()); });
    button->FetchContext();
    // Fetching again while it holds the context reports nothing new, so the first Valid comes
    // once.
    button->FetchContext();
    registry->SetActionContext("Buy", ActionContextValue::Spinning);
    // Back at the state it started from, yet a change is still waiting, so the update reports
    // Valid a second time. Controls must take a repeated state without harm.
    registry->SetActionContext("Buy", ActionContextValue::Valid);
    registry->Update();
    EXPECT_THAT(shown, ElementsAre(ActionContextValue::Valid, ActionContextValue::Valid));
    button->ReleaseContext();
    registry->SetActionContext("Buy", ActionContextValue::Blocked);
    registry->Update();
    EXPECT_THAT(shown, ElementsAre(ActionContextValue::Valid, ActionContextValue::Valid))
        << "released, it hears no more";

    // A state that changes while the states are handed out is handed out in the same frame.
    std::vector<ActionContextValue> revealed;
    // Hooked before "Open" is, so the state that "Open" changes during the update has to be picked
    // up by that same update.
    registry->GetActionContext("Reveal")->ContextChangedDeferred.Add(
        [&](const Ref<ActionContext>& context) { revealed.push_back(context->Context()); });
    registry->GetActionContext("Open")->ContextChangedDeferred.Add(
        [&](const Ref<ActionContext>&) { registry->SetActionContext("Reveal", ActionContextValue::Blocked); });
    registry->SetActionContext("Open", ActionContextValue::Invalid);
    registry->Update();
    EXPECT_THAT(revealed, ElementsAre(ActionContextValue::Blocked));

    // A control on a key that leads nowhere holds no state, and hooks once the key finds its model.
    const auto provider = AddProvider();
    std::vector<ActionContextValue> upgrade;
    const auto control =
        Make<DataActionDispatcher>(service, "Upgrade", *UIDataKeyRoot::GetDataKeyFromString("Card"),
                                   [&](const Ref<ActionContext>& context) { upgrade.push_back(context->Context()); });
    control->FetchContext();
    EXPECT_FALSE(control->CurrentActionContext());
    const auto card = provider->Add<NamedModelCollection>("Card");
    card->SetActionContextValue("Upgrade", ActionContextValue::Blocked);
    // The control does not watch for its key by itself in this test: it is fetched again after the
    // model exists, and then reports the state that was set before it hooked.
    control->FetchContext();
    EXPECT_THAT(upgrade, ElementsAre(ActionContextValue::Blocked));
    // What a press on a control passes on: first the key's text, then the model. With the text
    // alone there is no model to return.
    const Values pressed{String("Card"), Value(Ref<Object>(card))};
    EXPECT_EQ(UIActionUtils::GetModelFromActionWithKeyParams<NamedModelCollection>(pressed), card);
    EXPECT_FALSE(UIActionUtils::GetModelFromActionWithKeyParams<NamedModelCollection>({String("Card")}));

    // The start function ignores the completion, so the request stays open and the state stays at
    // Spinning.
    const auto waiting = Make<AsyncActionContextManager>(
        registry, "Sell", [](auto&) {},
        [](bool isWaiting) { return isWaiting ? ActionContextValue::Spinning : ActionContextValue::Invalid; });
    const auto plain = Make<AsyncActionContextManager>(registry, "Scrap", [](auto&) {});
    registry->TriggerAction("Sell");
    registry->TriggerAction("Scrap");
    EXPECT_EQ(registry->GetActionContext("Sell")->Context(), ActionContextValue::Spinning);
    EXPECT_EQ(registry->GetActionContext("Scrap")->Context(), ActionContextValue::Valid) << "no evaluator, no spinning";
    // Disposing the manager in the middle of a request sets the state back to Valid and does not
    // ask the evaluator, which would have said Invalid. Otherwise a control would spin on after
    // its manager is gone.
    waiting->Dispose();
    EXPECT_EQ(registry->GetActionContext("Sell")->Context(), ActionContextValue::Valid);
}

// The rules by which each value model counts a change, and by which it compares with another.
TEST_F(ModelsTest, AValueModelChangesOnlyByTheRuleOfItsKindAndComparesByClassNameAndValue) {
    struct Case {
        Ref<PrimitiveModel> Model;
        Value Start, Next;
        bool Changes;
    };
    const float nan = std::nanf("");
    // Floats within a small tolerance are no change, but that tolerance shrinks near zero, so 0 to
    // 1e-30 is one. NaN is not equal to itself, so setting it again counts each time. An
    // enumeration given as its own type counts as a change even when it is the same.
    const Case cases[] = {
        {FloatModel::Create("f"), 1.0f, 1.0000005f, false},
        {FloatModel::Create("f"), 1.0f, 1.01f, true},
        {FloatModel::Create("f"), 0.0f, 1e-30f, true},
        {FloatModel::Create("f"), nan, nan, true},
        {Make<EnumModel<LogType>>("e"), LogType::Warning, LogType::Warning, true},
        {Make<EnumModel<LogType>>("e"), LogType::Warning, String("warning"), false},
        {Make<EnumModel<LogType>>("e"), LogType::Warning, Value(1), false},
    };
    for (const auto& [model, start, next, changes] : cases) {
        // Set before the listener is added, so that only the step to the next value is counted.
        model->Set(start);
        const String before = model->AsString();
        int immediate = 0;
        model->PropertyChangedImmediate.Add([&](auto&) { ++immediate; });
        model->Set(next);
        EXPECT_EQ(immediate, changes ? 1 : 0)
            << model->ToString() << " from " << start.ToString() << " to " << next.ToString();
        if (!changes) EXPECT_EQ(model->AsString(), before) << "a value that is no change is not stored";
    }
    // Null over the empty text is no change, but the empty text over null is one.
    for (const bool fromNull : {false, true}) {
        const auto text = StringModel::Create("s", fromNull ? String() : String(""));
        int immediate = 0;
        text->PropertyChangedImmediate.Add([&](auto&) { ++immediate; });
        text->SetValue(fromNull ? String("") : String());
        EXPECT_EQ(immediate, fromNull ? 1 : 0) << fromNull;
    }
    // Whether a float is true goes by its size and not its sign: 0.00005 is too close to zero,
    // while -0.0002 is far enough from it.
    EXPECT_FALSE(FloatModel::Create("f", 0.00005f)->AsBool());
    EXPECT_TRUE(FloatModel::Create("f", -0.0002f)->AsBool());

    // Stands in for the game's texts. It answers one known id, and "?" for others, so a lookup
    // that should not happen would show in the result.
    struct Texts {
        String Translate(std::string_view id) const { return id == "txt_hello" ? "Hello" : "?"; }
    };
    const Texts texts;
    // The third argument marks the text as an id to translate. Without it the same text comes back
    // as it is.
    EXPECT_EQ(StringModel::GetLocalizedString(texts, *StringModel::Create("s", "txt_hello", true)), "Hello");
    EXPECT_EQ(StringModel::GetLocalizedString(texts, *StringModel::Create("s", "txt_hello")), "txt_hello");

    const auto level = IntModel::Create("Level", 3);
    EXPECT_TRUE(level->CompareValue(IntModel::Create("Level", 3)));
    EXPECT_FALSE(level->CompareValue(IntModel::Create("Rank", 3)));
    EXPECT_FALSE(level->CompareValue(IntModel::Create("Level", 4)));
    EXPECT_FALSE(level->CompareValue(LongModel::Create("Level", 3)));
    EXPECT_TRUE(
        Make<EnumModel<LogType>>("e", LogType::Error)->CompareValue(Make<EnumModel<LogType>>("e", LogType::Log)))
        << "an enumeration's value is not compared";

    // A model's own action is told of after the change it made.
    std::vector<String> order;
    const auto shown = BoolModel::Create("Shown");
    shown->PropertyChangedImmediate.Add([&](auto&) { order.push_back("changed"); });
    shown->ToggleActionHandled.Add([&](const Ref<BoolModel>&) { order.push_back("toggled"); });
    EXPECT_TRUE(RaiseAction(shown, "Toggle"));
    int sets = 0;
    level->SetActionHandled.Add([&](auto&) { ++sets; });
    // Counts as taken, so it is not offered further, but the value stays and SetActionHandled is
    // not raised; the one call counted below comes from the 9.
    EXPECT_TRUE(RaiseAction(level, "Set", {Value(2.5)})) << "a double is taken and ignored";
    EXPECT_TRUE(RaiseAction(level, "Set", {Value(9)}));
    EXPECT_EQ(level->Get(), 9);
    EXPECT_EQ(sets, 1);
    EXPECT_THAT(order, ElementsAre("changed", "toggled"));
}

TEST_F(ModelsTest, ABoundedNumberIsClampedWhenItsValueChangesAndStepsOnlyInsideItsLimits) {
    const auto model = Make<BoundedNumberModel>("n", Value(0), Value(10), Value(5));
    const auto ratio = model->TryGetModel<FloatModel>("Ratio");
    std::vector<String> deferred;
    model->PropertyChanged.Add([&](const PropertyChangedEventArgs& args) { deferred.emplace_back(args.PropertyName); });
    // Writes to the part and not through the model, and is clamped all the same: 12 becomes 10 and
    // the ratio 1.
    model->Current->Set(Value(12));
    Deliver();
    EXPECT_EQ(model->AsInt(), 10);
    EXPECT_FLOAT_EQ(ratio->Get(), 1);
    // The part was changed twice, to 12 and then to 10, and the ratio moved too, but the deferred
    // event names "Current" once.
    EXPECT_THAT(deferred, ElementsAre("Current"));
    model->Current->Set(Value(-3));
    EXPECT_EQ(model->AsInt(), 0);
    EXPECT_FLOAT_EQ(ratio->Get(), 0);

    model->SetCurrentValue(Value(5));
    model->SetMaxValue(Value(3));
    // Sets the value to the 5 it already has, which is no change, so the new upper bound of 3 is
    // not applied. The ratio is not held to 1 and becomes 5 / 3.
    model->SetRange(Value(0), Value(3), Value(5));
    EXPECT_EQ(model->AsInt(), 5) << "a bound alone moves nothing";
    EXPECT_FLOAT_EQ(ratio->Get(), 5.0f / 3);
    model->SetCurrentValue(Value(4));
    EXPECT_EQ(model->AsInt(), 3);

    model->SetMaxValue(Value(10));
    // Text goes by way of a number: "7.9" loses its fraction, "abc" gives 0, and "3e12" is too
    // large and ends at the upper bound of 10.
    for (const auto& [text, stored] : {std::pair("7.9", 7), {"abc", 0}, {"3e12", 10}}) {
        EXPECT_TRUE(RaiseAction(model, "Set", {String(text)}));
        EXPECT_EQ(model->AsInt(), stored) << text;
    }
    // Refused here, whereas a plain int model takes a double and ignores it.
    EXPECT_FALSE(RaiseAction(model, "Set", {Value(2.0)}));
    EXPECT_EQ(model->GetValueObject().AsObject<ModelBase>(), model->Current);

    EXPECT_EQ(Make<BoundedNumberModel>("crossed", Value(8), Value(2), Value(0))->AsInt(), 0);
    const auto crossed = Make<BoundedNumberModel>("crossed", Value(8), Value(2), Value(0));
    // With a lower bound of 8 and an upper one of 2, the 5 is first raised to 8 and then held down
    // to 2.
    crossed->SetCurrentValue(Value(5));
    EXPECT_EQ(crossed->AsInt(), 2) << "the upper bound is applied last";
    const auto empty = Make<BoundedNumberModel>("empty", Value(4), Value(4), Value(5));
    EXPECT_EQ(empty->AsInt(), 5) << "not clamped when it is made";
    // The value lies 1 above an empty range, and 1 divided by 0 is infinity for floats. Whoever
    // draws the ratio has to expect that.
    EXPECT_EQ(empty->TryGetModel<FloatModel>("Ratio")->Get(), std::numeric_limits<float>::infinity());

    const auto fill = Make<BoundedNumberModel>("fill", Value(0.0f), Value(10.0f), Value(9.5f));
    int steps = 0;
    fill->IncrementActionHandled.Add([&](auto&) { ++steps; });
    // The first press goes from 9.5 to 10.5 and is held at 10, which is told as a step. The second
    // starts at the limit, so it is taken but not told.
    for (int press = 0; press < 2; ++press) EXPECT_TRUE(RaiseAction(fill, "Increment"));
    EXPECT_FLOAT_EQ(fill->AsFloat(), 10);
    EXPECT_EQ(steps, 1);

    const auto soft = Make<SoftBoundedNumberModel>("soft", Value(0), Value(100), Value(50));
    soft->SetSoftMinValue(Value(20));
    soft->SetSoftMaxValue(Value(80));
    soft->SetCurrentValue(Value(95));
    EXPECT_EQ(soft->AsInt(), 80);
    // Stays at the soft maximum of 80 although the hard one is 100.
    EXPECT_TRUE(RaiseAction(soft, "Increment"));
    EXPECT_EQ(soft->AsInt(), 80);
    soft->SetSoftMinValue(Value(-10));
    EXPECT_EQ(soft->SoftMin->AsInt(), -10) << "the bounds hold the soft limits only with the deferred events";
    Deliver();
    EXPECT_EQ(soft->SoftMin->AsInt(), 0);
    EXPECT_FLOAT_EQ(soft->TryGetModel<FloatModel>("SoftMinRatio")->Get(), 0);
    for (const Ref<ModelBase>& each : std::vector<Ref<ModelBase>>{model, crossed, empty, fill, soft}) each->Dispose();
}

TEST_F(ModelsTest, AListsNewAndDataIndicesFollowItsEditsAndItsViewsReportTheirRanges) {
    const auto list = AddProvider()->Add<ListModelCollection>("List");
    int changes = 0;
    list->PropertyChangedImmediate.Add([&](auto&) { ++changes; });
    // The largest int stands for a list without new rows, so a plain "index >= first new" is false
    // for real rows.
    EXPECT_EQ(list->FirstNewIndex(), INT32_MAX);
    list->Clear(-1);
    // There is nothing to remove and no event, but the given data index is stored; the -1 of the
    // call before left no trace.
    list->Clear(5);
    EXPECT_EQ(changes, 0) << "an empty list has nothing to clear";
    EXPECT_EQ(list->FirstItemDataIndex(), 5);
    list->Add(Named("a"));
    list->AddRange({Named("b"), Named("c")});
    EXPECT_EQ(list->FirstNewIndex(), 0);
    changes = 0;
    list->RemoveRange(2, 0);
    // Starts at the list's size of 3, one past the last row, so it is left out, while the empty
    // range at 2 still raised the event.
    list->RemoveRange(3, 0);
    EXPECT_EQ(changes, 1) << "an empty range inside the list is a change, one past its end is none";

    list->SetFirstItemDataIndex(4);
    // A row placed before the start lies outside the list, so it is not stored. Only the data
    // index moves down with it, from 4 to 3, and the count stays at 3.
    list->Insert(-1, Named("x"), true);
    EXPECT_EQ(list->FirstItemDataIndex(), 3);
    EXPECT_EQ(list->Count(), 3);
    list->InsertRangeAtBeginning({Named("1"), Named("2"), Named("3"), Named("4"), Named("5")});
    // Five rows in front would take the index from 3 to -2, so it stops at 0.
    EXPECT_EQ(list->FirstItemDataIndex(), 0);
    EXPECT_EQ(Rows(*list), "12345abc");

    ModelList page;
    for (int i = 0; i < 20; ++i) page.push_back(Named(fmt::format("{}", 100 + i)));
    list->SetRange(page, 100);
    // The key gives the data index and not the position: 105 - 100 is the sixth row. The twenty
    // rows cover 100 to 119, so 99 and 120 find nothing.
    EXPECT_EQ(service->TryGetModel(Key("List[105]")), page[5]);
    EXPECT_FALSE(service->TryGetModel(Key("List[99]")));
    EXPECT_FALSE(service->TryGetModel(Key("List[120]")));

    std::vector<size_t> reported;
    list->ActivelyViewedRangeUpdated.Add([&](const Ref<ListModelCollection>&, const std::vector<IndexRange>& ranges) {
        reported.push_back(ranges.size());
    });
    EXPECT_TRUE(RaiseAction(list, "SetRange", {Value(10), Value(19), Value(7)}));
    EXPECT_TRUE(RaiseAction(list, "SetRange", {Value(0), Value(9), Value(8)}));
    EXPECT_TRUE(RaiseAction(list, "ClearRange", {Value(7)}));
    // The second view adds its range to the first. Clearing one raises no event, so the list has
    // two entries and not three, though the range itself is gone.
    EXPECT_THAT(reported, ElementsAre(1, 2));
    ASSERT_EQ(list->GetActivelyViewedRanges().size(), 1u);
    EXPECT_EQ(list->GetActivelyViewedRanges()[0].IndexHigh, 9);
}

TEST_F(ModelsTest, ATreeKeepsEveryNodesVisibleRowsRightAfterItWhereverItsChildrenComeAndGo) {
    const auto tree = AddProvider()->Add<TreeModelCollection>("Tree");
    const auto& root = tree->GetRoot();
    const auto a = root->AddChild(Named("A"));
    const auto b = root->AddChild(Named("B"));
    const auto c = root->AddChild(Named("C"));
    a->AddChild(Named("a"));
    a->AddChild(Named("b"));
    EXPECT_EQ(Rows(*tree), "AabBC");
    // The rows are A, a, b, B, C, so the two children of A push B to position 3.
    EXPECT_EQ(b->CurrentIndex(), 3);
    EXPECT_EQ(service->TryGetModel(Key("Tree[2]"))->Name(), "b");

    // What is added below a collapsed node shows when it opens, with the rows of its own open children.
    c->SetIsExpanded(false);
    // The new node D is open, so its child e is ready to show as soon as C opens.
    c->AddChild(Named("D"))->AddChild(Named("e"));
    EXPECT_EQ(Rows(*tree), "AabBC");
    c->SetIsExpanded(true);
    EXPECT_EQ(Rows(*tree), "AabBCDe");
    const auto removed = b->Model();
    // Counts the root's children and not the rows: child 1 is B, while row 1 is a.
    root->RemoveChild(1);
    EXPECT_EQ(Rows(*tree), "AabCDe");
    EXPECT_EQ(c->CurrentIndex(), 3);
    EXPECT_TRUE(removed->IsDisposed());
    // The root has no row of its own, so closing it empties the list, and opening it must bring
    // back the same rows without doubling a child.
    root->SetIsExpanded(false);
    root->SetIsExpanded(true);
    EXPECT_EQ(Rows(*tree), "AabCDe");
    EXPECT_EQ(root->ChildCount(), 2);

    // Views hear of every change to the rows at once, and once a frame after.
    int immediate = 0, deferred = 0;
    tree->PropertyChangedImmediate.Add([&](auto&) { ++immediate; });
    tree->PropertyChanged.Add([&](auto&) { ++deferred; });
    a->SetIsExpanded(false);
    // Closing and opening leaves the same rows, but both count as changes: each raises immediate
    // events, and one deferred event follows for the two.
    a->SetIsExpanded(true);
    EXPECT_GT(immediate, 0);
    Deliver();
    EXPECT_EQ(deferred, 1);

    // New children take the place of the old ones, whose models and rows go with them.
    const auto grandchild = c->GetChild(0)->GetChild(0)->Model();
    c->SetChildren({Named("F")});
    EXPECT_EQ(Rows(*tree), "AabCF");
    EXPECT_TRUE(grandchild->IsDisposed());
    a->ClearChildren();
    EXPECT_EQ(Rows(*tree), "ACF");
    EXPECT_EQ(c->CurrentIndex(), 1);

    const auto sorted = Make<TreeModelCollection>();
    sorted->GetRoot()->Comparer = [](auto& left, auto& right) {
        return Compare(left->Model()->Name(), right->Model()->Name());
    };
    sorted->GetRoot()->SetChildren({Named("C"), Named("A"), Named("B")});
    EXPECT_EQ(Rows(*sorted), "ABC");
    // Child 0 is A after sorting. Its new row goes right below it, and the next child, "0", sorts
    // before the letters and lands in front of both.
    sorted->GetRoot()->GetChild(0)->AddChild(Named("a"));
    sorted->GetRoot()->AddChild(Named("0"));
    EXPECT_EQ(Rows(*sorted), "0AaBC");
    EXPECT_EQ(sorted->GetRoot()->GetChild(0)->Model()->Name(), "0");
    sorted->Dispose();
}

}  // namespace
}  // namespace Brask
