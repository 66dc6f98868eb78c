#pragma once

#include <optional>

#include "core/containers.h"
#include "core/date_time.h"
#include "core/enum.h"
#include "core/format.h"
#include "core/global.h"

// The phone's services. `Device` hands out the desktop's answers, which keep their files under "device/" in the data
// folder. The data folder itself is in core/files.h, the engine log in core/engine_log.h.

namespace Brask {
template <class T>
class Fields;
}

namespace Brask::Engine {

/// A small store of settings that outlives the run. A key holds one kind of value; read as another, it gives the
/// fallback. Any thread.
class IPreferences : public virtual Object {
public:
    virtual int32_t GetInt(std::string_view key, int32_t fallback = 0) const = 0;
    virtual float GetFloat(std::string_view key, float fallback = 0) const = 0;
    virtual String GetString(std::string_view key, String fallback = "") const = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    /// Writes all changes at once, or none; a failure is logged. Unsaved changes are also written at an orderly end.
    virtual void Save() = 0;
};

BRASK_ENUM(RuntimePlatform, Android, IPhonePlayer, WindowsPlayer, OSXPlayer, WebGLPlayer);

/// What does not change while the game runs. The screen's size belongs to the window.
struct DeviceDescription {
    /// The desktop stands in for an Android phone, whose content and version headers it therefore uses.
    RuntimePlatform Platform = RuntimePlatform::Android;
    int SdkLevel = 28;
    String ProductName = "Brask";
    String DeviceName;
    String DeviceModel;
    /// Random, and kept for as long as the data folder.
    String UniqueIdentifier;
    String OperatingSystem;
    /// Language and country, as in "en_US".
    String Locale;
    int ProcessorCount = 0;
    int ProcessorFrequencyMHz = 0;
    int SystemMemoryMB = 0;
    // The `Runtime` fills in the name and type when it opens a window. OpenGL ES does not tell the memory.
    String GraphicsDeviceName = "Null Device";
    String GraphicsDeviceType = "Null";
    String GraphicsDeviceVendor = "";
    String GraphicsDeviceVersion = "";
    int GraphicsMemoryMB = 0;
};

BRASK_ENUM(NetworkReachability, NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork);

/// Which of the device's radios carry data.
struct Connectivity {
    bool Mobile = false;
    bool Wifi = true;
    bool AirplaneMode = false;

    /// Mobile 1, Wi-Fi 2, airplane mode 4.
    int Flags() const { return (Mobile ? 1 : 0) | (Wifi ? 2 : 0) | (AirplaneMode ? 4 : 0); }
    NetworkReachability Reachability() const {
        using enum NetworkReachability;
        return Wifi ? ReachableViaLocalAreaNetwork : Mobile ? ReachableViaCarrierDataNetwork : NotReachable;
    }
};

/// In bytes.
struct DiskSpace {
    int64_t Available = 0;
    int64_t Total = 0;
    int64_t Busy = 0;
};

enum class ThermalZone { Cpu, Gpu, Battery };

/// What changes while the game runs.
class IDeviceStatus : public virtual Object {
public:
    /// Wi-Fi, unless set.
    virtual Connectivity Network() const = 0;
    virtual void SetNetwork(Connectivity connectivity) = 0;
    /// Of the volume that holds `folder`, or would hold it.
    virtual DiskSpace Disk(std::string_view folder) const = 0;
    /// Pretends that only so many bytes are free, until it is called with no value: a write of more fails, as on a full
    /// volume.
    virtual void SetAvailableDiskSpace(std::optional<int64_t> bytes) = 0;
    /// From 0 to 1; 1 without a battery.
    virtual float BatteryLevel() const = 0;
    /// In degrees Celsius; nothing without a sensor.
    virtual std::optional<float> Temperature(ThermalZone zone) const = 0;
    /// The bytes of this process that are in memory.
    virtual int64_t ResidentMemory() const = 0;
    virtual bool IsAutoRotationEnabled() const = 0;
    /// Whether the game may play its music over that of other applications.
    virtual bool RequestAudioFocus() = 0;
};

/// The named texts that the game was started with; the command line sets them.
class ILaunchParameters : public virtual Object {
public:
    /// Null when absent.
    virtual String Get(std::string_view name) const = 0;
    virtual void Set(String name, String value) = 0;
};

/// Opens pages in the user's browser or mail program.
class IUrlOpener : public virtual Object {
public:
    /// False when the address is not "http", "https" or "mailto", or nothing could be started.
    virtual bool Open(std::string_view url) = 0;
};

/// A notification that the device shows at a later time. `Id` and `Tag` together identify it.
struct ScheduledNotification {
    int32_t Id = 0;
    String Tag;
    String Title;
    String Body;
    String Icon;
    String Group;
    /// What a tap on it opens.
    String Activity;
    DateTime DueUtc;

    static void Describe(Fields<ScheduledNotification>& fields);
};

/// Notifications outlive the run that scheduled them.
class INotificationCenter : public virtual Object {
public:
    /// Replaces one with the same id and tag.
    virtual void Schedule(ScheduledNotification notification) = 0;
    virtual void Cancel(int32_t id, std::string_view tag) = 0;
    virtual void CancelWithTag(std::string_view tag) = 0;
    /// Forgets those of a tag whose time has come.
    virtual void ClearExpired(std::string_view tag) = 0;
    /// Those that fall due while the game is in front are not shown, and are forgotten when it leaves.
    virtual void OnApplicationPaused(bool paused) = 0;
    virtual std::vector<ScheduledNotification> Scheduled() const = 0;
};

BRASK_ENUM(AchievementKind, Standard, Incremental);
BRASK_ENUM(AchievementState, Unlocked, Revealed, Hidden);

/// One achievement of the platform's game service.
struct PlatformAchievement {
    String Id;
    String Name;
    AchievementKind Kind = AchievementKind::Standard;
    AchievementState State = AchievementState::Revealed;
    int CurrentSteps = 0;
    int TotalSteps = 0;

    static void Describe(Fields<PlatformAchievement>& fields);
};

/// Progress never goes back, and the last step unlocks. The desktop learns of an achievement when it is first named,
/// and gives an incremental one 100 steps.
class IAchievementStore : public virtual Object {
public:
    virtual void Unlock(std::string_view id) = 0;
    virtual void SetSteps(std::string_view id, int steps) = 0;
    /// From 0 to 1.
    virtual void SetProgress(std::string_view id, float progress) = 0;
    virtual void Reload() = 0;
    virtual const std::vector<PlatformAchievement>& All() const = 0;
};

/// Keeps the keys and the latest log lines that would go with a crash report. It ignores both until it is started. Any
/// thread.
class ICrashReporter : public virtual Object {
public:
    virtual void Start() = 0;
    virtual bool IsStarted() const = 0;
    virtual void SetKeyValue(std::string_view key, std::string_view value) = 0;
    virtual void Log(std::string_view line) = 0;
    virtual Map<String, String> Keys() const = 0;
    /// Oldest first.
    virtual std::vector<String> Breadcrumbs() const = 0;
};

/// Seals small secrets under a key that belongs to this installation and that only its user can read. Any thread.
class IKeyStore : public virtual Object {
public:
    /// Throws `IoError` when the key cannot be made or read.
    virtual Bytes Seal(ByteSpan secret) = 0;
    /// Nothing when the bytes were altered or sealed by another installation.
    virtual std::optional<Bytes> Open(ByteSpan sealed) = 0;

    /// The same for text; the sealed form is Base64.
    String SealText(std::string_view secret);
    std::optional<String> OpenText(std::string_view sealed);
};

/// The way to the device's services. Each is made on first use and lasts until the globals are torn down.
class Device {
public:
    Device() = delete;

    static DeviceDescription& Description();
    /// The culture of the device's locale: how untranslated numbers and dates are written, such as a log's times.
    static Culture CurrentCulture();
    static IPreferences& Preferences();
    static IDeviceStatus& Status();
    static ILaunchParameters& LaunchParameters();
    static IUrlOpener& UrlOpener();
    static INotificationCenter& Notifications();
    static IAchievementStore& Achievements();
    static ICrashReporter& CrashReporter();
    static IKeyStore& KeyStore();

    /// Puts another implementation in the desktop's place, before anything uses it: `Install<IUrlOpener>(recorder)`.
    template <class Interface>
    static void Install(std::type_identity_t<Ref<Interface>> service) {
        Global<Ref<Interface>, Device>::Get() = std::move(service);
    }
};

}  // namespace Brask::Engine
