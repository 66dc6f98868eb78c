/*
 * Builds a service registry around a real entity store and gives processor tests short helpers for
 * driving it. Tests change components, entities or the clock through the helpers, and those that
 * touch the store or the clock end by running one store frame, so the processors' reactions can be
 * checked on return. The registry, definitions, clock and capacity service are shared by the
 * fixture, the services built on them and the derived tests.
 */
#pragma once

#include "app/application_manager.h"
#include "components/definitions.h"
#include "components/definitions/i_definition_database.h"
#include "components/forward.h"
#include "components/messages.h"
#include "contracts/services/i_local_player_service.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "foundation/entity/entity_id.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/entity/entity_template.h"
#include "foundation/entity/runtime_entity.h"
#include "foundation/entity/runtime_entity_ref.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "foundation/time/i_time_provider.h"
#include "services/game/inventory/capacity_service.h"
#include "services/game/inventory/i_inventory_service.h"
#include "services/game/inventory/inventory_service.h"
#include "services/game/player/local_player_service.h"
#include "services/game/world/space_node_data_service.h"
#include "support/engine_fixture.h"

namespace Brask {

/// A component or record with some fields set: `With<PositionData>([](auto& d) { d.Position = {1, 2}; })`.
template <class T>
Ref<T> With(std::invocable<T&> auto set) {
    // The setter runs once, before the return, so it may capture the caller's locals by reference.
    auto data = Make<T>();
    set(*data);
    return data;
}

// Built from the id alone, without asking the store, so the target need not exist: the constructor
// below refers to "inv" without pushing it.
inline RuntimeEntityRef RefTo(std::string_view id) {
    return RuntimeEntityRef(EntityId::FromString(id));
}

/// A universe clock that the test sets.
class ManualTime final : public ITimeProvider {
public:
    int64_t NowMillis() const override { return Millis; }

    int64_t Millis = 0;
};

/// The real entity store and its nearest services, with the local player "me" and its inventory "inv".
class ProcessorFixture : public EngineFixture {
protected:
    ProcessorFixture() {
        // The frame loop, which the providers and processors that work once a frame ask the registry for.
        if (!ApplicationManager::Instance()) ApplicationManager::InitializeOnLoadBeforeScene();
        Services->Register<IApplicationManager>(ApplicationManager::Instance());
        Services->Register<IEventDispatcherService>(Make<EventDispatcherService>());
        // The template provider gets the same Definitions object that Define adds to later.
        Services->Register<IEntityManagerService>(
            Make<EntityManagerService>(Make<EntityTemplateProvider>(Definitions)));
        Services->Register<IDefinitionDatabase>(Definitions);
        Services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(Definitions));
        Services->Register<ITimeProvider>(Time);
        Services->Register<ICapacityService>(Capacity);
        Services->Register<IInventoryService>(Make<InventoryService>(*Services));
        Services->Register<ISpaceNodeDataService>(Make<SpaceNodeDataService>(Definitions));
        Services->Register<ILocalPlayerService>(Make<LocalPlayerService>(*Services))->SetLocalPlayerId(EntityId("me"));
        // Comes last because Push runs a store frame, which needs the entity manager registered
        // above.
        Push("me", {With<PlayerInternalUpdateData>([](auto& d) { d.Inventory = RefTo("inv"); })});
    }

    template <class T, class... Args>
    Ref<T> Start(Args... args) {
        // The processor is initialized before the store gets it, and one frame has run by the time
        // the caller receives it.
        auto processor = Make<T>(*Services, args...);
        processor->Initialize();
        Store()->AddProcessor(processor);
        Store()->Update();
        return processor;
    }

    // Runs no frame, as it adds to the definitions and leaves the entities alone.
    void Define(const String& name, const DataList& datas) {
        const auto definition = Make<EntityTemplate>(name);
        for (const auto& data : datas) definition->AddData(data);
        Definitions->AddDefinition(name, definition);
    }

    /// As a message from the server would, followed by a frame of the store.
    Ref<RuntimeEntity> Push(const String& id, const DataList& datas, const String& templateName = {}) {
        Store()->UpdateEntityData(EntityId(id), templateName, datas);
        Store()->Update();
        return Store()->GetEntity(EntityId(id));
    }

    // The type can't be deduced, so the caller names it: Remove<PositionData>(entity).
    template <class T>
    void Remove(const Ref<RuntimeEntity>& entity) {
        entity->RemoveData<T>();
        Store()->Update();
    }

    void Destroy(const Ref<RuntimeEntity>& entity) {
        Store()->QueueDestroy(entity);
        Store()->Update();
    }

    // The time is absolute: AdvanceTo(20'000) and then AdvanceTo(80'000) ends at 80,000. The clock
    // is set first so that the frame already runs at the new time.
    void AdvanceTo(int64_t millis) {
        Time->Millis = millis;
        Store()->Update();
    }

    Ref<EntityManager> Store() const { return Services->EntityManager(); }

    // These initializers run before the constructor body, which can therefore register the objects
    // straight away.
    Ref<ServiceContext> Services = Make<ServiceContext>();
    Ref<DefinitionDatabase> Definitions = Make<DefinitionDatabase>();
    Ref<ManualTime> Time = Make<ManualTime>();
    Ref<CapacityService> Capacity = Make<CapacityService>();
};

}  // namespace Brask
