#pragma once

#include "contracts/boot/i_asset_handle.h"

namespace Brask {

class AssetListingInstance;

/// Makes and ends the handles that count as references to a listing.
namespace AssetHandleFactory {

Ref<IAssetHandle> CreateAssetHandle(const Ref<AssetListingInstance>& listing);
/// Throws `InvalidCastError` for a handle that was not made here.
void ReleaseAssetHandle(const Ref<IAssetHandle>& handle);

}  // namespace AssetHandleFactory

/// A handle to an object that is already at hand; without one its status is `Error`. The status never changes.
class UnbundledAssetHandle : public IAssetHandle {
public:
    UnbundledAssetHandle(String name, Ref<Object> asset) : m_name(std::move(name)), m_asset(std::move(asset)) {}

    const String& AssetName() const override { return m_name; }
    Ref<Object> Asset() const override { return m_asset; }
    Ref<Object> Placeholder() const override { return m_placeholder; }
    void SetPlaceholder(Ref<Object> placeholder) { m_placeholder = std::move(placeholder); }
    AssetStatus Status() const override { return m_asset ? AssetStatus::Loaded : AssetStatus::Error; }
    void UpdatePriority(int, bool) override {}
    void AddOnStatusChange(OnAssetStatusChangeDelegate callback) override { callback(this); }
    void RemoveOnStatusChange(const OnAssetStatusChangeDelegate&) override {}

private:
    String m_name;
    Ref<Object> m_asset;
    Ref<Object> m_placeholder;
};

/// What the manager hands out for a name that the manifest lacks.
class ErrorAssetHandle final : public UnbundledAssetHandle {
public:
    explicit ErrorAssetHandle(String name) : UnbundledAssetHandle(std::move(name), nullptr) {}
};

}  // namespace Brask
