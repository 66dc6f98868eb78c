#pragma once

#include "core/object.h"

namespace Brask {

/// Switches the UI's input off and on. Nested disables need as many enables.
class IEventSystemService : public virtual Object {
public:
    virtual bool IsActive() const = 0;
    virtual void EnableEventSystem() = 0;
    virtual void DisableEventSystem() = 0;
};

class EventSystemService final : public IEventSystemService {
public:
    bool IsActive() const override { return m_disableCount == 0; }
    void EnableEventSystem() override { SetDisableCount(m_disableCount > 0 ? m_disableCount - 1 : 0); }
    void DisableEventSystem() override { SetDisableCount(m_disableCount + 1); }

private:
    void SetDisableCount(int count);

    int m_disableCount = 0;
};

}  // namespace Brask
