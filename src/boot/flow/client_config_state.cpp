#include "boot/flow/client_config_state.h"

#include "boot/flow/client_config_operations.h"
#include "contracts/services/i_transition_coordinator_service.h"
#include "network/settings/brask_client_config.h"
#include "services/game/settings/client_config_service.h"

namespace Brask {
namespace {

/// The sizes come from the server.
constexpr int64_t MostBytesToWarm = 256 << 20;
constexpr int MostBlocksToWarm = 1 << 16;

/// Grows the heap in one go, behind the loading screen, rather than bit by bit in the game.
void WarmHeap() {
    const auto& config = BraskClientConfig::Instance();
    const int count = std::min(config.GetFeatureConfigInt("HeapWarmArrayCount", 30), MostBlocksToWarm);
    const int blockSize = config.GetFeatureConfigInt("HeapWarmBlockSize", 1 << 20);
    if (count <= 0 || blockSize <= 0) return;
    std::vector<std::string> blocks(std::min<int64_t>(count, MostBytesToWarm / blockSize));
    for (auto& block : blocks) block.resize(blockSize);
}

}  // namespace

void ClientConfigState::OnEnter() {
    SetActivity("Loading client config");
    m_clientConfigOperation = Supervise(ClientConfigOperation::Create(Services()), CONFIGURATION_SERVICE_ERROR_MSG);
    m_clientConfigOperation->Start();
    ShowLoadingScreen(TransitionId::CLIENT_CONFIG_DOWNLOAD);
}

void ClientConfigState::OnUpdate(float /*deltaTime*/) {
    if (!m_clientConfigOperation->IsDone()) return;
    if (!std::exchange(m_heapWarmed, true)) WarmHeap();
    Advance("enter_coppa_setup_state");
}

void ClientConfigState::OnLeave() {
    if (m_clientConfigOperation && m_clientConfigOperation->IsDone()) Get<IClientConfigService>()->EnableTimer();
    // The steps after this one may ask the player first (the age, the terms): the loading is over by then.
    SetActivity("");
    BootStep::OnLeave();
}

}  // namespace Brask
