/*
 * Draws text-mode windows, message boxes and help pages, keeping the screen beneath them on a
 * stack in tk.Windows. Message boxes and help pages save a rectangle, draw, wait for a key and
 * restore, so saves and restores must nest last-in, first-out and name the same rectangle.
 * ShowInfoWindow saves only the area under its key prompt. Attributes are mostly built from
 * tk.Colours, which ApplyColourScheme fills unless a profile hook takes over. Message text travels
 * through the shared tk.Messages.MessageLines, filled from index 1 before ShowMessageBox reads it.
 */
#include "toolkit/windows.hpp"

#include <algorithm>

#include "platform/pc/cp437.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/machine/value_helpers.hpp"
#include "toolkit/memory_map.hpp"

namespace toolkit {

using platform::operator""_cp;

namespace {

constexpr uint16_t kBiosDataSegment = 0x0040;
// ApplyColourScheme rewrites the word at 0040:000E and DetectMonochromeFlag interprets it, so both
// must agree on its values.
constexpr uint16_t kMarkerOffset = 0x000E;

// The rule under a window's title: "╟" + (width - 2) x "─" + "╢".
std::string ruleText(int16_t width) {
    std::string rule(1, char(199));
    // Width 10 gives 1 + 8 + 1 characters; the max keeps a width below 2 from turning into a huge
    // unsigned count.
    rule.append(std::size_t(std::max(0, width - 2)), char(196));
    rule += char(182);
    return rule;
}

}  // namespace

// The save rectangle is given separately from the frame. To cover the frame and its shadow it must
// reach column frameCol + frameWidth + 1 and row frameRow + frameHeight.
void ShowHelpPage(ToolkitState& tk, const HelpPageLayout& layout, const std::string& title,
                  const std::vector<HelpLine>& lines) {
    const int16_t help = PaletteColour(tk, 3);
    SaveWindow(tk, layout.saveCol, layout.saveRow, layout.saveWidth, layout.saveHeight);
    DrawFrame(tk, layout.frameCol, layout.frameRow, layout.frameWidth, layout.frameHeight, int16_t(help * 16), 1);
    machine::FastPrint(tk.Low, layout.titleCol, int16_t(layout.frameRow + 1), title, help);
    machine::FastPrint(tk.Low, layout.frameCol, int16_t(layout.frameRow + 2), ruleText(layout.frameWidth),
                       int16_t(help * 16));
    int16_t row = int16_t(layout.frameRow + 3);
    for (const HelpLine& line : lines) {
        const int16_t attribute = line.attribute < 0 ? int16_t(help * 16) : line.attribute;
        // An empty line prints nothing but still takes its row, so it serves as vertical spacing.
        if (!line.text.empty()) machine::FastPrint(tk.Low, line.column, row, line.text, attribute);
        ++row;
    }
    // The key only ends the page; it is discarded, and callers cannot learn which one was pressed.
    std::string key;
    int16_t extended = 0;
    WaitForKey(tk, key, extended);
    RestoreWindow(tk, layout.saveCol, layout.saveRow, layout.saveWidth, layout.saveHeight);
}

// ---- window stack -----------------------------------------------------------

void SaveWindow(ToolkitState& tk, int16_t col, int16_t row, int16_t width, int16_t height) {
    WindowStack& s = tk.Windows;
    // Beyond the last level nothing is saved; the matching pops are counted off.
    if (s.RefusedDepth > 0 || s.Pointer < 1 || s.Pointer > WindowStack::kMaxLevels) {
        // Once one push is refused here, later ones are too until the count is back to 0. That
        // keeps pops matched to pushes without storing anything per level.
        ++s.RefusedDepth;
        return;
    }
    const std::size_t level = std::size_t(s.Pointer);
    const int32_t start = s.Offsets[level];
    // Both edges are inclusive, hence the + 1: width 20 and height 5 take 21 x 6 = 126 cells. The
    // arithmetic is 32-bit because the product can exceed int16_t.
    const int32_t cells = (int32_t(height) + 1) * (int32_t(width) + 1);
    // Negative sizes are tested on their own, since two negative factors could give a small
    // positive cell count.
    const bool fits = width >= 0 && height >= 0 && int32_t(row) + height <= 255 && int32_t(col) + width <= 255 &&
                      start + cells - 1 <= WindowStack::kBufferWords;
    if (!fits) {
        // A level that holds nothing: its pop restores nothing.
        s.Refused[level] = true;
        // The next level starts at the same offset, so a refused window uses up a level but no
        // buffer space.
        s.Offsets[level + 1] = s.Offsets[level];
        ++s.Pointer;
        return;
    }
    // Each cell is one word, so the offset counted in cells is doubled to get bytes.
    machine::SaveRect(tk.Low, row, col, int16_t(row + height), int16_t(col + width), memory::kWindowStackSegment,
                      uint16_t(2 * start));
    s.Refused[level] = false;
    s.Offsets[level + 1] = int16_t(start + cells);
    ++s.Pointer;
}

void RestoreWindow(ToolkitState& tk, int16_t col, int16_t row, int16_t width, int16_t height) {
    WindowStack& s = tk.Windows;
    // Refusals past the last level are the newest pushes, so they are popped before any real level
    // is touched.
    if (s.RefusedDepth > 0) {
        --s.RefusedDepth;
        return;
    }
    if (s.Pointer <= 1) return;  // nothing open
    --s.Pointer;
    const std::size_t level = std::size_t(s.Pointer);
    if (s.Refused[level]) {
        s.Refused[level] = false;
        return;
    }
    // Only the buffer offset is remembered, not the rectangle. Other coordinates than those of the
    // push would put the cells back in the wrong place or shape.
    machine::RestoreRect(tk.Low, row, col, int16_t(row + height), int16_t(col + width), memory::kWindowStackSegment,
                         uint16_t(2 * s.Offsets[level]));
}

// ---- frames and desktop -------------------------------------------------------

void DrawFrame(ToolkitState& tk, int16_t col, int16_t row, int16_t width, int16_t height, int16_t attribute,
               int16_t shadow) {
    // Here width and height count cells, unlike SaveWindow, where they are distances to the far
    // edge. Column 10 with width 20 ends at column 29.
    const int16_t bottom = int16_t(row + height - 1);
    const int16_t right = int16_t(col + width - 1);
    machine::ClearRect(tk.Low, row, col, bottom, right, attribute);
    machine::DrawBoxFrame(tk.Low, row, col, bottom, right, 2, attribute);
    if (shadow != 1 && shadow != 2) return;
    const int16_t shade = PaletteColour(tk, 8);
    // The shadow changes attributes only, so the text under it stays. It is two columns wide and
    // starts one row below the top; the bottom strip starts two columns in.
    machine::SetRectAttribute(tk.Low, int16_t(row + 1), int16_t(col + width), bottom, int16_t(col + width + 1), shade);
    if (shadow == 1) {
        machine::SetRectAttribute(tk.Low, int16_t(row + height), int16_t(col + 2), int16_t(row + height),
                                  int16_t(col + width + 1), shade);
    }
}

void ClearDesktopRows(ToolkitState& tk, int16_t first, int16_t last) {
    const std::string shaded(80, char(177));
    const std::string bar(1, char(179));
    for (int16_t row = first; row <= last; ++row) {
        // The full shaded row goes first because the bars then overwrite its first and last
        // column.
        machine::FastPrint(tk.Low, 1, row, shaded, 7);
        machine::FastPrint(tk.Low, 1, row, bar, PaletteColour(tk, 3));
        machine::FastPrint(tk.Low, 80, row, bar, PaletteColour(tk, 3));
    }
    if (first <= last) machine::SetRectAttribute(tk.Low, first, 2, last, 79, 7);
}

// ---- colour scheme ---------------------------------------------------------------

void ApplyColourScheme(ToolkitState& tk, int16_t& keep) {
    // The hook replaces everything below, including the marker update and the reset of keep.
    if (tk.Profile.ApplyColourScheme) {
        tk.Profile.ApplyColourScheme(tk, keep);
        return;
    }
    ColourScheme& c = tk.Colours;
    const bool mono = tk.monochrome();
    uint16_t from1 = 0x0303, to1 = 0x0202, from2 = 0x0505, to2 = 0x0404;
    if (mono) {
        // Clearing keep forces the default UI colours to load below, whatever the caller asked
        // for.
        keep = 0;
        // Black stays 0 and 15 stays 15; every index between becomes 7, so palette colours 1 to 14
        // look alike on monochrome.
        for (int i = 0; i < 16; ++i) c.ColourPalette[std::size_t(i)] = int16_t(i == 0 ? 0 : i == 15 ? 15 : 7);
        c.MenuAttributes = {0x70, 0x07, 0x07, 0x07, 0x07};
        // Colour turns 0303h into 0202h and 0505h into 0404h; monochrome needs the reverse
        // mapping.
        std::swap(from1, to1);
        std::swap(from2, to2);
    } else {
        for (int i = 0; i < 16; ++i) c.ColourPalette[std::size_t(i)] = int16_t(i);
        c.MenuAttributes = {0x30, 0x78, 0x4F, 0x34, 0x4F};
    }
    machine::SetMouseTextCursor(tk.Low, -2, -2);
    if (tk.Profile.WritesColourMarker) {
        // The marker is read once, so at most one replacement applies, and any other value is left
        // alone.
        const uint16_t marker = uint16_t(machine::PeekWord(tk.Low, kBiosDataSegment, kMarkerOffset));
        if (marker == from1) machine::PokeWord(tk.Low, kBiosDataSegment, kMarkerOffset, int16_t(to1));
        if (marker == from2) machine::PokeWord(tk.Low, kBiosDataSegment, kMarkerOffset, int16_t(to2));
    }
    if (keep != 1) SetDefaultUiColours(c, mono);
    keep = 0;
}

// Values 0303h and 0505h mean monochrome; anything else clears the flag. The raw word is returned
// either way.
int16_t DetectMonochromeFlag(ToolkitState& tk) {
    const int16_t marker = machine::PeekWord(tk.Low, kBiosDataSegment, kMarkerOffset);
    tk.device().MonochromeFlag = int16_t(marker == 0x0303 || marker == 0x0505 ? 1 : 0);
    return marker;
}

// ---- colours and text for the dialogs --------------------------------------------

int16_t UiColourOf(const ToolkitState& tk, int slot) {
    // A slot outside the table yields the nearest end entry: -1 reads slot 0.
    slot = std::clamp<int>(slot, 0, int(tk.Colours.UiColour.size()) - 1);
    return tk.Colours.UiColour[std::size_t(slot)];
}

int16_t MenuSlotColour(const ToolkitState& tk) { return UiColourOf(tk, tk.Colours.CurrentMenuSlot); }

int16_t PaletteColour(const ToolkitState& tk, int index) {
    index = std::clamp<int>(index, 0, int(tk.Colours.ColourPalette.size()) - 1);
    return tk.Colours.ColourPalette[std::size_t(index)];
}

// Takes row before column, whereas FastPrint takes column before row.
void LocateAndPrint(ToolkitState& tk, int row, int col, const std::string& text) {
    tk.Rt.console.locate(row, col);
    tk.Rt.console.print(text);
}

// ShowMessageBox may change the attribute through its reference; here that reaches only the local
// copy.
void ShowMessage(ToolkitState& tk, int16_t lines, int16_t attribute, std::string& key) {
    ShowMessageBox(tk, lines, key, attribute);
}

// ---- message boxes -----------------------------------------------------------------

void ShowMessageBox(ToolkitState& tk, int16_t n, std::string& key, int16_t& attribute) {
    n = std::clamp<int16_t>(n, 0, 10);
    std::size_t longest = 0;
    for (int16_t i = 1; i <= n; ++i) longest = std::max(longest, tk.Messages.MessageLines[std::size_t(i)].size());
    const int16_t h = int16_t(n + 2);
    const int16_t w = int16_t(longest + 4);
    // Centres the box on 80 columns and puts its bottom shadow on row 24. One line of 32
    // characters gives w = 36, h = 3, col = 22, row = 21.
    const int16_t col = int16_t(40 - w / 2);
    const int16_t row = int16_t(24 - h);
    SaveWindow(tk, col, row, int16_t(w + 2), int16_t(h + 1));
    DrawFrame(tk, col, row, w, h, attribute, 0);
    const int16_t shade = PaletteColour(tk, 8);
    machine::SetRectAttribute(tk.Low, int16_t(row + h), int16_t(col + 2), int16_t(row + h), int16_t(col + w + 1), shade);
    machine::SetRectAttribute(tk.Low, int16_t(row + 1), int16_t(col + w), int16_t(row + h), int16_t(col + w + 1), shade);
    // The frame is already drawn, so it keeps the attribute passed in; only the text and the
    // caller's variable change.
    if (tk.monochrome()) attribute = 0x70;
    for (int16_t i = 1; i <= n; ++i) {
        machine::FastPrint(tk.Low, int16_t(col + 2), int16_t(row + i), tk.Messages.MessageLines[std::size_t(i)],
                           attribute);
    }
    SoundSignal(tk, 0);
    int16_t extended = 0;
    WaitForKey(tk, key, extended);
    RestoreWindow(tk, col, row, int16_t(w + 2), int16_t(h + 1));
}

void ShowInfoWindow(ToolkitState& tk, int16_t col, int16_t row, int16_t width, int16_t height, int16_t colour,
                    int16_t shadow, const std::string& title, const std::string& text, std::string& key) {
    // The colour becomes the background with black text: 3 gives 30h. The title uses the colour
    // itself as foreground on black.
    const int16_t paper = int16_t(colour * 16);
    DrawFrame(tk, col, row, width, height, paper, shadow);
    tk.Messages.DialogStrings[2] = ruleText(width);
    machine::FastPrint(tk.Low, int16_t(col + 3), int16_t(row + 1), title, colour);
    machine::FastPrint(tk.Low, col, int16_t(row + 2), tk.Messages.DialogStrings[2], paper);
    int16_t r = int16_t(row + 3);
    int16_t c = int16_t(col + 2);
    // Text is neither wrapped nor clipped; only '\n' starts a new row, so the caller must break
    // lines to fit the frame.
    for (char ch : text) {
        if (ch == '\n') {
            ++r;
            c = int16_t(col + 2);
            continue;
        }
        machine::FastPrint(tk.Low, c, r, std::string(1, ch), paper);
        ++c;
    }
    tk.Messages.MessageLines[1] = " Bitte Drücken Sie eine Taste ! "_cp;
    // With the default monochrome palette the formula would give 77h, the same foreground and
    // background, hence the plain 7.
    int16_t attribute = tk.monochrome() ? int16_t(7) : int16_t(PaletteColour(tk, 5) * 16 + 7);
    ShowMessageBox(tk, 1, key, attribute);
}

namespace {

// A standard message about the data in memory: the buzz, then the line
// for the edition (the two-plane edition names the plane), then the key.
void showDataMessage(ToolkitState& tk, std::string_view anyPlane, std::string_view plane1, std::string_view plane2,
                     std::string_view keyLine) {
    // ShowMessageBox adds its own click, so the buzz comes first and the click follows once the
    // box is drawn.
    SoundSignal(tk, 1);
    std::string_view line = anyPlane;
    // With two planes, any current plane other than 2 gets the text for plane 1.
    if (tk.Planes.Limits.PlaneCount == 2) line = tk.Planes.Limits.CurrentPlane == 2 ? plane2 : plane1;
    tk.Messages.MessageLines[1] = std::string(line);
    tk.Messages.MessageLines[2] = std::string(keyLine);
    std::string key;
    int16_t attribute = int16_t(PaletteColour(tk, 4) * 16);
    ShowMessageBox(tk, 2, key, attribute);
}

}  // namespace

void ShowNoDataMessage(ToolkitState& tk) {
    showDataMessage(tk, " Es sind keine Daten im Speicher ! "_cp, " Es sind keine Daten im Speicher für Kanal 1 ! "_cp,
                    " Es sind keine Daten im Speicher für Kanal 2 ! "_cp, "   Drücken Sie eine beliebige Taste!    "_cp);
}

void ShowTooFewDataMessage(ToolkitState& tk) {
    showDataMessage(tk, " Es sind zu wenig Daten im Speicher ! "_cp, " Es sind zuwenig Daten im Speicher für Kanal 1 ! "_cp,
                    " Es sind zuwenig Daten im Speicher für Kanal 2 ! "_cp, " Drücken Sie eine beliebige Taste! "_cp);
}

// Only asks: nothing is deleted or cancelled here. The caller must check the returned key for Esc
// before going on.
void WarnDataWillBeReplaced(ToolkitState& tk, std::string& key) {
    SoundSignal(tk, 1);
    auto& lines = tk.Messages.MessageLines;
    lines[1] = " Achtung: Der Rechner (nicht die Festplatte) stellt nur Platz"_cp;
    switch (tk.Planes.Limits.PlaneCount) {
    case 1: lines[2] = " für einen Datensatz zur Verfügung. Die von Ihnen angwählte  "_cp; break;
    case 2: lines[2] = " für zwei Datensätze zur Verfügung. Die von Ihnen angwählte  "_cp; break;
    default: lines[2] = " für vier Datensätze zur Verfügung. Die von Ihnen angwählte  "_cp; break;
    }
    lines[3] = " Operation löscht den aktuellen Datensatz im Rechner!        "_cp;
    lines[4] = " Mit [Esc] können Sie noch abbrechen, um die Daten auf der   "_cp;
    lines[5] = " Festplatte oder einer Diskette zu sichern!                  "_cp;
    // As wide as the other lines, so all seven fill the box evenly: 61 characters give w = 65 and
    // col = 8.
    lines[6] = std::string(61, ' ');
    lines[7] = " Eine beliebige Taste löscht den noch aktuellen Datensatz !! "_cp;
    int16_t attribute = int16_t(PaletteColour(tk, 4) * 16);
    ShowMessageBox(tk, 7, key, attribute);
}

// A profile hook replaces the built-in tone and is called without checking BeepEnabled. Kinds
// other than 0 and 1 are silent.
void SoundSignal(ToolkitState& tk, int16_t kind) {
    if (kind == 0) {
        if (tk.Profile.SoundClick) {
            tk.Profile.SoundClick(tk);
        } else if (tk.device().BeepEnabled == 1) {
            machine::PlayTone(tk.Low, 880, 1);
        }
    } else if (kind == 1) {
        if (tk.Profile.SoundError) {
            tk.Profile.SoundError(tk);
        } else if (tk.device().BeepEnabled == 1) {
            machine::PlayTone(tk.Low, 60, 8);
        }
    }
}

// ---- help pages ---------------------------------------------------------------------

void ShowHelpWindow(ToolkitState& tk, const HelpPageLayout& layout, const std::string& title,
                    const std::vector<std::pair<int16_t, std::string>>& lines) {
    std::vector<HelpLine> page;
    page.reserve(lines.size());
    // The -1 makes ShowHelpPage use its default attribute for every line.
    for (const auto& [column, text] : lines) page.push_back(HelpLine{column, text, -1});
    ShowHelpPage(tk, layout, title, page);
}

}  // namespace toolkit
