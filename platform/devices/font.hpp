// The character fonts of the text screen. The glyphs come from Debian's
// console fonts (the Uni2 VGA 8, 14 and 16 line sizes, PSF files with a
// Unicode table), picked for each CP437 character by its code point. The
// few CP437 glyphs those fonts lack are drawn here.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A font as a PSF file (version 1 or 2) holds it.
struct PsfFont {
    int width = 8;
    int height = 16;
    int glyphCount = 0;
    int bytesPerRow = 1;
    std::vector<uint8_t> bitmaps;                // glyphCount * height * bytesPerRow
    std::unordered_map<char32_t, int> unicode;   // single code points only, no sequences
    // The first code point the table lists for each glyph (0: none): the
    // character the glyph shows. The others it lists are stand-ins the font
    // offers for characters it lacks (an arrow for a triangle, a single
    // line for a double one).
    std::vector<char32_t> primary;

    // Glyph of a code point, -1 when the font has none.
    int glyphFor(char32_t u) const;
    // The glyph of a code point only when it is that character's own.
    int ownGlyphFor(char32_t u) const;
    // The leftmost 8 pixels of a glyph row, bit 7 leftmost.
    uint8_t row(int glyph, int y) const { return bitmaps[std::size_t((glyph * height + y) * bytesPerRow)]; }
};

// Parses PSF data (not compressed); name appears in error messages.
PsfFont parsePsf(const std::vector<uint8_t>& data, const std::string& name);
// Reads a PSF file, gzip-compressed or plain.
PsfFont loadPsfFile(const std::string& path);

// Folder of the console fonts: $ZAV_FONT_DIR, else /usr/share/consolefonts.
std::string consoleFontDir();

// 256 glyphs in CP437 order, 8 pixels wide.
struct Font {
    static constexpr int kMaxHeight = 32;
    int height = 16;
    std::array<uint8_t, 256 * kMaxHeight> rows{};  // glyph c row y at c * kMaxHeight + y; bit 7 leftmost
    std::bitset<256> drawn;                        // glyphs made here, not taken from a font file

    uint8_t row(uint8_t c, int y) const { return rows[std::size_t(c) * kMaxHeight + std::size_t(y)]; }
    void setRow(uint8_t c, int y, uint8_t bits) { rows[std::size_t(c) * kMaxHeight + std::size_t(y)] = bits; }
};

// The CP437 font from a console font. A glyph the font lacks, or for
// which it has only a stand-in, comes, in this order: from the block,
// shade and box pieces drawn here to the font's lines, from `other` (a
// font of nearly the same size, centred in the cell), from our own
// drawings, and last from the stand-in. other may be null.
Font buildCp437Font(const PsfFont& font, const PsfFont* other);
// Only the glyphs drawn here: what is left when no font file is there.
Font builtinFont(int height);
// The font for a text cell of this height (8, 14 and 16 have their own
// files; other heights use the nearest one, centred or cut). Throws
// FontError when a font file is missing or broken.
Font loadConsoleFont(int height);
// Cached loadConsoleFont; when the files are missing it says so once on
// stderr and gives builtinFont.
const Font& consoleFont(int height);

}  // namespace platform
