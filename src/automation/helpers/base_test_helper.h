#pragma once

// The player base's steps for tests. Test thread only.
//
//     BaseTestHelper::EnterBase();      // the base button, then the settled base view

namespace Brask::Automation {

class BaseTestHelper {
public:
    BaseTestHelper() = delete;

    /// The base has reported its view, its default state is entered and no loading screen is up.
    static void WaitForBaseView();
    static void EnterBase();
};

}  // namespace Brask::Automation
