/*
 * Checks that a model cached under an entity's id shows that entity's data, is disposed of with
 * the entity, and makes its faction model when first asked for. The fixture caches one model under
 * "planet" before any such entity exists. Each test then creates the entity through the entity
 * manager and calls Update before it reads the model by sub-model name.
 */
#include "screens/shared/profile/entity_model_cache.h"

#include "components/messages/sectors.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "screens/shared/profile/models/faction_model.h"
#include "support/engine_fixture.h"
#include "support/game/definition_packages.h"
#include "foundation/binding/models/proxy_model.h"

namespace Brask {
namespace {

class EntityModels : public EngineFixture {
protected:
    EntityModels() {
        FactionModelFactories::Add<FactionModel>();  // as the screens register it
        m_services->Register<IEntityManagerService>(
            Make<EntityManagerService>(Make<EntityTemplateProvider>(m_database)));
        m_cache->CacheModel(m_id, m_model);
    }

    String TextAt(std::string_view name) { return m_model->TryGetModel<PrimitiveModel>(name)->AsString(); }

    const EntityId m_id{"planet"};
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<EntityModelCache> m_cache = Make<EntityModelCache>();
    Ref<EntityModel> m_model = Make<EntityModel>(*m_services, "Entity");
};

TEST_F(EntityModels, ACachedModelFollowsItsEntityAndGoesWithIt) {
    const auto entities = m_services->EntityManager();
    // The proxy wraps the same model, so the disposal check at the end also covers a holder
    // outside the cache.
    const auto proxy = ProxyModel::Create("Shown", m_model);
    EXPECT_EQ(TextAt("Id"), "<null entity>");
    entities->CreateEntity(m_id, nullptr, {Make<FactionData>()});
    entities->Update();
    EXPECT_EQ(TextAt("Id"), "planet");

    entities->QueueDestroy(m_id);
    entities->Update();
    EXPECT_TRUE(m_model->IsDisposed() && proxy->IsDisposed());
    EXPECT_FALSE(m_cache->TryGetModel(m_id));
}

TEST_F(EntityModels, TheFactionIsMadeOnDemandAndKeptCurrent) {
    LoadPackage(*m_database, PackStarterDefinitions());
    m_services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(m_database));
    m_services->Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(*m_services, m_database))
        ->Initialize();
    // ContainsModel has to be asked before TryGetModel: the fetch on the next line makes the
    // faction model, and a check after it would find one.
    EXPECT_FALSE(m_model->ContainsModel("Faction"));
    EXPECT_EQ(m_model->TryGetModel<FactionModel>("Faction")->ID(), "None");

    auto data = Make<FactionData>();
    data->Faction = "Insurgency";
    m_services->EntityManager()->CreateEntity(m_id, nullptr, {data});
    m_services->EntityManager()->Update();
    auto faction = m_model->TryGetModel<FactionModel>("Faction");
    // The faction id "Insurgency" is the one that counts as Commonwealth, so this flag turns true
    // once the entity's data has replaced "None".
    EXPECT_TRUE(faction->TryGetModel<BoolModel>("IsCommonwealth")->AsBool());
    EXPECT_NE(faction->TryGetModel<UIDisplayDataModel>("CapitalPlanetDisplayData")->DisplayName(), "");
}

}  // namespace
}  // namespace Brask
