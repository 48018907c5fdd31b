// The "Datei" menu's file management in the running program: the
// directory listing, a change of path and of drive, and deleting a data
// file answered "n" and "j".
#include <gtest/gtest.h>

#include "measure/main_program.hpp"
#include "measure/tests/session.hpp"
#include "toolkit/machine/dos_routines.hpp"

namespace measure {
namespace {

using namespace measure::support;

const std::string W = "{wait 9}";
std::string datei(int item) { return "{Right}" + W + "{click " + std::to_string(item + 2) + ",17}" + W; }

struct Folder {
    Session session;
    explicit Folder(SessionConfig cfg = {}) : session(cfg) {
        session.putFile("zavdat.dat", fixture("zavdat.dat"));
        session.putFile("P1.spa", fixture("P1.spa"));
        session.putFile("P2.spa", fixture("P2.spa"));
    }
};

TEST(FileManagement, TheListingShowsTheFilesAndDateiOpensAgain) {
    Folder f;
    f.session.start(datei(9) + "{dump list}{Enter}" + W);
    const Cells& list = f.session.dump("list");
    EXPECT_TRUE(list.shows("Das aktuelle Verzeichnis enthält  3 Dateien")) << list.all();
    EXPECT_TRUE(list.shows("P1.SPA"));
    EXPECT_TRUE(list.shows("ZAVDAT.DAT"));
    const Cells c = f.session.screen();
    EXPECT_EQ(c.text(11, 17, 18), "Inhaltsverzeichnis");
    EXPECT_EQ(c.attr(11, 20), 0x4F);  // beside the mouse pointer
}

TEST(FileManagement, ThePathDialogEntersASubdirectory) {
    Folder f;
    fs::create_directories(f.session.dataFolder() / "MESS");
    // The list: MESS, the drives, Zurück. MESS, then Zurück from the next list.
    f.session.start(datei(10) + "{dump first}{Home}{Enter}" + W + "{dump inside}{End}{Enter}" + W);
    EXPECT_TRUE(f.session.dump("first").shows("Derzeitiger Pfad : C:\\*.*"));
    EXPECT_TRUE(f.session.dump("inside").shows("Derzeitiger Pfad : C:\\MESS\\*.*"));
    EXPECT_EQ(toolkit::machine::GetCurrentDirectory(f.session.state().Tk.Low, "C"), "\\MESS");
}

TEST(FileManagement, TheDriveDialogChangesTheDataDrive) {
    Folder f(SessionConfig{.extraDrives = 1});
    f.session.start(datei(11) + "d" + W);
    EXPECT_EQ(f.session.state().Planes.CurrentDrive, "D");
    EXPECT_EQ(toolkit::machine::GetCurrentDriveLetter(f.session.state().Tk.Low), 'D');
}

TEST(FileManagement, DeletingAsksFirst) {
    for (const char* answer : {"n", "j"}) {
        SCOPED_TRACE(answer);
        Folder f;
        f.session.start(datei(3) + "{Home}{Enter}" + W + "{dump sure}" + answer + "{Enter}" + W);
        EXPECT_TRUE(f.session.dump("sure").shows("Sind Sie sicher (j/n) ?"));
        EXPECT_EQ(fs::exists(f.session.dataFolder() / "P1.spa"), std::string(answer) == "n");
        EXPECT_TRUE(fs::exists(f.session.dataFolder() / "P2.spa"));
    }
}

}  // namespace
}  // namespace measure
