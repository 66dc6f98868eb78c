/*
 * Plays the bundle manager for tests: nothing is read or downloaded, and a load moves on only when
 * the test says so. A listing per name holds the current status and asset; a request copies it
 * into a new handle, and ending a load updates the listing and then the open handles of that name.
 * Handles stay in one list from request to release, so a test can count those a caller has yet to
 * give back. Downloads, placeholders and the loading of scenes do nothing here.
 */
#pragma once

#include "contracts/boot/i_asset_bundle_manager.h"

namespace Brask {

/// Content bundles whose loads end when, and how, a test says.
class ScriptedBundles final : public IAssetBundleManager {
public:
    /// Lists an asset, still loading.
    void List(const String& name) { m_listings.Set(name, {}); }
    /// Ends its load; with an error for a null asset.
    void Finish(const String& name, const Ref<Object>& asset) {
        // The listing changes first, so a request made from within a callback already gets the
        // final state. A second call for the same name replaces the result, e.g. from loaded to
        // failed.
        m_listings.Set(name, {asset ? AssetStatus::Loaded : AssetStatus::Error, asset});
        // Walks a copy, because a callback may release its handle, and that erases from m_handles
        // in the middle of the loop. The copy also keeps such a handle alive until the loop is
        // past it.
        for (const auto& handle : std::vector(m_handles)) {
            if (handle->Name != name) continue;
            handle->State = m_listings.At(name);
            handle->Changed.Raise(handle);
        }
    }
    /// Lists an asset that no bundle holds, as in a listing newer than the bundles: found by name, never accessible.
    void Withhold(const String& name) {
        List(name);
        // Nothing takes a name out of this set, so finishing its load later does not make it
        // accessible.
        m_withheld.Add(name);
    }
    int OpenHandles() const { return CountOf(m_handles); }
    /// The scenes that were to be unloaded a while later, in order.
    std::vector<String> DelayedUnloads;

    bool IsAssetAccessible(std::string_view name) const override {
        return m_listings.Contains(name) && !m_withheld.Contains(name);
    }
    std::vector<String> FindAssets(std::string_view prefix) const override {
        auto names = m_listings.Keys();
        std::erase_if(names, [&](const String& name) { return !name.StartsWith(prefix); });
        return names;
    }
    Ref<IAssetHandle> RequestAssetOfType(const String& name, const ReferenceType&, int) override {
        return m_handles.emplace_back(Make<Handle>(name, m_listings.At(name)));
    }
    /// Every listed asset, whatever the tags or bundles.
    AssetHandles LoadAllAssetsFromBundlesWithTags(const std::vector<String>&) override { return RequestAll(); }
    AssetHandles LoadAllAssetsFromBundlesWithBundleName(const std::vector<String>&) override { return RequestAll(); }
    void ReleaseAssetHandle(const Ref<IAssetHandle>& handle) override {
        // Cleared so that a handle somebody still holds reports no more changes to them.
        handle.CastTo<Handle>()->Changed.Clear();
        if (!RemoveFirst(m_handles, handle)) throw InvalidOperationError("Released twice.");
    }

private:
    struct Listing {
        AssetStatus Status = AssetStatus::Loading;
        Ref<Object> Asset;
    };

    struct Handle final : IAssetHandle {
        Handle(String name, Listing state) : Name(std::move(name)), State(std::move(state)) {}
        const String& AssetName() const override { return Name; }
        Ref<Object> Asset() const override { return State.Asset; }
        Ref<Object> Placeholder() const override { return nullptr; }
        AssetStatus Status() const override { return State.Status; }
        void UpdatePriority(int, bool) override {}
        void AddOnStatusChange(OnAssetStatusChangeDelegate callback) override {
            // Registered before the first call, so a callback that removes itself finds itself in
            // the event. The immediate call is how a request for an asset already finished gets
            // its result: no later change would bring it.
            Changed.Add(callback);
            callback(this);
        }
        void RemoveOnStatusChange(const OnAssetStatusChangeDelegate& callback) override { Changed.Remove(callback); }

        String Name;
        Listing State;
        Event<const Ref<IAssetHandle>&> Changed;
    };

    AssetHandles RequestAll() {
        AssetHandles handles;
        for (const String& name : m_listings.Keys()) handles.push_back(RequestAsset(name));
        return handles;
    }
    void Initialize(const Ref<IApplicationManager>&, const Ref<IDownloader>&, const String&,
                    const Ref<Brask::AssetManifestInstance>&, const Ref<IErrorHandlerService>&) override {}
    Ref<Brask::AssetManifestInstance> AssetManifestInstance() const override { return nullptr; }
    std::vector<Ref<IAssetBundleInstance>> DownloadBundlesWithTags(const std::vector<String>&,
                                                                   DownloadPriority) override {
        return {};
    }
    void LoadAllPlaceholderAssets() override {}
    Ref<LoadSceneOperation> LoadScene(const String&, const LoadSceneParams&, int) override { return nullptr; }
    void UnloadScene(const String&) override {}
    void UnloadSceneDelayed(const String& scene) override { DelayedUnloads.push_back(scene); }
    bool AreTemporaryResourcesAllocated() const override { return !m_handles.empty(); }
    void InitiateUnloadUnusedAssets() override {}

    Map<String, Listing> m_listings;
    Set<String> m_withheld;
    std::vector<Ref<Handle>> m_handles;
};

}  // namespace Brask
