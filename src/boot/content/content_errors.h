#pragma once

#include "foundation/operation.h"

namespace Brask {

class IErrorHandlerService;
class IServiceProvider;

/// Hands the error handler a content error, whose priority follows from the code.
void RaiseDlcError(const Ref<IErrorHandlerService>& handler, OperationErrorCode code, const String& description);
void RaiseDlcError(const Ref<IErrorHandlerService>& handler, const Ref<OperationException>& exception,
                   const String& description);

/// The same, described by the translation of a text id.
void RaiseDlcError(IServiceProvider& services, OperationErrorCode code, std::string_view textId);
void RaiseDlcError(IServiceProvider& services, const Ref<OperationException>& exception, std::string_view textId);

/// Raises the error that offers the player to start again, with the translation of the text id.
void RaiseBootError(IServiceProvider& services, std::string_view textId);

}  // namespace Brask
