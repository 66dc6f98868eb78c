/*
 * Drives an entity manager through creation, modification, removal and destruction and compares
 * the exact sequence of hooks that processors and listeners receive. Test processors and listeners
 * write each call into a shared Journal, which can also run a reaction from inside a hook, so
 * re-entrant changes are tested at a chosen moment. Some calls, such as the init hook on creation,
 * arrive at once, while modifications and queued destructions wait for Update. That is why tests
 * empty the journal between steps. Later tests cover component ownership, ids, reference lists and
 * the id-ordered entity list.
 */
#include "foundation/entity/entity_manager.h"

#include <gmock/gmock.h>

#include <map>
#include <thread>

#include "core/json.h"
#include "foundation/entity/entity_utilities.h"
#include "foundation/entity/framework_data.h"
#include "support/log_capture.h"

namespace Brask {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Calls = std::vector<std::string>;
using EntityRef = Ref<RuntimeEntity>;

// Points is there to tell one component from another: tests read it to see whether an entity holds
// the old object, a new one, or the old one written over.
struct Hull : InstanceData<Hull> {
    explicit Hull(int points = 0) : Points(points) {}
    int Points;
};
struct Cargo : InstanceData<Cargo> {};
struct Blueprint : DefinitionData<Blueprint> {};
/// Components of as many classes as a test needs; each reads ten times its number unless told otherwise.
struct IPart : virtual Object {
    virtual int Value() const = 0;
};
// Each N is a class of its own and so a separate component type. The shared IPart base lets a test
// read the values without naming every class.
template <int N>
struct Part : InstanceData<Part<N>>, IPart {
    explicit Part(int value = 10 * N) : Stored(value) {}
    int Value() const override { return Stored; }
    int Stored;
};

/// Writes down each call as "who.hook entity", and then runs what a test attached to that text.
struct Journal : Object {
    // The entry is written before the reaction runs, so whatever the reaction causes is listed
    // after the call that caused it. The reaction is copied and removed first: it runs once, and a
    // reaction that triggers the same call again cannot loop. A call without a reaction gets an
    // empty Action, and running that does nothing.
    void Note(const std::string& who, const char* hook, const EntityRef& entity) {
        const std::string call = fmt::format("{}.{} {}", who, hook, entity->UniqueId().Id());
        Entries.push_back(call);
        const Action reaction = Reactions.GetOrDefault(call);
        Reactions.Remove(call);
        reaction();
    }
    // Hands over the entries and leaves an empty list, so the next expectation sees only what came
    // afterwards.
    Calls Take() { return std::exchange(Entries, {}); }

    Calls Entries;
    Map<String, Action> Reactions;
};

/// Holds the entities that have a hull, and notes each hook.
class NotingProcessor : public DataProcessor {
public:
    NotingProcessor(IServiceContext& services, std::string name, Ref<Journal> journal)
        : DataProcessor(services), m_name(std::move(name)), m_journal(std::move(journal)) {}

protected:
    bool OnIsInterestedIn(const EntityRef& entity) override { return entity->ContainsData<Hull>(); }
    void OnInitialize(const EntityRef& entity) override { m_journal->Note(m_name, "init", entity); }
    void OnPostInitialize(const EntityRef& entity) override { m_journal->Note(m_name, "post", entity); }
    void OnUpdate(const EntityRef& entity) override { m_journal->Note(m_name, "update", entity); }
    void OnDataModified(const EntityRef& entity) override { m_journal->Note(m_name, "modified", entity); }
    void OnEntityRemoved(const EntityRef& entity) override { m_journal->Note(m_name, "removed", entity); }
    void OnEntityDestroyed(const EntityRef& entity) override { m_journal->Note(m_name, "destroyed", entity); }

    std::string m_name;
    Ref<Journal> m_journal;
};

// The role interface is what makes the manager report modifications. NotingProcessor supplies the
// hook, and this struct only adds the role.
struct HullProcessor : NotingProcessor, IDataModifiedProcessor {
    using NotingProcessor::NotingProcessor;
};

struct UpdatedProcessor : HullProcessor, IUpdatedProcessor {
    using HullProcessor::HullProcessor;
};

/// Holds the entities that carry cargo, and hears of nothing but their coming and going.
struct CargoProcessor : NotingProcessor {
    using NotingProcessor::NotingProcessor;
    bool OnIsInterestedIn(const EntityRef& entity) override { return entity->ContainsData<Cargo>(); }
};
struct ModifiedCargoProcessor : CargoProcessor, IDataModifiedProcessor {
    using CargoProcessor::CargoProcessor;
};

struct Listener : IEntityListener {
    Listener(std::string name, Ref<Journal> journal) : Name(std::move(name)), Notes(std::move(journal)) {}
    void WatchedEntityDestroyed(const EntityRef& entity) override { Notes->Note(Name, "destroyed", entity); }
    void WatchedEntityModified(const EntityRef& entity) override { Notes->Note(Name, "modified", entity); }

    std::string Name;
    Ref<Journal> Notes;
};

class EntityManagerTest : public testing::Test {
protected:
    // Initialising comes before adding because the manager refuses a processor that is not
    // initialised. Adding also hands the processor the matching entities that already exist, so
    // init calls may be in the journal when this returns.
    template <class T = HullProcessor>
    Ref<T> AddProcessor(const char* name) {
        auto processor = Make<T>(*services, name, journal);
        processor->Initialize();
        manager->AddProcessor(processor);
        return processor;
    }
    Ref<Listener> Watch(const char* name, const char* id) {
        auto listener = Make<Listener>(name, journal);
        manager->WatchEntity(EntityId(id), listener);
        return listener;
    }
    EntityRef Create(const char* id) { return manager->CreateEntity(EntityId(id), nullptr, {Make<Hull>()}); }
    void Once(const char* call, Action reaction) { journal->Reactions.Add(call, std::move(reaction)); }
    // Returns whatever was heard since the last Take, including calls made before this update,
    // such as the init hooks of a Create.
    Calls Update() {
        manager->Update();
        return journal->Take();
    }

    Ref<ServiceContext> services = Make<ServiceContext>();
    Ref<EntityManager> manager = Make<EntityManager>();
    Ref<Journal> journal = Make<Journal>();
};

TEST_F(EntityManagerTest, HooksComeInOrderThroughModifyLoseInterestAndDestroy) {
    AddProcessor("A");
    AddProcessor("B");
    const auto listener = Watch("L", "x");
    // An update with no entities lets the new processors settle. A freshly added processor gets a
    // post-initialisation round of its own, which would otherwise mix with that of x.
    Update();

    const auto x = Create("x");
    EXPECT_THAT(journal->Take(), ElementsAre("A.init x", "B.init x"));
    // Creation counts as a modification. Post-initialisation reaches both processors before the
    // first modified call, and listeners come after processors.
    EXPECT_THAT(Update(), ElementsAre("A.post x", "B.post x", "A.modified x", "B.modified x", "L.modified x"));

    // Two modifications before an update are reported as one, and nothing is heard until Update
    // runs.
    x->Modify<Hull>();
    x->Modify<Hull>();
    EXPECT_THAT(journal->Take(), IsEmpty());
    EXPECT_THAT(Update(), ElementsAre("A.modified x", "B.modified x", "L.modified x"));

    x->RemoveData<Hull>();
    // Without its hull x no longer interests the processors, which is a removal and not a
    // destruction. The listener watches the entity itself, so for it this is a plain modification.
    EXPECT_THAT(Update(), ElementsAre("A.removed x", "B.removed x", "L.modified x"));

    x->AddData<Hull>();
    manager->QueueDestroy(x);
    // The pending change is delivered in full before the destruction, although both were waiting
    // at the same time. In the destruction the listener comes first, and each processor gets
    // removed and then destroyed before the next processor is told. No post call comes for x,
    // since it is not a new entity.
    EXPECT_THAT(Update(), ElementsAre("A.init x", "B.init x", "A.modified x", "B.modified x", "L.modified x",
                                      "L.destroyed x", "A.removed x", "A.destroyed x", "B.removed x", "B.destroyed x"));
    EXPECT_FALSE(RuntimeEntityRef(x).Value(*manager));
    // The variable keeps the destroyed object alive, but a change to it is no longer reported to
    // anybody.
    x->Modify<Hull>();
    EXPECT_THAT(Update(), IsEmpty());
}

TEST_F(EntityManagerTest, CreatingInsideAHookCostsNobodyTheirCall) {
    AddProcessor("A");
    AddProcessor("B");
    Update();
    Once("A.init x", [&] { Create("y"); });
    const auto x = Create("x");
    // The nested Create runs to its end inside A's hook, so y reaches both processors before B has
    // heard of x. B must still get x afterwards.
    EXPECT_THAT(journal->Take(), ElementsAre("A.init x", "A.init y", "B.init y", "B.init x"));
    Update();

    Once("A.removed x", [&] { Create("z"); });
    manager->QueueDestroy(x);
    // The entity z is created in the middle of a destruction. Its init calls come at once, while
    // its post and modified calls follow in the same Update, after x is finished with both
    // processors.
    EXPECT_THAT(Update(), ElementsAre("A.removed x", "A.init z", "B.init z", "A.destroyed x", "B.removed x",
                                      "B.destroyed x", "A.post z", "B.post z", "A.modified z", "B.modified z"));
}

TEST_F(EntityManagerTest, RemovingInsideAHookSkipsNobodyElse) {
    AddProcessor("A");
    AddProcessor("B");
    const auto first = Watch("L", "x"), second = Watch("M", "x");
    const auto x = Create("x");
    Update();

    // The manager holds the only reference to A.
    Once("A.modified x", [&] { manager->RemoveProcessor(manager->Processors()[0]); });
    Once("L.modified x", [&] { manager->UnwatchEntity(x->UniqueId(), first); });
    x->Modify<Hull>();
    // A.removed comes twice because A lacks the updated role: x still counts as taken since the
    // last update and is reported from that record as well as from the main table.
    EXPECT_THAT(Update(), ElementsAre("A.modified x", "A.removed x", "A.removed x", "B.modified x", "L.modified x",
                                      "M.modified x"));
}

TEST_F(EntityManagerTest, OnlyHoldersAreCalledAndInTheOrderOfRegistration) {
    const auto first = AddProcessor<ModifiedCargoProcessor>("A");
    AddProcessor("B");
    AddProcessor<CargoProcessor>("C");  // Holds the entity, but wants no modifications.
    const auto x = Create("x");
    Update();
    x->AddData<Cargo>();  // A takes it after B did.
    // A is called before B although it took the entity later: the order of registration decides,
    // not the order of taking. C holds x too, but it lacks the modified role and so hears only the
    // init.
    EXPECT_THAT(Update(), ElementsAre("A.init x", "C.init x", "A.modified x", "B.modified x"));

    manager->RemoveProcessor(first);
    // Removal leaves a processor uninitialised, so it has to be started again before it can be
    // added.
    first->Initialize();
    manager->AddProcessor(first);
    journal->Take();
    x->Modify<Hull>();
    // Registered again, A now stands at the end, behind B and C. It also gets a post call for x,
    // because a newly added processor post-initialises the entities it takes on joining.
    EXPECT_THAT(Update(), ElementsAre("A.post x", "B.modified x", "A.modified x"));

    manager->QueueDestroy(x);
    EXPECT_THAT(Update(), ElementsAre("B.removed x", "B.destroyed x", "C.removed x", "C.destroyed x", "A.removed x",
                                      "A.destroyed x"));
}

TEST_F(EntityManagerTest, ARemovalDuringAProcessorsUpdateSkipsNoOtherEntity) {
    const auto processor = AddProcessor<UpdatedProcessor>("U");
    const auto x = Create("x");
    Create("y");
    Update();
    // Removing the current entity during the walk leaves a hole where x stood. The walk must go on
    // to y and not skip it.
    Once("U.update x", [&] { processor->RemoveEntity(x); });
    EXPECT_THAT(Update(), ElementsAre("U.update x", "U.removed x", "U.update y"));
}

TEST_F(EntityManagerTest, AnIdThatIsDeletedAndSentAgainLeavesTheNewEntity) {
    AddProcessor("A");
    const auto listener = Watch("L", "x");
    const EntityId id("x");
    const auto old = Create("x");
    old->AddData<Cargo>();
    Update();

    // Each round destroys the id and sends it again before any update. The two rounds come out as
    // one destruction and one creation, and the state with 1 point is never reported.
    for (int points : {1, 2}) {
        manager->QueueDestroy(id);
        manager->UpdateEntityData(id, nullptr, {Make<Hull>(points)});
    }
    EXPECT_EQ(manager->GetEntity(id)->Current<Hull>()->Points, 2);
    // The replacement's init waits until the old entity has left the processors. Otherwise a
    // processor would hold two entities of one id at the same time.
    EXPECT_THAT(Update(), ElementsAre("L.destroyed x", "A.removed x", "A.destroyed x", "A.init x", "A.post x",
                                      "A.modified x", "L.modified x"));
    EXPECT_EQ(manager->GetEntity(id)->Current<Hull>()->Points, 2);
    // The replacement starts empty and inherits nothing from the old entity, so the cargo is gone.
    // The old object in turn keeps its 0 points, which shows that nothing was written into it.
    EXPECT_FALSE(manager->GetEntity(id)->ContainsData<Cargo>());
    EXPECT_EQ(old->Current<Hull>()->Points, 0);

    // Here the replacement is made from inside the destruction. The order stays the same: the
    // processors let go of the old entity before they take the new one.
    Once("L.destroyed x", [&] { manager->GetOrCreateEntity(id, nullptr, {Make<Hull>(3)}); });
    manager->QueueDestroy(id);
    EXPECT_THAT(Update(), ElementsAre("L.destroyed x", "A.removed x", "A.destroyed x", "A.init x", "A.post x",
                                      "A.modified x", "L.modified x"));
    EXPECT_EQ(manager->GetEntity(id)->Current<Hull>()->Points, 3);

    // A record that only takes components from a dying entity takes them, and brings nothing back.
    const auto dying = manager->GetEntity(id);
    manager->QueueDestroy(id);
    // The last argument lists component types to take away. With no component to add, there is no
    // reason to make a new entity, so the lookup still finds the dying one.
    manager->UpdateEntityData(id, nullptr, {}, {DataTypeMap<Hull>::TypeId()});
    EXPECT_EQ(manager->GetEntity(id), dying);
    EXPECT_FALSE(dying->ContainsData<Hull>());
    EXPECT_THAT(Update(), ElementsAre("L.destroyed x", "A.removed x", "A.destroyed x"));
    EXPECT_EQ(manager->GetEntity(id), nullptr);
}

// No processor holds these entities and the test lets go of them, so only the store keeps each one alive until its
// dispatch, also once it has left the entity table; a walk of the table drops what the table's order still held.
TEST_F(EntityManagerTest, AQueuedEntityLivesUntilItsDispatchThoughNobodyElseHoldsIt) {
    const EntityId id("x");
    const auto listener = Watch("L", "x");
    const auto walk = [&] { (void)manager->GetEntitiesWithTemplate("none"); };
    const auto cargo = [] { return DataList{Make<Cargo>()}; };
    manager->UpdateEntityData(id, nullptr, cargo());
    Update();

    // Replaced before the update, and then inside its own destruction.
    WeakRef<RuntimeEntity> first = manager->GetEntity(id);
    manager->QueueDestroy(id);
    manager->UpdateEntityData(id, nullptr, cargo());
    walk();
    EXPECT_THAT(Update(), ElementsAre("L.destroyed x", "L.modified x"));
    walk();
    // Once the dispatch is over and the table has been walked, the last holder is gone. An entity
    // still alive here would be a leak.
    EXPECT_FALSE(first.Lock());

    WeakRef<RuntimeEntity> second = manager->GetEntity(id);
    Once("L.destroyed x", [&] {
        manager->GetOrCreateEntity(id, nullptr, cargo());
        walk();
    });
    manager->QueueDestroy(id);
    EXPECT_THAT(Update(), ElementsAre("L.destroyed x", "L.modified x"));
    walk();
    EXPECT_FALSE(second.Lock());
    EXPECT_TRUE(manager->GetEntity(id)->ContainsData<Cargo>());

    // One that the store does not list at all.
    const auto looseListener = Watch("L", "loose");
    WeakRef<RuntimeEntity> loose;
    {
        // Made directly and not through CreateEntity, so the entity is in no table. Adding data
        // queues it, and after the block that queue is its only holder until Update has told the
        // listener.
        const auto held = Make<RuntimeEntity>(EntityId("loose"), manager);
        loose = held;
        held->AddData<Cargo>();
    }
    EXPECT_TRUE(loose.Lock());
    EXPECT_THAT(Update(), ElementsAre("L.modified loose"));
    EXPECT_FALSE(loose.Lock());
}

TEST_F(EntityManagerTest, AnUpdateWritesInPlaceOnlyWhereNobodyElseHoldsTheComponent) {
    AddProcessor("A");
    const auto x = Create("x");
    Update();

    // A strong reference would make the test a second holder of the component and so force a
    // replacement. The weak one observes without counting.
    const WeakRef<Hull> own = x->Current<Hull>();
    manager->UpdateEntityData(x->UniqueId(), nullptr, {Make<Hull>(5)});
    // Same object, new content: the 5 points were copied into the existing component, as nobody
    // else held it.
    EXPECT_EQ(x->Current<Hull>(), own.Lock());
    EXPECT_EQ(x->Current<Hull>()->Points, 5);
    EXPECT_THAT(Update(), ElementsAre("A.modified x"));
    EXPECT_TRUE(x->CurrentAndModified<Hull>());

    const auto held = x->Current<Hull>();
    manager->UpdateEntityData(*x, {Make<Hull>(7)});
    // With held in scope the component is shared, so the update puts a new one in its place.
    // Whoever holds the old one keeps reading 5, not a value that changes under them.
    EXPECT_EQ(held->Points, 5);
    EXPECT_EQ(x->Current<Hull>()->Points, 7);
    EXPECT_THAT(Update(), ElementsAre("A.modified x"));

    // Direct writes keep handing the entity the very component.
    const auto given = Make<Hull>(9);
    x->AddOrOverride(given);
    EXPECT_EQ(x->Current<Hull>(), given);

    // A template's component is never written into, and one that belongs to a template is stored as it is.
    WeakRef<Hull> templated;
    {
        const auto shared = Make<Hull>(11);
        shared->SetIsTemplate(true);
        x->AddOrOverride(shared);
        templated = shared;
    }
    // After the block only the entity holds the template's component, so the number of holders
    // alone would allow writing in place. The template flag must forbid it, and the component is
    // replaced and released.
    manager->UpdateEntityData(*x, {Make<Hull>(12)});
    EXPECT_FALSE(templated.Lock());
    EXPECT_EQ(x->Current<Hull>()->Points, 12);
    const auto fromTemplate = Make<Hull>(13);
    fromTemplate->SetIsTemplate(true);
    manager->UpdateEntityData(*x, {fromTemplate});
    EXPECT_EQ(x->Current<Hull>(), fromTemplate);

    manager->QueueDestroy(x);
    // An update by entity names this very object, which is already queued for destruction, so it
    // is refused. An update by id would make a new entity instead.
    EXPECT_THROW(manager->UpdateEntityData(*x, {Make<Hull>()}), InvalidOperationError);
}

// An entity keeps its first few components and holders inside itself, and the rest elsewhere: crossing that line
// either way loses none of them and changes no order.
TEST_F(EntityManagerTest, ManyComponentsAndHoldersKeepTheirContentAndOrder) {
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    std::vector<Ref<HullProcessor>> processors;
    for (const char* name : names) processors.push_back(AddProcessor(name));
    const auto x = manager->CreateEntity(EntityId("x"), nullptr,
                                         {Make<Hull>(1), Make<Part<1>>(), Make<Part<2>>(), Make<Part<3>>()});
    x->AddData<Part<4>>();
    x->AddData<Part<5>>();
    Update();
    const auto parts = [&] {
        std::vector<int> values;
        // Each component is either a hull or a part, so every one yields one number. The numbers
        // show both which components are present and in what order.
        for (const auto& data : x->Data()) {
            if (const auto hull = data.As<Hull>()) values.push_back(hull->Points);
            if (const auto part = data.As<IPart>()) values.push_back(part->Value());
        }
        return values;
    };
    EXPECT_EQ(parts(), (std::vector<int>{1, 10, 20, 30, 40, 50}));

    manager->UpdateEntityData(*x, {Make<Hull>(2), Make<Part<5>>(55)}, {DataTypeMap<Part<1>>::TypeId()});
    // Components that are overridden keep their place: the hull stays first and part 5 stays last.
    // Removing part 1 closes the gap without reordering the rest.
    EXPECT_EQ(parts(), (std::vector<int>{2, 20, 30, 40, 55}));
    EXPECT_THAT(Update(), ElementsAre("A.modified x", "B.modified x", "C.modified x", "D.modified x", "E.modified x",
                                      "F.modified x"));

    // Taking out the second and the fifth of six holders leaves four, which must still be called
    // in their old order.
    manager->RemoveProcessor(processors[1]);
    manager->RemoveProcessor(processors[4]);
    x->RemoveData<Part<3>>();
    x->AddData<Part<1>>();
    // Part 1 comes back at the end and not in its former place, with its default value of 10.
    EXPECT_EQ(parts(), (std::vector<int>{2, 20, 40, 55, 10}));
    journal->Take();
    EXPECT_THAT(Update(), ElementsAre("A.modified x", "C.modified x", "D.modified x", "F.modified x"));
    EXPECT_FALSE(processors[1]->ContainsEntity(*x));
    EXPECT_TRUE(processors[5]->ContainsEntity(*x));
}

TEST_F(EntityManagerTest, AnEntityOrARecordIsFoundAsTheFirstOfItsTemplatesName) {
    Create("plain");
    const auto one = manager->CreateEntity(EntityId("one"), Make<EntityTemplate>("frigate"), {Make<Hull>()});
    const auto other = manager->CreateEntity(EntityId("other"), Make<EntityTemplate>("frigate"), {Make<Hull>()});
    // The store lists its entities in id order.
    const auto first = one->CompareTo(other->UniqueId()) < 0 ? one : other;
    EXPECT_EQ(manager->GetEntity(std::string_view("frigate")), first);
    EXPECT_FALSE(manager->GetEntity(std::string_view("carrier")));

    const std::vector<RuntimeEntityData> records = {{EntityId("a"), std::nullopt, {}},
                                                    {EntityId("b"), EntityTemplateRef("frigate"), {}},
                                                    {EntityId("c"), EntityTemplateRef("frigate"), {}}};
    // The result points into the given records, so it is valid only as long as they are. Record a
    // has no template and is passed over, and b wins over c by coming first.
    EXPECT_EQ(EntityUtilities::FindEntityWithTemplate(records, "frigate"), &records[1]);
    // The name must match in full; a prefix is not enough.
    EXPECT_EQ(EntityUtilities::FindEntityWithTemplate(records, "frig"), nullptr);
}

TEST_F(EntityManagerTest, ARefusedEntityLeavesNoTrace) {
    AddProcessor("A");
    Update();
    // Creating an entity during post-initialisation is an error. The expectation catches it inside
    // the hook, so the update itself goes on undisturbed.
    Once("A.post x", [&] { EXPECT_THROW(Create("late"), Error); });
    Create("x");
    Update();

    EXPECT_THROW(Create("x"), Error);
    EXPECT_THROW(Create(""), ArgumentError);
    // The first record would be fine alone, but the second is refused. The count of 1 below shows
    // that y was not kept, so a batch is taken as a whole or not at all.
    EXPECT_THROW(manager->CreateEntitiesFromData({{EntityId("y"), {}, {Make<Hull>()}}, {EntityId("y")}}), Error);
    EXPECT_THAT(Update(), IsEmpty());
    EXPECT_EQ(manager->Entities().Count(), 1);

    using testing::StrEq, testing::ThrowsMessage;
    EXPECT_THAT([&] { Create("x"); }, ThrowsMessage<Error>(StrEq("Entity with Existing Id being added")));
    // Stands for a provider that knows no template. Its null answer must become an error that
    // names the template, not an entity without one.
    struct NoTemplates : IEntityTemplateProvider {
        Ref<IEntityTemplate> GetTemplate(const String&) const override { return nullptr; }
        std::vector<Ref<IEntityTemplate>> GetTemplatesWithData(const std::type_info&) const override { return {}; }
        void CleanUp() override {}
    };
    manager->SetEntityTemplateProvider(Make<NoTemplates>());
    EXPECT_THAT([&] { manager->CreateEntitiesFromData({{EntityId("z"), EntityTemplateRef("nowhere"), {}}}); },
                ThrowsMessage<Error>(StrEq("Could not find template named nowhere")));
    const auto listener = Make<Listener>("L", journal);
    EXPECT_THAT([&] { manager->WatchEntity(EntityId(), listener); },
                ThrowsMessage<ArgumentError>(StrEq("Trying to watch Entity with an empty EntityId")));
    EXPECT_THAT([&] { manager->UnwatchEntity(EntityId(), listener); },
                ThrowsMessage<ArgumentError>(StrEq("Trying to unwatch Entity Data Modified with an empty EntityId")));
    const auto unready = Make<HullProcessor>(*services, "U", journal);
    EXPECT_THAT([&] { manager->AddProcessor(unready); },
                ThrowsMessage<Error>(StrEq("Adding processor that is not initialized")));
    EXPECT_THAT(Update(), IsEmpty());
    EXPECT_EQ(manager->Entities().Count(), 1);
}

TEST_F(EntityManagerTest, AProcessorAddedDuringPostInitialisationGetsItsOwnInTheNextPass) {
    Create("x");
    Update();
    Once("A.post x", [&] { AddProcessor("B"); });
    AddProcessor("A");
    // B joins while A is still in its round. It takes x at once through init, but its post call
    // has to wait for the next pass, which still belongs to the same Update.
    EXPECT_THAT(Update(), ElementsAre("A.init x", "A.post x", "B.init x", "B.post x"));
}

// What a processor took since its last update is kept in the order of taking, through holes and the growth of its
// table: its own post-initialisation, its updates and its clearing all walk it.
TEST_F(EntityManagerTest, WhatAProcessorTookSinceItsLastUpdateKeepsTheOrderOfTaking) {
    const auto id = [](int i) { return fmt::format("e{:02}", i); };
    // Picks the ids out of the calls of one hook. The space after the hook's name is part of the
    // match, so a hook whose name merely starts the same way does not count.
    const auto heard = [](const Calls& calls, const std::string& hook) {
        Calls ids;
        for (const auto& call : calls) {
            if (call.starts_with("U." + hook + " ")) ids.push_back(call.substr(call.find(' ') + 1));
        }
        return ids;
    };
    for (int i = 0; i < 6; ++i) Create(id(i).c_str());
    Update();
    const auto processor = AddProcessor<UpdatedProcessor>("U");
    // Leaves a hole among the entities just taken, before fourteen more arrive and make the table
    // grow over it.
    processor->RemoveEntity(manager->GetEntity(EntityId("e02")));
    for (int i = 6; i < 20; ++i) Create(id(i).c_str());
    Calls taken;
    for (int i = 0; i < 20; ++i) {
        if (i != 2) taken.push_back(id(i));
    }
    const Calls first = Update();
    // The new entities as such first, then all that the new processor took.
    Calls posted(taken.begin() + 5, taken.end());
    posted.insert(posted.end(), taken.begin(), taken.end());
    EXPECT_EQ(heard(first, "post"), posted);
    EXPECT_EQ(heard(first, "update"), taken);

    // One that leaves and comes back is taken anew, after those that stayed.
    const auto returning = manager->GetEntity(EntityId("e05"));
    processor->RemoveEntity(returning);
    processor->AddEntity(returning);
    Create("e20");
    std::erase(taken, "e05");
    taken.insert(taken.end(), {"e05", "e20"});
    const Calls second = Update();
    // The entity e05 was taken again but is not new to the manager, so it gets no post call. Only
    // e20 does.
    EXPECT_THAT(heard(second, "post"), ElementsAre("e20"));
    EXPECT_EQ(heard(second, "update"), taken);

    // Clearing reports the ones taken since the last update twice.
    Create("e21");
    processor->Clear();
    const Calls removed = heard(journal->Take(), "removed");
    // The processor holds the 20 entities in taken plus e21, which makes 21 removals. The second
    // report for e21 makes 22.
    EXPECT_EQ(removed.size(), taken.size() + 2);
    EXPECT_THAT(Calls(removed.end() - 2, removed.end()), ElementsAre("e21", "e21"));
}

TEST_F(EntityManagerTest, AThrowLosesNothingOfThePass) {
    const LogCapture log;
    AddProcessor("A");
    const auto first = Watch("L", "y"), second = Watch("M", "y");
    const auto x = Create("x"), y = Create("y");
    Update();

    // A processor's exception leaves Update, while the listener's error thrown below is logged and
    // the next listener still gets its call.
    Once("A.modified x", [] { throw IoError("processor"); });
    Once("L.modified y", [] { throw Error("bad listener"); });
    x->Modify<Hull>();
    y->Modify<Hull>();
    manager->QueueDestroy(x);
    EXPECT_THROW(manager->Update(), IoError);
    // The journal was not emptied after the throw, so it covers both updates. The call that threw
    // is not repeated, and neither the destruction of x nor the modification of y is lost.
    EXPECT_THAT(Update(), ElementsAre("A.modified x", "A.removed x", "A.destroyed x", "A.modified y", "L.modified y",
                                      "M.modified y"));
    EXPECT_TRUE(log.Contains("bad listener"));
    EXPECT_FALSE(manager->GetEntity(x->UniqueId()));
}

TEST_F(EntityManagerTest, AnUpdateStopsAfterTwentyPasses) {
    struct Restless : HullProcessor {
        using HullProcessor::HullProcessor;
        // Each call modifies the entity again and so queues another pass. Without a limit the
        // update would never end.
        void OnDataModified(const EntityRef& entity) override { ++entity->Modify<Hull>()->Points; }
    };
    AddProcessor<Restless>("R");
    const auto x = Create("x");
    Update();
    // The hull starts at 0 and gains one point in each pass, so the value is the number of passes.
    // The change left over from the last pass starts the next Update, which again runs twenty and
    // reaches 40.
    EXPECT_EQ(x->Current<Hull>()->Points, 20);
    Update();
    EXPECT_EQ(x->Current<Hull>()->Points, 40);
}

TEST_F(EntityManagerTest, OnlyTheComponentsOfTheLastBatchReadAsModified) {
    const auto x = Create("x");
    EXPECT_EQ(x->FormatModifiedData(), " <10>Hull");
    Update();
    // The mark stays readable after the update that delivered the change, and the next batch
    // replaces it: once cargo is delivered, the hull no longer reads as modified.
    EXPECT_TRUE(x->CurrentAndModified<Hull>());
    x->AddData<Cargo>();
    Update();
    EXPECT_FALSE(x->CurrentAndModified<Hull>());
    EXPECT_TRUE(x->CurrentAndModified<Cargo>());

    // Neither an override with the same component nor the removal of an absent one is a change, so
    // the entity must not enter the queue.
    x->AddOrOverrideIfNotEqual(x->Current<Hull>());
    x->RemoveData<SelectedInstanceData>();
    EXPECT_EQ(x->Flags(), RuntimeEntityFlags::NotInQueue);
    // AddData is for types that are not there yet, and Modify is for those that are. Each refuses
    // the opposite case.
    EXPECT_THROW(x->AddData<Hull>(), ArgumentError);
    EXPECT_THROW(x->Modify<SelectedInstanceData>(), Error);
}

TEST_F(EntityManagerTest, ATemplateListedTwiceReadsAsModifiedForOnePass) {
    const auto ship = Make<EntityTemplate>("ship");
    const auto blueprint = ship->AddOrModify<Blueprint>();
    const auto x = manager->CreateEntity(EntityId("x"), ship);
    const auto listener = Watch("L", "x");
    Update();
    EXPECT_EQ(x->Current<Blueprint>(), blueprint);
    EXPECT_FALSE(blueprint->IsModified());
    // The component belongs to the template and is shared by its entities, so an entity may not
    // open it for writing.
    EXPECT_THROW(x->AddOrModify<Blueprint>(), Error);

    // The template is listed twice, yet the listener hears of x once. The mark on the shared
    // component holds until the next Update, and then it must go, even though nothing new was
    // reported.
    manager->TemplatesModified({ship, ship});
    EXPECT_THAT(Update(), ElementsAre("L.modified x"));
    EXPECT_TRUE(blueprint->IsModified());
    Update();
    EXPECT_FALSE(blueprint->IsModified());
}

TEST_F(EntityManagerTest, ACollectionStartsItsProcessorsTogetherAndARemovedOneMustStartAgain) {
    const auto first = Make<HullProcessor>(*services, "A", journal),
               second = Make<HullProcessor>(*services, "B", journal);
    DataProcessorCollection collection({first, second});
    // The collection counts as initialised only when each of its processors is. One out of two is
    // not enough.
    EXPECT_FALSE(collection.IsInitialized());
    first->Initialize();
    EXPECT_FALSE(collection.IsInitialized());
    second->Initialize();
    EXPECT_TRUE(collection.IsInitialized());

    Create("x");
    collection.AddProcessors(*manager);
    EXPECT_TRUE(collection.IsAdded());
    // The entity existed before the processors were added, so joining the manager hands it to both
    // at once, without an Update.
    EXPECT_THAT(journal->Take(), ElementsAre("A.init x", "B.init x"));
    Update();
    // Without the updated role an entity stays among those taken since the last update, so it is removed twice.
    collection.RemoveProcessors(*manager);
    EXPECT_FALSE(collection.IsAdded());
    EXPECT_THAT(journal->Take(), ElementsAre("A.removed x", "A.removed x", "B.removed x", "B.removed x"));
    // A removed processor falls back to the uninitialised state, so the manager refuses it until
    // the collection starts it again.
    EXPECT_FALSE(first->IsInitialized());
    EXPECT_THROW(manager->AddProcessor(first), Error);
    collection.InitializeProcessors();
    collection.AddProcessors(*manager);
    EXPECT_THAT(journal->Take(), ElementsAre("A.init x", "B.init x"));

    struct Bare : DataProcessor {
        using DataProcessor::DataProcessor;
    };
    EXPECT_THAT([] { Make<Bare>(Ref<IServiceContext>()); },
                testing::ThrowsMessage<ArgumentError>(
                    testing::StrEq("DataProcessor must be constructed with an IServiceContext")));
}

// Adds nothing to Blueprint but a distinct class, to show that the lookup does not follow
// inheritance.
struct DeepBlueprint : Blueprint {};

TEST_F(EntityManagerTest, EntitiesShareTheirTemplatesComponentsUnlessTheirOwnReplaceThem) {
    const auto ship = Make<EntityTemplate>("ship");
    const auto blueprint = ship->AddOrModify<Blueprint>();
    const auto hull = ship->AddOrModify<Hull>();
    const auto own = Make<Hull>();
    const auto x = manager->CreateEntity(EntityId("x"), ship), y = manager->CreateEntity(EntityId("y"), ship, {own});
    EXPECT_EQ(x->Current<Blueprint>(), blueprint);
    EXPECT_EQ(y->Current<Blueprint>(), blueprint);
    EXPECT_EQ(x->Current<Hull>(), hull);
    // The entity's own hull takes the place of the template's for this entity alone. The template,
    // and x with it, keep the shared one.
    EXPECT_EQ(y->Current<Hull>(), own);
    EXPECT_EQ(ship->Current<Hull>(), hull);

    // A template finds a component by its exact class.
    const auto deep = Make<EntityTemplate>("deep");
    deep->AddData<DeepBlueprint>();
    EXPECT_FALSE(deep->Current<Blueprint>());
    EXPECT_TRUE(deep->Current<DeepBlueprint>());

    EXPECT_THAT([&] { x->Modify<Cargo>(); },
                testing::ThrowsMessage<Error>(testing::StrEq(
                    "Trying to modify IData of type Cargo but it doesn't exist in entity from template ship")));
    // The blueprint exists, but it is the template's. Writing to it would change every entity that
    // shares it, so it is refused with a message different from that for a missing type.
    EXPECT_THAT([&] { x->Modify<Blueprint>(); },
                testing::ThrowsMessage<Error>(testing::StrEq("Trying to modify Template IData. Don't do that.")));

    // Removing a list of types reports even when none of them was there; removing one missing type does not.
    Update();
    x->RemoveData<Cargo>();
    EXPECT_EQ(x->Flags(), RuntimeEntityFlags::NotInQueue);
    x->RemoveData(std::vector{DataTypeMap<Cargo>::TypeId()});
    EXPECT_NE(x->Flags(), RuntimeEntityFlags::NotInQueue);
}

// Room made for a large frame changes nothing that anybody hears, however the processors' tables stood before it.
TEST(EntityManagerReserveTest, AReservedFrameIsHeardAsAnUnreservedOne) {
    // Runs one scenario from start to end and returns everything heard. Both runs are the same
    // except for the reservation, so any difference in the journals comes from it.
    const auto play = [](bool reserves) {
        const auto services = Make<ServiceContext>();
        const auto manager = Make<EntityManager>();
        const auto journal = Make<Journal>();
        const auto updated = Make<UpdatedProcessor>(*services, "U", journal);
        const auto held = Make<HullProcessor>(*services, "H", journal);
        const auto cargo = Make<CargoProcessor>(*services, "C", journal);  // Takes none of the frame.
        for (const auto& processor : std::vector<Ref<DataProcessor>>{updated, held, cargo}) {
            processor->Initialize();
            manager->AddProcessor(processor);
        }
        const auto create = [&](int from, int to) {
            for (int i = from; i < to; ++i)
                manager->CreateEntity(EntityId(fmt::format("e{:02}", i)), nullptr, {Make<Hull>()});
        };
        create(0, 12);
        manager->Update();
        for (int i = 0; i < 12; i += 3) manager->QueueDestroy(EntityId(fmt::format("e{:02}", i)));  // Holes.
        manager->Update();
        // The room matches the 40 entities created next, e12 to e51. It is made while the tables
        // still have the holes of the four destroyed ones.
        if (reserves) manager->ReserveEntities(40);
        create(12, 52);
        manager->Update();
        create(52, 60);  // After the frame: the room was made once, for it alone.
        manager->Update();
        held->Clear();
        updated->Clear();
        return journal->Take();
    };
    const Calls reserved = play(true);
    EXPECT_EQ(reserved, play(false));
    EXPECT_EQ(std::ranges::count(reserved, std::string("H.removed e59")), 2);  // Added since its last update, ever.
    EXPECT_EQ(std::ranges::count(reserved, std::string("U.removed e59")), 1);
}

TEST_F(EntityManagerTest, CleanUpDestroysEverythingInIdOrder) {
    AddProcessor("A");
    Create("y");
    Create("x");
    Update();
    // Destroys at once, without waiting for an Update. The entity y was created first but x is
    // reported first, as the order is that of the ids.
    manager->CleanUp();
    EXPECT_THAT(journal->Take(), ElementsAre("A.removed x", "A.destroyed x", "A.removed y", "A.destroyed y"));
    EXPECT_EQ(manager->Entities().Count(), 0);
}

TEST(EntityIdTest, HashesOrdersAndTellsNoTextFromEmptyText) {
    // The hash multiplies by 31 and adds the next unit: 97 * 31 * 31 + 98 * 31 + 99 = 96354.
    EXPECT_EQ(EntityId("abc").GetHashCode(), 96354);
    // The hash runs over UTF-16 units and not over UTF-8 bytes, so a character beyond the basic
    // plane counts as its two surrogates.
    EXPECT_EQ(EntityId("\U0001F680").GetHashCode(), 0xD83D * 31 + 0xDE80);
    // Both come to 2112: 65 * 31 + 97 and 66 * 31 + 66. A hash match therefore does not prove that
    // two ids are equal.
    EXPECT_EQ(EntityId("Aa").GetHashCode(), EntityId("BB").GetHashCode());
    // Long texts, and a character beyond ASCII after the first few, hash as the units one at a time do.
    const auto unitHash = [](std::u16string_view units) {
        uint32_t hash = 0;
        for (const char16_t unit : units) hash = hash * 31 + unit;
        return static_cast<int32_t>(hash);
    };
    EXPECT_EQ(EntityId("7c9e6679-7425-40de-944b-e07fc1f90ae7-x").GetHashCode(),
              unitHash(u"7c9e6679-7425-40de-944b-e07fc1f90ae7-x"));
    EXPECT_EQ(EntityId("fleet-été-9").GetHashCode(), unitHash(u"fleet-été-9"));
    EXPECT_EQ(EntityId("abcdefg🚀").GetHashCode(), unitHash(u"abcdefg🚀"));
    EXPECT_EQ(EntityId("abcdefghé").GetHashCode(), unitHash(u"abcdefghé"));
    EXPECT_EQ(EntityId("flotte-été-0123456789").GetHashCode(), unitHash(u"flotte-été-0123456789"));
    EXPECT_EQ(EntityId("0123456789abcdef-été").GetHashCode(), unitHash(u"0123456789abcdef-été"));
    // Every length around the sixteen- and eight-byte steps, with the largest ASCII bytes, which would carry between
    // lanes.
    std::string text;
    std::u16string units;
    // The comparison comes before the append, so the lengths 0 to 55 are tested. Every third byte
    // is 0x7F, and the others stay within the printable range from 33 to 126.
    for (int i = 0; i < 56; ++i) {
        const char byte = i % 3 == 0 ? '\x7F' : static_cast<char>('!' + (i * 37) % 94);
        EXPECT_EQ(EntityId::HashOf(text), unitHash(units)) << text.size();
        text += byte;
        units += static_cast<char16_t>(byte);
    }
    // The hashes are equal, so the text has to decide.
    EXPECT_LT(EntityId("Aa"), EntityId("BB"));
    // Ids are ordered by signed hash first. The sum for zzzzzz is 3609181632, which is above the
    // largest signed 32-bit number and wraps to -685785664, below the 97 of a.
    EXPECT_LT(EntityId("zzzzzz"), EntityId("a"));  // Its hash is negative.

    EXPECT_EQ(EntityId::FromString(""), EntityId::Empty);
    EXPECT_EQ(EntityId(String()), EntityId::Empty);
    EXPECT_NE(EntityId(""), EntityId::Empty);
    const EntityId copy = EntityId("abc");
    EXPECT_EQ(copy, EntityId("abc"));
    EXPECT_EQ(copy.Id(), "abc");
    EXPECT_EQ(EntityId::Empty.ToString(), "empty-id");
    EXPECT_FALSE(FromJson<RuntimeEntityRef>("").IsEmpty());
    EXPECT_EQ(ToJson(RuntimeEntityRef(EntityId("fleet"))), "fleet");
    EXPECT_THROW(FromJson<RuntimeEntityRef>(5), JsonError);
}

// A list of references is edited by the entities' ids: the first reference of one goes, and a null entity is refused.
TEST_F(EntityManagerTest, ReferenceListsAreEditedByTheEntitiesIds) {
    const auto a = Create("a");
    const auto b = Create("b");
    EntityUtilities::ReferenceList references;
    for (const auto& entity : {a, b, a}) EntityUtilities::Add(references, entity);
    const auto copy = EntityUtilities::Duplicate(references);
    EntityUtilities::Remove(references, a);
    EntityUtilities::Remove(references, Create("c"));
    // From a, b, a the first a goes and the second stays. Removing c, which is not in the list,
    // changes nothing.
    EXPECT_THAT(references, ElementsAre(RuntimeEntityRef(b), RuntimeEntityRef(a)));
    EXPECT_EQ(copy->size(), 3u) << "a duplicate is a list of its own";
    EXPECT_FALSE(EntityUtilities::Duplicate(std::nullopt));
    try {
        EntityUtilities::Add(references, nullptr);
        ADD_FAILURE() << "a null entity is no reference";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Try to add null entity to RuntimeEntityRef list");
    }

    EntityList entities{a, b};
    EntityUtilities::Remove(entities, RuntimeEntityRef(EntityId("b")));
    EXPECT_THAT(entities, ElementsAre(a));
}

// These three classes are used by the id test alone. An id is given on first use and then kept for
// the process, so using one of them elsewhere could settle its id before the test does.
struct FirstOfItsKind final : RuntimeOnlyData<FirstOfItsKind> {};
struct Reserved final : RuntimeOnlyData<Reserved> {};
struct AfterReserved final : RuntimeOnlyData<AfterReserved> {};

// A class keeps the id it is first given; an id reserved for a class moves the next ones above it; an id that no class
// has names none.
TEST(DataTypeIdTest, AClassKeepsItsIdAndAReservedIdMovesTheNextOnesAboveIt) {
    const int first = DataTypeMap<FirstOfItsKind>::TypeId();
    EXPECT_EQ(DataTypeMap<FirstOfItsKind>::TypeId(), first);
    EXPECT_EQ(DataTypeIdFactory::GetTypeFromId(first), typeid(FirstOfItsKind));
    const int reserved = first + 50;
    // The id must be reserved before the class is first asked for one. AfterReserved is likewise
    // first asked afterwards, which is why it gets the next number above.
    DataTypeIdFactory::AddId(typeid(Reserved), reserved);
    EXPECT_EQ(DataTypeMap<Reserved>::TypeId(), reserved);
    EXPECT_EQ(DataTypeMap<AfterReserved>::TypeId(), reserved + 1);
    // The class already has an id, and giving it another would leave two ids for one class.
    EXPECT_THROW(DataTypeIdFactory::AddId(typeid(Reserved), reserved + 5), Error);
    try {
        DataTypeIdFactory::GetTypeFromId(-7);
        ADD_FAILURE() << "no class has the id";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "No such type of accessor=-7");
    }
}

TEST(EntityIdTest, CopiesShareTheTextUntilTheLastOneGoes) {
    EntityId id("fleet-1");
    EntityId copy = id;
    // Equal data pointers show that a copy shares the characters and does not allocate its own.
    EXPECT_EQ(copy.Text().data(), id.Text().data());
    const EntityId& itself = copy;
    // Assigning an id to itself must not release the text before taking it again. After the next
    // line copy is its last holder, so a miscount would surface in the checks that follow.
    copy = itself;
    id = EntityId();
    EXPECT_EQ(copy.Text(), "fleet-1");
    EXPECT_EQ(copy.Id(), "fleet-1");

    // Copies made and dropped on several threads at once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread has its own captured copy and makes and drops a thousand more. All of them
        // count on one shared text, so the count must be atomic, or the text could be freed while
        // still in use.
        threads.emplace_back([copy] {
            std::vector<EntityId> copies(1000, copy);
            while (!copies.empty()) copies.pop_back();
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(copy.Text(), "fleet-1");

    // A text too long for the pool, and the empty text, which is not the default id.
    const std::string longText(2000, 'x');
    const EntityId big(longText);
    EXPECT_EQ(EntityId(big).Text(), longText);
    EXPECT_EQ(big, EntityId(longText));
    EXPECT_TRUE(EntityId("").IsEmpty());
    EXPECT_FALSE(EntityId("").IsNull());
    EXPECT_FALSE(EntityId("").EqualsString(String()));
    EXPECT_TRUE(EntityId::Empty.EqualsString(String()));
    EXPECT_LT(EntityId::Empty, EntityId(""));
}

// Compares the list with a std::map that receives the same changes. The map is sorted by id, so
// its keys give the order that a walk of the list must have.
TEST(RuntimeEntityListTest, WalksInIdOrderAfterEachChangeAndFindsByOwnId) {
    RuntimeEntityList list;
    std::map<EntityId, Ref<RuntimeEntity>> model;
    const auto walk = [&] {
        std::vector<String> ids;
        for (const auto& entity : list) ids.push_back(entity->UniqueId().Id());
        return ids;
    };
    const auto expected = [&] {
        std::vector<String> ids;
        for (const auto& [id, entity] : model) ids.push_back(id.Id());
        return ids;
    };
    // Enough to grow the table several times, with holes left by removals in between.
    for (int i = 0; i < 40; ++i) {
        const auto entity = Make<RuntimeEntity>(EntityId(fmt::format("e{}", i)));
        list.Add(entity);
        model[entity->UniqueId()] = entity;
        // Every third round removes the smallest id, which leaves holes at the front of the order
        // while the table goes on growing.
        if (i % 3 == 2) {
            const auto gone = model.begin()->second;
            list.Remove(gone);
            model.erase(model.begin());
        }
        if (i == 20) list.Reserve(64);  // Room made at once, over the holes, as for a large frame.
        ASSERT_EQ(walk(), expected()) << i;
    }
    // Churn without a walk in between, and an entity that leaves and comes back.
    const auto returning = model.begin()->second;
    list.Remove(returning);
    for (int i = 0; i < 200; ++i) {
        const auto passing = Make<RuntimeEntity>(EntityId(fmt::format("p{}", i)));
        list.Add(passing);
        // Of the 200 entities only numbers 0, 50, 100 and 150 stay. The others come and go between
        // two walks, so the order is never brought up to date in the meantime.
        if (i % 50 != 0) list.Remove(passing);
        if (i % 50 == 0) model[passing->UniqueId()] = passing;
        if (i == 120) list.Reserve(1000);
    }
    // The model was never told that this entity had left, so it must be back in the list before
    // the two are compared.
    list.Add(returning);
    EXPECT_EQ(walk(), expected());
    list.Remove(returning);
    list.Add(returning);
    EXPECT_EQ(walk(), expected());
    EXPECT_EQ(list.Count(), static_cast<int>(model.size()));
    // The id is built anew from the text, so the lookup has to go by content and cannot succeed
    // merely because two ids share storage.
    for (const auto& [id, entity] : model) EXPECT_EQ(list.Find(EntityId(id.Id().Str())), entity);

    // Only that very entity is removed; a namesake stays.
    const auto held = model.begin()->second;
    // A new entity with the same id is not the one that is listed, so removing it has no effect,
    // and adding such a namesake is refused below.
    list.Remove(Make<RuntimeEntity>(held->UniqueId()));
    EXPECT_EQ(list.Find(held->UniqueId()), held);
    EXPECT_THROW(list.Add(Make<RuntimeEntity>(held->UniqueId())), Error);

    // A walk that has begun goes on over what it began with.
    std::vector<String> walked;
    for (const auto& entity : list) {
        if (walked.empty()) {
            // Both changes happen at the first entity: one joins and the last one leaves. The walk
            // still shows the removed one and not the new one, so it must keep its own view, and
            // its entities, until it ends.
            list.Add(Make<RuntimeEntity>(EntityId("late")));
            list.Remove(model.rbegin()->second);
        }
        walked.push_back(entity->UniqueId().Id());
    }
    EXPECT_EQ(walked, expected());
    // One came and one went, so the count is unchanged. The two lookups below tell which.
    EXPECT_EQ(list.Count(), static_cast<int>(model.size()));
    EXPECT_TRUE(list.Find(EntityId("late")));
    EXPECT_FALSE(list.Find(model.rbegin()->first));
}

}  // namespace
}  // namespace Brask
