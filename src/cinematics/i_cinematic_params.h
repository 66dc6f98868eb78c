#pragma once

#include <functional>
#include <vector>

#include "core/enum.h"
#include "core/object.h"

namespace Brask {

namespace Engine {
class PlayableDirector;
class Scene;
}  // namespace Engine

BRASK_ENUM(CinematicLoadStatus, NotStarted, Loading, Success, Failed);

class ICinematicParams;

/// Loads part of a cinematic, such as its scene or the models that it shows, and puts it into the cinematic's scene at
/// set-up. Set-up and teardown may alternate after one load.
class ICinematicLoader : public virtual Object {
public:
    using LoadCallback = std::function<void(const Ref<ICinematicLoader>&)>;

    virtual CinematicLoadStatus LoadStatus() const = 0;
    /// Calls back once, whatever the outcome.
    virtual void Load(LoadCallback callback) = 0;
    virtual void Setup(const Ref<Engine::Scene>& scene, const Ref<ICinematicParams>& params) = 0;
    /// Removes what set-up made.
    virtual void Teardown() = 0;
};

/// What a cinematic player plays: the timeline directors of a cinematic scene, and how to load, set up and tear down.
class ICinematicParams : public virtual Object {
public:
    using LoadCallback = std::function<void(const Ref<ICinematicParams>&)>;

    /// Entries may be null.
    virtual const std::vector<Ref<Engine::PlayableDirector>>& Directors() const = 0;
    virtual CinematicLoadStatus LoadStatus() const = 0;
    virtual String CinematicName() const = 0;
    /// The scene that holds the cinematic, or null.
    virtual Ref<Engine::Scene> Scene() const = 0;
    virtual void AddLoader(const Ref<ICinematicLoader>& loader) = 0;
    /// Calls back once loading has ended, whatever the outcome; `LoadStatus` tells which.
    virtual void Load(LoadCallback callback) = 0;
    virtual void Setup() = 0;
    virtual void Teardown() = 0;
};

}  // namespace Brask
