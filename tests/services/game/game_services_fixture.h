/*
 * Gives a test a service context already filled with basic services, and a short way to write
 * definitions. The objects held as members are the ones registered, so what a test adds to
 * Definitions is what the services read.
 */
#pragma once

#include "app/application_manager.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/event_dispatcher.h"
#include "foundation/service_context.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/engine_fixture.h"
#include "ui/binding/ui_action_registry.h"

namespace Brask {

/// A running frame loop, with the services that the game's own are built on.
class GameServicesFixture : public EngineFixture {
protected:
    // The members below are made before this body runs. The application manager is initialised
    // first, because the next line registers its instance.
    GameServicesFixture() {
        ApplicationManager::InitializeOnLoadBeforeScene();
        Services->Register<IApplicationManager>(ApplicationManager::Instance());
        Services->Register<IDefinitionDatabase>(Definitions);
        Services->Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(Definitions));
        Services->Register<IEventDispatcherService>(Make<EventDispatcherService>());
        Services->Register<IEntityManagerService>(
            Make<EntityManagerService>(Make<EntityTemplateProvider>(Definitions)));
        Services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*Services));
        Services->Register<IUIActionRegistry>(Actions);
        Services->Register<IUIDataProvidingService>(Providers);
    }

    /// The component of that definition, to be filled in.
    template <class T>
    Ref<T> Define(const String& name) {
        // The first use of a name creates its template; a later call with another type puts its
        // component on the same template.
        if (!Definitions->TryGetDefinition(name)) Definitions->AddDefinition(name, Make<EntityTemplate>(name));
        return Definitions->TryGetDefinition(name)->AddOrModify<T>();
    }
    Ref<EntityManager> Entities() const { return Services->EntityManager(); }

    Ref<ServiceContext> Services = Make<ServiceContext>();
    Ref<DefinitionDatabase> Definitions = Make<DefinitionDatabase>();
    Ref<UIActionRegistry> Actions = Make<UIActionRegistry>();
    Ref<UIDataProvidingService> Providers = Make<UIDataProvidingService>();
};

}  // namespace Brask
