#pragma once

#include "core/enum.h"

namespace Brask::Engine {

/// How progress is bent. After `Linear`, each curve comes as in, out and in-out. `Step` holds the start until the end.
BRASK_ENUM(Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InExpo,
           OutExpo, InOutExpo, InBack, OutBack, InOutBack, Step);

/// Exactly 0 up to 0 and exactly 1 from 1 on; the "back" curves leave that range in between.
float ApplyEase(Ease ease, float t);

}  // namespace Brask::Engine
