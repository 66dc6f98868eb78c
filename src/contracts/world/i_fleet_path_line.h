#pragma once

#include "core/object.h"

namespace Brask {

/// The widths of a drawn fleet path, for what sits beside the path on its object and resizes it.
class IFleetPathLine : public virtual Object {
public:
    virtual float LineStartWidth() const = 0;
    virtual float LineEndWidth() const = 0;
    /// Takes both widths and redraws the line.
    virtual void SetLineWidths(float startWidth, float endWidth) = 0;
};

}  // namespace Brask
