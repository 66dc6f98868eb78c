#pragma once

#include "services/game/dev/i_dev_options_service.h"

namespace Brask {

/// The developer switches, as the launch parameters start them:
///
///     brask --param dev_rush_fleets true      # "Rush" on a fleet lands it through the debug rush
///
/// Tests set them through the service. The server must serve its debug operations (brask-devserver --debug).
class DevOptionsService final : public IDevOptionsService {
public:
    static constexpr const char* DevRushParameter = "dev_rush_fleets";

    DevOptionsService();

    bool IsUsingDevRush() const override { return m_isUsingDevRush; }
    void SetIsUsingDevRush(bool isUsingDevRush) override { m_isUsingDevRush = isUsingDevRush; }

private:
    bool m_isUsingDevRush = false;
};

}  // namespace Brask
