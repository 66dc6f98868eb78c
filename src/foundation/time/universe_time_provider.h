#pragma once

#include "foundation/frame/i_application_manager.h"
#include "foundation/time/i_time_provider.h"

namespace Brask {

/// The game universe's clock: the universe time last announced, plus the server time that has passed since.
///
/// It is read once a frame, so all reads within a frame agree. A small correction is taken over smoothly: the clock
/// stands still rather than run backwards, and catches up at no more than one and a half times its speed.
class UniverseTimeProvider final : public IUniverseTimeProvider, public ITimeProvider, public IExecutable {
public:
    static constexpr const char* UNIVERSE_TIME_HEADER = "universeTime";
    static constexpr const char* TIME_UPDATE_TIMESTAMP_HEADER = "timeUpdateTimestamp";
    static constexpr const char* SERVER_TIME_HEADER = "serverTime";
    /// A correction of more milliseconds than this is made at once.
    static constexpr int64_t MAX_SMOOTH_OFFSET = 10000;

    /// The server clock at the last frame, in epoch milliseconds.
    static int64_t TimeSinceEpoch();
    static void SetTimeSinceEpoch(int64_t millis);

    /// Runs every frame until the application quits.
    explicit UniverseTimeProvider(IApplicationManager& applicationManager);
    void UnSubscribe();

    int64_t NowMillis() const override;
    void SetUniverseTime(int64_t universeTime, int64_t updateTimestamp, int64_t currentServerTimestamp) override;
    void UpdateUniverseTimeFromServer(const StompMessage& message) override;
    void Execute() override;

private:
    /// Target less current, as a double so that no announcement can overflow it.
    double OffsetGap() const;

    int64_t m_universeTime = 0;
    int64_t m_updateAtTimestamp = 0;
    int64_t m_clientTimeUpdateTimestamp = 0;
    int64_t m_serverTimeOffsetCurrent = 0;
    int64_t m_serverTimeOffsetTarget = 0;
    WeakRef<IApplicationManager> m_applicationManager;
};

}  // namespace Brask
