/*
 * Loads definition packages into a real database and checks what the template provider, the live
 * entities and their listeners see afterwards. A test queues packages with Add and calls Run,
 * which starts a new load operation over the whole queue. Loaded packages stay in the queue and
 * report that they have nothing left to load. The database, provider and entity manager last for
 * the whole test, so a second Run changes templates under entities that already exist, and the
 * tests call Update on the manager before they read what a listener noted.
 */
#include "definitions/templates_load_operation.h"

#include "boot/content/definition_data_loader.h"
#include "components/definitions.h"
#include "core/zip.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "foundation/entity/entity_manager.h"
#include "support/game/definition_packages.h"

namespace Brask {
namespace {

/// A package that is already on the device.
class StoredPackage final : public virtual IDataPackage {
public:
    explicit StoredPackage(Bytes content) : m_archive(std::move(content)) {}

    bool HasContentToLoad() const override { return m_hasContentToLoad; }
    bool LoadDefinitions(IDefinitionDatabase& database, TemplateList* modifiedTemplates) override {
        // The flag is the loader's result inverted: a package that failed still reports content to
        // load, and the value returned here is true on success.
        m_hasContentToLoad = !DefinitionDataLoader::LoadDefinitions(m_archive, database, modifiedTemplates);
        return !m_hasContentToLoad;
    }

private:
    ZipArchive m_archive;
    bool m_hasContentToLoad = true;
};

/// Notes the tier level of a watched entity whenever that component changes.
class TierListener final : public virtual IEntityListener {
public:
    void WatchedEntityModified(const Ref<RuntimeEntity>& entity) override {
        // One listener may watch several entities, so levels from all of them end up in the same
        // list, in the order of the notifications.
        if (auto tier = entity->CurrentAndModified<ShipTierDefinitionData>()) Levels.push_back(tier->Level);
    }
    void WatchedEntityDestroyed(const Ref<RuntimeEntity>&) override {}

    std::vector<int> Levels;
};

class TemplatesLoadOperationTest : public testing::Test {
protected:
    void Add(Bytes package) { m_packages.push_back(Make<StoredPackage>(std::move(package))); }
    /// "" on success, or else the failure's message.
    String Run() {
        // The outcome is read straight after Start, so this helper works only for an operation
        // that finishes within Start.
        auto operation = Make<TemplatesLoadOperation>(m_packages, m_database, m_manager);
        operation->OnFailure([](auto&&...) {});
        operation->Start();
        return operation->IsFinishedSuccessfully() ? "" : operation->Exception()->Message();
    }

    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    // The order of these fields matters: members are initialised in the order of declaration, the
    // provider needs the database, and the manager needs the provider.
    Ref<EntityTemplateProvider> m_provider = Make<EntityTemplateProvider>(m_database);
    Ref<EntityManager> m_manager = Make<EntityManager>(m_provider);
    std::vector<Ref<IDataPackage>> m_packages;
};

TEST_F(TemplatesLoadOperationTest, ASecondPackageChangesATemplateUnderLiveEntities) {
    Add(PackDefinitions("ShipTierDefinition: {tier: {level: 1}, other: {level: 5}}"));
    ASSERT_EQ(Run(), "");
    auto entity = m_manager->GetOrCreateEntity(EntityId("ship"), "tier");
    // The second package does not mention "other", so a 5 in the listener's list would mean that
    // an unchanged template was reported as changed.
    auto bystander = m_manager->GetOrCreateEntity(EntityId("bystander"), "other");
    // This Update comes before the watching starts, so that the creation of the entities is
    // settled and the listener notes only what the second package does.
    m_manager->Update();
    auto listener = Make<TierListener>();
    m_manager->WatchEntity(entity->UniqueId(), listener);
    m_manager->WatchEntity(bystander->UniqueId(), listener);

    Add(PackDefinitions("ShipTierDefinition: {tier: {level: 2}}"));
    ASSERT_EQ(Run(), "");
    m_manager->Update();
    EXPECT_THAT(listener->Levels, testing::ElementsAre(2));
}

TEST_F(TemplatesLoadOperationTest, StopsAtThePackageThatFails) {
    Add(PackDefinitions("BuffSet: {first: {}}"));
    // The entry is named like a definition file, but its three bytes do not load, which makes this
    // the package that fails.
    Add(ZipArchive::Create({{"BuffSet.bin", {1, 2, 3}}}));
    Add(PackDefinitions("BuffSet: {third: {}}"));

    EXPECT_EQ(Run(), "A Template Failed To Load");
    EXPECT_TRUE(m_provider->GetTemplate("first"));
    EXPECT_FALSE(m_provider->GetTemplate("third"));
    // The failure undoes nothing before it: the first package stays loaded, while the broken one
    // still has content to load.
    EXPECT_FALSE(m_packages[0]->HasContentToLoad());
    EXPECT_TRUE(m_packages[1]->HasContentToLoad());
}

TEST_F(TemplatesLoadOperationTest, AFailedReloadStillReportsWhatItChangedBeforeTheFailure) {
    Add(PackDefinitions("ShipTierDefinition: {tier: {level: 1}}"));
    ASSERT_EQ(Run(), "");
    auto entity = m_manager->GetOrCreateEntity(EntityId("ship"), "tier");
    m_manager->Update();
    auto listener = Make<TierListener>();
    m_manager->WatchEntity(entity->UniqueId(), listener);

    Add(PackDefinitions("ShipTierDefinition: {tier: {level: 2}}"));
    Add(ZipArchive::Create({{"ShipTierDefinition.bin", {1, 2, 3}}}));
    // Level 3 stands behind the broken package, so the listener must hear of level 2 and of
    // nothing after it.
    Add(PackDefinitions("ShipTierDefinition: {tier: {level: 3}}"));
    EXPECT_EQ(Run(), "A Template Failed To Load");
    m_manager->Update();
    EXPECT_THAT(listener->Levels, testing::ElementsAre(2));
}

TEST_F(TemplatesLoadOperationTest, ANameHoldsOneTemplateWhichKeepsItsPlaceWhenReplaced) {
    auto first = Make<EntityTemplate>("first", "1");
    first->AddData<UIDisplayData>();
    auto replacement = Make<EntityTemplate>("first", "2");
    replacement->AddData<UIDisplayData>();
    auto second = Make<EntityTemplate>("second", "3");
    second->AddData<UIDisplayData>();
    m_database->AddDefinition("first", first);
    m_database->AddDefinition("second", second);
    m_database->AddDefinition("first", replacement);

    // The list starts with an entry to show that the query appends: it neither clears the list nor
    // leaves out a template already in it, so "second" is found twice.
    TemplateList found{second};
    m_database->GetTemplatesWithData<UIDisplayData>(found);
    EXPECT_THAT(found, testing::ElementsAre(second, replacement, second));
    EXPECT_EQ(m_provider->GetTemplate("first"), replacement);
    EXPECT_FALSE(m_provider->GetTemplate(""));
    // A null name is an error when adding, whereas the empty name above is merely not found.
    EXPECT_THROW(m_database->AddDefinition(nullptr, first), ArgumentError);
}

TEST_F(TemplatesLoadOperationTest, TheProviderListsTemplatesInLoadOrder) {
    Add(PackDefinitions(R"(
UnitClassDefinition: {b: {ui_display_fields: {}}, bare: {}, B: {ui_display_fields: {}}}
BuffDefinition: {z: {ui_display_fields: {}}}
)"));
    ASSERT_EQ(Run(), "");
    std::vector<String> names;
    for (const auto& found : m_provider->GetTemplatesWithData<UIDisplayData>()) names.push_back(found->Name());
    // "z" comes first although its type is written last, so the text does not set the order
    // between types; within UnitClassDefinition the written order holds. "bare" has no display
    // data and is left out, and "b" and "B" are two names.
    EXPECT_THAT(names, testing::ElementsAre("z", "b", "B"));

    // The provider answers a null name with nothing, but the database throws for the same name.
    EXPECT_FALSE(m_provider->GetTemplate(nullptr));
    EXPECT_THROW(m_database->TryGetDefinition(nullptr), ArgumentError);
    // Cleaning up the provider empties the database beneath it too.
    m_provider->CleanUp();
    EXPECT_TRUE(m_database->IsEmpty());
}

}  // namespace
}  // namespace Brask
