#include "toolkit/machine/dos_routines.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "platform/pc/machine.hpp"

namespace toolkit::machine {

namespace {

using platform::FarPtr;
using platform::Machine;
using platform::Regs;

constexpr uint16_t kPathBuffer = 0x0000;
constexpr uint16_t kDirectoryBuffer = 0x0080;
constexpr uint16_t kTransferArea = 0x0100;
constexpr std::size_t kMaxPathLength = 64;
constexpr std::size_t kNameWidth = 12;

// Offsets in the disk transfer area after a find-first or find-next.
constexpr uint16_t kFoundAttribute = 0x15;
constexpr uint16_t kFoundName = 0x1E;
constexpr uint16_t kFoundNameBytes = 13;

constexpr uint16_t kAttrDirectory = 0x10;
constexpr uint16_t kSearchFiles = 0x27;        // read-only, hidden, system, archive
constexpr uint16_t kSearchDirectories = 0x13;  // read-only, hidden, directory

// DOS codes the routines use, and codes of their own.
constexpr int kFileNotFound = 2;
constexpr int kInvalidDrive = 15;
constexpr int kNoMoreFiles = 18;
constexpr int kBadPath = 19;
constexpr int kNoDriveLetter = 26;
constexpr int kShortTarget = 27;

// Error number of a DOS error code (codes above 33 count as 33).
constexpr std::array<int16_t, 34> kDosCodeNumbers = {
    0,   127, 53,  76,  78,  75,  52,  127, 127, 127, 127, 127, 127, 127, 127, 77, 75,
    74,  53,  64,  58,  61,  67,  62,  80,  81,  82,  83,  84,  73,  85,  86,  87, 127,
};

// Error number of a critical-error code (codes above 12 count as 13).
constexpr std::array<int16_t, 14> kCriticalCodeNumbers = {
    70, 68, 71, 57, 57, 57, 57, 72, 57, 27, 25, 57, 57, 127,
};

// Extended errors with numbers of their own in the critical-error handler.
constexpr uint16_t kSharingViolation = 32;
constexpr uint16_t kLockViolation = 33;

int16_t numberOfDosCode(int code) {
    return kDosCodeNumbers[std::size_t(std::clamp(code, 0, 33))];
}

void record(LowLevelLibrary& lib, int code) { lib.DosErrorNumber = numberOfDosCode(code); }

void clearError(LowLevelLibrary& lib) { lib.DosErrorNumber = 0; }

Regs dosCall(Machine& m, Regs r) {
    m.interrupt(0x21, r);
    return r;
}

Regs service(uint16_t ax) {
    Regs r;
    r.ax = ax;
    return r;
}

// The layer's critical-error handler: records the error number and
// answers "ignore"; the DOS call through the layer sees the flag.
void criticalErrorHandler(LowLevelLibrary& lib, Machine& m, Regs& r) {
    m.sti();
    int16_t number = -1;
    if (lib.DosLayer.DosMajorVersion >= 3) {
        const Regs e = dosCall(m, service(0x5900));
        if (e.ax == kSharingViolation) number = numberOfDosCode(31);
        if (e.ax == kLockViolation) number = numberOfDosCode(30);
    }
    if (number < 0) number = kCriticalCodeNumbers[std::min<std::size_t>(Regs::lo(r.di), 13)];
    lib.DosErrorNumber = number;
    lib.DosLayer.CriticalErrorFlag = true;
    r.setAl(0);
}

FarPtr layerHandler(LowLevelLibrary& lib) {
    DosLayerState& s = lib.DosLayer;
    if (!s.Handler) s.Handler = lib.Pc.addHandler([&lib](Machine& m, Regs& r) { criticalErrorHandler(lib, m, r); });
    return s.Handler.address();
}

// One layer routine: entered on construction, left on every way out.
class Layer {
public:
    explicit Layer(LowLevelLibrary& lib) : lib_(lib) {
        DosLayerState& s = lib_.DosLayer;
        Machine& m = lib_.Pc;
        s.Continuation = true;
        const Regs saved = dosCall(m, service(0x3524));
        s.SavedCriticalVector = FarPtr{saved.es, saved.bx};
        setCriticalVector(layerHandler(lib_));
        s.DosMajorVersion = dosCall(m, service(0x3000)).al();
        lib_.DosErrorNumber = 0;
        s.CriticalErrorFlag = false;
    }
    ~Layer() {
        setCriticalVector(lib_.DosLayer.SavedCriticalVector);
        lib_.DosLayer.Continuation = false;
    }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // Calls INT 21h. False: a critical error happened, the routine is
    // abandoned and returns its failure result at once (the number is
    // already recorded). True: r holds DOS's answer.
    [[nodiscard]] bool call(Regs& r) {
        lib_.Pc.interrupt(0x21, r);
        DosLayerState& s = lib_.DosLayer;
        if (!s.CriticalErrorFlag) return true;
        s.CriticalErrorFlag = false;
        if (s.Continuation) return false;
        r.cf = true;
        return true;
    }

    // Puts a path text into the path buffer. False: refused (empty or too
    // long), number 64 recorded.
    [[nodiscard]] bool putPath(const std::string& path) {
        if (path.empty() || path.size() > kMaxPathLength) {
            record(lib_, kBadPath);
            return false;
        }
        Machine& m = lib_.Pc;
        for (std::size_t i = 0; i < path.size(); ++i)
            m.poke8(kDosBufferSegment, uint16_t(kPathBuffer + i), uint8_t(path[i]));
        m.poke8(kDosBufferSegment, uint16_t(kPathBuffer + path.size()), 0);
        return true;
    }

    LowLevelLibrary& lib() { return lib_; }

private:
    LowLevelLibrary& lib_;

    void setCriticalVector(FarPtr p) {
        Regs r = service(0x2524);
        r.ds = p.seg;
        r.dx = p.off;
        lib_.Pc.interrupt(0x21, r);
    }
};

// The layer's disk transfer area for one search; the caller's comes back
// afterwards.
class TransferArea {
public:
    explicit TransferArea(Machine& m) : m_(m) {
        const Regs r = dosCall(m_, service(0x2F00));
        saved_ = FarPtr{r.es, r.bx};
        set(FarPtr{kDosBufferSegment, kTransferArea});
    }
    ~TransferArea() { set(saved_); }
    TransferArea(const TransferArea&) = delete;
    TransferArea& operator=(const TransferArea&) = delete;

    uint8_t attribute() { return m_.peek8(kDosBufferSegment, kTransferArea + kFoundAttribute); }
    std::string name() {
        std::string s;
        for (uint16_t i = 0; i < kFoundNameBytes; ++i) {
            const uint8_t c = m_.peek8(kDosBufferSegment, uint16_t(kTransferArea + kFoundName + i));
            if (c == 0) break;
            s.push_back(char(c));
        }
        return s;
    }

private:
    Machine& m_;
    FarPtr saved_;

    void set(FarPtr p) {
        Regs r = service(0x1A00);
        r.ds = p.seg;
        r.dx = p.off;
        m_.interrupt(0x21, r);
    }
};

// A search through the layer, entry by entry.
enum class Step { Found, End, Failed };

class Search {
public:
    Search(Layer& layer, uint16_t attributes) : layer_(layer), area_(layer.lib().Pc), attributes_(attributes) {}

    // The next entry; End with the DOS code of the end in endCode().
    // Failed: abandoned after a critical error.
    Step next() {
        Regs r = service(first_ ? 0x4E00 : 0x4F00);
        if (first_) {
            r.cx = attributes_;
            r.ds = kDosBufferSegment;
            r.dx = kPathBuffer;
        }
        first_ = false;
        if (!layer_.call(r)) return Step::Failed;
        if (!r.cf) return Step::Found;
        endCode_ = r.ax;
        return Step::End;
    }
    int endCode() const { return endCode_; }
    TransferArea& area() { return area_; }

private:
    Layer& layer_;
    TransferArea area_;
    uint16_t attributes_;
    bool first_ = true;
    int endCode_ = 0;
};

bool isSubdirectory(TransferArea& area) {
    return (area.attribute() & kAttrDirectory) != 0 && area.name().rfind('.', 0) != 0;
}

// Counts the entries of a search that pass the filter. The first search's
// DOS code is "nothing found" when it is one of quietCodes; any other
// failure records its number and counts 0.
template <class Filter>
int16_t countEntries(LowLevelLibrary& lib, const std::string& pattern, uint16_t attributes,
                     std::initializer_list<int> quietCodes, Filter keep) {
    Layer layer(lib);
    if (!layer.putPath(pattern)) return 0;
    Search search(layer, attributes);
    int count = 0;
    for (bool first = true;; first = false) {
        const Step step = search.next();
        if (step == Step::Failed) return 0;
        if (step == Step::End) {
            const int code = search.endCode();
            const bool quiet = first ? std::find(quietCodes.begin(), quietCodes.end(), code) != quietCodes.end()
                                     : code == kNoMoreFiles;
            if (quiet) break;
            record(lib, code);
            return 0;
        }
        if (keep(search.area())) ++count;
    }
    return int16_t(std::min(count, int(std::numeric_limits<int16_t>::max())));
}

// Reads names into names[1], names[2], ...; see ReadFileNames.
template <class Filter>
void readNames(LowLevelLibrary& lib, std::vector<std::string>& names, uint16_t attributes, bool noNameIsError,
               Filter keep) {
    Layer layer(lib);
    if (!layer.putPath(names.empty() ? std::string() : names[0])) return;
    Search search(layer, attributes);
    std::size_t element = 1;
    for (bool first = true;; first = false) {
        const Step step = search.next();
        if (step == Step::Failed) return;
        if (step == Step::End) {
            // Nothing found on the first search is a failure here: the
            // callers counted the names before.
            if (!first && search.endCode() == kNoMoreFiles) break;
            record(lib, search.endCode());
            return;
        }
        if (!keep(search.area())) continue;
        if (element >= names.size()) return;
        std::string& target = names[element];
        if (target.size() < kNameWidth) {
            record(lib, kShortTarget);
            return;
        }
        std::string name = search.area().name().substr(0, kNameWidth);
        name.resize(kNameWidth, ' ');
        target.replace(0, kNameWidth, name);
        ++element;
    }
    if (noNameIsError && element == 1) record(lib, kFileNotFound);
}

// DL of a drive text: 0 for the current drive, 1 for A: ... ; -1 when the
// first character is no letter.
int driveNumber(const std::string& drive) {
    if (drive.empty()) return 0;
    const char c = drive[0];
    if (c >= 'A' && c <= 'Z') return c - 'A' + 1;
    if (c >= 'a' && c <= 'z') return c - 'a' + 1;
    return -1;
}

}  // namespace

void ChangeDirectory(LowLevelLibrary& lib, std::string path) {
    Layer layer(lib);
    if (!layer.putPath(path)) return;
    Regs r = service(0x3B00);
    r.ds = kDosBufferSegment;
    r.dx = kPathBuffer;
    if (!layer.call(r)) return;
    if (r.cf) record(lib, r.ax);
}

std::string GetCurrentDirectory(LowLevelLibrary& lib, std::string drive) {
    Layer layer(lib);
    const int dl = driveNumber(drive);
    if (dl < 0) {
        record(lib, kInvalidDrive);
        return {};
    }
    Regs r = service(0x4700);
    r.setDl(uint8_t(dl));
    r.ds = kDosBufferSegment;
    r.si = kDirectoryBuffer;
    if (!layer.call(r)) return {};
    if (r.cf) {
        record(lib, r.ax);
        return {};
    }
    std::string text = "\\";
    for (uint16_t i = 0; i < kMaxPathLength; ++i) {
        const uint8_t c = lib.Pc.peek8(kDosBufferSegment, uint16_t(kDirectoryBuffer + i));
        if (c == 0) break;
        text.push_back(char(c));
    }
    return text;
}

int16_t GetCurrentDriveLetter(LowLevelLibrary& lib) {
    clearError(lib);
    return int16_t('A' + dosCall(lib.Pc, service(0x1900)).al());
}

int16_t GetLastDriveLetter(LowLevelLibrary& lib) {
    clearError(lib);
    Machine& m = lib.Pc;
    const uint8_t entry = dosCall(m, service(0x1900)).al();
    auto select = [&m](uint8_t drive) {
        Regs r = service(0x0E00);
        r.setDl(drive);
        dosCall(m, r);
        return dosCall(m, service(0x1900)).al() == drive;
    };
    uint8_t last = entry;
    for (uint8_t d = uint8_t(entry + 1); d < 26 && select(d); ++d) last = d;
    select(entry);
    return int16_t('A' + last);
}

void SelectDrive(LowLevelLibrary& lib, std::string drive) {
    clearError(lib);
    if (drive.empty()) {
        record(lib, kNoDriveLetter);
        return;
    }
    const int dl = driveNumber(drive);
    if (dl < 0) {
        record(lib, kInvalidDrive);
        return;
    }
    const uint8_t wanted = uint8_t(dl - 1);
    Regs r = service(0x0E00);
    r.setDl(wanted);
    dosCall(lib.Pc, r);
    if (dosCall(lib.Pc, service(0x1900)).al() != wanted) record(lib, kInvalidDrive);
}

int16_t IsDriveReady(LowLevelLibrary& lib, std::string drive) {
    Layer layer(lib);
    const int dl = driveNumber(drive);
    if (dl < 0) {
        record(lib, kInvalidDrive);
        return 0;
    }
    Regs r = service(0x4700);
    r.setDl(uint8_t(dl));
    r.ds = kDosBufferSegment;
    r.si = kDirectoryBuffer;
    if (!layer.call(r)) return 0;
    if (r.cf) {
        record(lib, r.ax);
        return 0;
    }
    return -1;
}

uint64_t GetFreeDiskBytes(LowLevelLibrary& lib, std::string drive) {
    Layer layer(lib);
    const int dl = driveNumber(drive);
    if (dl < 0) {
        record(lib, kInvalidDrive);
        return 0;
    }
    Regs r = service(0x3600);
    r.setDl(uint8_t(dl));
    if (!layer.call(r)) return 0;
    if (r.ax == 0xFFFF) {
        record(lib, kInvalidDrive);
        return 0;
    }
    return uint64_t(r.ax) * uint64_t(r.bx) * uint64_t(r.cx);
}

int16_t GetDosVersion(LowLevelLibrary& lib) {
    clearError(lib);
    const Regs r = dosCall(lib.Pc, service(0x3000));
    return int16_t(r.al() * 100 + r.ah());
}

int16_t FileExists(LowLevelLibrary& lib, std::string pattern) {
    Layer layer(lib);
    if (!layer.putPath(pattern)) return 0;
    Search search(layer, kSearchFiles);
    const Step step = search.next();
    if (step == Step::Found) return -1;
    if (step == Step::End && search.endCode() != kFileNotFound && search.endCode() != kNoMoreFiles)
        record(lib, search.endCode());
    return 0;
}

int16_t CountMatchingFiles(LowLevelLibrary& lib, std::string pattern) {
    return countEntries(lib, pattern, kSearchFiles, {kFileNotFound, kNoMoreFiles}, [](TransferArea&) { return true; });
}

int16_t CountSubdirectories(LowLevelLibrary& lib, std::string pattern) {
    return countEntries(lib, pattern, kSearchDirectories, {kFileNotFound}, isSubdirectory);
}

void ReadSubdirectoryNames(LowLevelLibrary& lib, std::vector<std::string>& names) {
    readNames(lib, names, kSearchDirectories, true, isSubdirectory);
}

void ReadFileNames(LowLevelLibrary& lib, std::vector<std::string>& names) {
    readNames(lib, names, kSearchFiles, false, [](TransferArea&) { return true; });
}

void KillFile(LowLevelLibrary& lib, std::string fileName) {
    Layer layer(lib);
    if (!layer.putPath(fileName)) return;
    Regs r = service(0x4100);
    r.ds = kDosBufferSegment;
    r.dx = kPathBuffer;
    if (!layer.call(r)) return;
    if (r.cf) record(lib, r.ax);
}

int16_t DosCallFailed(const LowLevelLibrary& lib) { return lib.DosErrorNumber != 0 ? -1 : 0; }

}  // namespace toolkit::machine
