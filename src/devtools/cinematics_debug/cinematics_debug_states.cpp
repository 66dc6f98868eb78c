/*
 * Loads one configuration asset for a branch of navigation states and logs its name once it is
 * there. Entering the root state makes the asset loader, the loading state hands that loader to
 * its base class, and the active state reads the result back through the root. The root holds the
 * loader strongly while the loader holds the root weakly, so neither keeps the other alive in a
 * cycle.
 */
#include "devtools/cinematics_debug/cinematics_debug_states.h"

#include "cinematics/combat/combat_round_event.h"
#include "cinematics/combat_cinematics.h"
#include "components/definitions/constants.h"
#include "components/instances/combat_state.h"
#include "contracts/boot/i_asset_bundle_manager.h"
#include "contracts/boot/i_asset_handle.h"
#include "core/engine_log.h"
#include "core/fields.h"
#include "foundation/service_context.h"
#include "network/errors/error_info.h"
#include "network/errors/i_error_handler_service.h"
#include "services/game/settings/shared_constants_service.h"

namespace Brask {

// ---- CinematicsDebugStateAssetLoader

CinematicsDebugStateAssetLoader::CinematicsDebugStateAssetLoader(IServiceContext& services,
                                                                 const Ref<CinematicsDebugNavState>& navState)
    : m_bundleManager(services.GetProvider<IAssetBundleManager>()), m_services(&services), m_navState(navState) {}

// Any missing link, from the services to the settings, leaves a default String as the name, and
// the request is made all the same.
void CinematicsDebugStateAssetLoader::BeginLoading() {
    const auto services = m_services.Lock();
    const auto constants = services ? services->TryGetServiceProvider<ISharedConstantsService>() : nullptr;
    const auto settings = constants ? constants->CinematicsSettings() : nullptr;
    const String name = settings ? settings->CombatCinematicsConfig : String();
    // The type needs its namespace here: inside the class the bare name finds the method
    // CombatCinematicsConfig instead.
    m_combatConfigHandle = m_bundleManager->RequestAsset<Brask::CombatCinematicsConfig>(name, 0);
}

// The handle goes back to the manager before it is cleared; with no handle left, a second call
// releases nothing.
void CinematicsDebugStateAssetLoader::Unload() {
    if (m_combatConfigHandle && m_bundleManager) m_bundleManager->ReleaseAssetHandle(m_combatConfigHandle);
    m_combatConfigHandle = nullptr;
}

// False covers three cases alike: no request yet, one still under way and one that failed. Update
// tells the failure apart by its status.
bool CinematicsDebugStateAssetLoader::ConfigsLoaded() const {
    return m_combatConfigHandle && m_combatConfigHandle->Status() == AssetStatus::Loaded;
}

Ref<CombatCinematicsConfig> CinematicsDebugStateAssetLoader::CombatCinematicsConfig() const {
    return ConfigsLoaded() ? m_combatConfigHandle->Asset().As<Brask::CombatCinematicsConfig>() : nullptr;
}

bool CinematicsDebugStateAssetLoader::Update(float /*deltaTime*/) {
    // The flag lets this step run once. With no panorama, the first call that finds the asset
    // loaded also sets m_panoIsLoaded through OnPanoLoad, so that same call already returns true.
    if (!m_panoStartedLoading && ConfigsLoaded()) {
        m_panoStartedLoading = true;
        // Without a panorama there is nothing to start: the configuration is all there is to load.
        const auto root = m_navState.Lock();
        // A root that is gone counts as one without a panorama, so loading can still finish.
        if (!root || !root->PanoManager()) OnPanoLoad();
    }
    if (m_combatConfigHandle && m_combatConfigHandle->Status() == AssetStatus::Error) {
        if (const auto services = m_services.Lock()) {
            services->GetProvider<IErrorHandlerService>()->HandleError(Make<GenericErrorInfo>(
                ErrorPriority::DlcOperation,
                String("Failed to load Cinematics config ") + m_combatConfigHandle->AssetName(), nullptr, true));
        }
    }
    return m_panoIsLoaded;
}

// ---- CinematicsDebugNavState

void CinematicsDebugNavState::Describe(Fields<CinematicsDebugNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

// Each entry gets a fresh loader, with no handle and both panorama flags false.
void CinematicsDebugNavState::OnEnter() {
    m_assetLoader = Make<CinematicsDebugStateAssetLoader>(Services(), Ref<CinematicsDebugNavState>(this));
}

// From here until the next OnEnter, AssetLoader returns null, which the child states check for.
void CinematicsDebugNavState::OnLeave() {
    m_assetLoader = nullptr;
}

// ---- CinematicsDebugLoadingNavState

void CinematicsDebugLoadingNavState::Describe(Fields<CinematicsDebugLoadingNavState>& fields) {
    fields.Base<LoadingNavigationState>();
}

void CinematicsDebugLoadingNavState::OnEnter() {
    // The root must be known before the base class runs, in case its OnEnter already asks for the
    // loader through FetchStateAssetLoader.
    m_rootState = GetParentOfType<CinematicsDebugNavState>();
    LoadingNavigationState::OnEnter();
}

Ref<IStateAssetLoader> CinematicsDebugLoadingNavState::FetchStateAssetLoader() {
    const auto root = m_rootState.Lock();
    return root ? root->AssetLoader() : nullptr;
}

void CinematicsDebugLoadingNavState::OnLoadComplete() {
    // The transition is found by its name, so this text must match the one in the state graph.
    DoTransition("advance");
}

// ---- CinematicsDebugActiveNavState

void CinematicsDebugActiveNavState::Describe(Fields<CinematicsDebugActiveNavState>& fields) {
    fields.Base<HierarchicalNavigationState>();
}

void CinematicsDebugActiveNavState::OnEnter() {
    // Each step passes null on, so a missing root, loader or asset ends up as "(none)" in the log.
    const auto root = GetParentOfType<CinematicsDebugNavState>();
    const auto loader = root ? root->AssetLoader() : nullptr;
    const auto config = loader ? loader->CombatCinematicsConfig() : nullptr;
    EngineLog::Info(fmt::format("Cinematics debug: the combat cinematics configuration \"{}\" is loaded",
                                config ? std::string_view(config->Name()) : std::string_view("(none)")));
}

// Each call makes a new object, so what a caller changes in one does not show in the next.
Ref<CombatRoundEventDescription> CinematicsDebugActiveNavState::GetEventDescription() const {
    return Make<CombatRoundEventDescription>();
}

Ref<CombatState> CinematicsDebugActiveNavState::GetCombatState() const {
    return Make<CombatState>();
}

// The faction makes no difference: whatever the name, the caller gets a newly made state.
Ref<FactionCombatState> CinematicsDebugActiveNavState::GetFactionCombatState(const String& /*faction*/) const {
    return Make<FactionCombatState>();
}

}  // namespace Brask
