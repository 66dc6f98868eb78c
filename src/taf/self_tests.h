#pragma once

// The framework's own tests, all self-sufficient: the assertions, the filter language, the chopping of report lines,
// the tolerated log errors, the event argument parser and the intrusive list. Run them with the filter "+ss".

namespace Brask::Taf {

void RegisterSelfTests();

}  // namespace Brask::Taf
