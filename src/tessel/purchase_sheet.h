#pragma once

#include <functional>

#include "core/string.h"

namespace Brask::Tessel {

/// What the platform's purchase sheet shows of a product.
struct PurchaseQuestion {
    String Title;
    String Description;
    /// With its currency, as the catalog writes it.
    String Price;
};

/// The sheet that a phone's store shows before it sells anything: over the game, what is bought and for how much, with
/// Buy and Cancel. The test store asks through it as the platform does, so that no purchase goes through on one tap.
///
/// Shows it on the main thread, above every canvas of the game, which takes no tap while it is up. `answer` runs there
/// once: true for Buy, false for Cancel or a tap beside the sheet.
void AskToBuy(PurchaseQuestion question, std::function<void(bool)> answer);

}  // namespace Brask::Tessel
