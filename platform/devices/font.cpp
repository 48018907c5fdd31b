#include "platform/devices/font.hpp"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/pc/cp437.hpp"

namespace platform {

namespace {

constexpr std::size_t kMaxFontFile = 4u << 20;

uint32_t le32(const std::vector<uint8_t>& d, std::size_t at) {
    return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) | (uint32_t(d[at + 3]) << 24);
}

PsfFont parsePsf1(const std::vector<uint8_t>& d, const std::string& name) {
    if (d.size() < 4) throw FontError(name + ": truncated PSF header");
    const uint8_t mode = d[2];
    PsfFont f;
    f.width = 8;
    f.height = d[3];
    f.bytesPerRow = 1;
    f.glyphCount = (mode & 0x01) ? 512 : 256;
    if (f.height == 0 || f.height > Font::kMaxHeight) throw FontError(name + ": unusable glyph height");
    const std::size_t glyphBytes = std::size_t(f.glyphCount) * std::size_t(f.height);
    if (d.size() < 4 + glyphBytes) throw FontError(name + ": truncated glyph data");
    f.bitmaps.assign(d.begin() + 4, d.begin() + std::ptrdiff_t(4 + glyphBytes));
    f.primary.assign(std::size_t(f.glyphCount), 0);
    if (!(mode & 0x02)) return f;  // no Unicode table
    std::size_t at = 4 + glyphBytes;
    int glyph = 0;
    bool sequences = false;
    while (glyph < f.glyphCount && at + 1 < d.size()) {
        const auto u = char32_t(d[at] | (d[at + 1] << 8));
        at += 2;
        if (u == 0xFFFF) {
            ++glyph;
            sequences = false;
        } else if (u == 0xFFFE) {
            sequences = true;  // combining sequences follow: not single characters
        } else if (!sequences) {
            f.unicode.emplace(u, glyph);
            if (!f.primary[std::size_t(glyph)]) f.primary[std::size_t(glyph)] = u;
        }
    }
    return f;
}

PsfFont parsePsf2(const std::vector<uint8_t>& d, const std::string& name) {
    if (d.size() < 32) throw FontError(name + ": truncated PSF header");
    const uint32_t headerSize = le32(d, 8);
    const uint32_t flags = le32(d, 12);
    const uint32_t count = le32(d, 16);
    const uint32_t charSize = le32(d, 20);
    const uint32_t height = le32(d, 24);
    const uint32_t width = le32(d, 28);
    if (height == 0 || height > uint32_t(Font::kMaxHeight) || width == 0 || width > 64 || count == 0 ||
        count > 65536)
        throw FontError(name + ": unusable glyph size");
    PsfFont f;
    f.width = int(width);
    f.height = int(height);
    f.bytesPerRow = int((width + 7) / 8);
    f.glyphCount = int(count);
    if (charSize != uint32_t(f.bytesPerRow) * height) throw FontError(name + ": inconsistent glyph size");
    const std::size_t glyphBytes = std::size_t(count) * charSize;
    if (headerSize < 32 || d.size() < headerSize + glyphBytes) throw FontError(name + ": truncated glyph data");
    f.bitmaps.assign(d.begin() + std::ptrdiff_t(headerSize), d.begin() + std::ptrdiff_t(headerSize + glyphBytes));
    f.primary.assign(std::size_t(f.glyphCount), 0);
    if (!(flags & 0x01)) return f;
    std::size_t at = headerSize + glyphBytes;
    int glyph = 0;
    bool sequences = false;
    const std::string_view table(reinterpret_cast<const char*>(d.data()), d.size());
    while (glyph < f.glyphCount && at < d.size()) {
        const uint8_t b = d[at];
        if (b == 0xFF) {
            ++glyph;
            sequences = false;
            ++at;
        } else if (b == 0xFE) {
            sequences = true;
            ++at;
        } else {
            const char32_t u = decodeUtf8(table, at);
            if (!sequences && u != 0xFFFD) {
                f.unicode.emplace(u, glyph);
                if (!f.primary[std::size_t(glyph)]) f.primary[std::size_t(glyph)] = u;
            }
        }
    }
    return f;
}

// Where a glyph the font lacks may be found under another code point.
struct Alternative {
    char32_t wanted;
    char32_t instead;
};
constexpr std::array<Alternative, 6> kAlternatives = {{
    {0x25BA, 0x25B6},  // ► as ▶
    {0x25BA, 0x25B8},  // ► as ▸
    {0x25C4, 0x25C0},  // ◄ as ◀
    {0x25C4, 0x25C2},  // ◄ as ◂
    {0x2219, 0x00B7},  // ∙ as ·
    {0x25A0, 0x25AA},  // ■ as ▪
}};

bool hasInk(const PsfFont& f, int g) {
    for (int y = 0; y < f.height; ++y) {
        if (f.row(g, y)) return true;
    }
    return false;
}

// The glyph for a code point: its own (own = true), else under an
// alternative code point, else the font's stand-in for it. An empty
// glyph does not count (the 14-line font has one for the pilcrow).
int findGlyph(const PsfFont& f, char32_t u, bool own) {
    auto lookup = [&f, own](char32_t cp) {
        const int g = own ? f.ownGlyphFor(cp) : f.glyphFor(cp);
        return g >= 0 && hasInk(f, g) ? g : -1;
    };
    int g = lookup(u);
    for (const auto& a : kAlternatives) {
        if (g >= 0) break;
        if (a.wanted == u) g = lookup(a.instead);
    }
    return g;
}

// Copies a glyph of font f into a cell of height h: centred, and when
// the glyph is taller than the cell, the cut keeps its inked rows if
// they fit.
void placeGlyph(Font& out, uint8_t c, const PsfFont& f, int glyph) {
    const int h = out.height;
    int first = f.height, last = -1;
    for (int y = 0; y < f.height; ++y) {
        if (f.row(glyph, y)) {
            first = std::min(first, y);
            last = std::max(last, y);
        }
    }
    int off = (f.height - h) / 2;  // font row shown in cell row 0
    if (off > 0 && last >= 0 && last - first < h) off = std::clamp(off, last - h + 1, first);
    for (int y = 0; y < h; ++y) {
        const int src = y + off;
        out.setRow(c, y, src >= 0 && src < f.height ? f.row(glyph, src) : 0);
    }
}

// ---- glyphs drawn here --------------------------------------------------

// Box pieces B3h-DAh: the style of each arm (up, down, left, right),
// 0 none, 1 single, 2 double.
struct Arms {
    int up, down, left, right;
};
constexpr std::array<Arms, 0xDA - 0xB3 + 1> kBoxArms = {{
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0}, {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0},  // B3-B9
    {2, 2, 0, 0}, {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0}, {0, 1, 1, 0},               // BA-BF
    {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1},               // C0-C5
    {1, 1, 0, 2}, {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2}, {0, 2, 2, 2},               // C6-CB
    {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2}, {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2},               // CC-D1
    {0, 2, 1, 1}, {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1}, {2, 2, 1, 1},               // D2-D7
    {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},                                                         // D8-DA
}};

// Where the single lines of the box pieces run: the columns of the
// vertical line, the rows of the horizontal one. The double lines lie
// one line's width to either side of them.
struct Span {
    int lo, hi;
};
struct BoxGeometry {
    Span vertical{3, 4};
    Span horizontal{7, 7};
};

BoxGeometry defaultGeometry(int h) {
    BoxGeometry g;
    const int row = h >= 16 ? h / 2 - 1 : h / 2;
    g.horizontal = {row, row};
    return g;
}

// The lines of an arm of a style (1 single, 2 double), low one first.
std::array<Span, 2> armLines(int style, Span single) {
    if (style != 2) return {single, single};
    const int w = single.hi - single.lo + 1;
    return {Span{single.lo - w, single.lo - 1}, Span{single.hi + 1, single.hi + w}};
}

// Draws a box piece. Each line of an arm runs from the cell edge towards
// the middle and stops where it meets the piece's other lines. A line of
// a double arm stops at the nearer line of an arm on its own side (an
// inner corner or a T); with none there it runs through when the
// opposite arm goes on, else it stops at the farther line of the arm on
// the other side (an outer corner). A single line runs through to the
// opposite arm, else stops at the nearer line when arms go off to both
// sides, at the farther one when to one side.
void drawBox(Font& out, uint8_t c, Arms a, const BoxGeometry& geo) {
    const int h = out.height;
    std::array<uint8_t, Font::kMaxHeight> rows{};
    auto fill = [&rows, h](Span xs, int y0, int y1) {
        for (int y = std::max(0, std::min(y0, y1)); y <= std::min(h - 1, std::max(y0, y1)); ++y) {
            for (int x = std::max(0, xs.lo); x <= std::min(7, xs.hi); ++x)
                rows[std::size_t(y)] = uint8_t(rows[std::size_t(y)] | (0x80 >> x));
        }
    };
    // How far a line from the low (or high) edge runs to take in a
    // perpendicular line completely.
    auto upTo = [](Span line, bool fromLow) { return fromLow ? line.hi : line.lo; };
    auto nearLine = [](const std::array<Span, 2>& l, bool fromLow) { return fromLow ? l[0] : l[1]; };
    auto farLine = [](const std::array<Span, 2>& l, bool fromLow) { return fromLow ? l[1] : l[0]; };
    // Where line lineIndex of an arm ends. before/after: the styles of
    // the arms across it on its low and high side (left and right for a
    // vertical arm); the low line of a double arm lies on the low side.
    auto lineEnd = [&](bool fromLow, int cellEnd, bool opposite, int before, int after, int lineIndex,
                       int style, Span crossSingle) {
        const auto crossBefore = armLines(before, crossSingle);
        const auto crossAfter = armLines(after, crossSingle);
        if (style == 2) {
            const int side = lineIndex == 0 ? before : after;
            const int other = lineIndex == 0 ? after : before;
            if (side) return upTo(nearLine(lineIndex == 0 ? crossBefore : crossAfter, fromLow), fromLow);
            if (opposite) return cellEnd;
            if (other) return upTo(farLine(lineIndex == 0 ? crossAfter : crossBefore, fromLow), fromLow);
            return upTo(crossSingle, fromLow);
        }
        if (opposite) return cellEnd;
        if (before && after) {
            const auto& cross = before >= after ? crossBefore : crossAfter;
            return upTo(nearLine(cross, fromLow), fromLow);
        }
        if (before || after) return upTo(farLine(before ? crossBefore : crossAfter, fromLow), fromLow);
        return upTo(crossSingle, fromLow);
    };
    // Vertical arms: up from row 0, down from row h-1; across them lie
    // the left and right arms.
    for (const bool fromTop : {true, false}) {
        const int style = fromTop ? a.up : a.down;
        if (!style) continue;
        const bool opposite = (fromTop ? a.down : a.up) != 0;
        const auto lines = armLines(style, geo.vertical);
        for (int k = 0; k < (style == 2 ? 2 : 1); ++k) {
            const int end = lineEnd(fromTop, fromTop ? h - 1 : 0, opposite, a.left, a.right, k, style, geo.horizontal);
            fill(lines[std::size_t(k)], fromTop ? 0 : h - 1, end);
        }
    }
    // Horizontal arms: left from column 0, right from column 7; across
    // them lie the up and down arms.
    for (const bool fromLeft : {true, false}) {
        const int style = fromLeft ? a.left : a.right;
        if (!style) continue;
        const bool opposite = (fromLeft ? a.right : a.left) != 0;
        const auto lines = armLines(style, geo.horizontal);
        for (int k = 0; k < (style == 2 ? 2 : 1); ++k) {
            const int end = lineEnd(fromLeft, fromLeft ? 7 : 0, opposite, a.up, a.down, k, style, geo.vertical);
            const Span ys = lines[std::size_t(k)];
            for (int y = ys.lo; y <= ys.hi; ++y) fill(Span{std::min(fromLeft ? 0 : 7, end), std::max(fromLeft ? 0 : 7, end)}, y, y);
        }
    }
    for (int y = 0; y < h; ++y) out.setRow(c, y, rows[std::size_t(y)]);
    out.drawn.set(c);
}

// Shades, blocks and half blocks, drawn to any cell height.
bool drawBlock(Font& out, uint8_t c) {
    const int h = out.height;
    const int half = h / 2;
    for (int y = 0; y < h; ++y) {
        const bool even = (y % 2) == 0;
        uint8_t bits = 0;
        switch (c) {
        case 0xB0: bits = even ? 0x22 : 0x88; break;    // light shade
        case 0xB1: bits = even ? 0x55 : 0xAA; break;    // medium shade
        case 0xB2: bits = even ? 0xDD : 0x77; break;    // dark shade
        case 0xDB: bits = 0xFF; break;                  // full block
        case 0xDC: bits = y >= half ? 0xFF : 0; break;  // lower half
        case 0xDD: bits = 0xF0; break;                  // left half
        case 0xDE: bits = 0x0F; break;                  // right half
        case 0xDF: bits = y < half ? 0xFF : 0; break;   // upper half
        default: return false;
        }
        out.setRow(c, y, bits);
    }
    out.drawn.set(c);
    return true;
}

// Our own drawings of the signs the console fonts lack or show only by
// a stand-in: 8 rows for small cells, 14 for tall ones (centred in the
// cell either way; an empty tall drawing means the small one serves).
struct Drawing {
    uint8_t c;
    std::array<uint8_t, 8> small;
    std::array<uint8_t, 14> tall;
};
constexpr std::array<Drawing, 10> kDrawings = {{
    {0x10, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00},  // ►
     {0, 0, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0}},
    {0x11, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00},  // ◄
     {0, 0, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02, 0}},
    {0x1E, {0x10, 0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE, 0x00},  // ▲
     {0, 0, 0, 0x10, 0x10, 0x38, 0x38, 0x7C, 0x7C, 0xFE, 0xFE, 0, 0, 0}},
    {0x1F, {0xFE, 0x7C, 0x7C, 0x38, 0x38, 0x10, 0x10, 0x00},  // ▼
     {0, 0, 0, 0xFE, 0xFE, 0x7C, 0x7C, 0x38, 0x38, 0x10, 0x10, 0, 0, 0}},
    {0x9E, {0xF0, 0x88, 0x8A, 0xF7, 0x82, 0x82, 0x81, 0x00}, {}},  // ₧
    {0xA9, {0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00}, {}},  // ⌐
    {0xEC, {0x00, 0x00, 0x66, 0x99, 0x99, 0x66, 0x00, 0x00}, {}},  // ∞
    {0xEF, {0x00, 0x3C, 0x66, 0x66, 0x66, 0x66, 0x66, 0x00}, {}},  // ∩
    {0xF0, {0x00, 0x7E, 0x00, 0x7E, 0x00, 0x7E, 0x00, 0x00}, {}},  // ≡
    {0xFC, {0x78, 0x6C, 0x6C, 0x6C, 0x00, 0x00, 0x00, 0x00}, {}},  // ⁿ
}};

bool drawOwn(Font& out, uint8_t c) {
    for (const auto& d : kDrawings) {
        if (d.c != c) continue;
        const bool tall = out.height >= 14 && std::any_of(d.tall.begin(), d.tall.end(), [](uint8_t r) { return r != 0; });
        const int n = tall ? 14 : 8;
        const int off = (out.height - n) / 2;
        for (int y = 0; y < out.height; ++y) {
            const int src = y - off;
            const uint8_t bits = src < 0 || src >= n ? 0 : (tall ? d.tall[std::size_t(src)] : d.small[std::size_t(src)]);
            out.setRow(c, y, bits);
        }
        out.drawn.set(c);
        return true;
    }
    return false;
}

// Draws a block, shade or box piece; false for other characters.
bool drawPiece(Font& out, uint8_t c, const BoxGeometry& geo) {
    if (c >= 0xB3 && c <= 0xDA) {
        drawBox(out, c, kBoxArms[c - 0xB3], geo);
        return true;
    }
    return drawBlock(out, c);
}

// The single lines of a font's own box pieces (│ and ─), so that the
// pieces drawn here join the font's.
BoxGeometry fontGeometry(const PsfFont& f) {
    BoxGeometry g = defaultGeometry(f.height);
    if (const int v = f.ownGlyphFor(0x2502); v >= 0) {
        const uint8_t bits = f.row(v, f.height / 2);
        int lo = 8, hi = -1;
        for (int x = 0; x < 8; ++x) {
            if (bits & (0x80 >> x)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
        if (hi >= 0 && hi - lo <= 2) g.vertical = {lo, hi};
    }
    if (const int hz = f.ownGlyphFor(0x2500); hz >= 0) {
        int lo = f.height, hi = -1;
        for (int y = 0; y < f.height; ++y) {
            if (f.row(hz, y) == 0xFF) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        }
        if (hi >= 0 && hi - lo <= 2) g.horizontal = {lo, hi};
    }
    return g;
}

void blankControlGlyphs(Font& f) {
    for (uint8_t c : {uint8_t(0x00), uint8_t(0x20), uint8_t(0xFF)}) {
        for (int y = 0; y < Font::kMaxHeight; ++y) f.setRow(c, y, 0);
        f.drawn.reset(c);
    }
}

int fileHeightFor(int height) {
    if (height <= 8) return 8;
    if (height <= 14) return 14;
    return 16;
}

std::string fontPath(int fileHeight) {
    return consoleFontDir() + "/Uni2-VGA" + std::to_string(fileHeight) + ".psf.gz";
}

// The same font in a cell of another height: centred, cut or padded.
Font refit(const Font& f, int height) {
    Font out;
    out.height = height;
    out.drawn = f.drawn;
    const int off = (f.height - height) / 2;
    for (int c = 0; c < 256; ++c) {
        for (int y = 0; y < height; ++y) {
            const int src = y + off;
            out.setRow(uint8_t(c), y, src >= 0 && src < f.height ? f.row(uint8_t(c), src) : 0);
        }
    }
    return out;
}

}  // namespace

int PsfFont::glyphFor(char32_t u) const {
    const auto it = unicode.find(u);
    return it == unicode.end() ? -1 : it->second;
}

int PsfFont::ownGlyphFor(char32_t u) const {
    const int g = glyphFor(u);
    return g >= 0 && std::size_t(g) < primary.size() && primary[std::size_t(g)] == u ? g : -1;
}

PsfFont parsePsf(const std::vector<uint8_t>& data, const std::string& name) {
    if (data.size() >= 2 && data[0] == 0x36 && data[1] == 0x04) return parsePsf1(data, name);
    if (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A && data[3] == 0x86)
        return parsePsf2(data, name);
    throw FontError(name + ": not a PSF font");
}

PsfFont loadPsfFile(const std::string& path) {
    errno = 0;
    gzFile gz = gzopen(path.c_str(), "rb");
    if (!gz) {
        const int err = errno;
        throw FontError("cannot open font " + path + ": " + (err ? std::strerror(err) : "out of memory"));
    }
    std::unique_ptr<gzFile_s, int (*)(gzFile)> closer(gz, gzclose);
    std::vector<uint8_t> data;
    std::array<uint8_t, 16384> buf{};
    for (;;) {
        const int n = gzread(gz, buf.data(), unsigned(buf.size()));
        if (n < 0) {
            int zerr = 0;
            const char* msg = gzerror(gz, &zerr);
            throw FontError("cannot read font " + path + ": " + (zerr == Z_ERRNO ? std::strerror(errno) : msg));
        }
        if (n == 0) break;
        data.insert(data.end(), buf.begin(), buf.begin() + n);
        if (data.size() > kMaxFontFile) throw FontError("font " + path + " is too large");
    }
    return parsePsf(data, path);
}

std::string consoleFontDir() {
    const char* dir = std::getenv("ZAV_FONT_DIR");
    if (dir && *dir) return dir;
    return "/usr/share/consolefonts";
}

Font buildCp437Font(const PsfFont& font, const PsfFont* other) {
    Font out;
    out.height = std::min(font.height, Font::kMaxHeight);
    const BoxGeometry geo = fontGeometry(font);
    for (int i = 1; i < 256; ++i) {
        const auto c = uint8_t(i);
        const char32_t u = kCp437ToUnicode[std::size_t(i)];
        if (const int g = findGlyph(font, u, true); g >= 0) {
            placeGlyph(out, c, font, g);
        } else if (drawPiece(out, c, geo)) {
            // drawn to the font's lines and the cell's height
        } else if (const int og = other ? findGlyph(*other, u, true) : -1; og >= 0) {
            placeGlyph(out, c, *other, og);
        } else if (drawOwn(out, c)) {
            // our drawing
        } else if (const int sg = findGlyph(font, u, false); sg >= 0) {
            placeGlyph(out, c, font, sg);
        } else if (const int osg = other ? findGlyph(*other, u, false) : -1; osg >= 0) {
            placeGlyph(out, c, *other, osg);
        }
    }
    blankControlGlyphs(out);
    return out;
}

Font builtinFont(int height) {
    Font out;
    out.height = std::clamp(height, 1, Font::kMaxHeight);
    const BoxGeometry geo = defaultGeometry(out.height);
    for (int c = 1; c < 256; ++c) {
        if (!drawPiece(out, uint8_t(c), geo)) drawOwn(out, uint8_t(c));
    }
    blankControlGlyphs(out);
    return out;
}

Font loadConsoleFont(int height) {
    height = std::clamp(height, 1, Font::kMaxHeight);
    const int fileHeight = fileHeightFor(height);
    const PsfFont main = loadPsfFile(fontPath(fileHeight));
    // The 16-line font lacks many of the small signs of 01h-1Fh, which
    // the 14-line font has, and the other way round for a few others.
    std::unique_ptr<PsfFont> other;
    if (fileHeight != 8) {
        try {
            other = std::make_unique<PsfFont>(loadPsfFile(fontPath(fileHeight == 16 ? 14 : 16)));
        } catch (const FontError&) {
            other.reset();  // our own drawings fill in
        }
    }
    Font f = buildCp437Font(main, other.get());
    if (f.height != height) f = refit(f, height);
    return f;
}

const Font& consoleFont(int height) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, std::unique_ptr<Font>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    height = std::clamp(height, 1, Font::kMaxHeight);
    auto key = std::pair{consoleFontDir(), height};
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    std::unique_ptr<Font> f;
    try {
        f = std::make_unique<Font>(loadConsoleFont(height));
    } catch (const FontError& e) {
        std::cerr << e.what() << " (the console fonts come with the package console-setup-linux;"
                  << " ZAV_FONT_DIR names another folder); the screen shows only line and block characters\n";
        f = std::make_unique<Font>(builtinFont(height));
    }
    return *cache.emplace(std::move(key), std::move(f)).first->second;
}

}  // namespace platform
