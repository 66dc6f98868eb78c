#pragma once

#include <string_view>

#include "core/object.h"

namespace Brask {

/// Has the present state of a screen graph offer its tutorials again, for screens whose choices change what a
/// tutorial's requirements see (a ship chosen, a round that changed what lies at a node).
class IStatelyTutorialService : public virtual Object {
public:
    virtual void CheckStateForTutorial(std::string_view navspace) = 0;
};

}  // namespace Brask
