#pragma once

// Takes a test back to the galaxy map and waits until it shows and its camera has come to rest. Test thread only.
//
//     GalaxyTestHelper::BackToGalaxyView();
//     GalaxyTestHelper::WaitUntilGalaxyCameraAnimation();

namespace Brask::Automation {

class GalaxyTestHelper {
public:
    GalaxyTestHelper() = delete;

    /// The galaxy button, then the map's view; also when the map shows already.
    static void BackToGalaxyView();
    /// The map has reported its view and its default state is entered.
    static void WaitForGalaxyView();
    /// Only once the map shows: without one the poll fails.
    static void WaitUntilGalaxyCameraAnimation();
};

}  // namespace Brask::Automation
