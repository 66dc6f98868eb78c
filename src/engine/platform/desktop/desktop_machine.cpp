/*
 * Describes the machine and reports its changing state, mostly by reading small text files under
 * /sys and /proc. `DescribeDesktop` gathers the fixed facts once, while `DesktopStatus` reads
 * sensors, memory and disk afresh at each call. Files that are missing or unreadable lead to an
 * empty result or a fallback, since not every machine has them all.
 */
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "core/crypto.h"
#include "core/engine_log.h"
#include "core/numbers.h"
#include "engine/platform/desktop/desktop_services.h"

namespace Brask::Engine {
namespace {

/// The first line of a kernel file; empty when it cannot be read.
String FirstLine(const Path& file) {
    std::ifstream stream(file);
    std::string line;
    std::getline(stream, line);
    return Trim(line);
}

std::optional<double> ReadNumber(const Path& file) {
    double number = 0;
    // Nothing is returned both for a missing file and for one that does not begin with a number.
    return std::ifstream(file) >> number ? std::optional(number) : std::nullopt;
}

/// The devices of a class under /sys/class whose file `property` holds one of the values.
std::vector<Path> FindDevices(std::string_view deviceClass, std::string_view property, const Set<String>& values) {
    std::vector<Path> devices;
    std::error_code ignored;
    // With the error code, a class directory that does not exist gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(Path("/sys/class") / deviceClass, ignored)) {
        if (values.Contains(FirstLine(entry.path() / property))) devices.push_back(entry.path());
    }
    return devices;
}

int ProcessorFrequencyMHz() {
    // The kernel states this in kilohertz: 3600000 becomes 3600.
    if (auto kilohertz = ReadNumber("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")) {
        return ToInt(*kilohertz / 1000);
    }
    std::ifstream info("/proc/cpuinfo");
    for (std::string line; std::getline(info, line);) {
        // From "cpu MHz : 3599.998", the text after the colon is read up to the point, which gives
        // 3599.
        if (line.starts_with("cpu MHz")) return std::atoi(line.c_str() + line.find(':') + 1);
    }
    return 0;
}

/// "de_DE" for "de_DE.UTF-8@euro"; the C locale counts as "en_US".
String UserLocale() {
    // In order of precedence: `LC_ALL` overrides the others and `LANG` is the general default. The
    // first that is not empty decides.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const String value = std::getenv(variable);
        if (value.IsNullOrEmpty()) continue;
        // Without a dot or an at sign the whole value is kept. "C.UTF-8" becomes "C", which has no
        // underscore and so ends up as "en_US".
        const String locale = value.Substring(0, value.View().find_first_of(".@"));
        return locale.Contains("_") ? locale : "en_US";
    }
    return "en_US";
}

// Keeps one identifier across runs by storing it in the file. A new one is 16 random bytes written
// as 32 hexadecimal digits. It is drawn again whenever the file cannot be read or is empty, so
// losing the file changes the identifier.
String InstallationIdentifier(const Path& file) {
    String identifier = FirstLine(file);
    if (identifier.IsNullOrEmpty()) {
        identifier = ToHex(RandomBytes(16));
        CatchAndLog("saving the device identifier", [&] { WriteFile(file, identifier.View()); });
    }
    return identifier;
}

/// Reads the machine's state from the kernel. Radios and rotation, which it lacks, are plain settings.
class DesktopStatus final : public IDeviceStatus {
public:
    ~DesktopStatus() override {
        // Withdraws what `SetAvailableDiskSpace` pretended, so that it does not outlast this
        // object.
        if (m_availableDiskSpace) PretendFreeSpace(std::nullopt);
    }

    Connectivity Network() const override { return m_network; }
    void SetNetwork(Connectivity connectivity) override { m_network = connectivity; }

    DiskSpace Disk(std::string_view folder) const override {
        std::error_code error;
        Path existing = std::filesystem::absolute(folder, error);
        // The folder may not have been created yet, and space can only be asked for a path that
        // exists. If only /data exists, /data/game/cache is answered for /data. The climb ends at
        // the root.
        while (existing.has_relative_path() && !std::filesystem::exists(existing, error)) {
            existing = existing.parent_path();
        }
        const auto space = std::filesystem::space(existing, error);
        if (error) return {.Available = m_availableDiskSpace.value_or(0)};
        // A pretended value replaces only the available space. Busy space is counted from `free`,
        // which includes blocks reserved for the system: with a capacity of 100, 30 free and 25
        // available, 70 are busy.
        return {.Available = m_availableDiskSpace.value_or(space.available),
                .Total = static_cast<int64_t>(space.capacity),
                .Busy = static_cast<int64_t>(space.capacity - space.free)};
    }
    void SetAvailableDiskSpace(std::optional<int64_t> bytes) override {
        m_availableDiskSpace = bytes;
        PretendFreeSpace(bytes);
    }

    float BatteryLevel() const override {
        for (const Path& battery : Batteries()) {
            if (auto percent = ReadNumber(battery / "capacity")) return static_cast<float>(*percent / 100);
        }
        // A machine without a readable battery counts as fully charged.
        return 1;
    }

    std::optional<float> Temperature(ThermalZone zone) const override {
        switch (zone) {
            case ThermalZone::Cpu:
                return ReadSensor(FindDevices("hwmon", "name", {"coretemp", "k10temp", "cpu_thermal"}), "temp1_input",
                                  1000);
            case ThermalZone::Gpu:
                return ReadSensor(FindDevices("hwmon", "name", {"amdgpu", "nouveau", "radeon"}), "temp1_input", 1000);
            case ThermalZone::Battery: return ReadSensor(Batteries(), "temp", 10);
        }
        return std::nullopt;
    }

    int64_t ResidentMemory() const override {
        int64_t totalPages = 0;
        int64_t residentPages = 0;
        // The first two numbers are the total and resident sizes in pages. If the file cannot be
        // read, both stay 0. With pages of 4096 bytes, 25600 resident pages are 104857600 bytes.
        std::ifstream("/proc/self/statm") >> totalPages >> residentPages;
        return residentPages * sysconf(_SC_PAGESIZE);
    }

    bool IsAutoRotationEnabled() const override { return false; }
    bool RequestAudioFocus() override { return true; }

private:
    static std::vector<Path> Batteries() { return FindDevices("power_supply", "type", {"Battery"}); }

    // Takes the first device that gives a number. A reading of 45000 at 1000 units per degree is
    // 45 degrees, and a battery's 312 at 10 is 31.2.
    static std::optional<float> ReadSensor(const std::vector<Path>& devices, const char* file, int unitsPerDegree) {
        for (const Path& device : devices) {
            if (auto units = ReadNumber(device / file)) return static_cast<float>(*units / unitsPerDegree);
        }
        return std::nullopt;
    }

    Connectivity m_network;
    std::optional<int64_t> m_availableDiskSpace;
};

}  // namespace

DeviceDescription DescribeDesktop(const Path& identifierFile) {
    // Cleared first, so that the names are empty strings if `uname` fails.
    utsname system{};
    uname(&system);
    const String model = FirstLine("/sys/devices/virtual/dmi/id/product_name");
    // For the memory size, the multiplication comes before the shift: 4194304 pages of 4096 bytes,
    // shifted by 20 bits, give 16384.
    return {
        .DeviceName = system.nodename,
        .DeviceModel = model.IsNullOrEmpty() ? String("Desktop ") + system.machine : model,
        .UniqueIdentifier = InstallationIdentifier(identifierFile),
        .OperatingSystem = fmt::format("{} {}", system.sysname, system.release),
        .Locale = UserLocale(),
        .ProcessorCount = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)),
        .ProcessorFrequencyMHz = ProcessorFrequencyMHz(),
        .SystemMemoryMB = static_cast<int>(sysconf(_SC_PHYS_PAGES) * sysconf(_SC_PAGESIZE) >> 20),
    };
}

Ref<IDeviceStatus> MakeDesktopStatus() {
    return Make<DesktopStatus>();
}

}  // namespace Brask::Engine
