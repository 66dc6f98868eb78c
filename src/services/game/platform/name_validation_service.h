#pragma once

#include "core/object.h"

namespace Brask {

class ISharedConstantsService;

/// The shortest and longest a name may be, in UTF-16 code units, both inclusive.
struct NameLengths {
    int Min = 0;
    int Max = 0;
};

/// Checks proposed names against the lengths and patterns of the definitions.
class INameValidationService : public virtual Object {
public:
    virtual bool IsPlayerNameValid(std::string_view proposedPlayerName) const = 0;
    virtual bool IsAllianceNameValid(std::string_view proposedAllianceName) const = 0;
    /// The bounds that `IsAllianceNameValid` checks, so that a form can say which rule a name breaks.
    virtual NameLengths AllianceNameLengths() const = 0;
};

class NameValidationService final : public INameValidationService {
public:
    explicit NameValidationService(Ref<ISharedConstantsService> constants) : m_constants(std::move(constants)) {}

    bool IsPlayerNameValid(std::string_view proposedPlayerName) const override;
    bool IsAllianceNameValid(std::string_view proposedAllianceName) const override;
    NameLengths AllianceNameLengths() const override;

private:
    Ref<ISharedConstantsService> m_constants;
};

}  // namespace Brask
