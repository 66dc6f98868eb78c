/*
 * Turns exceptions into text and throws the errors for bad indexes and keys.
 */
#include "core/error.h"

#include "core/containers.h"
#include "core/object.h"

namespace Brask {

std::string MessageOf(const std::exception_ptr& error) {
    try {
        // A null pointer skips the throw and ends at the empty string.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return thrown.what();
    }
    return "";
}

std::string DescribeError(const std::exception& error) {
    std::string text = fmt::format("{}: {}", TypeName(typeid(error)), error.what());
    try {
        // An `exception_ptr` can be read only by rethrowing it. The recursion adds one "caused by"
        // line per level and ends at an exception that is not an `Error` or has no cause.
        if (auto* ours = dynamic_cast<const Error*>(&error); ours && ours->Cause())
            std::rethrow_exception(ours->Cause());
    } catch (const std::exception& cause) {
        text += "\n  caused by " + DescribeError(cause);
    }
    return text;
}

void Detail::ThrowOutOfRange(int64_t index, size_t size) {
    throw OutOfRangeError(fmt::format("Index {} is out of range for {} items.", index, size));
}

void Detail::ThrowDuplicateKey() {
    throw ArgumentError("An item with the same key has already been added.");
}

void Detail::ThrowKeyNotFound() {
    throw KeyNotFoundError("The given key was not present in the map.");
}

}  // namespace Brask
