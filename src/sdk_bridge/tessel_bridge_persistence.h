#pragma once

#include "sdk_bridge/native_handle.h"

namespace Brask {

/// One of the SDK's key-value stores.
class TesselBridge_Persistence final : public NativeHandle {
public:
    explicit TesselBridge_Persistence(Tessel::Handle handle);

    enum class Storage : int32_t { STORAGE_DOCUMENT, STORAGE_CACHE, STORAGE_TEMP };
    enum class MergePolicy : int32_t { MERGE_OVERWRITE, MERGE_SOURCE_FIRST, MERGE_TARGET_FIRST };
    enum class RemoteSynchronization : int32_t { REMOTE_LOCAL, REMOTE_ICLOUD, REMOTE_VAULT_SERVICE };

    String GetIdentifier() const;
    Storage GetStorage() const;
    bool GetEncryption() const;
    void SetEncryption(bool encryption);
    void SetValue(const String& key, const String& value);
    String GetStringValue(const String& key) const;
    void AddEntries(const StringMap& entries);
    void Clean();
    void Synchronize();
};

/// Opens and migrates the SDK's key-value stores.
class TesselBridge_PersistenceService final : public StatelessBinding<TesselBridge_PersistenceService> {
public:
    using Storage = TesselBridge_Persistence::Storage;

    static Ref<TesselBridge_Persistence> GetPersistence(const String& identifier, Storage storage);
    static Ref<TesselBridge_Persistence> GetAppPersistence(Storage storage);
    static Ref<TesselBridge_Persistence> GetPersistenceForTesselComponent(const String& componentId, Storage storage);
    static void MigratePersistence(const String& sourceId, Storage storage, const String& targetId,
                                   TesselBridge_Persistence::MergePolicy policy);
};

}  // namespace Brask
