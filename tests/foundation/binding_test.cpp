/*
 * Checks how binding keys are read and written, which models a container reports, which actions a
 * tree accepts and when a growing number counts as true. Containers are built by hand, and the
 * list tests compare model names in order through NamesOf, so both membership and sequence are
 * pinned. Expected lists are exact: an extra, missing or reordered model fails the test.
 */
#include <gmock/gmock.h>

#include "core/json.h"
#include "foundation/binding/models/named_model_collection.h"
#include "foundation/binding/models/primitive_models.h"
#include "foundation/binding/models/proxy_model.h"
#include "foundation/binding/models/timer_models.h"
#include "foundation/binding/models/tree_model_collection.h"
#include "foundation/binding/ui_data_provider.h"
#include "foundation/service_context.h"
#include "foundation/time/time_provider.h"
#include "support/raise_action.h"

namespace Brask {
namespace {

using testing::ElementsAre;

std::vector<String> NamesOf(const ModelList& models) {
    std::vector<String> names;
    for (const auto& model : models) names.push_back(model->Name());
    return names;
}

Ref<ModelBase> Named(String name) {
    return NamedModelCollection::Create(std::move(name));
}

TEST(UIDataKeyTest, EndsAtItsLastPartKnowsItsIndexedOnesAndIsWrittenAsItIsRead) {
    const auto key = *UIDataKeyRoot::GetDataKeyFromString("a.b[3].c");
    EXPECT_EQ(UIDataKey::GetEndKey(key.GetFullKey()).Name, "c");
    EXPECT_TRUE(key.HasIndexedSegments());
    EXPECT_FALSE(UIDataKeyRoot::GetDataKeyFromString("a.b.c")->HasIndexedSegments());
    auto relative = *UIDataKeyRoot::GetDataKeyFromString("*.name");
    EXPECT_FALSE(relative.HasIndexedSegments());
    // The relative key has no index of its own, so the answer changes from false to true purely
    // through the prefix p[4]. A result worked out once at parsing and then kept would fail here.
    relative.SetRelativeKeyPrefix(UIDataKeyRoot::GetDataKeyFromString("p[4]"));
    EXPECT_TRUE(relative.HasIndexedSegments()) << "the container's prefix counts";

    for (const char* text : {"a.b[3].c", "*", "*.name", ""}) {
        const auto read = FromJson<UIDataKeyRoot>(Json(text));
        EXPECT_EQ(ToJson(read), Json(text)) << text;
    }
}

// A proxy, a tree and the providing service each answer with the models that they stand for.
TEST(ModelListsTest, AllModelsAreThoseOfWhatAModelStandsFor) {
    const auto proxy = ProxyModel::Create("Proxy");
    proxy->AddModel(Named("own"));
    EXPECT_THAT(NamesOf(proxy->GetAllModels(false)), ElementsAre("own")) << "without a referent, its own";
    const auto referent = Named("referent");
    referent->AddModel(Named("inside"));
    proxy->ChangeReferencedModel(referent);
    // Once a referent is set, the proxy reports what the referent contains. Neither the proxy's
    // own model nor the referent itself appears in the list.
    EXPECT_THAT(NamesOf(proxy->GetAllModels(false)), ElementsAre("inside"));

    const auto tree = Make<TreeModelCollection>();
    // AddChild returns the node it added, so the chained call puts b under A and not under the
    // root. The expected A, b, C is therefore depth first: a child comes before its parent's next
    // sibling.
    tree->GetRoot()->AddChild(Named("A"))->AddChild(Named("b"));
    tree->GetRoot()->AddChild(Named("C"));
    EXPECT_THAT(NamesOf(tree->GetAllModels(false)), ElementsAre("A", "b", "C")) << "its rows";

    const auto service = Make<UIDataProvidingService>();
    for (const char* name : {"first", "second"}) {
        const auto provider = Make<UIDataProviderBase>();
        provider->AddModel(Named(name));
        service->AddDataProvider(provider);
    }
    // A provider without models contributes nothing to the service's list, not even a gap.
    service->AddDataProvider(Make<UIDataProviderBase>());
    EXPECT_THAT(NamesOf(service->GetAllModels(false)), ElementsAre("first", "second")) << "oldest first";
}

// A list view tells the tree that it shows what it shows as it tells a list.
TEST(ModelListsTest, ATreeTakesTheViewsRangesAsItsRowsListDoes) {
    const auto tree = Make<TreeModelCollection>("Tree");
    tree->GetRoot()->AddChild(Named("A"));
    EXPECT_TRUE(RaiseAction(tree, "SetRange", {0, 1, 7}));
    EXPECT_TRUE(RaiseAction(tree, "ClearRange", {7}));
    EXPECT_FALSE(RaiseAction(tree, "Unknown"));
}

// Read as a truth, a growing number is true whenever it is not zero, also while it rounds to zero.
TEST(ModelListsTest, AGrowingNumberIsTrueUnlessItIsZero) {
    const auto services = Make<ServiceContext>();
    services->RegisterServiceProvider<ITimeProvider>(Make<LocalTimeProvider>());
    // The value 0.4 would round to 0 and -2 is negative, so the truth test must look at the
    // unrounded number and compare it with zero, not ask whether it is positive.
    for (const auto& [value, expected] : std::vector<std::pair<float, bool>>{{0, false}, {0.4f, true}, {-2, true}}) {
        const auto number = Make<LinearGrowthNumberModel>("Score", 0, value, 0.0f, *services);
        EXPECT_EQ(number->AsBool(), expected) << value;
    }
}

}  // namespace
}  // namespace Brask
