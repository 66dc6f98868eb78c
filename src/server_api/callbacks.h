#pragma once

#include "components/forward.h"
#include "core/delegate.h"

namespace Brask {

namespace Engine {
class HttpRequest;
}

/// Takes the record that the server answered with.
template <class Record>
using AnswerCallback = Delegate<void(const Ref<Record>&)>;
/// Takes a request that the server refused, or that got no answer.
using RequestCallback = Delegate<void(const Ref<Engine::HttpRequest>&)>;

}  // namespace Brask
