/*
 * Answers the DOS calls of a program in the emulated machine by acting on host folders. A call
 * that names a path reads it from the program's memory, maps it with resolve, then asks
 * checkDriveReady, and only after that acts on what resolve found. Most failures leave through
 * fail, which sets carry, puts the code in AX and keeps it for the extended-error call. The
 * drives, their current directories, the DTA pointer and the running searches are state that the
 * calls share. After install, int21 is the program's way in.
 */
#include "platform/dos/dos.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string_view>

#include "platform/pc/cp437.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kDosSegment = 0x0070;  // DOS data: the InDOS flag, a device header

// ASCII letters lie 32 above their capitals; the table holds letters beyond ASCII that have a
// capital in CP437. Others, such as à (0x85), have none and stay as they are. Both sides of a name
// comparison pass through here.
uint8_t upperCp437(uint8_t c) {
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    switch (c) {
    case 0x84: return 0x8E;  // ä
    case 0x94: return 0x99;  // ö
    case 0x81: return 0x9A;  // ü
    case 0x82: return 0x90;  // é
    case 0x86: return 0x8F;  // å
    case 0x91: return 0x92;  // æ
    case 0x87: return 0x80;  // ç
    case 0xA4: return 0xA5;  // ñ
    default: return c;
    }
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(upperCp437(uint8_t(c)));
    return out;
}

bool validNameChar(uint8_t c, bool wildcards) {
    if (c >= 0x80) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (wildcards && (c == '*' || c == '?')) return true;
    return std::string_view("$%'-_@~`!(){}^#&").find(char(c)) != std::string_view::npos;
}

// A name "NAME.EXT" with at most 8 + 3 characters of the allowed set.
bool valid83(std::string_view n, bool wildcards) {
    if (n.empty()) return false;
    const auto dot = n.find('.');
    const std::string_view base = n.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : n.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (ext.find('.') != std::string_view::npos) return false;
    for (char c : base)
        if (!validNameChar(uint8_t(c), wildcards)) return false;
    for (char c : ext)
        if (!validNameChar(uint8_t(c), wildcards)) return false;
    return true;
}

// A name component as the program gave it: blanks of a padded name go
// ("BILD1   .PIE" is "BILD1.PIE").
std::string trimComponent(std::string_view c) {
    std::string s;
    const auto dot = c.find('.');
    std::string_view base = c.substr(0, dot);
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    s = base;
    if (dot != std::string_view::npos) {
        std::string_view ext = c.substr(dot);
        while (!ext.empty() && ext.back() == ' ') ext.remove_suffix(1);
        s += ext;
    }
    return s;
}

// "NAME.EXT" as 11 characters, blanks padded, "*" spread to "?".
std::array<char, 11> spread(std::string_view n) {
    std::array<char, 11> out;
    out.fill(' ');
    const auto dot = n.find('.');
    const std::string_view base = n.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view{} : n.substr(dot + 1);
    auto put = [&](std::string_view part, std::size_t at, std::size_t len) {
        for (std::size_t i = 0; i < part.size() && i < len; ++i) {
            if (part[i] == '*') {
                for (std::size_t k = i; k < len; ++k) out[at + k] = '?';
                return;
            }
            out[at + i] = char(upperCp437(uint8_t(part[i])));
        }
    };
    put(base, 0, 8);
    put(ext, 8, 3);
    return out;
}

// Packs the local modification time into two DOS words, time first. 15 March 2024, 14:30:50 gives
// the date (44 << 9) | (3 << 5) | 15 = 0x586F and the time (14 << 11) | (30 << 5) | 25 = 0x73D9.
// Seconds are halved because only 5 bits are left for them.
std::pair<uint16_t, uint16_t> dosTimeDate(const fs::path& p) {
    std::error_code ec;
    const auto ft = fs::last_write_time(p, ec);
    // 0x21 is year 0, month 1, day 1: 1 January 1980 at midnight. A plain 0 would carry month 0
    // and day 0, which is no date.
    if (ec) return {0, 0x21};
    const auto sys = std::chrono::time_point_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(ft));
    const std::time_t t = std::chrono::system_clock::to_time_t(sys);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The year has 7 bits counted from 1980, so 2107 is the last one that fits.
    const int year = std::clamp(tm.tm_year + 1900, 1980, 2107);
    const uint16_t date = uint16_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    const uint16_t time = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return {time, date};
}

}  // namespace

// ------------------------------------------------------------- names ----

std::optional<std::string> Dos::dosNameOf(const fs::path& hostName) {
    const std::string utf8 = hostName.filename().string();
    std::string cp;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // decodeUtf8 moves i past the character it reads, which is what ends the loop. One
        // character that maps below 0x21, a blank for example, hides the whole file from DOS; the
        // name is not altered to fit.
        const int c = unicodeToCp437(decodeUtf8(utf8, i));
        if (c < 0x21 || c == 0x7F) return std::nullopt;
        cp.push_back(char(c));
    }
    if (!valid83(cp, false)) return std::nullopt;
    return upper(cp);
}

bool Dos::matches(std::string_view pattern, std::string_view name) {
    // The folder's own two entries have no useful 8 + 3 form, since spread splits at the first
    // dot, so they are compared as text. Of the wildcard patterns only "*.*" and "*" reach them.
    if (name == "." || name == "..") return pattern == "*.*" || pattern == "*" || pattern == name;
    const auto p = spread(pattern);
    const auto n = spread(name);
    for (std::size_t i = 0; i < 11; ++i) {
        if (p[i] == '?') continue;
        if (p[i] != n[i]) return false;
    }
    return true;
}

// Reduces the name to its stem before the lookup: "LPT1:" loses the colon and "nul.txt" its
// extension, so both name devices. A name outside the table gives None and resolve goes on with it
// as a file.
DosDevice Dos::deviceOf(std::string_view name) {
    std::string n = upper(name);
    while (!n.empty() && (n.back() == ':' || n.back() == ' ')) n.pop_back();
    const auto dot = n.find('.');
    if (dot != std::string::npos) n.resize(dot);
    static const std::array<std::pair<std::string_view, DosDevice>, 11> kDevices = {{
        {"NUL", DosDevice::Nul}, {"CON", DosDevice::Con}, {"PRN", DosDevice::Prn}, {"LPT1", DosDevice::Lpt1},
        {"LPT2", DosDevice::Lpt2}, {"LPT3", DosDevice::Lpt3}, {"AUX", DosDevice::Aux}, {"COM1", DosDevice::Com1},
        {"COM2", DosDevice::Com2}, {"COM3", DosDevice::Com3}, {"COM4", DosDevice::Com4},
    }};
    for (auto [dn, d] : kDevices)
        if (n == dn) return d;
    return DosDevice::None;
}

std::optional<fs::path> Dos::findHostName(const fs::path& dir, std::string_view dosName) {
    const std::string want = upper(dosName);
    std::error_code ec;
    std::optional<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_symlink(ec)) continue;  // links lead out of the drive: they do not exist
        const auto n = dosNameOf(e.path().filename());
        if (!n || *n != want) continue;
        // On a host that tells case apart, bild.dat and BILD.DAT are one DOS name, and the
        // folder's order is not fixed, so the smaller host name wins. list breaks ties the same
        // way; if the two differed, a program could open another file than the one its search
        // showed.
        if (!found || e.path().filename() < found->filename()) found = e.path();
    }
    return found;
}

// ------------------------------------------------------------ drives ----

Dos::Dos(Machine& m) : m_(m), drives_(26), cwd_(26) {
    DriveConfig floppy;
    floppy.letter = 'A';
    drives_[0] = floppy;  // no disk in it
    current_ = 0;
}

Dos::~Dos() {
    if (!ramDiskRoot_.empty()) {
        std::error_code ec;
        fs::remove_all(ramDiskRoot_, ec);
    }
}

void Dos::addDrive(const DriveConfig& cfg) {
    const int d = std::toupper(static_cast<unsigned char>(cfg.letter)) - 'A';
    if (d < 0 || d >= 26) return;
    drives_[std::size_t(d)] = cfg;
    drives_[std::size_t(d)]->letter = char('A' + d);
    // C: becomes current whenever it is added; until then the first drive other than A: takes
    // over. With C: current, adding D: or E: changes nothing.
    if (d == 2 || current_ == 0) current_ = d;
}

namespace {

constexpr std::string_view kRamDiskPrefix = "zav-ramdisk-";

// The process a RAM-disk folder's name ("zav-ramdisk-PID-XXXXXX") names, or
// 0 when the name is not one of ours.
pid_t ramDiskProcess(const std::string& name) {
    if (name.rfind(kRamDiskPrefix, 0) != 0) return 0;
    std::size_t i = kRamDiskPrefix.size();
    long long pid = 0;
    // At most 10 digits are read, so pid cannot overflow. For "zav-ramdisk-1234-Ab12Cd" the loop
    // stops at the dash after 1234, and the 6 characters behind it are as many as mkdtemp fills in
    // for addRamDisk. An 11th digit would stand where the dash must be, and the name is refused.
    const std::size_t first = i;
    while (i < name.size() && i - first < 10 && name[i] >= '0' && name[i] <= '9') pid = pid * 10 + (name[i++] - '0');
    if (i == first || i >= name.size() || name[i] != '-' || name.size() - i - 1 != 6) return 0;
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? pid_t(pid) : 0;
}

}  // namespace

fs::path Dos::ramDiskBase() {
    std::error_code ec;
    fs::path base = "/dev/shm";
    if (!fs::is_directory(base, ec) || ::access(base.c_str(), W_OK) != 0) base = fs::temp_directory_path(ec);
    return base;
}

int Dos::removeStaleRamDisks(const fs::path& base) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = ramDiskProcess(it->path().filename().string());
        if (pid <= 0 || pid == ::getpid()) continue;
        struct stat st {};
        // lstat does not follow links, so a link with a fitting name is no directory here and
        // stays.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone proves that
        // it is gone.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
        // Has its own error code because the loop ends as soon as ec is set: one folder that
        // cannot be removed must not stop the rest.
        std::error_code removeError;
        fs::remove_all(it->path(), removeError);
        if (!removeError) ++removed;
    }
    return removed;
}

// Takes the first free letter from C: on. Returns 0 when none is left or the folder cannot be
// made, and no drive is added then. The new drive does not become the current one.
char Dos::addRamDisk() {
    int d = 2;
    while (d < 26 && drives_[std::size_t(d)]) ++d;
    if (d >= 26) return 0;
    const fs::path base = ramDiskBase();
    removeStaleRamDisks(base);
    std::string tmpl = (base / (std::string(kRamDiskPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkdtemp writes the final name into tmpl itself, so ramDiskRoot_ can be set only after it has
    // succeeded. The destructor deletes the folder that ramDiskRoot_ names.
    if (!::mkdtemp(tmpl.data())) return 0;
    ramDiskRoot_ = tmpl;
    DriveConfig cfg;
    cfg.letter = char('A' + d);
    cfg.root = ramDiskRoot_;
    cfg.ramDisk = true;
    drives_[std::size_t(d)] = cfg;
    return cfg.letter;
}

bool Dos::driveExists(int drive) const { return drive >= 0 && drive < 26 && drives_[std::size_t(drive)]; }

const DriveConfig* Dos::driveConfig(int drive) const {
    return driveExists(drive) ? &*drives_[std::size_t(drive)] : nullptr;
}

char Dos::lastDriveLetter() const {
    for (int d = 25; d >= 0; --d)
        if (driveExists(d)) return char('A' + d);
    return 'A';
}

// Readiness comes before write protection, so an empty drive reports "not ready" even for a write.
// On such an error it runs the INT 24h handler and returns false whatever the handler answers; the
// answer only decides whether the handler is called again. A drive that does not exist returns
// false without a critical error.
bool Dos::checkDriveReady(int drive, bool writing) {
    const DriveConfig* cfg = driveConfig(drive);
    if (!cfg) return false;
    int code = -1;
    if (cfg->root.empty() || cfg->notReady) {
        code = critical::kNotReady;
    } else if (writing && cfg->readOnly) {
        code = critical::kWriteProtect;
    }
    if (code < 0) return true;
    // The handler may ask for the extended error: it is this one.
    lastCritical_ = code;
    lastError_ = dos_error::kWriteProtect + code;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Regs r;
        // AH: disk error, fail, retry and ignore allowed, write flag; AL: drive.
        r.ax = uint16_t(((0x38 | (writing ? 1 : 0)) << 8) | drive);
        // Reading from a D: that is not ready gives AX = 0x3803 and DI = 2; writing to a protected
        // D: gives 0x3903 and 0.
        r.di = uint16_t(code);
        r.bp = kDosSegment;
        r.si = 0x0010;
        m_.interrupt(0x24, r);
        if (r.al() != 1) break;  // retry: the disk is no more there than before
    }
    // Set again because the handler may itself have made DOS calls that failed and changed these
    // values. Code 2 gives 19 + 2 = 21, the extended error the program can ask for afterwards.
    lastCritical_ = code;
    lastError_ = dos_error::kWriteProtect + code;
    return false;
}

uint64_t Dos::freeBytes(int drive) const {
    const DriveConfig* cfg = driveConfig(drive);
    if (!cfg || cfg->root.empty()) return 0;
    struct statvfs st {};
    uint64_t bytes = 0;
    if (::statvfs(cfg->root.c_str(), &st) == 0) bytes = uint64_t(st.f_bavail) * uint64_t(st.f_frsize);
    // A limit lowers the figure but never raises it: a limit of 200000 with 50000 consumed leaves
    // 150000, or less if the host has less. Comparing first keeps the unsigned subtraction from
    // wrapping once the limit is used up.
    if (cfg->freeBytesLimit) {
        const uint64_t used = consumed_[std::size_t(drive)];
        bytes = std::min(bytes, *cfg->freeBytesLimit > used ? *cfg->freeBytesLimit - used : 0);
    }
    return bytes;
}

int Dos::driveOfNumber(uint8_t dl) const {
    const int d = dl == 0 ? current_ : dl - 1;
    return driveExists(d) ? d : -1;
}

// ------------------------------------------------------------- paths ----

int Dos::resolve(std::string_view path, ResolvedPath& out, bool wildcards) {
    // Works in two stages: first on the text alone, building the list of DOS components, then on
    // the host, one folder level at a time. A last component that does not exist is no error: the
    // result is 0 with exists false, and host says where the file would be.
    out = ResolvedPath{};
    std::string p(path);
    while (!p.empty() && p.back() == ' ') p.pop_back();
    while (!p.empty() && p.front() == ' ') p.erase(p.begin());
    int drive = current_;
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
        drive = std::toupper(static_cast<unsigned char>(p[0])) - 'A';
        p.erase(0, 2);
    }
    if (!driveExists(drive)) return dos_error::kInvalidDrive;
    out.drive = drive;
    if (p.empty()) return dos_error::kPathNotFound;

    std::vector<std::string> parts;
    const bool absolute = p[0] == '\\' || p[0] == '/';
    if (!absolute) {
        // A relative path starts from the current directory of the drive it names. With
        // "SUB\DEEPER" there, "..\werte.pha" starts as SUB, DEEPER, loses DEEPER and ends as
        // "\SUB\WERTE.PHA".
        const std::string& cwd = cwd_[std::size_t(drive)];
        std::size_t s = 0;
        while (s < cwd.size()) {
            const auto e = cwd.find('\\', s);
            parts.push_back(cwd.substr(s, e == std::string::npos ? std::string::npos : e - s));
            if (e == std::string::npos) break;
            s = e + 1;
        }
    }
    std::vector<std::string> given;
    {
        std::size_t s = 0;
        while (s <= p.size()) {
            const auto e = p.find_first_of("\\/", s);
            given.push_back(p.substr(s, e == std::string::npos ? std::string::npos : e - s));
            if (e == std::string::npos) break;
            s = e + 1;
        }
    }
    std::string lastGiven;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const bool last = i + 1 == given.size();
        std::string c = trimComponent(given[i]);
        if (c.empty()) {
            if (last) break;  // a trailing "\": the folder itself
            if (i == 0) continue;
            return dos_error::kPathNotFound;  // "\\" inside a path
        }
        if (c == ".") continue;
        if (c == "..") {
            // Handling ".." on the list, before any host access, keeps the path inside the drive:
            // no ".." ever becomes part of the host path.
            if (parts.empty()) return dos_error::kPathNotFound;  // above the root
            parts.pop_back();
            continue;
        }
        // Has to come before the 8.3 check, which would refuse the colon of "LPT1:". The folders
        // in front are not looked up on the host.
        if (last && deviceOf(c) != DosDevice::None) {
            out.device = deviceOf(c);
            out.dosPath = upper(c);
            return 0;
        }
        if (!valid83(c, last && wildcards)) {
            if (!last) return dos_error::kPathNotFound;
            out.badName = true;
            return dos_error::kFileNotFound;
        }
        // Keeps the program's spelling: for a file that is not there yet, host ends in "Werte.dat"
        // while dosPath holds WERTE.DAT.
        if (last) lastGiven = c;
        parts.push_back(upper(c));
    }
    out.dosPath.clear();
    for (const auto& part : parts) out.dosPath += "\\" + part;
    if (out.dosPath.empty()) out.dosPath = "\\";

    const DriveConfig& cfg = *drives_[std::size_t(drive)];
    if (cfg.root.empty() || cfg.notReady) return 0;  // nothing to map: the caller checks readiness
    fs::path host = cfg.root;
    std::error_code ec;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const bool wild = parts[i].find_first_of("*?") != std::string::npos;
        if (last && wild) {
            // The pattern is joined on so that list can get the folder back with parent_path; it
            // is not the name of a host file.
            out.host = host / parts[i];
            out.exists = false;
            return 0;
        }
        auto found = findHostName(host, parts[i]);
        if (!found) {
            if (!last) return dos_error::kPathNotFound;
            const std::string name = lastGiven.empty() ? parts[i] : lastGiven;
            out.host = host / cp437ToUtf8(name);
            out.exists = false;
            return 0;
        }
        if (!last && !fs::is_directory(*found, ec)) return dos_error::kPathNotFound;
        host = *found;
    }
    out.host = host;
    out.exists = true;
    out.isDirectory = fs::is_directory(host, ec);
    return 0;
}

// Takes the folder from search.host and the pattern from search.dosPath, so a plain name works
// like a wildcard. Bit 0x10 of attributes admits folders; the other bits have no effect.
std::vector<Dos::Entry> Dos::list(const ResolvedPath& search, uint8_t attributes) {
    std::vector<Entry> out;
    const fs::path dir = search.host.parent_path();
    std::string pattern = search.dosPath.substr(search.dosPath.rfind('\\') + 1);
    std::error_code ec;
    const bool root = search.dosPath.rfind('\\') == 0;
    // "\*.*" has its last backslash at position 0 and searches the root, which shows no dot
    // entries; "\SUB\*.*" has it at 4.
    if ((attributes & 0x10) && !root) {
        for (const char* dot : {".", ".."}) {
            if (matches(pattern, dot)) {
                Entry e;
                e.name = dot;
                e.isDirectory = true;
                e.host = dir;
                std::tie(e.dosTime, e.dosDate) = dosTimeDate(dir);
                out.push_back(e);
            }
        }
    }
    std::vector<Entry> found;
    for (const auto& de : fs::directory_iterator(dir, ec)) {
        if (de.is_symlink(ec)) continue;
        const auto n = dosNameOf(de.path().filename());
        if (!n || !matches(pattern, *n)) continue;
        const bool isDir = de.is_directory(ec);
        if (isDir && !(attributes & 0x10)) continue;
        if (!isDir && !de.is_regular_file(ec)) continue;
        Entry e;
        e.name = *n;
        e.host = de.path();
        e.isDirectory = isDir;
        if (!isDir) {
            const auto sz = de.file_size(ec);
            // The DTA has 32 bits for the size, so a larger file shows 0xFFFFFFFF.
            e.size = ec ? 0 : uint32_t(std::min<uintmax_t>(sz, 0xFFFFFFFFu));
        }
        e.readOnly = ::access(de.path().c_str(), W_OK) != 0;
        std::tie(e.dosTime, e.dosDate) = dosTimeDate(de.path());
        found.push_back(std::move(e));
    }
    // unique drops only neighbours, so equal DOS names must stand side by side before it runs.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
        return a.name != b.name ? a.name < b.name : a.host.filename() < b.host.filename();
    });
    // Two host names that are one DOS name: the first one counts.
    found.erase(std::unique(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name == b.name; }),
                found.end());
    out.insert(out.end(), found.begin(), found.end());
    return out;
}

// ------------------------------------------------------------ INT 21h ----

void Dos::install() {
    // The run time's own critical-error handler: fail the call; the run
    // time turns the failure into its run-time error.
    int24Hook_ = m_.hookVector(0x24, [](Machine&, Regs& r) { r.setAl(3); });
    int21Hook_ = m_.hookVector(0x21, [this](Machine&, Regs& r) { int21(r); });
    m_.setRaw8(inDosAddress(), 0);
}

// The offset wraps at 64 KiB inside the segment. Text without a zero byte ends after max bytes.
std::string Dos::readString(uint16_t seg, uint16_t off, std::size_t max) const {
    std::string s;
    for (std::size_t i = 0; i < max; ++i) {
        const uint8_t c = m_.raw8(Machine::lin(seg, uint16_t(off + i)));
        if (c == 0) break;
        s.push_back(char(c));
    }
    return s;
}

void Dos::fail(Regs& r, int code) {
    // After a failed critical error the extended error stays the
    // critical error's own (not ready, write-protected).
    if (code != dos_error::kFailOnInt24) lastError_ = code;
    r.ax = uint16_t(code);
    r.cf = true;
}

void Dos::fillDta(const Entry& e, uint8_t) {
    const uint32_t a = dta_.linear();
    m_.setRaw8(a + 0x15, e.isDirectory ? 0x10 : uint8_t(0x20 | (e.readOnly ? 0x01 : 0)));
    m_.setRaw16(a + 0x16, e.dosTime);
    m_.setRaw16(a + 0x18, e.dosDate);
    m_.setRaw32(a + 0x1A, e.size);
    // 13 bytes are 8 + 1 + 3 and the closing zero. All are written, so a short name leaves no tail
    // of a longer one before it.
    for (std::size_t i = 0; i < 13; ++i) m_.setRaw8(a + 0x1E + uint32_t(i), i < e.name.size() ? uint8_t(e.name[i]) : 0);
}

int Dos::findFirst(Regs& r) {
    const std::string search = readString(r.ds, r.dx);
    ResolvedPath rp;
    int err = resolve(search, rp, true);
    if (err == dos_error::kInvalidDrive) return dos_error::kNoMoreFiles;
    if (err) return err == dos_error::kFileNotFound ? dos_error::kFileNotFound : err;
    if (!checkDriveReady(rp.drive, false)) return dos_error::kFailOnInt24;
    if (rp.device != DosDevice::None) return dos_error::kFileNotFound;
    const uint8_t attr = r.cl();
    Search s;
    s.entries = list(rp, attr);
    if (s.entries.empty()) return dos_error::kFileNotFound;
    const uint32_t a = dta_.linear();
    const uint32_t serial = searchSerial_++;
    m_.setRaw32(a, serial);
    m_.setRaw8(a + 4, uint8_t(rp.drive + 1));
    fillDta(s.entries[0], attr);
    s.next = 1;
    // The whole result is kept, so files deleted during the walk do not disturb it. The key is the
    // serial just put into the first four bytes of the DTA; findNext reads it from there, so
    // searches with different DTAs can be nested.
    searches_[serial] = std::move(s);
    // No call here ends a search, so old ones have to be dropped. The map is ordered by serial,
    // which puts the oldest at begin(); a dropped search ends with 18 at its next step.
    if (searches_.size() > 64) searches_.erase(searches_.begin());
    return 0;
}

int Dos::findNext(Regs&) {
    const uint32_t a = dta_.linear();
    auto it = searches_.find(m_.raw32(a));
    if (it == searches_.end() || it->second.next >= it->second.entries.size()) return dos_error::kNoMoreFiles;
    fillDta(it->second.entries[it->second.next++], 0);
    return 0;
}

void Dos::int21(Regs& r) {
    // InDOS counts nested calls (a critical-error handler calls DOS too).
    m_.setRaw8(inDosAddress(), uint8_t(m_.raw8(inDosAddress()) + 1));
    // The destructor lowers the flag again on every return below, so a new case needs no line of
    // its own for it.
    struct Leave {
        Machine& m;
        uint32_t a;
        ~Leave() { m.setRaw8(a, uint8_t(m.raw8(a) - 1)); }
    } leave{m_, inDosAddress()};
    r.cf = false;
    switch (r.ah()) {
    case 0x0E: {  // select drive
        // DL is 0 for A:. A missing drive is ignored without an error. No disk is touched, so an
        // empty floppy drive can be selected.
        if (driveExists(r.dl())) current_ = r.dl();
        r.setAl(uint8_t(std::max<int>(5, lastDriveLetter() - 'A' + 1)));
        return;
    }
    case 0x19:
        r.setAl(uint8_t(current_));
        return;
    case 0x1A:
        dta_ = FarPtr{r.ds, r.dx};
        return;
    case 0x25:
        m_.setVector(r.al(), FarPtr{r.ds, r.dx});
        return;
    case 0x2F:
        r.es = dta_.seg;
        r.bx = dta_.off;
        return;
    case 0x30:
        r.ax = 0x0005;  // DOS 5.0
        r.bx = 0xFF00;
        r.cx = 0;
        return;
    case 0x34:
        r.es = uint16_t(inDosAddress() >> 4);
        r.bx = uint16_t(inDosAddress() & 0xF);
        return;
    case 0x35: {
        const FarPtr v = m_.getVector(r.al());
        r.es = v.seg;
        r.bx = v.off;
        return;
    }
    case 0x36: {
        const int d = driveOfNumber(r.dl());
        if (d < 0) {
            r.ax = 0xFFFF;
            lastError_ = dos_error::kInvalidDrive;
            return;
        }
        if (!checkDriveReady(d, false)) {
            r.ax = 0xFFFF;
            return;
        }
        // 512-byte sectors, as few to a cluster as keep the count in 16
        // bits (up to 128: 64 KiB clusters, at most 65535 of them).
        const uint64_t freeB = freeBytes(d);
        uint64_t total = freeB;
        struct statvfs st {};
        if (::statvfs(drives_[std::size_t(d)]->root.c_str(), &st) == 0)
            total = std::max<uint64_t>(freeB, uint64_t(st.f_blocks) * st.f_frsize);
        // A disk of 1 GiB would have 2097152 clusters at one sector each and 65536 at 32, still
        // one too many; at 64 there are 32768, which fits DX.
        uint64_t perCluster = 1;
        while (perCluster < 128 && total / (512 * perCluster) > 0xFFFF) perCluster *= 2;
        const uint64_t clusterBytes = 512 * perCluster;
        r.ax = uint16_t(perCluster);
        r.cx = 512;
        r.bx = uint16_t(std::min<uint64_t>(freeB / clusterBytes, 0xFFFF));
        r.dx = uint16_t(std::min<uint64_t>(total / clusterBytes, 0xFFFF));
        return;
    }
    case 0x3B: {  // change directory
        ResolvedPath rp;
        const std::string path = readString(r.ds, r.dx);
        int err = resolve(path, rp);
        if (err == dos_error::kFileNotFound) err = dos_error::kPathNotFound;
        if (err) return fail(r, err);
        // Must come before the look at exists: for a drive with no disk, resolve returns 0 with
        // exists false, which would otherwise read as a missing folder.
        if (!checkDriveReady(rp.drive, false)) return fail(r, dos_error::kFailOnInt24);
        if (rp.device != DosDevice::None || !rp.exists || !rp.isDirectory) return fail(r, dos_error::kPathNotFound);
        // Stored without the leading backslash, as resolve and call 47h expect it. The current
        // drive stays the same even if the path names another.
        cwd_[std::size_t(rp.drive)] = rp.dosPath == "\\" ? "" : rp.dosPath.substr(1);
        return;
    }
    case 0x41: {  // delete a file: no wildcards, no folders, no devices
        ResolvedPath rp;
        const std::string path = readString(r.ds, r.dx);
        if (path.find_first_of("*?") != std::string::npos) return fail(r, dos_error::kFileNotFound);
        const int err = resolve(path, rp);
        if (err) return fail(r, err);
        if (!checkDriveReady(rp.drive, true)) return fail(r, dos_error::kFailOnInt24);
        if (rp.device != DosDevice::None) return fail(r, dos_error::kAccessDenied);
        if (!rp.exists) return fail(r, dos_error::kFileNotFound);
        // The host goes by the folder's permission when it removes a file, not by the file's own,
        // so a read-only file has to be refused here.
        if (rp.isDirectory || ::access(rp.host.c_str(), W_OK) != 0) return fail(r, dos_error::kAccessDenied);
        std::error_code ec;
        if (!fs::remove(rp.host, ec)) return fail(r, dos_error::kAccessDenied);
        return;
    }
    case 0x47: {  // current directory of a drive
        const int d = driveOfNumber(r.dl());
        if (d < 0) return fail(r, dos_error::kInvalidDrive);
        if (!checkDriveReady(d, false)) return fail(r, dos_error::kFailOnInt24);
        const std::string& cwd = cwd_[std::size_t(d)];
        for (std::size_t i = 0; i < 64; ++i)
            m_.setRaw8(Machine::lin(r.ds, uint16_t(r.si + i)), i < cwd.size() ? uint8_t(cwd[i]) : 0);
        r.ax = 0x0100;
        return;
    }
    case 0x4E:
        if (int err = findFirst(r)) return fail(r, err);
        r.ax = 0;
        return;
    case 0x4F:
        if (int err = findNext(r)) return fail(r, err);
        r.ax = 0;
        return;
    case 0x59: {  // extended error
        r.ax = uint16_t(lastError_);
        // Not ready, 21, lies in the range and gives class 0x0B with action 0x04. Successful calls
        // do not clear lastError_, so the last failure can still be asked for.
        const bool crit = lastError_ >= dos_error::kWriteProtect && lastError_ <= 0x1F;
        r.setBh(crit ? 0x0B : 0x08);  // class: media / not found
        r.setBl(crit ? 0x04 : 0x03);  // action: retry after user action / prompt
        r.setCh(0x02);                // locus: block device
        return;
    }
    case 0x4C:
    case 0x00:
        return;  // the runner ends the program; hooks have seen the call
    default:
        return fail(r, dos_error::kInvalidFunction);
    }
}

}  // namespace platform
