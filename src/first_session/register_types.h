#pragma once

namespace Brask {

class TypeRegistry;

/// The first session's classes that content can name.
void RegisterFirstSessionTypes(TypeRegistry& types);

}  // namespace Brask
