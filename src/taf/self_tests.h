#pragma once

// The framework's own tests. The self-sufficient ones ("+ss") check the assertions, the filter language, the chopping
// of report lines, the tolerated log errors, the event argument parser and the intrusive list; the one tagged "TAF"
// sends each kind of command to the running game.

namespace Brask::Taf {

void RegisterSelfTests();

}  // namespace Brask::Taf
