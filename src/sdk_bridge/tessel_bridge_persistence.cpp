#include "sdk_bridge/tessel_bridge_persistence.h"

#include "sdk_bridge/native_call.h"

namespace Brask {

using namespace Tessel::Entries;

TesselBridge_Persistence::TesselBridge_Persistence(Tessel::Handle handle)
    : NativeHandle(handle, TesselBridge_PersistenceWrapper_Dispose) {}

String TesselBridge_Persistence::GetIdentifier() const {
    return Call<String>(TesselBridge_Persistence_getIdentifier, *this);
}

TesselBridge_Persistence::Storage TesselBridge_Persistence::GetStorage() const {
    return Call<Storage>(TesselBridge_Persistence_getStorage, *this);
}

bool TesselBridge_Persistence::GetEncryption() const {
    return Call<bool>(TesselBridge_Persistence_getEncryption, *this);
}

void TesselBridge_Persistence::SetEncryption(bool encryption) {
    Call(TesselBridge_Persistence_setEncryption, *this, encryption);
}

void TesselBridge_Persistence::SetValue(const String& key, const String& value) {
    Call(TesselBridge_Persistence_setValue, *this, key, value);
}

String TesselBridge_Persistence::GetStringValue(const String& key) const {
    return Call<String>(TesselBridge_Persistence_getStringValue, *this, key);
}

void TesselBridge_Persistence::AddEntries(const StringMap& entries) {
    Call(TesselBridge_Persistence_addEntries, *this, entries);
}

void TesselBridge_Persistence::Clean() {
    Call(TesselBridge_Persistence_clean, *this);
}

void TesselBridge_Persistence::Synchronize() {
    Call(TesselBridge_Persistence_synchronize, *this);
}

Ref<TesselBridge_Persistence> TesselBridge_PersistenceService::GetPersistence(const String& identifier,
                                                                              Storage storage) {
    return Call<Ref<TesselBridge_Persistence>>(TesselBridge_PersistenceService_getPersistence, identifier, storage);
}

Ref<TesselBridge_Persistence> TesselBridge_PersistenceService::GetAppPersistence(Storage storage) {
    return Call<Ref<TesselBridge_Persistence>>(TesselBridge_PersistenceService_getAppPersistence, storage);
}

Ref<TesselBridge_Persistence> TesselBridge_PersistenceService::GetPersistenceForTesselComponent(
    const String& componentId, Storage storage) {
    return Call<Ref<TesselBridge_Persistence>>(TesselBridge_PersistenceService_getPersistenceForTesselComponent,
                                               componentId, storage);
}

void TesselBridge_PersistenceService::MigratePersistence(const String& sourceId, Storage storage,
                                                         const String& targetId,
                                                         TesselBridge_Persistence::MergePolicy policy) {
    Call(TesselBridge_PersistenceService_migratePersistence, sourceId, storage, targetId, policy);
}

}  // namespace Brask
