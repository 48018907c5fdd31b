/*
 * Takes the current plane's marker shape and, on adapters other than types 1 and 2, its foreground
 * and background colours from a chain of lists. The last item of each list, or Esc, goes one step
 * back, and from the marker list it ends the dialog. Each choice is written to the plane's style
 * at once, so stepping back later does not undo it.
 */
#include "measure/graph_options.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/pc/cp437.hpp"
#include "toolkit/selection_list.hpp"
#include "toolkit/windows.hpp"

namespace measure {

namespace {

// The position gives the colour number less one: "blau" is 1, "hellweiß" 15. Black is added for
// the background list alone.
constexpr std::array<const char*, 15> kColourNames = {
    "blau       ", "grün       ", "kobaltblau ", "rot        ", "violett    ", "braun      ", "weiß       ", "grau       ",
    "hellblau   ", "hellgrün   ", "hellkobalt ", "hellrot    ", "hellviolett", "gelb       ", "hellweiß   "};

// Items 1..n of a list (element 0 unused), in CP437.
std::vector<std::string> items(const std::vector<const char*>& texts) {
    std::vector<std::string> out{std::string()};
    for (const char* t : texts) out.push_back(platform::utf8ToCp437(t));
    return out;
}

const std::vector<std::string>& markerItems() {
    // Built on the first call and shared afterwards. Item 5 is the way back, which run tests for.
    static const std::vector<std::string> list =
        items({" Pünktchen   ", " Kreuze      ", " Kreise      ", " Dreiecke    ", " -  Zurück - "});
    return list;
}

// The colour names, after a first item when one is given, then "zurück".
std::vector<std::string> colourItems(const char* first) {
    std::vector<const char*> texts;
    if (first) texts.push_back(first);
    texts.insert(texts.end(), kColourNames.begin(), kColourNames.end());
    texts.push_back("zurück     ");
    return items(texts);
}

const std::vector<std::string>& foregroundItems() {
    static const std::vector<std::string> list = colourItems(nullptr);
    return list;
}

const std::vector<std::string>& backgroundItems() {
    static const std::vector<std::string> list = colourItems("schwarz    ");
    return list;
}

class OptionLists {
public:
    OptionLists(MeasureState& st, toolkit::PlaneStyle& style)
        : st_(st), tk_(st.Tk), style_(style), slot_(st.Tk.Colours.CurrentMenuSlot) {}

    void run() {
        // Types 1 and 2 are CGA and Hercules; there the dialog ends after the marker shape.
        const bool ega = st_.device().AdapterType != 1 && st_.device().AdapterType != 2;
        for (;;) {
            const int16_t marker = choose(5, 5, 5, 1, 14, " Form der Datenpunkte ", style_.PointMarkerShape,
                                          markerItems());
            if (marker >= 5) break;
            style_.PointMarkerShape = marker;
            if (!ega || !colours()) break;
        }
        toolkit::ClearDesktopRows(tk_, 2, 24);
    }

private:
    MeasureState& st_;
    toolkit::ToolkitState& tk_;
    toolkit::PlaneStyle& style_;
    const int16_t slot_;

    // The item chosen from a list in the menu's colour, first highlighting
    // the one given (held to the list); the list's last item for Esc.
    int16_t choose(int16_t row, int16_t col, int16_t shown, int16_t columnLines, int16_t itemWidth,
                   const std::string& title, int16_t first, const std::vector<std::string>& texts) {
        const int16_t count = int16_t(texts.size() - 1);
        // A copy goes to the list routine, so the shared static list cannot be changed by it.
        std::vector<std::string> lines = texts;
        int16_t& selection = st_.selectionIndex();
        // The selection lives in the shared state and is held to the list first: a stored 0
        // highlights item 1.
        selection = std::clamp<int16_t>(first, 1, count);
        const int16_t kept = st_.uiColour(slot_);
        int16_t colour = kept;
        int16_t header = 0;
        toolkit::SelectFromList(tk_, row, col, 26, shown, shown, count, columnLines, itemWidth, title, selection,
                                colour, lines, header, 1, 0);
        // The slot's colour is put back to what it was before the list ran.
        st_.uiColour(slot_) = kept;
        // Esc comes out as the last item, so callers have one value to test for going back.
        return selection < 1 ? count : selection;
    }

    // The colour lists; true: back to the marker list.
    bool colours() {
        // Saved once, outside the loop, and restored on both ways out. The inner window is saved
        // and restored within each round, so the pairs stay nested.
        toolkit::SaveWindow(tk_, 23, 6, 28, 17);
        for (;;) {
            const int16_t fore =
                choose(7, 25, 9, 0, 11, "   Zeichenfarbe    ", style_.EgaForeground, foregroundItems());
            // 15 colours and "zurück" make 16 items, and an item's number is its colour. With
            // black in front the background list has 17.
            if (fore >= 16) {
                toolkit::RestoreWindow(tk_, 23, 6, 28, 17);
                return true;
            }
            style_.EgaForeground = fore;
            toolkit::SaveWindow(tk_, 46, 8, 28, 17);
            // Background colours start at 0 and items at 1: colour 4 highlights item 5, and item 1
            // is stored as 0.
            const int16_t back =
                choose(9, 48, 9, 0, 11, "  Hintergrundfarbe ", int16_t(style_.EgaBackground + 1), backgroundItems());
            toolkit::RestoreWindow(tk_, 46, 8, 28, 17);
            // Back to the foreground list, which now highlights the colour just stored.
            if (back >= 17) continue;
            style_.EgaBackground = int16_t(back - 1);
            toolkit::RestoreWindow(tk_, 23, 6, 28, 17);
            return false;
        }
    }
};

}  // namespace

void EditGraphOptions(MeasureState& st) {
    const int plane = st.plane();
    // A plane without a style entry leaves the screen and settings untouched.
    if (plane < 0 || std::size_t(plane) >= st.Planes.Styles.size()) return;
    OptionLists(st, st.Planes.Styles[std::size_t(plane)]).run();
}

}  // namespace measure
