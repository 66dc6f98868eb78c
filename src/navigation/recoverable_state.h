#pragma once

#include <optional>
#include <vector>

#include "contracts/navigation/hierarchical_navigation_state.h"
#include "contracts/world/camera_position_types.h"
#include "core/containers.h"
#include "foundation/property_block.h"

namespace Brask {

/// The main screen that a player was on, to be opened again at the next start: the transition that enters it, the
/// navigation properties it reads, and optionally the camera pose of its scene.
class RecoverableStateData final : public Object {
public:
    static void Describe(Fields<RecoverableStateData>& fields);

    String StateTransitionName;
    /// The scene whose camera pose was kept; empty when none was.
    String SceneName;
    std::vector<Ref<Property>> Properties;
    std::optional<Brask::CameraPositionData> CameraPositionData;
};

/// The records of every player who played on the device, by the text of their entity id.
class RecoverableStateDataContainer final : public Object {
public:
    static void Describe(Fields<RecoverableStateDataContainer>& fields);

    Map<String, Ref<RecoverableStateData>> PlayeRecoverableStateData;
};

/// Keeps the records in one file of the persistent data. Main thread only.
class RecoverableStateUtility {
public:
    static constexpr const char* RECOVERABLE_STATE_FILE = "brask_recoverable_state";

    RecoverableStateUtility() = delete;

    /// Nothing while the player is in the offline first session.
    static void RecordState(IServiceContext& services, const String& playerId, const Ref<RecoverableStateData>& data);
    /// Deletes the file once no record is left.
    static void ClearState(const String& playerId);
    /// Empty when the file is missing or cannot be read.
    static Ref<RecoverableStateDataContainer> GetRecoverableStateDataContainer();
    static bool HasRecoverableState(const String& playerId);
    /// Replays the player's record once: its properties, its camera pose and its transition. False without one.
    static bool RecoverState(IServiceContext& services, const String& playerId);
};

/// Sits on a main screen's state and records the screen when it is entered, and with its camera pose when it starts to
/// unload.
class RecoverableStateRecorder : public BraskStatelyBehaviour {
public:
    static void Describe(Fields<RecoverableStateRecorder>& fields);

    void RecordState(IServiceContext& services);

    bool RememberCameraPosition = false;

protected:
    virtual Ref<RecoverableStateData> GetRecoverableStateData() = 0;

private:
    void OnStateEnter() override;
    void OnStateStartUnloading() override;
};

class RecoverableBaseStateRecorder final : public RecoverableStateRecorder {
private:
    Ref<RecoverableStateData> GetRecoverableStateData() override;
};

class RecoverableGalaxyMapStateRecorder final : public RecoverableStateRecorder {
private:
    Ref<RecoverableStateData> GetRecoverableStateData() override;
};

class RecoverableSectorMapOverviewStateRecorder final : public RecoverableStateRecorder {
private:
    Ref<RecoverableStateData> GetRecoverableStateData() override;
};

class RecoverableSectorMapRegularViewStateRecorder final : public RecoverableStateRecorder {
private:
    Ref<RecoverableStateData> GetRecoverableStateData() override;
};

}  // namespace Brask
