// DOS 5.0 as the programs see it: drives mapped to host folders, 8.3
// names that match without regard to case, one current directory per
// drive, the INT 21h services the programs call, and the critical-error
// interrupt for a drive that exists but is not ready.
//
// A path never leaves its drive's folder: ".." stops at the drive's root,
// host names that are not 8.3 (symbolic links among them) do not exist
// for DOS, and device names are devices.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/machine.hpp"

namespace platform {

namespace dos_error {
inline constexpr int kNone = 0;
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kWriteProtect = 19;  // extended codes of critical errors: 19 + code
inline constexpr int kNotReady = 21;
inline constexpr int kFailOnInt24 = 83;
}  // namespace dos_error

// Critical-error codes (low byte of DI in INT 24h).
namespace critical {
inline constexpr int kWriteProtect = 0;
inline constexpr int kNotReady = 2;
inline constexpr int kWriteFault = 10;
}  // namespace critical

struct DriveConfig {
    char letter = 'C';
    std::filesystem::path root;  // empty: a floppy drive with no disk
    bool notReady = false;       // exists, but every access raises a critical error
    bool ramDisk = false;
    bool readOnly = false;       // a write-protected disk
    // For tests: the drive holds at most this many bytes more.
    std::optional<uint64_t> freeBytesLimit;
};

// A DOS device a path can name.
enum class DosDevice { None, Nul, Con, Prn, Lpt1, Lpt2, Lpt3, Aux, Com1, Com2, Com3, Com4 };

// Where a DOS path leads.
struct ResolvedPath {
    int drive = -1;              // 0 = A:
    std::string dosPath;         // "\DIR\NAME.EXT", upper case, CP437
    std::filesystem::path host;  // the host file or folder (it may not exist yet)
    bool exists = false;
    bool isDirectory = false;
    bool badName = false;        // the last component is no 8.3 name
    DosDevice device = DosDevice::None;
};

class Dos {
public:
    explicit Dos(Machine& m);
    ~Dos();
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // Drives: A: is always there (a floppy drive with no disk). Add C: and
    // further drives in letter order, then the RAM disk as the last one.
    void addDrive(const DriveConfig& cfg);
    // A RAM disk in memory-backed temporary space, empty, removed when the
    // DOS goes away. Returns its letter. Its folder, in ramDiskBase(), is
    // named after the process; those that ended processes left behind
    // are removed first.
    char addRamDisk();
    // Where RAM disks are made: /dev/shm when it can be written, else the
    // temporary folder.
    static std::filesystem::path ramDiskBase();
    // Removes the RAM-disk folders in base that this user's processes left
    // when they ended without removing them: only folders of our naming,
    // of this user, whose process no longer exists. Returns how many.
    static int removeStaleRamDisks(const std::filesystem::path& base);
    void install();  // INT 21h, the run time's INT 24h, the DOS data area

    void int21(Regs& r);

    // ---- for the run time ----------------------------------------------
    int currentDrive() const { return current_; }
    bool driveExists(int drive) const;
    const DriveConfig* driveConfig(int drive) const;
    char lastDriveLetter() const;
    // Resolves a path of the program's (CP437). Returns a DOS error code:
    // 0, 2 (bad or missing name), 3 (path), 15 (drive). wildcards: the last
    // component may hold "*" and "?".
    int resolve(std::string_view path, ResolvedPath& out, bool wildcards = false);
    // Raises the critical error for a drive that is not ready (or a write
    // to a write-protected one) through INT 24h. Returns true when the
    // drive can be used; false: the caller fails with kFailOnInt24.
    bool checkDriveReady(int drive, bool writing);
    // The critical-error code of the last failed access, -1 if none.
    int lastCriticalCode() const { return lastCritical_; }
    int lastError() const { return lastError_; }
    // Bytes that may still be written to the drive (host space and the
    // drive's limit).
    uint64_t freeBytes(int drive) const;
    // Bytes the run time has written to a drive (they count against a
    // drive's limit).
    void consume(int drive, uint64_t bytes) {
        if (drive >= 0 && drive < 26) consumed_[std::size_t(drive)] += bytes;
    }

    // Matching entries of a directory for a search pattern (a resolved
    // path with wildcards); entries as DOS sees them, sorted by name.
    struct Entry {
        std::string name;  // "NAME.EXT", upper case, CP437
        std::filesystem::path host;
        bool isDirectory = false;
        uint32_t size = 0;
        uint16_t dosTime = 0, dosDate = 0;
        bool readOnly = false;
    };
    std::vector<Entry> list(const ResolvedPath& search, uint8_t attributes);

    // The host name of a DOS name in a host folder, if one matches.
    static std::optional<std::filesystem::path> findHostName(const std::filesystem::path& dir,
                                                             std::string_view dosName);
    // The DOS name (upper case) of a host name; nothing when it is not 8.3.
    static std::optional<std::string> dosNameOf(const std::filesystem::path& hostName);
    // Whether a DOS name matches a pattern with * and ?.
    static bool matches(std::string_view pattern, std::string_view name);
    static DosDevice deviceOf(std::string_view name);

    // Linear address of the InDOS flag.
    uint32_t inDosAddress() const { return 0x0700; }

private:
    Machine& m_;
    std::vector<std::optional<DriveConfig>> drives_;  // index 0 = A:
    std::vector<std::string> cwd_;                    // per drive, "" or "DIR\SUB" (no leading "\")
    std::array<uint64_t, 26> consumed_{};
    int current_ = 2;
    int lastError_ = 0;
    int lastCritical_ = -1;
    std::filesystem::path ramDiskRoot_;
    FarPtr dta_{0, 0x0080};
    struct Search {
        std::vector<Entry> entries;
        std::size_t next = 0;
    };
    std::map<uint32_t, Search> searches_;  // by DTA address
    uint32_t searchSerial_ = 1;
    // INT 24h (the run time's handler) and INT 21h; they give the vectors
    // back when the DOS goes.
    VectorHook int24Hook_, int21Hook_;

    std::string readString(uint16_t seg, uint16_t off, std::size_t max = 128) const;
    void fail(Regs& r, int code);
    int driveOfNumber(uint8_t dl) const;  // 0 = current, 1 = A: ... ; -1 if none
    void fillDta(const Entry& e, uint8_t attributes);
    int findFirst(Regs& r);
    int findNext(Regs& r);
};

}  // namespace platform
