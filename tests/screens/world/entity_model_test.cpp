// The bases of the models that show one entity: when they set themselves up, which entity they follow, what their
// owners hear, and what a destroyed entity leaves shown.

#include "screens/shared/world/entity_model.h"

#include "components/definitions/shared.h"
#include "components/messages/sectors.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "screens/shared/profile/models/faction_model.h"
#include "support/engine_fixture.h"
#include "support/game/definition_packages.h"

namespace Brask {
namespace {

class EntityModelBases : public EngineFixture {
protected:
    EntityModelBases() {
        FactionModelFactories::Add<FactionModel>();  // as the screens register it
        m_services->Register<IEntityManagerService>(
            Make<EntityManagerService>(Make<EntityTemplateProvider>(m_database)));
    }

    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
};

/// Counts its refreshes, and what the last one saw.
class CountingModel final : public EntityModel {
public:
    using EntityModel::EntityModel;

    int Setups = 0;
    int Updates = 0;

protected:
    void SetupInternalModels() override {
        ++Setups;
        EntityModel::SetupInternalModels();
    }
    void UpdateInternalModels() override {
        EntityModel::UpdateInternalModels();
        ++Updates;
    }
};

Ref<UIDisplayData> Shown(const char* name) {
    auto display = Make<UIDisplayData>();
    display->UIDisplayFields = Make<UIDisplayFieldsData>();
    display->UIDisplayFields->DisplayName = name;
    return display;
}

// A change of the reference sets the model up once; only the entity it names reaches it afterwards, and its owners
// hear of a modification once the model shows it, never of a new reference.
TEST_F(EntityModelBases, OnlyANewReferenceSetsTheModelUpAndOnlyItsEntitysChangesReachIt) {
    const auto entities = m_services->EntityManager();
    const auto model = Make<CountingModel>(*m_services, "Counted");
    int heard = 0;
    int updatesWhenHeard = -1;
    model->OnEntityModelUpdatedEvent.Add([&](const Ref<EntityModel>&) {
        ++heard;
        updatesWhenHeard = model->Updates;
    });
    model->SetValue(RuntimeEntityRef::Empty);
    EXPECT_EQ(model->Setups, 1) << "the first reference counts, even the empty one";
    EXPECT_EQ(model->TryGetModel<PrimitiveModel>("Id")->AsString(), "<null entity>");
    model->SetValue(RuntimeEntityRef::Empty);
    EXPECT_EQ(model->Setups, 1);

    const auto a = entities->CreateEntity(EntityId("a"), nullptr, {Shown("txt_a")});
    const auto b = entities->CreateEntity(EntityId("b"), nullptr, {Shown("txt_b")});
    entities->Update();
    model->SetEntity(a);
    model->SetEntity(a);
    EXPECT_EQ(model->Setups, 2);
    EXPECT_FALSE(model->TryGetModel<PrimitiveModel>("IsEmpty")->AsBool());
    EXPECT_EQ(model->TryGetModel<PrimitiveModel>("Name")->AsString(), "txt_a");
    EXPECT_EQ(heard, 0) << "not for a new reference";

    entities->UpdateEntityData(*a, {Shown("txt_a2")});
    entities->Update();
    EXPECT_EQ(model->TryGetModel<PrimitiveModel>("Name")->AsString(), "txt_a2");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(updatesWhenHeard, model->Updates) << "after the model refreshed";

    model->SetEntity(b);
    const int updates = model->Updates;
    entities->UpdateEntityData(*a, {Shown("txt_a3")});
    entities->Update();
    EXPECT_EQ(model->Updates, updates) << "the old entity is no longer watched";
    EXPECT_EQ(model->TryGetModel<PrimitiveModel>("Name")->AsString(), "txt_b");
    entities->UpdateEntityData(*b, {Shown("txt_b2")});
    entities->Update();
    EXPECT_EQ(heard, 2);

    model->Dispose();
    model->SetEntity(a);
    entities->UpdateEntityData(*a, {Shown("txt_a4")});
    entities->Update();
    EXPECT_EQ(model->EntityRef().EntityId(), EntityId("a")) << "a disposed model keeps the reference";
    EXPECT_EQ(heard, 2) << "but follows it no more";
}

// Its owners hear of the destruction while the model still names the entity; then it shows no entity, but keeps the
// display data that it last had, and its faction falls back to "None".
TEST_F(EntityModelBases, ADestroyedEntityLeavesTheModelEmptyWithItsLastDisplayData) {
    LoadPackage(*m_database, PackStarterDefinitions());
    m_services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(m_database));
    m_services->Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(*m_services, m_database))
        ->Initialize();
    const auto entities = m_services->EntityManager();
    auto faction = Make<FactionData>();
    faction->Faction = "Dominion";
    const auto entity = entities->CreateEntity(EntityId("doomed"), nullptr, {Shown("txt_doomed"), faction});
    entities->Update();
    const auto model = Make<EntityModel>(*m_services, "Doomed");
    model->SetEntity(entity);
    EXPECT_EQ(model->TryGetModel<FactionModel>("Faction")->ID(), "Dominion");
    String named;
    model->OnEntityDestroyedEvent.Add(
        [&](const Ref<EntityModel>& destroyed) { named = destroyed->EntityRef().EntityId().Id(); });

    entities->QueueDestroy(EntityId("doomed"));
    entities->Update();
    EXPECT_EQ(named, "doomed");
    EXPECT_TRUE(model->TryGetModel<PrimitiveModel>("IsEmpty")->AsBool());
    EXPECT_EQ(model->TryGetModel<PrimitiveModel>("Name")->AsString(), "");
    EXPECT_EQ(model->TryGetModel<PrimitiveModel>("Id")->AsString(), "<null entity>");
    EXPECT_EQ(model->TryGetModel<PrimitiveModel>("Template")->AsString(), "<null entity>");
    EXPECT_EQ(model->TryGetModel<UIDisplayDataModel>("DisplayData")->DisplayName(), "txt_doomed");
    EXPECT_EQ(model->TryGetModel<FactionModel>("Faction")->ID(), "None");
    model->Dispose();
}

}  // namespace
}  // namespace Brask
