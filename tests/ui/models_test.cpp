#include <gmock/gmock.h>

#include "foundation/binding/models/bounded_number_model.h"
#include "foundation/binding/models/consumable_model_collection.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "support/engine_fixture.h"
#include "support/raise_action.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {
namespace {

using testing::ElementsAre;

class ModelsTest : public EngineFixture {
protected:
    void Deliver() {
        StepFrames();
        service->Update();
    }
    Ref<UIDataProviderBase> AddProvider() {
        auto provider = Make<UIDataProviderBase>();
        service->AddDataProvider(provider);
        return provider;
    }
    static UIDataKey Key(std::string_view text) { return UIDataKeyRoot::GetDataKeyFromString(text)->GetFullKey(); }
    static Ref<ModelBase> Named(String name) { return NamedModelCollection::Create(std::move(name)); }
    static String Rows(const IIndexedModelCollection& list) {
        String names = "";
        for (int i = 0; i < list.Count(); ++i) names += list.Item(i)->Name();
        return names;
    }

    Ref<UIDataProvidingService> service = Make<UIDataProvidingService>();
};

TEST(UIDataKey, ParsesAndPrints) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.b[3].c", "a.b[3].c"}, {"*.Name", "Name"}, {"list[]", "list[0]"}, {"x[12]y", "x[12]"}, {"a..b", "a..b"}};
    for (const auto& [text, printed] : cases) EXPECT_EQ(UIDataKeyRoot::GetDataKeyFromString(text)->ToString(), printed);
    EXPECT_FALSE(UIDataKeyRoot::GetDataKeyFromString("*"));
    EXPECT_FALSE(UIDataKeyRoot::GetDataKeyFromString("a[99999999999]"));
    EXPECT_FALSE(UIDataKey::CreateDataKey("a[x]"));

    auto relative = *UIDataKeyRoot::GetDataKeyFromString("*.name");
    relative.SetRelativeKeyPrefix(UIDataKeyRoot::GetDataKeyFromString("p[4]"));
    EXPECT_TRUE(relative.UpdateSegmentIndex(1, 7));
    EXPECT_EQ(relative.ToString(), "p[7].name");
}

TEST_F(ModelsTest, ManyChangesInAFrameAreDeliveredOnce) {
    auto model = IntModel::Create("Level", 5);
    int immediate = 0, deferred = 0;
    model->PropertyChangedImmediate.Add([&](auto&) { ++immediate; });
    model->PropertyChanged.Add([&](auto&) { ++deferred; });
    for (int value : {5, 6, 7, 7}) model->Set(value);
    Deliver();
    Deliver();
    EXPECT_EQ(immediate, 2);
    EXPECT_EQ(deferred, 1);
}

TEST_F(ModelsTest, ADrainDeliversTheFirstModelThenTheRestFromTheBackAndLeavesNewChangesForTheNext) {
    std::vector<std::string> order;
    std::vector<Ref<IntModel>> models;
    for (const char* name : {"a", "b", "c", "d"}) {
        const auto model = models.emplace_back(IntModel::Create(name, 0));
        model->PropertyChanged.Add([&order, name](auto&) { order.push_back(name); });
    }
    models[1]->PropertyChanged.Add([&](auto&) { models[0]->Set(2); });
    for (const auto& model : models) model->Set(1);
    Deliver();
    EXPECT_THAT(order, ElementsAre("a", "d", "c", "b"));
    order.clear();
    Deliver();
    EXPECT_THAT(order, ElementsAre("a"));
}

TEST_F(ModelsTest, ValuesConvertByTheModelsKind) {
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
    held->Dispose();
    EXPECT_NE(IntModel::Create("b"), held);

    auto dropped = IntModel::Create("c");
    const int id = dropped->UniqueId();
    dropped->PropertyChangedImmediate.Add([](auto&) { ADD_FAILURE() << "a listener of its last life"; });
    std::exchange(dropped, nullptr)->Dispose();
    auto reused = IntModel::Create("d");
    EXPECT_EQ(reused->UniqueId(), id);
    EXPECT_FALSE(reused->IsDisposed());
    reused->Set(1);
}

TEST_F(ModelsTest, LookupsAndActionsFallThroughToOlderProviders) {
    auto older = AddProvider()->Add<BoolModel>("Thing");
    auto newer = AddProvider()->Add<StringModel>("Thing");
    EXPECT_EQ(service->TryGetModel("Thing"), newer);
    EXPECT_EQ(service->TryGetModel<BoolModel>("Thing"), older);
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
        seen.push_back(action.Key.Name + "." + action.Model->Name());
        return ActionResult::PassOn;
    });
    // Takes it from the name alone, which keeps its value.
    provider->HandleAction("Set", name, Action([&] { seen.push_back("name"); }));
    provider->HandleAction("Scrap", [&](const DataAction& action) {
        return action.Model == hull ? ActionResult::Handled : ActionResult::NotHandled;
    });

    EXPECT_TRUE(service->HandleDataAction(Key("Yard.Level"), "Set", {Value(5)}));
    EXPECT_EQ(level->AsInt(), 5);
    EXPECT_TRUE(service->HandleDataAction(Key("Yard.Name"), "Set", {String("Ceres")}));
    EXPECT_EQ(name->AsString(), "Vesta");
    EXPECT_TRUE(service->HandleDataAction(Key("Yard.Hull"), "Set", {String("Heavy")}));
    EXPECT_EQ(hull->AsString(), "Heavy");
    EXPECT_THAT(seen, ElementsAre("Yard.Level", "name"));

    EXPECT_TRUE(service->HandleDataAction(Key("Yard.Hull"), "Scrap"));
    EXPECT_FALSE(service->HandleDataAction(Key("Yard.Name"), "Scrap"));

    // Added again for the same model, a handler replaces the first.
    provider->HandleAction("Set", name, [](const DataAction&) { return ActionResult::NotHandled; });
    EXPECT_FALSE(service->HandleDataAction(Key("Yard.Name"), "Set", {String("Ceres")}));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(ModelsTest, AProxyFollowsItsReferentAndOutlivesItsDisposal) {
    auto proxy = AddProvider()->Add<ProxyOf<NamedModelCollection>>("Fleet");
    auto first = NamedModelCollection::Create("first"), second = NamedModelCollection::Create("second");
    second->Add<StringModel>("Name", "Second");
    proxy->Set(first);
    first->Dispose();
    EXPECT_TRUE(proxy->IsDisposed());
    EXPECT_EQ(first->ProxyCount(), 0);

    proxy->Set(second);
    RebindTriggers triggers;
    EXPECT_EQ(service->TryGetModel<StringModel>(Key("Fleet.Name"), &triggers)->AsString(), "Second");
    EXPECT_EQ(triggers.at(0), proxy);

    ProxyModel::Create("dropped", second);
    Deliver();
    EXPECT_EQ(second->ProxyCount(), 1);
}

TEST_F(ModelsTest, AListDisposesWhatLeftInALaterFrameAndSparesWhatStayed) {
    auto list = AddProvider()->Add<ListModelCollection>("List");
    auto gone = Named("a"), kept = Named("b");
    list->SetRange({gone, kept}, 100);
    list->SetRange({kept, Named("c")});
    service->Update();
    EXPECT_FALSE(gone->IsDisposed());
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
    list->Sync<IntModel>(std::vector{1, 2, 3}, &IntModel::SetValue);
    const auto first = list->Item(0);
    list->Sync<IntModel>(std::vector{7}, &IntModel::SetValue);
    EXPECT_THAT(list->GetIndexedModels(), ElementsAre(first));
    EXPECT_EQ(first->Cast<IntModel>()->Get(), 7);
}

TEST_F(ModelsTest, ATreeShowsTheRowsOfExpandedNodesInOrder) {
    auto tree = Make<TreeModelCollection>();
    tree->GetRoot()->Comparer = [](auto& left, auto& right) {
        return Compare(left->Model()->Name(), right->Model()->Name());
    };
    auto c = tree->GetRoot()->AddChild(Named("C"));
    c->AddChild(Named("d"))->AddChild(Named("e"));
    auto a = tree->GetRoot()->AddChild(Named("A"));
    a->SetIsExpanded(false);
    a->AddChild(Named("b"));
    EXPECT_EQ(Rows(*tree), "ACde");
    a->SetIsExpanded(true);
    c->SetIsExpanded(false);
    EXPECT_EQ(Rows(*tree), "AbC");
    c->SetIsExpanded(true);
    tree->GetRoot()->RemoveChild(0);
    EXPECT_EQ(Rows(*tree), "Cde");
    EXPECT_TRUE(a->Model()->IsDisposed());
}

TEST_F(ModelsTest, BoundsClampOnlyWhenTheValueChanges) {
    auto model = Make<SoftBoundedNumberModel>("n", int64_t{0}, int64_t{10'000'000'000}, 5);
    model->SetSoftMaxValue(3);
    EXPECT_EQ(model->AsInt(), 5);
    RaiseAction(model, "Set", {"7.9"});
    EXPECT_EQ(model->AsInt(), 3);
    model->SetSoftMaxValue(int64_t{20'000'000'001});
    Deliver();
    EXPECT_EQ(model->SoftMax->AsLong(), 10'000'000'000);
}

TEST_F(ModelsTest, TheSoftLimitsStandOnTheWholeRangeAsRatiosWhichHoldWhileTheRangeIsEmpty) {
    auto model = Make<SoftBoundedNumberModel>("n", 100.0f, 300.0f, 150.0f);
    const auto ratios = [&] {
        return std::pair(model->TryGetModel<FloatModel>("SoftMinRatio")->Get(),
                         model->TryGetModel<FloatModel>("SoftMaxRatio")->Get());
    };
    EXPECT_EQ(ratios(), std::pair(0.0f, 1.0f)) << "the soft limits start at the hard ones";
    struct Case {
        float SoftMin, SoftMax, MinRatio, MaxRatio;
    };
    for (const auto& c : {Case{150, 250, 0.25f, 0.75f}, Case{50, 400, 0.0f, 1.0f}, Case{200, 200, 0.5f, 0.5f}}) {
        model->SetSoftMinValue(c.SoftMin);
        model->SetSoftMaxValue(c.SoftMax);
        Deliver();
        EXPECT_FLOAT_EQ(ratios().first, c.MinRatio) << c.SoftMin;
        EXPECT_FLOAT_EQ(ratios().second, c.MaxRatio) << c.SoftMax;
    }
    model->SetRange(200.0f, 200.0f, 200.0f);
    Deliver();
    EXPECT_EQ(ratios(), std::pair(0.5f, 0.5f)) << "an empty range keeps the last ratios";
}

TEST_F(ModelsTest, AValueModelTakesItsOwnActionsAndLeavesTheRestToItsHandlers) {
    const auto level = IntModel::Create("Level", 4);
    EXPECT_TRUE(RaiseAction(level, "Set", {String("12")}));
    EXPECT_TRUE(RaiseAction(level, "Increment"));
    EXPECT_EQ(level->Get(), 13);
    EXPECT_FALSE(RaiseAction(level, "Set")) << "nothing to set it to";
    EXPECT_THROW(RaiseAction(level, "Set", {Value(Ref<Object>(level))}), InvalidCastError);
    int reset = 0;
    level->HandleAction("Reset", Action([&] { ++reset; }));
    EXPECT_TRUE(RaiseAction(level, "Reset"));
    EXPECT_EQ(reset, 1) << "a name that is not the model's own goes to its handlers";

    const auto shown = BoolModel::Create("Shown");
    EXPECT_TRUE(RaiseAction(shown, "Toggle"));
    EXPECT_TRUE(shown->AsBool());

    const auto amount = Make<BoundedNumberModel>("Amount", Value(0), Value(3), Value(3));
    EXPECT_TRUE(RaiseAction(amount, "Increment")) << "a step at the limit is taken";
    EXPECT_EQ(amount->AsInt(), 3);
    EXPECT_FALSE(RaiseAction(amount, "Set"));

    const auto rows = Make<ListModelCollection>("Rows");
    EXPECT_TRUE(RaiseAction(rows, "SetRange", {Value(2), Value(7), Value(1)}));
    ASSERT_EQ(rows->GetActivelyViewedRanges().size(), 1u);
    EXPECT_EQ(rows->GetActivelyViewedRanges()[0].IndexHigh, 7);
    EXPECT_TRUE(RaiseAction(rows, "SetRange", {Value(2)})) << "a malformed range is taken and changes nothing";
    EXPECT_TRUE(RaiseAction(rows, "ClearRange", {Value(1)}));
    EXPECT_TRUE(rows->GetActivelyViewedRanges().empty());

    const auto sorting = Make<SelectionListModel>("Sorting");
    int chosen = -1;
    sorting->SelectionChanged.Add([&](const Ref<SelectionListModel>&, int index) { chosen = index; });
    EXPECT_TRUE(RaiseAction(sorting, "Set", {Value(2)}));
    EXPECT_EQ(chosen, 2);
    EXPECT_FALSE(RaiseAction(sorting, "Set", {String("first")})) << "only a position chooses";
    for (const Ref<ModelBase>& model : std::vector<Ref<ModelBase>>{level, shown, amount, rows, sorting})
        model->Dispose();
}

// The chosen position is a plain number: a resize keeps it below the size but sets no lower limit, and the player's
// choice is told even when it repeats the one that was chosen.
TEST_F(ModelsTest, APickersChoiceIsAPlainPositionToldAtEveryChoice) {
    const auto hull = Make<SelectionListModel>("Hull");
    const auto list = hull->TryGetModel<ListModelCollection>("List");
    const auto selected = hull->TryGetModel<IntModel>("SelectedItem");
    ASSERT_TRUE(list && selected);
    EXPECT_EQ(hull->Count(), 0);
    EXPECT_EQ(hull->SelectedIndex(), 0);

    const auto option = [](int i) { return StringModel::Create("", fmt::format("Hull {}", i)); };
    const auto keep = [](const Ref<StringModel>&, int) {};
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
    EXPECT_TRUE(RaiseAction(hull, "Set", {Value(1)}));
    EXPECT_EQ(indexChanges, 0) << "the same position again";
    EXPECT_TRUE(RaiseAction(hull, "Set", {Value(7)})) << "outside the options";
    EXPECT_EQ(indexChanges, 1);
    for (const Value& other : {Value(String("2")), Value(int64_t(2)), Value()})
        EXPECT_FALSE(RaiseAction(hull, "Set", {other}));
    EXPECT_FALSE(RaiseAction(hull, "Set"));
    EXPECT_EQ(chosen, (std::vector<int>{1, 7}));
    EXPECT_EQ(ownChanges, 0) << "a choice is told on the position, not on the picker";

    hull->SetSelectedIndex(7);
    EXPECT_EQ(ownChanges, 1) << "the picker reports a write even of the same position";
    EXPECT_EQ(indexChanges, 1);
    EXPECT_EQ(chosen.size(), 2u) << "a write is no choice";

    list->SetFirstItemDataIndex(20);
    hull->Clear();
    EXPECT_EQ(hull->Count(), 0);
    EXPECT_EQ(hull->SelectedIndex(), 0);
    EXPECT_EQ(list->FirstItemDataIndex(), 20);
    EXPECT_EQ(ownChanges, 1);
    hull->Dispose();
}

TEST_F(ModelsTest, ConsumedModelsExpireAreBuriedAndComeBack) {
    auto queue = Make<ConsumableModelCollection>("Toasts", true, 1);
    auto first = Named(""), second = Named(""), late = Named("");
    queue->AddRange({first, second});
    queue->Add(late, 1);
    StepSeconds(1.1);
    EXPECT_EQ(queue->QueuedModelCount(), 2);
    while (auto model = queue->BeginConsumingNextModel())
        EXPECT_TRUE(queue->HandleDataAction(Key(model->Name()), "Consume"));
    Deliver();
    EXPECT_TRUE(first->IsDisposed() && late->IsDisposed());
    EXPECT_EQ(queue->ResurrectLatestModelFromGraveyard(), second);
    EXPECT_EQ(second->Name(), "2");
}

// What leaves the queue on its own is told as it goes: an expired toast once its time has passed (not at the very
// moment), one pushed out of the graveyard before the one that pushed it is told finished, and one finished with no
// graveyard to go to after it is told finished; an owned model is disposed only at the frame's delivery.
TEST_F(ModelsTest, ConsumedModelsAreToldLeavingInTheirOrder) {
    using Names = std::vector<std::pair<Ref<ModelBase>, std::string>>;
    std::vector<std::string> told;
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
    toasts->Add(a);
    toasts->Add(b, 3);
    StepFrames(12, 0.25);
    EXPECT_EQ(toasts->QueuedModelCount(), 2) << "at its expiry time a toast is still queued";
    StepFrames(1, 0.25);
    EXPECT_EQ(toasts->QueuedModelCount(), 1);
    EXPECT_EQ(toasts->TryGetModel<IntModel>("Count")->Get(), 1);
    EXPECT_THAT(told, ElementsAre("timed out b", "removed b"));
    told.clear();
    EXPECT_EQ(toasts->BeginConsumingNextModel(), a);
    EXPECT_TRUE(toasts->FinishConsumingModel("0"));
    EXPECT_THAT(told, ElementsAre("ended a", "removed a")) << "no graveyard";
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
    const auto queue = Make<ConsumableModelCollection>("Chat", false, 3);
    const auto buried = Named(""), shown = Named(""), next = Named(""), waiting = Named("");
    queue->AddRange({shown, next, waiting});
    queue->AddToGraveyard(buried);
    EXPECT_EQ(queue->BeginConsumingNextModel(), shown);
    EXPECT_EQ(queue->BeginConsumingNextModel(), next);
    EXPECT_TRUE(queue->HandleDataAction(Key("1"), "Consume"));
    EXPECT_FALSE(queue->HandleDataAction(Key("1"), "Consume")) << "finished: no model of that number";
    EXPECT_FALSE(queue->HandleDataAction(Key("Count"), "Consume"));
    EXPECT_FALSE(queue->HandleDataAction(Key("0"), "Toggle"));
    EXPECT_EQ(queue->ResurrectLatestModelFromGraveyard(), next);
    EXPECT_EQ(next->Name(), "2");

    EXPECT_EQ(queue->ExtractAllModels(), (ModelList{waiting, shown, next, buried}));
    EXPECT_EQ(queue->GetAllModels(false), ModelList{queue->TryGetModel<IntModel>("Count")});
    EXPECT_EQ(queue->QueuedModelCount(), 0);
    EXPECT_EQ(queue->GraveyardModelCount(), 0);

    queue->AddRange({shown, next, waiting});
    for (int i = 0; i < 3; ++i) queue->BeginConsumingNextModel();
    queue->ClearAllModels(true);
    EXPECT_EQ(queue->GetAllModels(false).size(), 1u);
    Deliver();
    EXPECT_TRUE(shown->IsDisposed() && next->IsDisposed() && waiting->IsDisposed()) << "forced";
    EXPECT_FALSE(buried->IsDisposed());
    queue->Dispose();
}

TEST_F(ModelsTest, AnActionSpinsWhileItsRequestRuns) {
    auto registry = Make<UIActionRegistry>();
    registry->AddActionListener("Buy", [](auto, auto&) { throw Error("must not stop the others"); });
    Action answer;
    auto manager = Make<AsyncActionContextManager>(
        registry, "Buy", [&](auto& started) { answer = started->Completion(); },
        [](bool isWaiting) { return isWaiting ? ActionContextValue::Spinning : ActionContextValue::Valid; });
    std::vector<ActionContextValue> shown;
    auto button = Make<ActionDispatcher>(registry, "Buy", [&](auto& context) { shown.push_back(context->Context()); });
    button->FetchContext();
    button->TriggerAction();
    registry->Update();
    answer();
    registry->Update();
    EXPECT_THAT(shown, ElementsAre(ActionContextValue::Valid, ActionContextValue::Spinning, ActionContextValue::Valid));
}

}  // namespace
}  // namespace Brask
