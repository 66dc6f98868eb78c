#pragma once

#include "core/delegate.h"

namespace Brask {

class FetchClientConfigOperation;
class IServiceContext;

/// Keeps `BraskClientConfig` up to date. A fetch that fails leaves the held copy in force.
class IClientConfigService : public virtual Object {
public:
    /// Starts a fetch or joins the running one. The callback runs when that has ended, either way.
    virtual void RefreshClientConfig(Action callback) = 0;
    /// Whether this service has ever fetched a copy.
    virtual bool HasValidData() const = 0;
    /// The next fetch comes one interval from now.
    virtual void EnableTimer() = 0;
    virtual void DisableTimer() = 0;
};

class ClientConfigService final : public IClientConfigService, public Disposable {
public:
    explicit ClientConfigService(IServiceContext& services);

    void RefreshClientConfig(Action callback) override;
    bool HasValidData() const override { return m_hasValidData; }
    void EnableTimer() override;
    void DisableTimer() override { m_timer.Clear(); }

private:
    void OnDispose() override;
    void Update();
    void OnFetchEnded();

    WeakRef<IServiceContext> m_services;
    Subscriptions m_timer;
    double m_timerStartedAt = 0;
    Ref<FetchClientConfigOperation> m_fetch;
    std::vector<Action> m_callbacks;
    bool m_hasValidData = false;
};

}  // namespace Brask
