// The printed value table and the printer-ready loop: the bytes each
// printer port gets (the readiness test's blank and backspace, the table
// in CP437 with CR LF line ends), the answers that print nothing, the
// stop by Esc, the print job of a print command, and the loop's answers
// for a printer that is off-line or comes on.
#include "measure/table_print.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "measure/tests/session.hpp"
#include "platform/host/key_script.hpp"
#include "toolkit/data_file_format.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/windows.hpp"

namespace measure {
namespace {

using namespace measure::support;
using platform::PrinterState;

struct Bench : StateBench {
    Bench() {
        toolkit::SetDefaultUiColours(st.Tk.Colours, false);
        st.device().PrinterPort = 1;
    }
    // The golden table's data file in plane 1.
    void loadTable() {
        session.putFile("TAB.spa", fixture("TAB.spa"));
        toolkit::ReadDataFile(st.Rt.files, "TAB.spa", st.limits().MaxPairIndex, st.data(1));
    }
    // Runs fn with the keys typed ahead in the key ring and the script
    // played while it waits; false when it still waits at the end.
    bool run(const std::string& typedAhead, const std::string& script, const std::function<void()>& fn) {
        toolkit::machine::StuffKeyboard(st.Tk.Low, typedAhead);
        session.keys(script);
        return session.runUntilIdle(fn);
    }
    const std::string& sent(int port) { return session.rt().printers.sent(port); }
};

// The bytes up to and including the line of pair n < 10 of the golden
// table: the readiness bytes, two empty lines, eight header lines of 58
// bytes with CR LF, then 55 bytes a pair.
std::size_t goldenUpToPair(int n) { return 2 + 4 + 8 * 58 + std::size_t(n) * 55; }

struct AnswerCase {
    const char* typed;    // answer keys typed ahead
    std::size_t printed;  // bytes of the golden table, npos: all of it
};

TEST(PrintValueTable, PrintsTheGoldenTableOrNothingOrStopsAtEsc) {
    const std::string golden = fixture("table_print.prn");
    ASSERT_EQ(golden.size(), 1188u);
    // An Esc typed right after the answer is there for the poll after pair 1.
    for (const AnswerCase& c : {AnswerCase{"\r", std::string::npos}, AnswerCase{"N\r", 0}, AnswerCase{"n\r", 0},
                                AnswerCase{"\x1B", 0}, AnswerCase{"\r\x1B", goldenUpToPair(1)}}) {
        Bench b;
        b.loadTable();
        EXPECT_TRUE(b.run(c.typed, "", [&] { PrintValueTable(b.st); })) << c.typed;
        EXPECT_EQ(b.sent(1), golden.substr(0, c.printed)) << c.typed;
        EXPECT_TRUE(b.sent(2).empty() && b.sent(3).empty()) << c.typed;
    }
}

struct PortCase {
    int16_t port;
    int printedOn;  // 0: none, the printer message comes up instead
};

TEST(PrintValueTable, PrintsOnThePrinterPortAndFindsNoPrinterOutsideOneToThree) {
    const std::string golden = fixture("table_print.prn");
    for (const PortCase& c : {PortCase{2, 2}, PortCase{3, 3}, PortCase{0, 0}, PortCase{4, 0}}) {
        Bench b;
        b.loadTable();
        b.st.device().PrinterPort = c.port;
        EXPECT_TRUE(b.run("\r", c.printedOn ? "" : "{wait 9}{dump box}{Esc}", [&] { PrintValueTable(b.st); })) << c.port;
        for (int p = 1; p <= 3; ++p) EXPECT_EQ(b.sent(p), p == c.printedOn ? golden : "") << c.port << " LPT" << p;
        if (c.printedOn == 0) {
            EXPECT_TRUE(b.session.dump("box").shows(" Drucker anstellen !!!")) << c.port;
        }
    }
}

TEST(PrintValueTable, NoPairsGiveTheNoDataMessageAndNoQuestion) {
    Bench b;
    EXPECT_TRUE(b.run("", "{dump none}{Enter}", [&] { PrintValueTable(b.st); }));
    EXPECT_TRUE(b.session.dump("none").shows("Es sind keine Daten im Speicher"));
    EXPECT_FALSE(b.session.dump("none").shows("Ist der Drucker bereit"));
    EXPECT_TRUE(b.sent(1).empty());
}

TEST(PrintValueTable, EachTableIsOnePrintJobOfAPrintCommand) {
    Bench b;
    b.loadTable();
    const fs::path jobs = b.session.dataFolder() / "jobs";
    b.session.rt().printers.setSink(1, "|sh -c 'cat >> \"$0\"; echo END >> \"$0\"' " + jobs.string());
    const std::string golden = fixture("table_print.prn");
    EXPECT_TRUE(b.run("\r", "", [&] { PrintValueTable(b.st); }));
    EXPECT_EQ(readFile(jobs), golden + "END\n");
    // A print stopped by Esc ends its job too.
    EXPECT_TRUE(b.run("\r\x1B", "", [&] { PrintValueTable(b.st); }));
    EXPECT_EQ(readFile(jobs), golden + "END\n" + golden.substr(0, goldenUpToPair(1)) + "END\n");
}

struct WaitCase {
    const char* answerIn;
    PrinterState state;
    bool asks;  // the message comes up (and is answered by Esc)
    const char* answerOut;
    const char* sent;
};

TEST(WaitForPrinter, AnswersAsThePrinterAndTheUserDecide) {
    for (const WaitCase& c : {WaitCase{"n", PrinterState::Ready, false, "n", ""},
                              WaitCase{"\x1B", PrinterState::Ready, false, "\x1B", ""},
                              WaitCase{"j", PrinterState::Ready, false, "j", "\x20\x08"},
                              WaitCase{"j", PrinterState::OffLine, true, "\x1B", ""},
                              WaitCase{"j", PrinterState::PaperOut, true, "\x1B", ""},
                              WaitCase{"x", PrinterState::Ready, true, "\x1B", ""}}) {
        Bench b;
        b.session.rt().printers.setState(1, c.state);
        std::string spare, answer = c.answerIn;
        EXPECT_TRUE(b.run("", c.asks ? "{dump box}{Esc}" : "", [&] { WaitForPrinter(b.st, spare, answer); }))
            << c.answerIn;
        EXPECT_EQ(answer, c.answerOut) << c.answerIn;
        EXPECT_EQ(b.sent(1), c.sent) << c.answerIn;
        if (c.asks) {
            const Cells& box = b.session.dump("box");
            for (const char* line : {" Drucker anstellen !!!", " Eine Taste Drücken ! ", " ! Zurück mit [Esc] ! "})
                EXPECT_TRUE(box.shows(line)) << line;
        }
    }
}

TEST(WaitForPrinter, AsksAgainAfterEachKeyUntilThePrinterIsOn) {
    Bench b;
    platform::Printers& printers = b.session.rt().printers;
    printers.setState(1, PrinterState::OffLine);
    std::string error;
    auto steps = platform::parseKeyScript("x{wait 9}{dump on}x", error);
    ASSERT_TRUE(steps.has_value()) << error;
    platform::ScriptPlayer player(b.session.pc(), std::move(*steps), [&](const std::string&) {
        printers.setState(1, PrinterState::Ready);
    });
    b.session.pc().machine.setIdleAgent(&player);
    std::string spare, answer = "j";
    EXPECT_TRUE(b.session.runUntilIdle([&] { WaitForPrinter(b.st, spare, answer); }));
    b.session.pc().machine.setIdleAgent(nullptr);
    EXPECT_EQ(answer, "j");
    EXPECT_TRUE(player.finished());  // both keys were taken
    EXPECT_EQ(b.sent(1), "\x20\x08");
}

}  // namespace
}  // namespace measure
