/*
 * Clicks back to the galaxy map and waits for its view event, then its default state; the camera's
 * rest is a separate poll.
 */
#include "automation/helpers/galaxy_test_helper.h"

#include "automation/taf_brask.h"
#include "taf/taf.h"
#include "world/cameras/galaxy_map_camera.h"

namespace Brask::Automation {

void GalaxyTestHelper::BackToGalaxyView() {
    TAFBrask::ClickButton("NavButton_Galaxy");
    WaitForGalaxyView();
}

void GalaxyTestHelper::WaitForGalaxyView() {
    TAFBrask::WaitForGameEvent(GameEvent::GalaxyView);
    TAFBrask::WaitForNavStateEnter("GalaxyMapActive>GalaxyDefault");
}

void GalaxyTestHelper::WaitUntilGalaxyCameraAnimation() {
    Taf::TAF::PollUntil("the galaxy camera is at rest", [] {
        const auto camera = GalaxyMapCamera::Active();
        // Thrown instead of returning false, so a missing map is not taken for a camera still
        // moving.
        if (!camera) throw InvalidOperationError("No galaxy map is shown");
        return !camera->IsAnimating();
    });
}

}  // namespace Brask::Automation
