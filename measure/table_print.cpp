/*
 * Prints the current plane's pairs as a framed table after two gates: the user's yes and a printer
 * that reports ready. No line is sent before both are passed; a job object then carries the lines
 * and ends the job on leaving. Numbers go through the toolkit's shared format slots, so each
 * result is copied before the next is made.
 */
#include "measure/table_print.hpp"

#include <string_view>

#include "platform/pc/cp437.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/hardcopy.hpp"
#include "toolkit/windows.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

const std::string kEsc(1, char(27));
const std::string kEnter(1, char(13));
const std::string kLineEnd = "\r\n";
const std::string kIndent(20, ' ');
const std::string kPairIndent(18, ' ');

constexpr int16_t kTextWidth = 12;

bool validPort(int16_t port) { return port >= 1 && port <= 3; }

std::string repeated(std::string_view cp437, int times) {
    std::string s;
    for (int k = 0; k < times; ++k) s += cp437;
    return s;
}

// A plane text exactly 12 characters wide.
std::string planeText(const toolkit::PlaneDataSet& data, int k) {
    return toolkit::PadRight(data.PlaneTexts[std::size_t(k)], kTextWidth).substr(0, std::size_t(kTextWidth));
}

std::string formatted(MeasureState& st, float value, int16_t decimals) {
    st.Tk.Numbers.FormatDecimals = decimals;
    st.Tk.Numbers.FormatValue = value;
    toolkit::FormatNumber(st.Tk);
    return st.Tk.Numbers.FormattedNumber;
}

// The print job of one table: it ends when the table is done, stopped,
// or a printer fault leaves the print to the run time's error handling.
class PrintJob {
public:
    PrintJob(platform::Runtime& rt, int16_t port) : rt_(rt), port_(port) {}
    ~PrintJob() { rt_.printers.endJob(port_); }
    // A copy would end the same job a second time.
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    void line(const std::string& cp437) { rt_.printTo(port_, cp437 + kLineEnd); }

private:
    platform::Runtime& rt_;
    int16_t port_;
};

bool printerReady(MeasureState& st) {
    const int16_t port = st.device().PrinterPort;
    // The port is checked first so that the printer is asked only for 1 to 3; the answer -1 means
    // ready.
    return validPort(port) && toolkit::machine::IsPrinterReady(st.Tk.Low, port) == -1;
}

}  // namespace

void WaitForPrinter(MeasureState& st, std::string& /*spare*/, std::string& answer) {
    if (answer == "n" || answer == kEsc) return;
    for (;;) {
        if (answer == "j" && printerReady(st)) return;
        st.messageLine(1) = " Drucker anstellen !!!";
        st.messageLine(2) = " Eine Taste Drücken ! "_cp;
        st.messageLine(3) = " ! Zurück mit [Esc] ! "_cp;
        std::string key;
        int16_t attribute = 0x70;
        toolkit::ShowMessageBox(st.Tk, 3, key, attribute);
        if (key == kEsc) {
            answer = kEsc;
            return;
        }
    }
}

void PrintValueTable(MeasureState& st) {
    toolkit::PlaneDataSet& data = st.data();
    if (data.PairCount <= 0) {
        toolkit::ShowNoDataMessage(st.Tk);
        return;
    }

    std::string& answer = st.scratchText();
    answer = "j";
    std::string exitKey;
    toolkit::InputDialog(st.Tk, 0, "Ist der Drucker bereit (j/n) ?", answer, 1, "jnJN", kEsc + kEnter, exitKey,
                         st.uiColour(3));
    if (exitKey == kEsc || answer == "n" || answer == "N") return;

    // WaitForPrinter accepts only a small "j", so an entered "J" is replaced here; otherwise the
    // message would return until Esc.
    answer = "j";
    std::string spare;
    WaitForPrinter(st, spare, answer);
    if (answer == kEsc) return;

    // 6 + 1 + 14 + 1 + 14 gives the 36 columns of the plain rules; the header rows rely on texts
    // of exactly 12 characters to keep their bars in line.
    const std::string bar = repeated("─"_cp, 6);
    const std::string wide = repeated("─"_cp, 14);
    const std::string rule = bar + std::string("┼"_cp) + wide + std::string("┼"_cp) + wide;
    st.DashLine = rule;

    PrintJob job(st.Rt, st.device().PrinterPort);
    job.line("");
    job.line("");
    job.line(kIndent + repeated("─"_cp, 36));
    job.line(kIndent + planeText(data, 11) + std::string("         │  "_cp) + planeText(data, 12));
    job.line(kIndent + repeated("─"_cp, 36));
    job.line(kIndent + planeText(data, 5) + "         -  " + planeText(data, 6));
    job.line(kIndent + bar + std::string("┬"_cp) + wide + std::string("┬"_cp) + wide);
    job.line(kIndent + std::string("  Nr. │ "_cp) + planeText(data, 1) + std::string(" │  "_cp) + planeText(data, 3));
    job.line(kIndent + std::string("      │ "_cp) + planeText(data, 2) + std::string(" │  "_cp) + planeText(data, 4));
    job.line(kIndent + rule);

    const int16_t count = data.PairCount;
    for (int16_t i = 1; i <= count; ++i) {
        // The rule comes before pairs 10, 20 and so on, so the first block has nine pairs and
        // later full ones ten.
        if (i % 10 == 0) job.line(kIndent + rule);
        const std::string number = formatted(st, float(i), 0);
        const std::string x = formatted(st, data.XValues[std::size_t(i)], data.XDecimals);
        const std::string y = formatted(st, data.YValues[std::size_t(i)], data.YDecimals);
        // The indent of 18, six characters of the number and two blanks put the first bar at
        // offset 26, as 20 + 6 does in the rule. The second meets its crossing at offset 41 when x
        // has 8 characters. The cut needs a number of at least 6 characters.
        job.line(kPairIndent + number.substr(number.size() - 6) + std::string("  │    "_cp) + x +
                 std::string("  │  "_cp) + y + " ");
        std::string key;
        toolkit::ReadKeyOrClick(st.Tk, key);
        // The pair's line is already out, so a stop leaves it whole, and the destructor of job
        // ends the print.
        if (key == kEsc) return;
    }
}

}  // namespace measure
