#pragma once

#include "core/files.h"
#include "engine/assets/resources.h"

namespace Brask::Tessel {

/// What the desktop stand-in needs to know of its surroundings. The application sets it before it first calls the SDK.
struct Settings {
    /// Scheme, host and port of the dev server, through which e-mail sign-in, chat and friends go.
    String DevServerUrl = "http://127.0.0.1:8642";
    /// Holds "store_catalog.json" and "promotions.json".
    Path ContentFolder = Engine::Resources::PackagedAssetsFolder() / "tessel";
    /// Makes the test store answer every purchase as if the player had backed out.
    bool CancelPurchases = false;
    /// Makes the test store ask the player on its purchase sheet, over the game, before it sells anything, as a
    /// phone's store does. Without it, which suits whatever has no screen, every purchase goes through as asked.
    bool PurchaseSheet = false;
    /// Makes the messaging refuse every change of its translation settings, as a device without the translator does.
    bool RefuseAutoTranslate = false;

    String BundleId = "com.stoneleaf.brask";
    String ApplicationName = "Brask";
    String ApplicationVersion = "0.1.0";

    /// Any thread. A change holds from the next operation on.
    static Settings Current();
    static void Set(Settings settings);
};

}  // namespace Brask::Tessel
