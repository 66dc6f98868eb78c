#pragma once

#include "components/definitions/events.h"
#include "foundation/service_context.h"
#include "services/game/requirements/i_requirements_service.h"

namespace Brask {

/// One kind of condition. `Negate` is not its business.
class IRequirementRule : public virtual Object {
public:
    using Data = PlayerRequirementRuleData;

    virtual bool Eval(const Data& data) const = 0;
    /// Whether an event of this class can change the result.
    virtual bool CaresAboutEvent(const std::type_info& eventType) const = 0;
    virtual String GetGotoLink(const Data& data) const = 0;
    virtual void RequestGotoLink(const Data& data, LinkCallback callback, Action errorCallback) = 0;
    virtual Ref<UIDisplayData> GetDisplayData(const Data& data) const = 0;
    /// -1 when it cannot be measured.
    virtual int Distance(const Data& data) const = 0;
};

using RequirementRules = Map<PlayerRequirementRuleData::RuleTypeEnum, Ref<IRequirementRule>>;

/// One object of each kind. `PlayerLevelRule` has none.
RequirementRules CreateRequirementRules(IServiceContext& services);

}  // namespace Brask
