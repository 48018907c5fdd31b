#include "toolkit/graph_pages.hpp"

#include <cctype>
#include <string_view>

#include "platform/basic/number_text.hpp"
#include "platform/basic/runtime_error.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/text_screen.hpp"

namespace toolkit {

namespace {

constexpr int kBadFileMode = 54;  // not a picture of this adapter
constexpr int kBadFileNumber = 52;

enum class Adapter { Cga, Hercules, Ega };

Adapter adapterOf(const ToolkitState& tk) {
    switch (tk.Planes.Device.AdapterType) {
    case 1: return Adapter::Cga;
    case 2: return Adapter::Hercules;
    default: return Adapter::Ega;
    }
}

// The page the store works on: page 2, or else page 1.
int16_t storePage(const ToolkitState& tk) { return tk.Planes.Pages.CurrentGraphPage == 2 ? 2 : 1; }

// The EGA's sequencer map mask (planes written) and graphics-controller
// read map (plane read).
void setMapMask(ToolkitState& tk, uint8_t planes) {
    tk.machine().out(0x3C4, 2);
    tk.machine().out(0x3C5, planes);
}
void setReadMap(ToolkitState& tk, uint8_t plane) {
    tk.machine().out(0x3CE, 4);
    tk.machine().out(0x3CF, plane);
}

// Puts the map mask or read map back however the copy ends.
class PlaneSelectGuard {
public:
    enum class Kind { MapMask, ReadMap };
    PlaneSelectGuard(ToolkitState& tk, Kind kind) : tk_(tk), kind_(kind) {}
    ~PlaneSelectGuard() {
        if (kind_ == Kind::MapMask) {
            setMapMask(tk_, 0x0F);
        } else {
            setReadMap(tk_, 0);
        }
    }
    PlaneSelectGuard(const PlaneSelectGuard&) = delete;
    PlaneSelectGuard& operator=(const PlaneSelectGuard&) = delete;

private:
    ToolkitState& tk_;
    Kind kind_;
};

// The file name without extension: a user picture on CurrentDrive, or a
// page of the store on the drive given.
std::string pictureBase(const ToolkitState& tk, int16_t mode, const std::string& drive, const std::string& name) {
    if (mode == 2) return tk.Planes.CurrentDrive + ":" + StripBlanks(name);
    return drive + ":bild" + std::to_string(storePage(tk));
}

// Bytes the run time can still write to the drive (the letter of the
// text; an empty text: the current drive). No such drive: 0.
uint64_t freeBytesOf(ToolkitState& tk, const std::string& drive) {
    int index = tk.Rt.dos.currentDrive();
    if (!drive.empty()) {
        const unsigned char c = static_cast<unsigned char>(drive[0]);
        if (!std::isalpha(c)) return 0;
        index = std::toupper(c) - 'A';
    }
    if (!tk.Rt.dos.driveExists(index)) return 0;
    return tk.Rt.dos.freeBytes(index);
}

// Thousands of bytes a user picture needs on the drive.
uint64_t roomNeeded(Adapter a) {
    switch (a) {
    case Adapter::Cga: return 17;
    case Adapter::Hercules: return 33;
    case Adapter::Ega: break;
    }
    return 256;
}

MachineWordBuffer& pageImage(ToolkitState& tk) {
    return storePage(tk) == 2 ? tk.Planes.Pages.PageImage2 : tk.Planes.Pages.PageImage1;
}

uint16_t pageWords(Adapter a) {
    switch (a) {
    case Adapter::Cga: return kCgaPageWords;
    case Adapter::Hercules: return kHerculesPageWords;
    case Adapter::Ega: break;
    }
    return 0;
}

void dimension(ToolkitState& tk, MachineWordBuffer& buffer, uint16_t segment, uint16_t words) {
    buffer.Segment = segment;
    buffer.Words = words;
    for (uint32_t i = 0; i < words; ++i) tk.machine().poke16(segment, uint16_t(2 * i), 0);
}

// The page image of the current page, dimensioned for the adapter.
MachineWordBuffer& currentPageImage(ToolkitState& tk, uint16_t words) {
    MachineWordBuffer& buffer = pageImage(tk);
    if (buffer.Words < words)
        dimension(tk, buffer, storePage(tk) == 2 ? kPageImage2Segment : kPageImage1Segment, words);
    return buffer;
}

// Video memory from its start, 80 words a row, into the buffer
// (direction 0) or back; a shorter last row when words is no multiple of 80.
void copyPage(ToolkitState& tk, const MachineWordBuffer& buffer, uint16_t words, int16_t direction) {
    const int16_t rows = int16_t(words / 80);
    const int16_t rest = int16_t(words % 80);
    if (rows > 0) machine::CopyScreenBlock(tk.Low, 1, 1, 80, rows, buffer.Segment, 0, direction);
    if (rest > 0)
        machine::CopyScreenBlock(tk.Low, 1, int16_t(rows + 1), rest, 1, buffer.Segment, uint16_t(rows * 160),
                                 direction);
}

// A free file number for reading a picture (the run time's own images use 255).
int scratchFileNumber(ToolkitState& tk) {
    for (int n = 254; n >= 1; --n)
        if (!tk.Rt.files.isOpen(n)) return n;
    throw platform::RuntimeError(kBadFileNumber);
}

// Reads the picture file and refuses one that is not a whole picture of
// the format: marker, segment, offset 0, length L, and L bytes (a
// trailing end-of-file mark allowed).
void checkPictureFile(ToolkitState& tk, const std::string& path, const GraphPageImage& format) {
    const int number = scratchFileNumber(tk);
    tk.Rt.files.open(path, platform::FileMode::Input, number);
    std::string data;
    try {
        data = tk.Rt.files.readRest(number);
    } catch (...) {
        tk.Rt.files.close(number);
        throw;
    }
    tk.Rt.files.close(number);
    auto word = [&](std::size_t at) { return uint16_t(uint8_t(data[at]) | (uint8_t(data[at + 1]) << 8)); };
    if (data.size() < 7 || uint8_t(data[0]) != 0xFD || word(1) != format.Segment || word(3) != 0 ||
        word(5) != format.Length)
        throw platform::RuntimeError(kBadFileMode);
    const std::size_t body = data.size() - 7;
    if (body != format.Length && !(body == std::size_t(format.Length) + 1 && uint8_t(data.back()) == 0x1A))
        throw platform::RuntimeError(kBadFileMode);
}

}  // namespace

GraphPageImage GraphPageImageFor(int16_t adapterType) {
    switch (adapterType) {
    case 1: return GraphPageImage{0xB800, 16384, 1, {".pic", nullptr, nullptr, nullptr}};
    case 2: return GraphPageImage{0xB000, 32768, 1, {".pih", nullptr, nullptr, nullptr}};
    default: return GraphPageImage{0xA000, 28000, 4, {".pie", ".GRN", ".RED", ".INT"}};
    }
}

void DimensionGraphPages(ToolkitState& tk) {
    const uint16_t words = pageWords(adapterOf(tk));
    dimension(tk, tk.Planes.Pages.PageImage1, kPageImage1Segment, words);
    dimension(tk, tk.Planes.Pages.PageImage2, kPageImage2Segment, words);
}

void EnterGraphicsMode(ToolkitState& tk) {
    if (tk.Profile.EnterGraphicsMode) {
        tk.Profile.EnterGraphicsMode(tk);
        return;
    }
    platform::Console& con = tk.Rt.console;
    switch (adapterOf(tk)) {
    case Adapter::Cga: con.screen(2, 0, 0); return;
    case Adapter::Hercules: con.screen(3, 0, 0); return;
    case Adapter::Ega: break;
    }
    con.screen(9, 0, 0);
    con.width(80, 43);
    // A plane without a style of its own draws white on black.
    PlaneStyle style{15, 0, 0};
    const int plane = tk.Planes.Limits.CurrentPlane;
    if (plane >= 0 && std::size_t(plane) < tk.Planes.Styles.size()) style = tk.Planes.Styles[std::size_t(plane)];
    con.color(style.EgaForeground, style.EgaBackground);
    con.cls();
}

void SaveTextScreen(ToolkitState& tk) {
    machine::CopyScreenBlock(tk.Low, 1, 1, 80, 25, kSavedTextScreenSegment, 0, 0);
}

void RestoreTextScreen(ToolkitState& tk) {
    tk.Rt.console.screen(0, 0, 0);
    if (tk.Profile.RestoreTextSets25Rows) tk.Rt.console.width(80, 25);
    machine::CopyScreenBlock(tk.Low, 1, 1, 80, 25, kSavedTextScreenSegment, 0, 1);
}

void SaveScreenImage(ToolkitState& tk, int16_t& mode, const std::string& drive, const std::string& name) {
    if (mode != 1 && mode != 2) return;
    const Adapter adapter = adapterOf(tk);
    if (mode == 2 && roomNeeded(adapter) > freeBytesOf(tk, drive) / 1000) {
        mode = 3;
        return;
    }
    const std::string base = pictureBase(tk, mode, drive, name);
    const GraphPageImage format = GraphPageImageFor(tk.Planes.Device.AdapterType);
    if (adapter == Adapter::Ega) {
        PlaneSelectGuard restore(tk, PlaneSelectGuard::Kind::ReadMap);
        for (int k = 0; k < format.Files; ++k) {
            setReadMap(tk, uint8_t(k));
            tk.Rt.bsave(base + format.Extensions[std::size_t(k)], format.Segment, 0, format.Length);
        }
        return;
    }
    if (mode == 2) {
        tk.Rt.bsave(base + format.Extensions[0], format.Segment, 0, format.Length);
        return;
    }
    const uint16_t words = pageWords(adapter);
    copyPage(tk, currentPageImage(tk, words), words, 0);
}

void LoadScreenImage(ToolkitState& tk, int16_t mode, const std::string& drive, const std::string& name) {
    if (mode != 1 && mode != 2) return;
    const Adapter adapter = adapterOf(tk);
    const std::string base = pictureBase(tk, mode, drive, name);
    const GraphPageImage format = GraphPageImageFor(tk.Planes.Device.AdapterType);
    const bool fromFiles = adapter == Adapter::Ega || mode == 2;
    // The whole picture is checked before the screen changes.
    if (fromFiles)
        for (int k = 0; k < format.Files; ++k)
            checkPictureFile(tk, base + format.Extensions[std::size_t(k)], format);
    EnterGraphicsMode(tk);
    if (adapter == Adapter::Ega) {
        PlaneSelectGuard restore(tk, PlaneSelectGuard::Kind::MapMask);
        for (int k = 0; k < format.Files; ++k) {
            setMapMask(tk, uint8_t(1 << k));
            tk.Rt.bload(base + format.Extensions[std::size_t(k)], format.Segment, 0);
        }
        return;
    }
    if (mode == 2) {
        tk.Rt.bload(base + format.Extensions[0], format.Segment, 0);
        return;
    }
    const uint16_t words = pageWords(adapter);
    copyPage(tk, currentPageImage(tk, words), words, 1);
}

void StoreBothGraphPages(ToolkitState& tk) {
    GraphPageStore& pages = tk.Planes.Pages;
    SaveTextScreen(tk);
    for (int16_t page = 1; page <= 2; ++page) {
        pages.CurrentGraphPage = page;
        EnterGraphicsMode(tk);
        tk.Rt.console.cls();
        pages.ScratchText = " S.:" + platform::numberText(page);
        pages.PrintRow = 1;
        pages.PrintColumn = 74;
        ShowPageLabel(tk);
        int16_t mode = 1;
        SaveScreenImage(tk, mode, tk.Planes.RamDiskDrive, " ");
    }
    RestoreTextScreen(tk);
    pages.CurrentGraphPage = 1;
}

void ShowPageLabel(ToolkitState& tk) {
    const GraphPageStore& pages = tk.Planes.Pages;
    tk.Rt.console.locate(pages.PrintRow, pages.PrintColumn);
    tk.Rt.console.print(pages.ScratchText);
}

}  // namespace toolkit
