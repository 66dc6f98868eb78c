/*
 * Drives the cinematics debug loader against a bundle manager whose loads finish when the test
 * says so, and with the object the test hands over. The fixture registers its services in one
 * context before a loader is made from it, and its recording error handler shows what was
 * reported. In both tests the loader is begun once and then polled through Update, while the
 * manager's handle count tells whether it still holds its bundle.
 */
#include <gmock/gmock.h>

#include "cinematics/combat_cinematics.h"
#include "definitions/definition_database.h"
#include "devtools/cinematics_debug/cinematics_debug_states.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "services/game/settings/shared_constants_service.h"
#include "support/engine_fixture.h"
#include "support/game/starter_services.h"
#include "ui/scripted_bundles.h"

namespace Brask {
namespace {

// Stores descriptions in the order they were reported and keeps duplicates, so a failure reported
// twice shows up as two entries. The log level is dropped, and the other calls leave no trace.
class KeptErrors final : public IErrorHandlerService {
public:
    void GenerateErrorTelemetry(const Ref<ErrorInfo>&) override {}
    void HandleError(ClientLoggerRequestData::LogLevelEnum, const Ref<ErrorInfo>& info) override {
        Descriptions.push_back(info->Description);
    }
    void Withdraw(const Ref<ErrorInfo>&) override {}
    bool BootflowRestart() override { return false; }
    void HandleSystemCapacity(const Ref<ErrorInfo>&) override {}

    std::vector<String> Descriptions;
};

class CinematicsDebugTest : public EngineFixture {
protected:
    CinematicsDebugTest() {
        RegisterStarterServices(*m_services, m_database);
        // The constants service takes the context itself, so it is made after the starter services
        // are in place.
        m_services->Register<ISharedConstantsService>(Make<SharedConstantsService>(*m_services));
        m_services->Register<IAssetBundleManager>(m_bundles);
        m_services->Register<IErrorHandlerService>(m_errors);
        m_bundles->List(Config);
    }

    static constexpr const char* Config = "combat_cinematics";

    // Member initialisers run before the constructor's body, which can therefore register these
    // objects at once.
    Ref<ServiceContext> m_services = Make<ServiceContext>();
    Ref<DefinitionDatabase> m_database = Make<DefinitionDatabase>();
    Ref<ScriptedBundles> m_bundles = Make<ScriptedBundles>();
    Ref<KeptErrors> m_errors = Make<KeptErrors>();
};

TEST_F(CinematicsDebugTest, TheLoaderIsDoneOnceTheConfigurationThatTheConstantsNameHasLoaded) {
    const auto loader = Make<CinematicsDebugStateAssetLoader>(*m_services, nullptr);
    loader->BeginLoading();
    EXPECT_EQ(m_bundles->OpenHandles(), 1);
    // The load is still pending here: its handle is open, but Update answers false and there is no
    // configuration to fetch.
    EXPECT_FALSE(loader->Update(0.1f));
    EXPECT_FALSE(loader->CombatCinematicsConfig());

    const auto config = Make<CombatCinematicsConfig>();
    m_bundles->Finish(Config, config);
    EXPECT_TRUE(loader->Update(0.1f));
    EXPECT_EQ(loader->CombatCinematicsConfig(), config);
    EXPECT_THAT(m_errors->Descriptions, testing::IsEmpty());

    loader->Unload();
    EXPECT_EQ(m_bundles->OpenHandles(), 0);
}

TEST_F(CinematicsDebugTest, AFailedLoadIsReportedAtEachUpdateAndNeverEnds) {
    const auto loader = Make<CinematicsDebugStateAssetLoader>(*m_services, nullptr);
    loader->BeginLoading();
    // Finishing with null stands for a failed load. Two updates must give two equal reports and
    // still answer false, so a caller that waits for true keeps waiting.
    m_bundles->Finish(Config, nullptr);
    EXPECT_FALSE(loader->Update(0.1f));
    EXPECT_FALSE(loader->Update(0.1f));
    EXPECT_THAT(m_errors->Descriptions, testing::ElementsAre("Failed to load Cinematics config combat_cinematics",
                                                             "Failed to load Cinematics config combat_cinematics"));
}

}  // namespace
}  // namespace Brask
