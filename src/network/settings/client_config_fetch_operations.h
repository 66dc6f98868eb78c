#pragma once

#include "foundation/operation.h"
#include "network/http/generated_code_version.h"
#include "network/settings/brask_client_config.h"

namespace Brask {

class IServiceContext;

/// Fetches the client configuration. Every kind of failure, an unreadable answer included, is a `Network` failure.
class FetchClientConfigOperation final : public Operation<FetchClientConfigOperation> {
public:
    explicit FetchClientConfigOperation(IServiceContext& services);
    void Start();

    /// The result.
    Ref<Generated::DataComponents::ClientConfigData> ClientConfigData;

private:
    WeakRef<IServiceContext> m_services;
};

/// Fetches the version of the schema that the server was built against.
class FetchCodeVersionOperation final : public Operation<FetchCodeVersionOperation> {
public:
    explicit FetchCodeVersionOperation(IServiceContext& services);
    void Start();

    /// The result.
    GeneratedCodeVersion::VersionInfo CodeVersion;

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
