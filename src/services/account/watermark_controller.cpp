/*
 * Shows a panel naming the player and moves it about at random. Waking hides it; `Initialize`
 * fills the labels, shows the panel and starts the interval; `OnFrame` then calls `UpdateInternal`
 * each time the interval has passed. The flag set by `Initialize` and cleared by `Uninitialize`
 * decides whether frames do any work.
 */
#include "services/account/watermark_controller.h"

#include "contracts/services/i_auth_service.h"
#include "contracts/services/i_local_player_service.h"
#include "core/clock.h"
#include "core/global.h"
#include "engine/canvas/canvas_text.h"
#include "engine/canvas/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "foundation/service_context.h"
#include "services/account/sdk/tessel_wrapper_base.h"

namespace Brask {
namespace {

using AuthUsernameValue = Global<String, WatermarkController>;

/// A uniform float from `low` to `high`, ends included; the middle when the panel is wider than its area.
float Between(std::mt19937& random, float low, float high) {
    // A panel 120 wide, centred on its pivot, in an area from -50 to 50 gives low 10 and high -10,
    // so it is centred at 0. Equal ends also return here.
    if (!(low < high)) return (low + high) / 2;
    // The distribution leaves out its upper end, so that end is moved up to the next float to make
    // `high` itself reachable.
    return std::uniform_real_distribution<float>(low,
                                                 std::nextafter(high, std::numeric_limits<float>::infinity()))(random);
}

}  // namespace

void WatermarkController::Describe(Fields<WatermarkController>& fields) {
    fields.Base<Engine::Component>()
        .Add("SpawnBoundaries", &WatermarkController::SpawnBoundaries)
        .Add("Watermark", &WatermarkController::Watermark)
        .Add("IdentifierLabel", &WatermarkController::IdentifierLabel)
        .Add("AccountLabel", &WatermarkController::AccountLabel)
        .Add("MovementInterval", &WatermarkController::MovementInterval);
}

const String& WatermarkController::AuthUsername() {
    return AuthUsernameValue::Get();
}

void WatermarkController::SetAuthUsername(String name) {
    AuthUsernameValue::Get() = std::move(name);
}

void WatermarkController::OnWake() {
    Uninitialize();
}

void WatermarkController::Initialize(IServiceContext& serviceContext) {
    m_services = &serviceContext;
    m_lastMovementTime = Clock::LocalNow();
    m_random.seed(std::random_device()());

    String name;
    const auto players = serviceContext.TryGetServiceProvider<ILocalPlayerService>();
    // A loaded player's name wins over the one recorded for the account, even when it is empty.
    if (players && players->LocalPlayerEntity()) {
        name = players->PlayerName();
    } else {
        name = AuthUsername();
    }
    // The persona id is written before the name is checked, so this label is refreshed even when
    // the method returns early.
    if (const auto auth = serviceContext.TryGetServiceProvider<IAuthService>(); auth && AccountLabel) {
        if (const auto tessel = auth->TesselWrapper()) AccountLabel->SetText(tessel->GetPersona().personaId);
    }
    if (name.IsNullOrEmpty()) return;
    if (IdentifierLabel) IdentifierLabel->SetText(ToUpper(name));
    m_isInitialized = true;
    if (Watermark) Watermark->GetSceneObject()->SetActive(true);
}

void WatermarkController::Uninitialize() {
    m_isInitialized = false;
    if (Watermark) Watermark->GetSceneObject()->SetActive(false);
}

void WatermarkController::OnFrame() {
    if (!m_isInitialized) return;
    const DateTime now = Clock::LocalNow();
    // Strictly more than the interval must have passed. The first move therefore comes one
    // interval after `Initialize`, and until then the panel stays where it was.
    if (!(m_lastMovementTime.AddSeconds(MovementInterval) < now)) return;
    UpdateInternal();
    // Counting from now, not from the missed due time, makes a long pause end in one move instead
    // of a burst.
    m_lastMovementTime = now;
}

void WatermarkController::UpdateInternal() {
    if (SpawnBoundaries.empty() || !Watermark) return;
    // This distribution includes both ends, hence the minus one; the check for an empty list above
    // keeps that from wrapping round.
    const auto& area = SpawnBoundaries[std::uniform_int_distribution<size_t>(0, SpawnBoundaries.size() - 1)(m_random)];
    // An empty slot skips this move, and the next try comes a whole interval later.
    if (!area) return;
    const Vector2 size = Watermark->GetRect().Size(), pivot = Watermark->Pivot();
    const Vector2 areaSize = area->GetRect().Size(), areaPivot = area->Pivot();
    const Vector3 at = area->LocalPosition();
    // The panel's pivot may lie anywhere inside it, so each edge keeps its own share of the panel's size.
    const float left = at.x - areaSize.x * areaPivot.x + size.x * pivot.x;
    // An area 400 wide at x 0 and a panel 100 wide, both with pivot 0.5, give left -200 + 50 =
    // -150 and right 200 - 50 = 150.
    const float right = at.x + areaSize.x * (1 - areaPivot.x) - size.x * (1 - pivot.x);
    const float bottom = at.y - areaSize.y * areaPivot.y + size.y * pivot.y;
    const float top = at.y + areaSize.y * (1 - areaPivot.y) - size.y * (1 - pivot.y);
    Watermark->SetLocalPosition({Between(m_random, left, right), Between(m_random, bottom, top), 0});
}

}  // namespace Brask
