// Windows on a stack of saved screen rectangles, framed windows with
// shadows, the desktop, the colour scheme and its marker word, message
// and information boxes, the standard messages and the sound signals.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/toolkit_state.hpp"

namespace toolkit {

// Push the rectangle rows row..row + height, columns col..col + width.
// A push beyond 9 levels or 4000 cells is refused; its pop restores nothing.
void SaveWindow(ToolkitState& tk, int16_t col, int16_t row, int16_t width, int16_t height);
// Pop the top entry back into the same rectangle.
void RestoreWindow(ToolkitState& tk, int16_t col, int16_t row, int16_t width, int16_t height);
// Blank box in the attribute with a double frame; shadow 0 none, 1 right
// and bottom, 2 right only.
void DrawFrame(ToolkitState& tk, int16_t col, int16_t row, int16_t width, int16_t height, int16_t attribute,
               int16_t shadow);
void ClearDesktopRows(ToolkitState& tk, int16_t first, int16_t last);
// keep = 1 leaves UiColour as it is (colour screens); reset to 0.
void ApplyColourScheme(ToolkitState& tk, int16_t& keep);
// The marker word; sets MonochromeFlag.
int16_t DetectMonochromeFlag(ToolkitState& tk);
// MessageLines(1..n); waits for a key and returns it. The attribute
// becomes 70h on monochrome screens.
void ShowMessageBox(ToolkitState& tk, int16_t n, std::string& key, int16_t& attribute);
void ShowInfoWindow(ToolkitState& tk, int16_t col, int16_t row, int16_t width, int16_t height, int16_t colour,
                    int16_t shadow, const std::string& title, const std::string& text, std::string& key);
void ShowNoDataMessage(ToolkitState& tk);
void ShowTooFewDataMessage(ToolkitState& tk);
void WarnDataWillBeReplaced(ToolkitState& tk, std::string& key);
// 0 the short click, 1 the error buzz (only with BeepEnabled = 1).
void SoundSignal(ToolkitState& tk, int16_t kind);

// The colours the dialogs take: UiColour(slot) (the slot held to the
// table), the slot of the open menu UiColour(CurrentMenuSlot), and
// ColourPalette(index) (held to 0..15).
int16_t UiColourOf(const ToolkitState& tk, int slot);
int16_t MenuSlotColour(const ToolkitState& tk);
int16_t PaletteColour(const ToolkitState& tk, int index);
// LOCATE row, col and PRINT the text in the console's colours.
void LocateAndPrint(ToolkitState& tk, int row, int col, const std::string& text);
// ShowMessageBox with the attribute given as a value.
void ShowMessage(ToolkitState& tk, int16_t lines, int16_t attribute, std::string& key);

// A help page: frame, title, rule and text lines, then a key.
struct HelpPageLayout {
    int16_t saveCol, saveRow, saveWidth, saveHeight;
    int16_t frameCol, frameRow, frameWidth, frameHeight;
    int16_t titleCol;
};
void ShowHelpWindow(ToolkitState& tk, const HelpPageLayout& layout, const std::string& title,
                    const std::vector<std::pair<int16_t, std::string>>& lines);
// The same with an attribute for each line (-1: black on the help colour).
struct HelpLine {
    int16_t column = 0;
    std::string text;
    int16_t attribute = -1;
};
void ShowHelpPage(ToolkitState& tk, const HelpPageLayout& layout, const std::string& title,
                  const std::vector<HelpLine>& lines);

}  // namespace toolkit
