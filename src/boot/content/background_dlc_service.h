#pragma once

#include <vector>

#include "core/object.h"

namespace Brask {

class IServiceContext;

/// Fetches bundles by tag, at background priority, before the player needs them. A failure raises a boot error while
/// the boot flow runs, and is only logged to the server once the game's screens run.
class IBackgroundDLCService : public virtual Object {
public:
    /// The starter content.
    virtual void Start() = 0;
    virtual void StartTags(const std::vector<String>& tags) = 0;
    /// The first session's content for that faction.
    virtual void PickFTUEFaction(std::string_view faction) = 0;
};

class BackgroundDLCService final : public IBackgroundDLCService {
public:
    explicit BackgroundDLCService(IServiceContext& services);

    void Start() override;
    void StartTags(const std::vector<String>& tags) override;
    void PickFTUEFaction(std::string_view faction) override;

    /// The tags that each of the three fetches asks for.
    static const std::vector<String> StarterDlcTags, FtueCommonwealthDlcTags, FtueDominionDlcTags;

private:
    WeakRef<IServiceContext> m_services;
};

}  // namespace Brask
