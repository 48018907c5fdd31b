/*
 * Starts the program and then turns menu choices into command calls until the user leaves or
 * restarts. RunMeasurementProgram builds a new MeasureState for each round, StartUp prepares
 * devices, settings and graph pages in it, and RunMainLoop polls the menu bar and passes the
 * chosen menu and item to Dispatch, which looks the command up in a table. Commands share their
 * data through MeasureState and ask for the end through Loop.End. Run-time errors in a guarded
 * start-up step or a loop pass go to HandleRuntimeError, after which the program carries on.
 */
#include "measure/main_program.hpp"

#include <algorithm>
#include <cctype>
#include <memory>

#include "measure/calibration.hpp"
#include "measure/catalogue.hpp"
#include "measure/data_set_labels.hpp"
#include "measure/graph_labels.hpp"
#include "measure/graph_options.hpp"
#include "measure/graph_page_commands.hpp"
#include "measure/live_display.hpp"
#include "measure/menus.hpp"
#include "measure/plane_frames.hpp"
#include "measure/plot_commands.hpp"
#include "measure/series_presets.hpp"
#include "measure/series_recording.hpp"
#include "measure/special_axes.hpp"
#include "measure/stored_values_large.hpp"
#include "measure/table_print.hpp"
#include "measure/value_correction.hpp"
#include "measure/version_box.hpp"
#include "measure/settings_file.hpp"
#include "measure/value_table.hpp"
#include "platform/pc/cp437.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/basic/runtime_error.hpp"
#include "toolkit/file_dialogs.hpp"
#include "toolkit/file_management.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/dos_routines.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/text_screen.hpp"
#include "toolkit/menu.hpp"
#include "toolkit/plot.hpp"
#include "toolkit/selection_list.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

// BASIC's number for "CASE ELSE expected", raised when a menu item has no command.
constexpr int kNoSuchItem = 39;
constexpr int kDriveNotReady = 71;
constexpr char kEnter = char(13);
constexpr char kEsc = char(27);

// ---- the commands of the menus --------------------------------------------

void selectPlane(MeasureState& st) { SelectPlane(st); }

// Item goes back to 1, so the next RunPullDownMenu is handed 1 instead of this command's 5.
void chooseQuantity(MeasureState& st) {
    int16_t mode = 2;
    ChooseQuantityAndRange(st, mode);
    st.Loop.Item = 1;
}

// The mode 13 is fixed and is not the item number, which is 3 here; loadPicture, in contrast,
// passes its item on as the mode.
void loadOptions(MeasureState& st) {
    int16_t mode = 13;
    std::string name;
    toolkit::ChooseAndLoadFile(st.Tk, mode, name);
}

void loadAllPlanes(MeasureState& st) {
    int16_t mode = 1;
    LoadOrSaveAllPlanes(st, mode);
}

void saveAllPlanes(MeasureState& st) {
    int16_t mode = 2;
    LoadOrSaveAllPlanes(st, mode);
}

// The item number doubles as the toolkit's mode, here 5. Renumbering the items of menu 1 would
// therefore also change the mode that loading, saving and deleting receive.
void loadPicture(MeasureState& st) {
    int16_t mode = st.Menus.CurrentMenuItem;
    std::string name;
    toolkit::ChooseAndLoadFile(st.Tk, mode, name);
}

void savePicture(MeasureState& st) {
    int16_t mode = st.Menus.CurrentMenuItem;
    toolkit::SaveFile(st.Tk, mode);
}

void saveOptions(MeasureState& st) {
    int16_t mode = 14;
    toolkit::SaveFile(st.Tk, mode);
}

// Serves items 3 and 7, told apart by the item number that mainLoopPass stores before Dispatch.
void deleteFile(MeasureState& st) {
    int16_t mode = st.Menus.CurrentMenuItem;
    toolkit::DeleteFile(st.Tk, mode);
}

void directoryListing(MeasureState& st) { toolkit::ShowDirectoryListing(st.Tk); }
void accessPath(MeasureState& st) { toolkit::ChangeAccessPath(st.Tk); }
void changeDrive(MeasureState& st) { toolkit::ChangeDrive(st.Tk); }

// "j" ends the program, "s" starts it afresh; anything else goes on.
void exitOrRestart(MeasureState& st) {
    std::string& answer = st.scratchText();
    toolkit::ConfirmProgramExit(st.Tk, answer);
    if (answer == "j") st.Loop.End = MainLoopState::Request::Exit;
    if (answer == "s") st.Loop.End = MainLoopState::Request::Restart;
}

void editValueTable(MeasureState& st) { EditValueTable(st); }

void seriesPresets(MeasureState& st) { EditSeriesPresets(st); }

// The label form in the colour of the open menu, which it hands back.
void dataSetLabels(MeasureState& st) {
    int16_t mode = 0;
    int16_t& colour = st.uiColour(st.menuSlot());
    std::string answer;
    EditDataSetLabels(st, mode, colour, answer);
}

void recordSeries(MeasureState& st) {
    if (st.Planes.Presets.DisplayMode == 1)
        RecordSeriesGraph(st);
    else
        RecordSeriesLargeDisplay(st);
}
void liveValueLarge(MeasureState& st) { ShowLiveValueLarge(st); }
void calibrate(MeasureState& st) { CalibrateTwoPoint(st); }
void showGraphPage(MeasureState& st) { ShowGraphPage(st); }
void switchGraphPage(MeasureState& st) { SwitchGraphPage(st); }
void alternateGraphPages(MeasureState& st) { AlternateGraphPages(st); }
void baseLabels(MeasureState& st) { DrawPlaneFrames(st, 5); }
void frameAndPoints(MeasureState& st) { DrawPlaneFrames(st, 6); }
void multiScaleGraph(MeasureState& st) { DrawMultiScaleGraph(st, 6); }
void plotPoints(MeasureState& st) { toolkit::PlotCurrentPlaneData(st.Tk, st.Plot, 1); }
void connectPoints(MeasureState& st) { ConnectPoints(st); }
void differenceBars(MeasureState& st) { DrawDifferenceBars(st); }
void printGraphPage(MeasureState& st) { PrintGraphPage(st); }
void printValueTable(MeasureState& st) { PrintValueTable(st); }
void storedValuesLarge(MeasureState& st) { ShowStoredValuesLarge(st); }
void specialAxesOnly(MeasureState& st) {
    int16_t mode = 1;
    EditSpecialAxes(st, mode);
}
// The special axes, then the points in them unless the form was left with Esc.
void specialAxesAndPoints(MeasureState& st) {
    int16_t mode = 2;
    EditSpecialAxes(st, mode);
    if (mode != 9) toolkit::PlotCurrentPlaneData(st.Tk, st.Plot, 2);
}
void correctValues(MeasureState& st) { ShowAndCorrectValues(st); }
void labelGraphPage(MeasureState& st) { LabelGraphPage(st); }
void graphOptions(MeasureState& st) { EditGraphOptions(st); }
void versionBox(MeasureState& st) { ShowVersionBox(st); }
void mainMenuHelp(MeasureState& st) { toolkit::ShowMainMenuHelp(st.Tk); }
void inputKeysHelp(MeasureState& st) { toolkit::ShowInputKeysHelp(st.Tk); }
void selectionListHelp(MeasureState& st) { toolkit::ShowSelectionListHelp(st.Tk); }

// ---- start-up ---------------------------------------------------------------------

// The adapter codes of DetectAdapter as the program knows adapters:
// 1 CGA, 2 Hercules, 3 EGA (and VGA).
int16_t programAdapterType(int16_t code) {
    // The result steers the start-up: with 3 a RAM disk is prepared for the graph pages, with 1 or
    // 2 that step is left out. A code not listed counts as CGA.
    switch (code) {
    case 2: return 2;
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11: return 3;
    default: return 1;
    }
}

void messageBox(MeasureState& st, std::initializer_list<std::string> lines, int16_t attribute) {
    int16_t n = 0;
    for (const std::string& line : lines) st.messageLine(++n) = line;
    std::string key;
    toolkit::ShowMessageBox(st.Tk, n, key, attribute);
}

// Runs one step of the start-up; a run-time error in it goes to the trap,
// and the start-up goes on with the next step.
template <class Step>
void guarded(MeasureState& st, Step step) {
    // An error cuts short this one step: what it had done by then stays, and its remaining lines
    // are skipped. Exceptions of other types pass through.
    try {
        step();
    } catch (const platform::RuntimeError& e) {
        HandleRuntimeError(st, e.number());
    }
}

// ChooseQuantityAndRange is run with each plane made current in turn, and plane 1 is current
// afterwards. This happens for a faulty file too, once its message has been shown, but not when
// the file is missing.
void readSettings(MeasureState& st) {
    toolkit::ToolkitState& tk = st.Tk;
    if (toolkit::machine::FileExists(tk.Low, st.Context.SettingsFilePath) == -1) {
        if (!LoadSettingsFile(st))
            messageBox(st, {" Datei 'zavdat.dat' ist fehlerhaft!"}, int16_t(st.palette(4) * 16));
        for (int16_t p = 1; p <= st.limits().PlaneCount; ++p) {
            st.limits().CurrentPlane = p;
            int16_t mode = 1;
            ChooseQuantityAndRange(st, mode);
        }
    } else {
        messageBox(st, {" Datei 'zavdat.dat' ist nicht zu finden!"}, int16_t(st.palette(4) * 16));
    }
    st.limits().CurrentPlane = 1;
}

// What start-up finds on the RAM disk for the EGA's graph pages.
enum class RamDisk { Usable, TooSmall, NotReady };

// The two ways start-up ends at the RAM disk: its message, until a key.
void abortRamDisk(MeasureState& st, RamDisk found) {
    if (found == RamDisk::NotReady) {
        messageBox(st, {ErrorMessageText(kDriveNotReady)}, int16_t(st.palette(4) * 16 + 7));
        return;
    }
    messageBox(st,
               {std::string("Nicht genügend Platz auf der RAMDRIVE/DISK"_cp),
                "Bitte erst das Handbuch (Inhalt01) lesen !!"},
               int16_t(st.palette(4) * 16 + 7));
}

// Settles which drive takes the graph pages and whether it can hold them. StartUp must have set
// both drive letters before: RamDiskDrive is compared with the drive from the settings, and
// CurrentDrive is selected again after the file count.
RamDisk prepareRamDisk(MeasureState& st) {
    toolkit::ToolkitState& tk = st.Tk;
    toolkit::PlaneRecords& planes = st.Planes;
    const int16_t number = planes.Device.RamDiskDriveNumber;
    // Drive 1 becomes A and 4 becomes D. A 0 gives "@", which matches no drive letter, so the
    // question below is asked.
    const std::string fileLetter(1, char(number + 64));
    if (fileLetter != planes.RamDiskDrive) {
        st.messageLine(0) = "Wirklich RAMDISK belegen auf Laufwerk";
        st.messageLine(1) = std::string("Abbrechen:[ESC] / Bestätigen:[Enter]"_cp);
        tk.Messages.MessageAttributes[0] = st.uiColour(1);
        // A number that names no drive the field takes (none in the
        // settings file: 0) offers the machine's own RAM disk instead.
        std::string letter = number >= 1 && number <= 14 ? fileLetter : planes.RamDiskDrive;
        std::string exitKey;
        // The dialog runs as if menu slot 1 were open; the previous slot is put back straight
        // after it.
        const int16_t slot = tk.Colours.CurrentMenuSlot;
        tk.Colours.CurrentMenuSlot = 1;
        toolkit::InputDialog(tk, 2, "RAMDRIVE Laufwerk", letter, 1, "ABCDEFGHIJKLMNabcdefghijklmn",
                             std::string{kEsc, kEnter}, exitKey, st.uiColour(1));
        tk.Colours.CurrentMenuSlot = slot;
        // Esc or an empty field keeps the drive letter that StartUp found.
        if (exitKey == std::string(1, kEnter) && !letter.empty())
            planes.RamDiskDrive = std::string(1, char(std::toupper(static_cast<unsigned char>(letter[0]))));
    }
    // A drive that does not answer is reported as such, not as full.
    if (toolkit::machine::IsDriveReady(tk.Low, planes.RamDiskDrive) == 0 &&
        tk.Low.DosErrorNumber == kDriveNotReady)
        return RamDisk::NotReady;
    // The search pattern names no drive, so the RAM disk is made current for the count and the old
    // drive is selected again right after it.
    toolkit::machine::SelectDrive(tk.Low, planes.RamDiskDrive);
    const int16_t pages = toolkit::machine::CountMatchingFiles(tk.Low, "Bild*.*");
    toolkit::machine::SelectDrive(tk.Low, planes.CurrentDrive);
    // Two or more picture files are accepted without asking for the free space. Otherwise 256,000
    // bytes is the least that passes; 255,999 is too small.
    if (pages <= 1 && toolkit::machine::GetFreeDiskBytes(tk.Low, planes.RamDiskDrive) / 1000 < 256)
        return RamDisk::TooSmall;
    return RamDisk::Usable;
}

}  // namespace

// ---- dispatch ------------------------------------------------------------------------

const std::vector<DispatchEntry>& DispatchTable() {
    // Built at the first call and kept. Menu and item together are the key, and the first match
    // wins. Numbers left out, such as item 2 of menu 0, have no command and end in Dispatch's
    // error.
    static const std::vector<DispatchEntry> table = {
        {0, 1, selectPlane},
        {0, 3, loadOptions},
        {0, 5, chooseQuantity},
        {0, 6, seriesPresets},
        {0, 8, recordSeries},
        {0, 10, liveValueLarge},
        {0, 11, calibrate},
        {1, 1, loadAllPlanes},
        {1, 2, saveAllPlanes},
        {1, 3, deleteFile},
        {1, 5, loadPicture},
        {1, 6, savePicture},
        {1, 7, deleteFile},
        {1, 9, directoryListing},
        {1, 10, accessPath},
        {1, 11, changeDrive},
        {1, 13, saveOptions},
        {1, 15, exitOrRestart},
        {2, 1, editValueTable},
        {2, 2, printValueTable},
        {2, 4, storedValuesLarge},
        {2, 6, dataSetLabels},
        {3, 1, selectPlane},
        {3, 2, showGraphPage},
        {3, 3, switchGraphPage},
        {3, 4, alternateGraphPages},
        {3, 6, baseLabels},
        {3, 7, frameAndPoints},
        {3, 8, multiScaleGraph},
        {3, 9, plotPoints},
        {3, 10, connectPoints},
        {3, 11, differenceBars},
        {3, 13, specialAxesOnly},
        {3, 14, specialAxesAndPoints},
        {3, 15, correctValues},
        {3, 16, labelGraphPage},
        {3, 17, printGraphPage},
        {3, 18, graphOptions},
        {4, 1, mainMenuHelp},
        {4, 3, inputKeysHelp},
        {4, 5, selectionListHelp},
        {4, 7, versionBox},
    };
    return table;
}

// Throws when nothing matches instead of returning quietly, so RunMainLoop's trap reports error 39
// and the loop goes on.
void Dispatch(MeasureState& st, int16_t menu, int16_t item) {
    const auto& table = DispatchTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const DispatchEntry& e) { return e.Menu == menu && e.Item == item; });
    if (it == table.end()) throw platform::RuntimeError(kNoSuchItem);
    it->Command(st);
}

// ---- the error trap --------------------------------------------------------------------

std::string ErrorMessageText(int number) {
    // The cases are BASIC's run-time error numbers. The others share the default text, so the 39
    // from Dispatch is reported by its number alone.
    switch (number) {
    case 68: return "Dieses Laufwerk existiert nicht";
    case 76: return "Dieses Verzeichnis existiert nicht";
    case 53: return "Diese Datei existiert nicht im aktuellen Verzeichnis";
    case 5: return "Nicht erlaubte Funktion - evtl. Probleme mit der Graphik-Karte";
    case 71: return "Laufwerk nicht bereit";
    default: return "Fehler Nummer" + platform::numberText(int16_t(number)) + " aufgetreten";
    }
}

// Brings the screen back to text mode, closes files and drops open windows before it shows the
// message, then repaints the desktop. The failed command is not resumed: the caller goes on with
// the next start-up step or loop pass.
void HandleRuntimeError(MeasureState& st, int number) {
    toolkit::ToolkitState& tk = st.Tk;
    platform::Console& con = st.Rt.console;
    con.screen(0, 0, 0);
    if (con.rows() != 25) con.width(80, 25);
    st.Rt.files.closeAll(true);
    // The windows the failed command had open are gone with the repaint.
    tk.Windows = toolkit::WindowStack{};
    tk.Selection.DataListMode = 0;
    // Before the colour scheme is applied the warning colour is grey: then
    // black on grey, so that the message can be read.
    const int16_t warning = st.palette(4);
    // The usual formula turns a warning colour of 4 into 71, or 0x47, but 7 into 0x77, where text
    // and background are the same.
    messageBox(st, {ErrorMessageText(number)}, int16_t(warning == 7 ? 0x70 : warning * 16 + 7));
    toolkit::ClearDesktopRows(tk, 2, 25);
    // A zero byte followed by a scan code is an extended key as BASIC's INKEY$ delivers it. The
    // main loop finds it in the keyboard buffer and opens the first menu.
    toolkit::machine::StuffKeyboard(tk.Low, std::string{char(0), char(kMenuAltScanCode[0])});
}

// ---- start-up -------------------------------------------------------------------------------

ProgramContext FindProgramContext(platform::Runtime& rt) {
    // Works with a library object of its own because no MeasureState exists yet. It is called
    // once, before the restart loop, so a drive or directory changed during the run does not alter
    // where a restart looks for the settings.
    toolkit::machine::LowLevelLibrary lib(rt.pc.machine);
    const std::string drive(1, char(toolkit::machine::GetCurrentDriveLetter(lib)));
    std::string dir = toolkit::machine::GetCurrentDirectory(lib, drive);
    // An empty directory becomes the root, and one that already ends in a backslash gets no
    // second.
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return ProgramContext{drive + ":" + dir + kSettingsFileName};
}

// Later steps build on earlier ones: the adapter decides on plot, colours and RAM disk, the drive
// letters are set before prepareRamDisk reads them, and the graph pages are stored once their
// drive is settled. Ended is returned only when the RAM disk is not usable.
StartResult StartUp(MeasureState& st) {
    toolkit::ToolkitState& tk = st.Tk;
    toolkit::PlaneRecords& planes = st.Planes;
    FillDefaults(st);

    // From here on the error trap reports every run-time error.
    guarded(st, [&] {
        toolkit::DetectMonochromeFlag(tk);
        planes.Device.AdapterType = programAdapterType(toolkit::machine::DetectAdapter(tk.Low));
        st.palette(4) = 7;
        if (planes.Device.AdapterType == 2) planes.Device.MonochromeFlag = 1;
        // Readable dialogs from the first one on; a settings file replaces them.
        toolkit::SetDefaultUiColours(tk.Colours, planes.Device.MonochromeFlag != 0);
    });
    guarded(st, [&] { readSettings(st); });
    guarded(st, [&] {
        st.Plot.setForAdapter(planes.Device.AdapterType);
        // Set again after readSettings, so a Hercules card counts as monochrome whatever that step
        // left in the flag, and before the colour scheme is applied.
        if (planes.Device.AdapterType == 2) planes.Device.MonochromeFlag = 1;
        toolkit::DimensionGraphPages(tk);
        int16_t keep = 1;
        toolkit::ApplyColourScheme(tk, keep);
        planes.CurrentDrive = std::string(1, char(toolkit::machine::GetCurrentDriveLetter(tk.Low)));
        planes.RamDiskDrive = std::string(1, char(toolkit::machine::GetLastDriveLetter(tk.Low)));
    });
    // Stays Usable when prepareRamDisk throws: the trap reports the error and start-up continues.
    RamDisk ramDisk = RamDisk::Usable;
    if (planes.Device.AdapterType >= 3) guarded(st, [&] { ramDisk = prepareRamDisk(st); });
    if (ramDisk != RamDisk::Usable) {
        abortRamDisk(st, ramDisk);
        return StartResult::Ended;
    }
    guarded(st, [&] {
        toolkit::ClearDesktopRows(tk, 1, 25);
        toolkit::StoreBothGraphPages(tk);
    });
    guarded(st, [&] {
        int16_t status = 0;
        toolkit::machine::ResetMouse(tk.Low, status);
        tk.Mouse.MouseDriverStatus = status;
        // The mouse driver answers a reset with -1 when a mouse is there; with another status
        // MouseAvailable is left as it was.
        if (status == -1) tk.Mouse.MouseAvailable = 1;
        toolkit::machine::SetMouseTextCursor(tk.Low, -2, -2);
        toolkit::machine::MoveMouseTo(tk.Low, 1, 1);
        toolkit::machine::ShowMouse(tk.Low);
    });
    FillMenuTables(st.Menus);
    guarded(st, [&] { toolkit::DrawMenuBar(tk, st.Menus); });
    // Takes the place of a key press, so the main loop opens the first menu without waiting for
    // the user.
    toolkit::machine::StuffKeyboard(tk.Low, std::string{char(0), char(kMenuAltScanCode[0])});
    return StartResult::Ready;
}

// ---- main loop -----------------------------------------------------------------------------

namespace {

// One pass of the main loop. true: the program ends or restarts.
bool mainLoopPass(MeasureState& st) {
    // Runs over and over without waiting for a key: inkey returns an empty text when none is
    // there, and the pass ends at the menu check if no menu was activated.
    toolkit::ToolkitState& tk = st.Tk;
    MainLoopState& loop = st.Loop;
    toolkit::machine::ShowMouse(tk.Low);
    st.Rt.console.locate(13, 41);
    st.Rt.console.setCursorVisible(false);
    loop.Key = st.Rt.console.inkey();
    const int16_t menu = toolkit::CheckMenuBarActivation(tk, loop.Key, st.Menus);
    if (menu <= -1) return false;
    loop.Menu = menu;
    toolkit::RunPullDownMenu(tk, st.Menus, loop.Menu, loop.Item, loop.Key);
    // Has to come before Dispatch, because loadPicture, savePicture and deleteFile read it as
    // their mode.
    st.Menus.CurrentMenuItem = loop.Item;
    // Slots count from 1 and menus from 0, so menu 0 uses slot 1. Commands such as dataSetLabels
    // take their colour from this slot.
    tk.Colours.CurrentMenuSlot = int16_t(loop.Menu + 1);
    toolkit::machine::HideMouse(tk.Low);
    // Taken before the command runs, so a change to Loop.Menu inside it does not matter here. The
    // clamp keeps the index within the table of scan codes.
    const int16_t chosen = std::clamp<int16_t>(loop.Menu, 0, kMenuCount - 1);
    Dispatch(st, loop.Menu, loop.Item);
    if (loop.End != MainLoopState::Request::None) return true;
    // Reopens the menu the command came from. When the command throws, this line is not reached
    // and the trap opens the first menu instead.
    toolkit::machine::StuffKeyboard(tk.Low, std::string{char(0), char(kMenuAltScanCode[chosen])});
    return false;
}

}  // namespace

LoopEnd RunMainLoop(MeasureState& st) {
    for (;;) {
        try {
            if (mainLoopPass(st))
                return st.Loop.End == MainLoopState::Request::Restart ? LoopEnd::Restart : LoopEnd::Exit;
        } catch (const platform::RuntimeError& e) {
            HandleRuntimeError(st, e.number());
        }
    }
}

int RunMeasurementProgram(platform::Runtime& rt, const Edition& edition) {
    const ProgramContext context = FindProgramContext(rt);
    // One serial library for the whole run: a restart keeps it (and the
    // ports it has open); its exit routine removes it at program end.
    converter::serial::SerialPortLibrary serial(rt);
    for (;;) {
        // Made anew in each round, so a restart begins from the defaults again; runtime, serial
        // library, edition and context carry over.
        auto st = std::make_unique<MeasureState>(rt, serial, edition, context);
        if (StartUp(*st) == StartResult::Ended) return 0;
        if (RunMainLoop(*st) == LoopEnd::Exit) return 0;
        // Restart: nothing in memory survives, open files are closed.
        rt.files.closeAll();
    }
}

}  // namespace measure
