/*
 * Keeps a program's numbered files in a map and turns DOS and host failures into run-time errors.
 * An input file is read whole at open, and the reading calls then walk a position through that
 * copy. An output file goes to a temporary file in the target's folder; finish either renames it
 * over the target or deletes it. A failed write marks the file, and that mark later decides which
 * of the two close asks for.
 */
#include "platform/basic/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <fstream>
#include <iterator>

#include "platform/basic/number_text.hpp"
#include "platform/basic/runtime_error.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr int kBadFileNumber = 52;
constexpr int kAlreadyOpen = 55;
constexpr int kFileNotFound = 53;
constexpr int kBadFileMode = 54;
constexpr int kDiskFull = 61;
constexpr int kPastEnd = 62;
constexpr int kBadName = 64;
constexpr int kNoDrive = 68;
constexpr int kWriteProtected = 70;
constexpr int kNotReady = 71;
constexpr int kAccess = 75;
constexpr int kPathNotFound = 76;
constexpr int kDeviceIo = 57;

// Opens a new file in dir under a name DOS does not see, with the mode a
// new file gets (0666 less the umask). Returns the descriptor, or -1 with
// errno set.
int createBeside(const fs::path& dir, fs::path& made) {
    // The counter makes two calls in the same clock tick start from different values. Eight
    // base-36 digits of the mixed number become the end of the name.
    static std::atomic<uint64_t> counter{0};
    constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // splitmix64 of the time, the process and a counter
        uint64_t x = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) +
                     (uint64_t(::getpid()) << 40) + (++counter) * 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        x ^= x >> 31;
        std::string name = ".zav-write-";
        for (int i = 0; i < 8; ++i, x /= 36) name.push_back(kChars[x % 36]);
        made = dir / name;
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL makes the open fail when the name is taken, and only that failure is worth
        // another name. Other errors go back at once with errno intact, since open tells a full
        // disk from the rest by it.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// After a rename: the folder's entry on the disk too (best effort).
void syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

RuntimeFiles::~RuntimeFiles() { discardAll(); }

int RuntimeFiles::errorFor(int dosCode, const ResolvedPath& rp) const {
    switch (dosCode) {
    case dos_error::kFileNotFound: return rp.badName ? kBadName : kFileNotFound;
    case dos_error::kPathNotFound: return kPathNotFound;
    case dos_error::kInvalidDrive: return kNoDrive;
    case dos_error::kAccessDenied: return kAccess;
    // This code says only that a critical error ended the call, so the cause is asked of dos_. Not
    // ready gives 71, write-protected 70, and other causes 57.
    case dos_error::kFailOnInt24: {
        const int c = dos_.lastCriticalCode();
        if (c == critical::kNotReady) return kNotReady;
        if (c == critical::kWriteProtect) return kWriteProtected;
        return kDeviceIo;
    }
    default: return kDeviceIo;
    }
}

ResolvedPath RuntimeFiles::resolveOrThrow(std::string_view path, bool writing) {
    m_.edge();
    ResolvedPath rp;
    const int err = dos_.resolve(path, rp);
    if (err) throw RuntimeError(errorFor(err, rp));
    // A device name has no drive to check, so the readiness test is for real files only.
    if (rp.device == DosDevice::None && !dos_.checkDriveReady(rp.drive, writing))
        throw RuntimeError(errorFor(dos_error::kFailOnInt24, rp));
    return rp;
}

void RuntimeFiles::open(std::string_view path, FileMode mode, int number) {
    if (number < 1 || number > 255) throw RuntimeError(kBadFileNumber);
    if (files_.count(number)) throw RuntimeError(kAlreadyOpen);
    const bool writing = mode != FileMode::Input;
    ResolvedPath rp = resolveOrThrow(path, writing);
    OpenFile f;
    f.mode = mode;
    f.drive = rp.drive;
    f.device = rp.device;
    if (rp.device != DosDevice::None) {
        // NUL is the one device that can be opened for input; it reads as an empty file.
        if (!writing && rp.device != DosDevice::Nul) throw RuntimeError(kBadFileMode);
        files_[number] = std::move(f);
        return;
    }
    if (rp.isDirectory) throw RuntimeError(kAccess);
    f.target = rp.host;
    std::error_code ec;
    if (!writing) {
        if (!rp.exists) throw RuntimeError(kFileNotFound);
        std::ifstream in(rp.host, std::ios::binary);
        if (!in) throw RuntimeError(kAccess);
        f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        files_[number] = std::move(f);
        return;
    }
    // Replacing a file by rename needs write permission on the folder, not on the file, so a
    // read-only file has to be refused here.
    if (rp.exists && ::access(rp.host.c_str(), W_OK) != 0) throw RuntimeError(kAccess);
    // Written beside the old file under a name DOS does not see; a file
    // that replaces another keeps that one's permissions.
    const int fd = createBeside(rp.host.parent_path(), f.temp);
    if (fd < 0) throw RuntimeError(errno == ENOSPC ? kDiskFull : kAccess);
    struct stat replaced {};
    // The mode passed at creation is cut by the umask; fchmod sets the old file's bits exactly.
    if (rp.exists && ::stat(rp.host.c_str(), &replaced) == 0) ::fchmod(fd, replaced.st_mode & 07777);
    f.f = ::fdopen(fd, "wb");
    // When fdopen fails the descriptor still belongs to this code, so it is closed by hand and the
    // empty temporary file removed.
    if (!f.f) {
        ::close(fd);
        fs::remove(f.temp, ec);
        throw RuntimeError(kAccess);
    }
    files_[number] = std::move(f);
    if (mode == FileMode::Append && rp.exists) {
        std::ifstream in(rp.host, std::ios::binary);
        const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A DOS text file ends at its Ctrl+Z; append goes before it.
        const auto z = old.find('\x1A');
        OpenFile& of = files_[number];
        // Without a Ctrl+Z, z is npos and substr keeps everything. Old contents of "ab", Ctrl+Z,
        // "cd" keep only "ab", and new text follows straight after it.
        const std::string_view keep = std::string_view(old).substr(0, z);
        if (std::fwrite(keep.data(), 1, keep.size(), of.f) != keep.size()) {
            finish(of, false);
            files_.erase(number);
            throw RuntimeError(kDiskFull);
        }
    }
}

RuntimeFiles::OpenFile& RuntimeFiles::get(int number, bool forInput) {
    auto it = files_.find(number);
    if (it == files_.end()) throw RuntimeError(kBadFileNumber);
    // Output and append both count as writing, so reading from either, or writing to an input
    // file, gives error 54.
    if (forInput != (it->second.mode == FileMode::Input)) throw RuntimeError(kBadFileMode);
    return it->second;
}

bool RuntimeFiles::finish(OpenFile& f, bool commit) {
    if (!f.f) return true;
    // The bytes are forced to the disk before the rename, so the target's name does not come to
    // stand for data that is still on its way.
    bool written = std::fflush(f.f) == 0 && ::fsync(::fileno(f.f)) == 0;
    // fclose stands first in the condition so that the stream is closed even when the flush
    // failed.
    written = std::fclose(f.f) == 0 && written;
    f.f = nullptr;
    std::error_code ec;
    if (commit && written && !f.failed) {
        fs::rename(f.temp, f.target, ec);
        if (!ec) {
            syncFolder(f.target.parent_path());
            return true;
        }
    }
    // Reached when the file is not wanted, when a write failed or when the rename did; the target
    // is untouched in each case.
    fs::remove(f.temp, ec);
    return false;
}

void RuntimeFiles::close(int number) {
    auto it = files_.find(number);
    if (it == files_.end()) return;
    OpenFile f = std::move(it->second);
    // The entry leaves the map before finish runs, so the number is free again even if an error is
    // thrown below.
    files_.erase(it);
    if (!f.f) return;
    // A close on the way out of a failure (a guard that closes while an
    // exception unwinds) comes before the file was written whole.
    const bool whole = !f.failed && std::uncaught_exceptions() == 0;
    // An error is raised only for a file that should have taken its place. One with a failed write
    // has already raised error 61, and throwing a second exception out of a destructor during
    // unwinding would end the process.
    if (!finish(f, whole) && whole) throw RuntimeError(kDiskFull);  // the old file stays
}

void RuntimeFiles::closeAll(bool afterError) {
    if (afterError) {
        discardAll();
        return;
    }
    // close erases from the map, which would invalidate a loop running over it, so the numbers are
    // copied first.
    std::vector<int> numbers;
    for (const auto& [n, f] : files_) numbers.push_back(n);
    bool allTookTheirPlace = true;
    for (int n : numbers) {
        try {
            close(n);
        } catch (const RuntimeError&) {
            allTookTheirPlace = false;  // the others are closed all the same
        }
    }
    if (!allTookTheirPlace) throw RuntimeError(kDiskFull);
}

void RuntimeFiles::discardAll() {
    // Input files and devices have no host stream, and finish returns at once for them.
    for (auto& [n, f] : files_) finish(f, false);
    files_.clear();
}

void RuntimeFiles::write(int number, std::string_view bytes) {
    m_.edge();
    OpenFile& f = get(number, false);
    if (f.device != DosDevice::None) {
        // Bytes for NUL, or for a device while no writer is set, are dropped without an error.
        if (f.device != DosDevice::Nul && deviceWriter_) deviceWriter_(f.device, bytes);
        return;
    }
    if (bytes.empty()) return;
    if (f.failed) throw RuntimeError(kDiskFull);
    // Nothing is written unless all of it fits: 100 bytes with 60 free write none and raise error
    // 61. The failed mark stays, so later writes of any bytes fail too, even small ones.
    if (bytes.size() > dos_.freeBytes(f.drive)) {
        f.failed = true;
        throw RuntimeError(kDiskFull);
    }
    // Flushing at each write makes a full host disk show up here, at the statement that caused it,
    // instead of at the close.
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.f) != bytes.size() || std::fflush(f.f) != 0) {
        f.failed = true;
        throw RuntimeError(kDiskFull);
    }
    dos_.consume(f.drive, bytes.size());
}

int RuntimeFiles::peekByte(OpenFile& f) const {
    // Ctrl+Z ends the file for the readers that use this. The position is not moved past it, so
    // they stay at the end from then on.
    if (f.pos >= f.data.size() || f.data[f.pos] == '\x1A') return -1;
    // The cast keeps bytes from 0x80 up positive: 0xFF comes back as 255 and is not taken for the
    // end, -1.
    return static_cast<unsigned char>(f.data[f.pos]);
}

void RuntimeFiles::consumeItemEnd(OpenFile& f) {
    // The one comma or CR that ends an item, and an LF after the CR.
    const int end = peekByte(f);
    if (end == ',') {
        ++f.pos;
    } else if (end == '\r') {
        ++f.pos;
        if (peekByte(f) == '\n') ++f.pos;
    }
}

bool RuntimeFiles::eof(int number) {
    m_.edge();
    OpenFile& f = get(number, true);
    if (f.device != DosDevice::None) return true;
    return peekByte(f) < 0;
}

// A quoted item may hold commas and line ends; an unquoted one keeps its trailing blanks. From
// "a,b" in quotes, a blank, a comma and c, the first call returns a,b and takes the blank and the
// comma, and the next returns c.
std::string RuntimeFiles::readText(int number) {
    m_.edge();
    OpenFile& f = get(number, true);
    while (peekByte(f) == ' ') ++f.pos;
    if (peekByte(f) < 0) throw RuntimeError(kPastEnd);
    std::string out;
    if (peekByte(f) == '"') {
        ++f.pos;
        while (peekByte(f) >= 0 && peekByte(f) != '"') out.push_back(f.data[f.pos++]);
        if (peekByte(f) == '"') ++f.pos;
        while (peekByte(f) == ' ') ++f.pos;
    } else {
        while (peekByte(f) >= 0 && peekByte(f) != ',' && peekByte(f) != '\r') out.push_back(f.data[f.pos++]);
    }
    consumeItemEnd(f);
    return out;
}

double RuntimeFiles::readNumber(int number) {
    m_.edge();
    OpenFile& f = get(number, true);
    while (peekByte(f) == ' ' || peekByte(f) == '\n') ++f.pos;
    if (peekByte(f) < 0) throw RuntimeError(kPastEnd);
    std::string text;
    while (peekByte(f) >= 0 && peekByte(f) != ' ' && peekByte(f) != ',' && peekByte(f) != '\r')
        text.push_back(f.data[f.pos++]);
    while (peekByte(f) == ' ') ++f.pos;
    consumeItemEnd(f);
    return val(text);
}

std::string RuntimeFiles::readLine(int number) {
    m_.edge();
    OpenFile& f = get(number, true);
    if (peekByte(f) < 0) throw RuntimeError(kPastEnd);
    std::string out;
    while (peekByte(f) >= 0 && peekByte(f) != '\r') out.push_back(f.data[f.pos++]);
    if (peekByte(f) == '\r') {
        ++f.pos;
        if (peekByte(f) == '\n') ++f.pos;
    }
    return out;
}

std::string RuntimeFiles::readRest(int number) {
    m_.edge();
    OpenFile& f = get(number, true);
    // Reads past a Ctrl+Z on purpose, without peekByte, because in a memory image 0x1A is a byte
    // like the others.
    std::string out = f.pos < f.data.size() ? f.data.substr(f.pos) : std::string();
    f.pos = f.data.size();
    return out;
}

void RuntimeFiles::kill(std::string_view path) {
    if (path.find_first_of("*?") != std::string_view::npos) throw RuntimeError(kFileNotFound);
    ResolvedPath rp = resolveOrThrow(path, true);
    if (rp.device != DosDevice::None || rp.isDirectory) throw RuntimeError(kAccess);
    if (!rp.exists) throw RuntimeError(kFileNotFound);
    // Compares host paths, so a file is found open under whatever spelling the program used.
    // Device entries have an empty target and do not match.
    for (const auto& [n, f] : files_)
        if (f.target == rp.host) throw RuntimeError(kAccess);  // an open file is not deleted
    std::error_code ec;
    if (::access(rp.host.c_str(), W_OK) != 0 || !fs::remove(rp.host, ec)) throw RuntimeError(kAccess);
}

bool RuntimeFiles::exists(std::string_view path) {
    ResolvedPath rp;
    // A path that does not resolve simply does not exist, but a drive that is not ready still
    // raises its error.
    if (dos_.resolve(path, rp) != 0 || rp.device != DosDevice::None) return false;
    if (!dos_.checkDriveReady(rp.drive, false)) throw RuntimeError(errorFor(dos_error::kFailOnInt24, rp));
    return rp.exists && !rp.isDirectory;
}

std::vector<std::string> RuntimeFiles::listing(std::string_view pattern) {
    std::string s(pattern);
    if (s.empty()) s = "*.*";
    ResolvedPath rp;
    const int err = dos_.resolve(s, rp, true);
    if (err) throw RuntimeError(errorFor(err, rp));
    if (!dos_.checkDriveReady(rp.drive, false)) throw RuntimeError(errorFor(dos_error::kFailOnInt24, rp));
    // A pattern that names a folder lists what is in it, so the wildcard is added and the path
    // resolved again.
    if (rp.exists && rp.isDirectory) {
        s += "\\*.*";
        dos_.resolve(s, rp, true);
    }
    const auto entries = dos_.list(rp, 0x10);
    if (entries.empty()) throw RuntimeError(kFileNotFound);
    std::vector<std::string> lines;
    // What stands before the last backslash is the folder. With "\GAMES\*.*" on drive 2 the
    // heading is C:\GAMES; for the root the part is empty and a single backslash stands in.
    const std::string dir = rp.dosPath.substr(0, rp.dosPath.rfind('\\'));
    lines.push_back(std::string(1, char('A' + rp.drive)) + ":" + (dir.empty() ? "\\" : dir));
    std::string line;
    int inLine = 0;
    for (const auto& e : entries) {
        std::string cell;
        const auto dot = e.name.find('.');
        // These two names consist of dots, so splitting at the first dot would leave them without
        // a name part.
        if (e.name == "." || e.name == "..") {
            cell = e.name;
        } else {
            cell = e.name.substr(0, dot);
            cell.resize(8, ' ');
            // The name is padded to 8 and the extension follows its dot: READ.ME becomes "READ
            // .ME ", 12 wide. With the 6 for the folder mark a cell is 18 wide, and a row of four
            // is 72.
            cell += dot == std::string::npos ? "    " : "." + e.name.substr(dot + 1);
        }
        cell.resize(12, ' ');
        cell += e.isDirectory ? "<DIR> " : "      ";
        line += cell;
        if (++inLine == 4) {
            lines.push_back(line);
            line.clear();
            inLine = 0;
        }
    }
    if (!line.empty()) lines.push_back(line);
    lines.push_back(" " + std::to_string(dos_.freeBytes(rp.drive)) + " Bytes free");
    return lines;
}

}  // namespace platform
