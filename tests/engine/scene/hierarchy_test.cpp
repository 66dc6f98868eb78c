/*
 * Checks how scene objects are searched, parented, copied, loaded from documents and replaced by
 * later loads. The transform tests work out world poses by hand and compare them after the tree
 * changes, so the expected positions depend on the earlier moves in the same test. The copy and
 * document tests read the probe journal, which is emptied by reading it, so the order of those
 * reads matters. The two loading tests step frames by hand, because a load that was started takes
 * effect only as frames run.
 */
#include "engine/scene/probe.h"
#include "support/vector_matchers.h"

namespace Brask::Engine {
namespace {

using HierarchyTest = ProbeFixture;

TEST_F(HierarchyTest, FindSeesActiveObjectsAndLookupsSeeWhatIsAsked) {
    class IMarker : public virtual Object {};
    class Marked : public Component, public IMarker {};
    // The tree gets two children named hud, each with a bar, and the first hud is inactive. A
    // search by name alone can therefore meet the wrong one, and each expectation below tells
    // which of the two it must return.
    const auto root = SceneObject::Create("root");
    const auto hidden = SceneObject::Create("hud", root);
    const auto hiddenBar = SceneObject::Create("bar", hidden);
    hidden->SetActive(false);
    const auto marked = hidden->AddComponent<Marked>();
    const auto bar = SceneObject::Create("bar", SceneObject::Create("hud", root));

    EXPECT_EQ(SceneObject::Find("hud/bar"), bar);
    EXPECT_EQ(SceneObject::Find("/root/hud/bar"), bar);
    // A leading slash ties the path to a root object. No root is named hud, so this fails although
    // the same path without the slash succeeds.
    EXPECT_FALSE(SceneObject::Find("/hud/bar"));
    EXPECT_EQ(root->FindChild("hud"), hidden);
    // Searching upwards finds the component on an inactive parent, while the two searches below
    // skip it unless inactive objects are asked for.
    EXPECT_EQ(hiddenBar->GetComponentInParent<IMarker>(), marked);
    EXPECT_FALSE(root->GetComponentInChildren<IMarker>());
    EXPECT_FALSE(Scenes::FindComponent<IMarker>());
    EXPECT_EQ(root->GetComponentInChildren<IMarker>(Include::Inactive), marked);

    hidden->SetAsLastSibling();
    EXPECT_EQ(hidden->SiblingIndex(), 1);
    // The new parent is a grandchild of root, so accepting it would close the tree into a loop.
    EXPECT_THROW(root->SetParent(bar), InvalidOperationError);
}

TEST_F(HierarchyTest, ReparentingKeepsTheChosenPoseAndJoinsTheParentsScene) {
    const auto other = Scenes::Create("other");
    const auto parent = SceneObject::Create("parent")->GetTransform();
    parent->GetSceneObject()->MoveToScene(other);
    parent->SetPosition({10, 0, 0});
    parent->SetEulerAngles({0, 90, 0});
    parent->SetLocalScale(Vector3(2));

    // The child is 2 units along world x from the parent. Undoing the parent's turn of 90 degrees
    // makes that local z, and undoing its scale of 2 leaves 1, hence (0, 0, 1). A child that stays
    // unturned in the world needs -90 degrees locally, read back as 270.
    const auto child = SceneObject::Create("child")->GetTransform();
    child->SetPosition({12, 0, 0});
    child->SetParent(parent);
    EXPECT_THAT(child->LocalPosition(), IsAt(0, 0, 1));
    EXPECT_THAT(child->LocalEulerAngles(), IsAt(0, 270, 0));
    EXPECT_THAT(child->WorldScale(), IsAt(1, 1, 1));
    EXPECT_EQ(child->GetSceneObject()->GetScene(), other);

    // The flag is cleared first so that the parent's move alone can set it again. The child's
    // local (0, 0, 1) is doubled and turned onto x, which puts it at (0, 5, 0) + (2, 0, 0).
    child->SetHasChanged(false);
    parent->SetPosition({0, 5, 0});
    EXPECT_TRUE(child->HasChanged());
    EXPECT_THAT(child->Position(), IsAt(2, 5, 0));
    // Keeping the local pose turns the old local values into world values. The child also stays in
    // the scene it had joined, where it now counts as the second root.
    child->SetParent(nullptr, Keep::Local);
    EXPECT_THAT(child->Position(), IsAt(0, 0, 1));
    EXPECT_EQ(other->Roots().size(), 2);
}

TEST_F(HierarchyTest, ATransformSubclassTakesThePlaceAndPoseOfThePlainOne) {
    class Special : public Transform {};
    const auto object = SceneObject::Create("a");
    const auto child = SceneObject::Create("b", object);
    // This reference is taken before the replacement to show that it tests false afterwards, while
    // the pose and the child have passed to the new transform.
    const Ref<Transform> plain = object->GetTransform();
    plain->SetLocalPosition({1, 2, 3});
    const auto special = object->AddComponent<Special>();
    EXPECT_FALSE(plain);
    EXPECT_THAT(object->Components(), testing::ElementsAre(special));
    EXPECT_THAT(child->GetTransform()->Position(), IsAt(1, 2, 3));
    EXPECT_TRUE(Instantiate(object)->GetTransform().Is<Special>());
}

TEST_F(HierarchyTest, PosesFollowAncestorsThroughMovesReparentingReplacedTransformsAndDestruction) {
    class Special : public Transform {};
    const auto root = SceneObject::Create("root");
    const auto a = SceneObject::Create("a", root);  // all at their parents' origins, but c
    const auto b = SceneObject::Create("b", a);
    const auto c = SceneObject::Create("c", b);
    c->GetTransform()->SetLocalPosition({0, 0, 2});
    root->GetTransform()->SetLocalPosition({5, 0, 0});
    root->GetTransform()->SetLocalScale(Vector3(2));
    EXPECT_THAT(b->GetTransform()->Position(), IsAt(5, 0, 0));
    // The root's scale doubles c's local offset: 2 along z becomes 4, added to the root's x of 5.
    EXPECT_THAT(c->GetTransform()->Position(), IsAt(5, 0, 4));
    // Only the root is moved between the two reads, so a changed number on b shows that a move
    // reaches descendants whose own local values stayed the same.
    const uint64_t version = b->GetTransform()->WorldVersion();
    root->GetTransform()->SetLocalPosition({6, 0, 0});
    EXPECT_NE(b->GetTransform()->WorldVersion(), version);
    EXPECT_THAT(c->GetTransform()->Position(), IsAt(6, 0, 4));

    a->GetTransform()->SetLocalPosition({0, 1, 0});
    EXPECT_THAT(b->GetTransform()->Position(), IsAt(6, 2, 0));
    // The poses were already read through the old transform. Moving the root afterwards shows that
    // b and c now follow the new one: x comes from the root, y is 1 doubled, z is 2 doubled.
    a->AddComponent<Special>();  // takes the place of a's transform among the others
    root->GetTransform()->SetLocalPosition({7, 0, 0});
    EXPECT_THAT(c->GetTransform()->Position(), IsAt(7, 2, 4));

    // Once detached, b must take over what it used to inherit, so its local scale becomes 2. The
    // root's move to the origin then leaves b and c where they were.
    b->GetTransform()->SetParent(nullptr, Keep::World);
    root->GetTransform()->SetLocalPosition({0, 0, 0});
    EXPECT_THAT(b->GetTransform()->Position(), IsAt(7, 2, 0));
    EXPECT_THAT(b->GetTransform()->LocalScale(), IsAt(2, 2, 2));
    EXPECT_THAT(c->GetTransform()->Position(), IsAt(7, 2, 4));

    // With b and c below it again, a is destroyed with its whole subtree. The root's next move
    // must then work without its former descendants.
    b->SetParent(a, Keep::Local);
    DestroyNow(a);
    root->GetTransform()->SetLocalPosition({1, 0, 0});
    EXPECT_THAT(root->GetTransform()->Position(), IsAt(1, 0, 0));
    EXPECT_EQ(root->ChildCount(), 0);
}

TEST_F(HierarchyTest, ACopyPointsAtItsOwnCopiesBeforeItWakes) {
    const auto outside = MakeProbe("outside");
    const auto a = MakeProbe("a");
    const auto b = MakeProbe("b", a);
    a->Other = b;
    a->Objects = {b->GetSceneObject(), outside->GetSceneObject()};
    a->Number = 7;
    b->Other = a;
    b->SetEnabled(false);
    a->GetTransform()->SetLocalPosition({1, 0, 0});
    outside->GetTransform()->SetLocalPosition({0, 5, 0});
    // A copy of an inactive object is inactive too, which holds back its hooks until the test
    // activates it. The journal is read next to drop what disabling has noted.
    a->GetSceneObject()->SetActive(false);
    Probe::Journal();

    const Ref<Probe> copy = Instantiate(a, outside->GetSceneObject());
    EXPECT_EQ(Probe::Journal(), "");
    copy->GetSceneObject()->SetActive(true);
    // The copied b wakes but isn't enabled, because its source was disabled. The suffix goes to
    // the copied root alone, so the child is still called b.
    EXPECT_EQ(Probe::Journal(), "a(Clone).wake a(Clone).enable b.wake");
    const auto copiedChild = copy->GetSceneObject()->GetChild(0);
    EXPECT_EQ(copy->Number, 7);
    // References to objects inside the copied tree now lead to their copies, including the one
    // from b back to a. The reference to the outside object stays as it was.
    EXPECT_EQ(copy->Other->GetSceneObject(), copiedChild);
    EXPECT_EQ(copy->Other->Other, copy);
    EXPECT_THAT(copy->Objects, testing::ElementsAre(copiedChild, outside->GetSceneObject()));
    // By default the local pose is kept, so the copy's (1, 0, 0) is added to the new parent's (0,
    // 5, 0). With Keep::World below, b stays at (1, 0, 0) despite that parent.
    EXPECT_THAT(copy->GetTransform()->Position(), IsAt(1, 5, 0));

    EXPECT_THAT(Instantiate(b, outside->GetSceneObject(), Keep::World)->GetTransform()->Position(), IsAt(1, 0, 0));
    EXPECT_THAT(Instantiate(b, {4, 4, 4}, IdentityRotation)->GetTransform()->Position(), IsAt(4, 4, 4));
}

/// Knows one template.
class OneTemplate final : public IAssetResolver {
public:
    // Builds a new template on each call for row and returns null for other names. Its probe
    // refers to itself, both strongly and weakly, so a template's own references are part of what
    // the unused template count is tested with.
    Ref<Object> ResolveAsset(std::string_view name, const ReferenceType&) override {
        if (name != "row") return nullptr;
        return LoadTemplate(SceneDocument::Parse("row", R"({"objects": [{"name": "row", "id": "row", "components": [
            {"type": "Probe", "fields": {"Other": "@row", "Weak": "@row"}}]}]})"));
    }
};

// The first root refers to the second before that one is described, so references can't be
// resolved in reading order. "@b" fills a Probe field and "@b/c" an object field, while "row"
// without the sign goes to the asset resolver.
constexpr const char* TwoRoots = R"({"objects": [
    {"name": "a", "layer": 5, "components": [
        {"type": "Probe", "fields": {"Other": "@b", "Objects": ["@b/c"]}},
        {"type": "Transform", "fields": {"LocalPosition": [1, 2, 3]}}]},
    {"name": "b", "id": "b", "components": [{"type": "Probe", "enabled": false, "fields": {"Other": "row"}}],
     "children": [{"name": "c", "active": false}]}]})";

TEST_F(HierarchyTest, ADocumentResolvesItsReferencesAndTemplatesStayAsleep) {
    const auto scene = LoadScene(TwoRoots, Make<OneTemplate>());
    EXPECT_EQ(Probe::Journal(), "a.wake a.enable b.wake");
    const auto a = scene->Roots()[0]->GetComponent<Probe>();
    EXPECT_THAT(a->GetTransform()->Position(), IsAt(1, 2, 3));
    EXPECT_EQ(a->Objects.at(0)->Path(), "/b/c");
    EXPECT_TRUE(a->Other->Other->GetSceneObject()->IsTemplate());

    // Copying the template wakes the copy, although the template itself stayed silent during the
    // load.
    Instantiate(a->Other->Other);
    EXPECT_EQ(Probe::Journal(), "row(Clone).wake row(Clone).enable");
    // b's probe still refers to the template here. Once that reference is cleared, the template
    // counts as unused even though its probe points at itself.
    EXPECT_EQ(DestroyUnusedTemplates(), 0);
    a->Other->Other = nullptr;
    EXPECT_EQ(DestroyUnusedTemplates(), 1);
}

TEST_F(HierarchyTest, AMalformedDocumentNamesThePlaceAndChangesNothing) {
    const auto kept = SceneObject::Create("kept");
    // Pairs of a text to splice into object b and a part of the message it must cause. The id "a"
    // is taken because the enclosing object already uses it, and "@a" exists but carries no Probe.
    const std::pair<const char*, const char*> cases[] = {
        {R"("components": [{"type": "Probe", "fields": {"Number": "x"}}])", "Number"},
        {R"("components": [{"type": "Probe", "fields": {"Nonsense": 1}}])", "Nonsense"},
        {R"("components": [{"type": "Probe", "fields": {"Other": "@nobody"}}])", "Other"},
        {R"("components": [{"type": "Probe", "fields": {"Other": "@a"}}])", "is no Probe"},
        {R"("components": [{"type": "Probe", "fields": {"Other": {"Number": 1}}}])", "Other"},
        {R"("components": [{"type": "Unheard"}])", "Unheard"},
        {R"("components": [{"type": "Transform"}, {"type": "Transform"}])", "one transform"},
        {R"("layer": 32)", "layer"},
        {R"("id": "a")", "taken"},
        {R"("children": 4)", "children"},
    };
    for (const auto& [body, expected] : cases) {
        const auto text =
            String(R"({"objects": [{"name": "a", "id": "a", "children": [{"name": "b", )") + body + "}]}]}";
        // Single mode makes the check strict: had a broken document been activated, the kept
        // object would have been replaced. Reading the journal at the end shows that no probe woke
        // either.
        const auto load = Scenes::LoadAsync(SceneDocument::Parse("Broken", text), LoadSceneMode::Single);
        StepFrames();
        EXPECT_THAT(load->ErrorMessage().Str(),
                    AllOf(testing::StartsWith("Broken: /a/b"), testing::HasSubstr(expected)));
    }
    EXPECT_THAT(Scenes::AllRoots(), testing::ElementsAre(kept));
    EXPECT_EQ(Probe::Journal(), "");
}

TEST_F(HierarchyTest, LoadsFollowPriorityWaitForActivationAndSpareKeptObjects) {
    const auto load = [](const char* name, LoadSceneMode mode) {
        return Scenes::LoadAsync(SceneDocument::Parse(name, TwoRoots, Make<OneTemplate>()), mode);
    };
    const auto kept = SceneObject::Create("kept");
    kept->KeepAcrossSceneLoads();
    std::vector<String> order;
    Scenes::SceneLoaded().Add([&](const Ref<Scene>& scene, LoadSceneMode) { order.push_back(scene->Name()); });

    // The held load is requested first and would replace the other scenes, yet it must not block
    // the two after it while its activation is forbidden.
    const auto held = load("held", LoadSceneMode::Single);
    held->AllowActivation = false;
    const auto low = load("low", LoadSceneMode::Additive);
    // The priority is set after the request and still counts, since loading goes on in later
    // frames. That puts high before low although it was requested last.
    load("high", LoadSceneMode::Additive)->Priority = 1;
    StepFrames(3);
    EXPECT_THAT(order, testing::ElementsAre("high", "low"));
    EXPECT_FALSE(held->IsDone());

    // Taken from a scene that is about to be replaced. It must test false after the held load is
    // activated, while the object marked to be kept survives.
    const auto replaced = low->GetScene()->Roots()[0];
    held->AllowActivation = true;
    StepFrames();
    EXPECT_THAT(Scenes::Loaded(), testing::ElementsAre(held->GetScene()));
    EXPECT_EQ(Scenes::Active(), held->GetScene());
    EXPECT_FALSE(replaced);
    EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace Brask::Engine
