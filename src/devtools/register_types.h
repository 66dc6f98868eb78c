/*
 * Declares the single entry point that registers the developer tools' types.
 */
#pragma once

namespace Brask {

class TypeRegistry;

void RegisterDevToolsTypes(TypeRegistry& types);

}  // namespace Brask
