#pragma once

#include "core/object.h"

namespace Brask {

class ISharedConstantsService;

/// Checks proposed names against the lengths and patterns of the definitions.
class INameValidationService : public virtual Object {
public:
    virtual bool IsPlayerNameValid(std::string_view proposedPlayerName) const = 0;
    virtual bool IsAllianceNameValid(std::string_view proposedAllianceName) const = 0;
};

class NameValidationService final : public INameValidationService {
public:
    explicit NameValidationService(Ref<ISharedConstantsService> constants) : m_constants(std::move(constants)) {}

    bool IsPlayerNameValid(std::string_view proposedPlayerName) const override;
    bool IsAllianceNameValid(std::string_view proposedAllianceName) const override;

private:
    Ref<ISharedConstantsService> m_constants;
};

}  // namespace Brask
