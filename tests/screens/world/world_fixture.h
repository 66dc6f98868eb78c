/*
 * Builds a service context filled with starter definitions and a dummy player, then gives tests
 * short ways to put entities in and read models out. A test adds entities through AddEntity, which
 * also updates the entity manager, then obtains models from the shared model service and reads
 * their values by key or path. The helpers that create entities or shared models work on the one
 * service context. The constructor registers services before it initializes the parts that use
 * them, and the destructor resets the shared models while those services still exist.
 */
#pragma once

#include "components/messages/conflicts.h"
#include "components/messages/rallies.h"
#include "components/messages/sectors.h"
#include "components/runtime/sector_data.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/binding/action_context.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "processors/alliance/rally_list_processor.h"
#include "screens/register_types.h"
#include "screens/shared/profile/shared_model_service.h"
#include "screens/shared/world/sector_model.h"
#include "screens/shared/world/space_node_model.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "services/game/world/space_node_data_service.h"
#include "support/engine_fixture.h"
#include "support/game/definition_packages.h"
#include "support/game/service_stand_ins.h"
#include "support/game/starter_services.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {

/// The services that the sector and space node models read, over the starter definitions.
class WorldModels : public EngineFixture {
protected:
    // The rally processor and the shared model service already exist when this body starts, but
    // they were built over a context without these services. Their Initialize calls therefore come
    // after the registrations.
    WorldModels() {
        RegisterScreenTypes();
        const auto localization = RegisterStarterServices(*m_services, m_database);
        localization->LocalizedTextTable().AddTable({{"txt_title_regent", "Regent"},
                                                     {"txt_title_first_speaker", "First Speaker"},
                                                     {"txt_novariable_label", "{0}"},
                                                     {"txt_generic_percentage", "{0}%"},
                                                     {"txt_resource_level_high_label", "High"},
                                                     {"txt_resource_level_low_label", "Low"}});
        m_services->Register<ISpaceNodeDataService>(Make<SpaceNodeDataService>(m_database));
        m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
        m_services->Register<IInventoryService>(Make<InventoryService>(*m_services));
        m_player = m_services->Register<ILocalPlayerService>(Make<LocalPlayerServiceDummy>(*m_services));
        m_player->SetPlayerFaction("Insurgency");
        m_rallies->Initialize();
        // This processor stays for the whole life of the fixture, so tests compare processor
        // counts with one taken beforehand and not with zero.
        Entities()->AddProcessor(m_rallies);
        m_services->Register<ISharedModelService>(m_shared);
        m_shared->Initialize();
    }
    // A destructor body runs before the members are destroyed, so the service context is still
    // alive during the reset.
    ~WorldModels() override { m_shared->Reset(); }

    Ref<EntityManager> Entities() const { return m_services->EntityManager(); }
    // The update at the end lets processors and models see the new entity before the call returns,
    // so callers can check the result at once.
    Ref<RuntimeEntity> AddEntity(const String& id, const String& templateName, DataList data) {
        auto entity = Entities()->CreateEntity(EntityId(id), m_database->TryGetDefinition(templateName), data);
        Entities()->Update();
        return entity;
    }
    // The sector is stored as a reference by id, so nodes can be added before their sector entity,
    // or without one.
    static Ref<SpaceNodeSummaryData> NodeIn(const String& sector) {
        auto summary = Make<SpaceNodeSummaryData>();
        summary->Sector = RuntimeEntityRef(EntityId(sector));
        return summary;
    }
    // Keeping the proxy in m_proxy holds it after the return. A second call replaces it, so only
    // the latest sector's proxy is held here.
    Ref<SectorModel> SharedSector(const String& id) {
        m_proxy = m_shared->GetEntityModelProxy<SectorModel>("Sector", EntityId(id));
        return m_proxy->ReferencedModel().CastTo<SectorModel>();
    }
    static String Text(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsString();
    }
    static bool Flag(ModelBase& model, std::string_view key) {
        return model.TryGetModel<PrimitiveModel>(key)->AsBool();
    }
    // Follows a path one key at a time: "OccupationStatus/Statuses" looks up the first 16
    // characters, then starts at 17 for the rest. Each step but the last must exist, since the
    // next lookup goes through it; the last may come back null, which callers can test.
    static Ref<ModelBase> Child(ModelBase& model, std::string_view path) {
        Ref<ModelBase> at(&model);
        for (size_t start = 0; start <= path.size();) {
            // With no slash left, find returns npos, and the minimum turns that into the end of
            // the path, so the last key is taken whole.
            const size_t end = std::min(path.find('/', start), path.size());
            at = at->TryGetModel<ModelBase>(path.substr(start, end - start));
            start = end + 1;
        }
        return at;
    }
    static ActionContextValue GotoContext(ModelBase& model) {
        return model.TryGetOwnActionContext(SectorModel::GOTO_ACTION)->Context();
    }

    // Members are initialized in the order they are declared, so this must stay above the
    // processor and the shared model service, which both take it in their initializers.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<LocalPlayerServiceDummy> m_player;
    Ref<RallyListProcessor> m_rallies = Make<RallyListProcessor>(*m_services);
    Ref<SharedModelService> m_shared = Make<SharedModelService>(nullptr, *m_services);
    Ref<ProxyModel> m_proxy;
};

}  // namespace Brask
