// The toolkit's state: its records (colour scheme, message lines, window
// stack, mouse, input character sets, number slots, the menu engine's and
// the selection list's own state), the machine-level library beneath it,
// the plane records of the program it serves, and the program's profile.
// "Neustart" builds all of it anew.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/basic/runtime.hpp"
#include "toolkit/machine/low_level_library.hpp"
#include "toolkit/plane_records.hpp"

namespace toolkit {

struct ToolkitState;

struct ColourScheme {
    std::array<int16_t, 21> UiColour{};  // colour slots; slot menu + 1 is that menu's
    int16_t CurrentMenuSlot = 1;
    std::array<int16_t, 16> ColourPalette{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // 0 normal item and bar, 1 disabled, 2 highlighted, 3 hot letter, 4 hot letter highlighted
    std::array<int16_t, 5> MenuAttributes{0x30, 0x78, 0x4F, 0x34, 0x4F};
};

// The colour slots 1..7 as the colour scheme gives them when it does not
// keep them: colours 2, 6, 3, 5, 1, 4, 4, on a monochrome screen grey.
// The programs set them so before they draw anything, so that dialogs
// are readable before (and without) a settings file.
void SetDefaultUiColours(ColourScheme& colours, bool monochrome);

struct MessageBoxData {
    std::array<std::string, 11> MessageLines{};
    std::array<int16_t, 11> MessageAttributes{};
    std::array<std::string, 11> DialogStrings{};
};

// Saved screen rectangles of the open windows. The cells themselves lie
// in machine memory at toolkit::memory::kWindowStackSegment (words 1..4000).
struct WindowStack {
    static constexpr int kMaxLevels = 9;
    static constexpr int kBufferWords = 4000;
    std::array<int16_t, 11> Offsets{0, 1};  // entry k: first buffer word of level k
    int16_t Pointer = 1;                    // the current level
    // Levels whose push was refused (too deep or too large): their pop
    // restores nothing, so pushes and pops stay paired.
    std::array<bool, 11> Refused{};
    int16_t RefusedDepth = 0;
};

struct MouseState {
    int16_t MouseDriverStatus = 0;
    int16_t MouseRow = 0;
    int16_t MouseColumn = 0;
    int16_t MouseButtons = 0;
    int16_t MouseAvailable = 0;
    int16_t MouseCellHeight = 8;  // set by the menu at every call; 8 before the first one
};

struct InputCharacterSets {
    std::string EnterKey = "\r";
    std::string AllowedInputChars;
    std::string PunctuationSet;
};
// The sets as the programs set them at start-up (CP437).
InputCharacterSets DefaultInputCharacterSets();

struct NumberFormatSlots {
    int16_t FormatDecimals = 0;
    float FormatValue = 0.0f;
    std::string FormattedNumber;  // exactly 8 characters, right-aligned
};

// The menu tables, indexed (item 0..20, menu 0..last) as the programs fill them.
template <class T>
struct MenuTable {
    static constexpr int kItems = 21;
    int Menus = 0;
    std::vector<T> Cells;
    explicit MenuTable(int menus = 0) : Menus(menus), Cells(std::size_t(kItems * menus)) {}
    T& operator()(int item, int menu) { return Cells[std::size_t(menu * kItems + item)]; }
    const T& operator()(int item, int menu) const { return Cells[std::size_t(menu * kItems + item)]; }
};

struct MenuTables {
    explicit MenuTables(int menus = 0) : MenuText(menus), MenuItemCode(menus), MenuHelpLine(menus) {}
    MenuTable<std::string> MenuText;
    MenuTable<int16_t> MenuItemCode;  // high byte: hot-letter position; low byte: disabled / extra blanks
    MenuTable<std::string> MenuHelpLine;
    int16_t CurrentMenuItem = 1;
    int menuCount() const { return MenuText.Menus; }
};

// What the menu routines keep between calls.
struct MenuEngineState {
    std::string MenuAltScanCodes;
    int16_t PreviousMenu = -1, PreviousItem = 0;
    int16_t Left = 0, Right = 0, ItemCount = 0, Width = 0, BarColumn = 0;
    int16_t LastMouseRow = 0, LastMouseColumn = 0;
    bool Dragging = false, ChooseAtOnce = false;
    // CheckMenuBarActivation
    bool AltWasDown = false, BarSelectionMode = false, KeyWhileAlt = false;
    int16_t HighlightedTitle = 0;
    // The pH program's form keeps the bar row it saved on its first call.
    bool BarRowSaved = false;
};

struct SelectionListState {
    int16_t SelectionIndex = 1;
    int16_t DataListMode = 0;
};

// How a program's forms of toolkit routines differ. The measurement
// program's profile is the default: every hook empty, every flag as the
// toolkit's own routines do it. The pH program binds its own small
// routines to the hooks and sets the flags.
struct ProgramProfile {
    // Hooks: when set, the toolkit calls these instead of its own form.
    std::function<void(ToolkitState&, int16_t& keep)> ApplyColourScheme;
    std::function<void(ToolkitState&, std::string& key)> ReadKeyOrClick;
    std::function<void(ToolkitState&)> SoundClick;  // SoundSignal(0)
    std::function<void(ToolkitState&)> SoundError;  // SoundSignal(1)
    std::function<void(ToolkitState&)> ShowMainMenuHelp;
    std::function<void(ToolkitState&)> ShowSelectionListHelp;
    std::function<void(ToolkitState&)> EnterGraphicsMode;
    std::function<void(ToolkitState&, std::string& key)> WaitGraphKey;
    // Flags.
    bool PlaneIndicatorOnBar = true;       // DrawMenuBar shows the plane indicator
    bool FormatNumberKeepsBlank = false;   // a result of 8 blanks stays blank
    int16_t FormatNumberMaxDecimals = 7;   // the pH program formats with 0..5
    bool EditFieldTabExit = true;          // Tab ends an edit field as an exit key
    bool EditFieldAlwaysBuzzes = false;    // a refused character buzzes whatever BeepEnabled says
    bool MenuSavesBarRow = false;          // the pull-down restores the saved bar row instead of redrawing it
    bool MenuTabAndF3 = true;              // Tab (next plane) and F3 in the menu engine
    bool AskYesNoPhColours = false;        // the pH program's first drawing of the three buttons
    bool WritesColourMarker = true;        // the colour scheme switches the marker word
    bool RestoreTextSets25Rows = true;     // RestoreTextScreen sets the text height to 25 lines
};

// The measurement program's profile.
const ProgramProfile& MeasurementProfile();

struct ToolkitState {
    ToolkitState(platform::Runtime& rt, PlaneRecords& planes, const ProgramProfile& profile = MeasurementProfile())
        : Rt(rt), Low(rt.pc.machine), Planes(planes), Profile(profile), Input(DefaultInputCharacterSets()) {}
    ToolkitState(const ToolkitState&) = delete;
    ToolkitState& operator=(const ToolkitState&) = delete;

    platform::Runtime& Rt;
    machine::LowLevelLibrary Low;
    PlaneRecords& Planes;
    const ProgramProfile& Profile;

    ColourScheme Colours;
    MessageBoxData Messages;
    WindowStack Windows;
    MouseState Mouse;
    InputCharacterSets Input;
    NumberFormatSlots Numbers;
    MenuEngineState MenuEngine;
    SelectionListState Selection;

    platform::Machine& machine() { return Rt.pc.machine; }
    DeviceSettings& device() { return Planes.Device; }
    bool monochrome() const { return Planes.Device.MonochromeFlag != 0; }
};

}  // namespace toolkit
