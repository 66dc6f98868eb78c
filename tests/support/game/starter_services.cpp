/*
 * Fills a database with packed starter definitions, then registers services built over that same
 * database. The definitions are loaded before a service is made from them, and the faction
 * configurations are initialized only once the services above them are registered. The
 * localization comes last and is handed back, and the text helper reaches the same object later
 * through the service context.
 */
#include "support/game/starter_services.h"

#include "app/application_manager.h"
#include "definitions/definition_database.h"
#include "definitions/entity_template_provider.h"
#include "definitions/faction_config_provider_service.h"
#include "foundation/entity/entity_manager.h"
#include "foundation/service_context.h"
#include "support/game/definition_packages.h"
#include "ui/presentation/localization/brask_localization_manager.h"

namespace Brask {

Ref<BraskLocalizationManager> RegisterStarterServices(ServiceContext& services,
                                                      const Ref<DefinitionDatabase>& database) {
    // Packed once per process, on the first call; later calls load the same bytes into their own
    // database.
    static const Bytes package = PackStarterDefinitions();
    LoadPackage(*database, package);
    // The manager is global, so one that already exists is kept and shared; it is made only where
    // there is none.
    if (!ApplicationManager::Instance()) ApplicationManager::InitializeOnLoadBeforeScene();
    services.Register<IApplicationManager>(ApplicationManager::Instance());
    services.Register<IDefinitionDatabase>(database);
    services.Register<IDefinitionDatabaseService>(Make<DefinitionDatabaseService>(database));
    services.Register<IEntityManagerService>(Make<EntityManagerService>(Make<EntityTemplateProvider>(database)));
    services.Register<IFactionConfigProviderService>(Make<FactionConfigProviderService>(services, database))
        ->Initialize();
    return services.Register<ILocalizationService>(Make<BraskLocalizationManager>(services));
}

void AddTexts(IServiceContext& services, const TextsById& texts) {
    // The cast relies on the localization registered above: the text table belongs to the concrete
    // manager, not to the interface it is registered under.
    services.GetProvider<ILocalizationService>().CastTo<BraskLocalizationManager>()->LocalizedTextTable().AddTable(
        texts);
}

}  // namespace Brask
