#pragma once

#include <random>

#include "contracts/screens/i_watermark_controller.h"
#include "core/date_time.h"
#include "engine/scene/component.h"

namespace Brask {

namespace Engine {
class CanvasText;
class RectTransform;
}  // namespace Engine
class IServiceContext;

/// Stamps every screen with who is playing: a small panel with the player's name in capitals and the account's persona
/// id, which jumps to a random spot inside one of its areas at a fixed interval. It stays hidden until the player is
/// known. Whoever loads a game view finds it by type and initializes it; the definitions' loading hides it again.
class WatermarkController final : public Engine::Component, public IWatermarkController {
public:
    static void Describe(Fields<WatermarkController>& fields);

    /// The name that the account service recorded when it made the local account; used while no player is loaded.
    static const String& AuthUsername();
    static void SetAuthUsername(String name);

    /// Reads both texts again, shows the panel when a name is known and restarts the interval.
    void Initialize(IServiceContext& serviceContext) override;
    void Uninitialize();
    bool IsInitialized() const override { return m_isInitialized; }

    /// Moves the panel once, to a random place inside a random area.
    void UpdateInternal();

    /// Each in the panel's parent space.
    std::vector<Ref<Engine::RectTransform>> SpawnBoundaries;
    Ref<Engine::RectTransform> Watermark;
    Ref<Engine::CanvasText> IdentifierLabel;
    Ref<Engine::CanvasText> AccountLabel;
    /// Seconds between two moves.
    double MovementInterval = 30;

private:
    void OnWake() override;
    void OnFrame() override;

    WeakRef<IServiceContext> m_services;
    DateTime m_lastMovementTime;
    std::mt19937 m_random;
    bool m_isInitialized = false;
};

}  // namespace Brask
