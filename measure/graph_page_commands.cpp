#include "measure/graph_page_commands.hpp"

#include <algorithm>
#include <string>

#include "platform/basic/runtime.hpp"
#include "toolkit/graph_pages.hpp"
#include "toolkit/input.hpp"
#include "toolkit/machine/hardcopy.hpp"

namespace measure {

namespace {

constexpr int16_t kFromStore = 1;  // LoadScreenImage's page-store mode
const std::string kStoreName = " ";

constexpr float kFirstDelay = 0.5f;
constexpr float kLongestDelay = 5.0f;
constexpr float kLonger = 0.05f;
constexpr float kShorter = 0.1f;

constexpr int kPrinterFile = 1;
const std::string kFormFeed = "\x0C";
const std::string kPrinterFailedTune = "L32GEC";

// The page store of the adapter: picture files on the RAM disk unless
// the adapter is a CGA or a Hercules card, whose pages stay in memory.
bool pagesAreFiles(MeasureState& st) {
    const int16_t adapter = st.device().AdapterType;
    return adapter != 1 && adapter != 2;
}

void loadCurrentPage(MeasureState& st) {
    toolkit::LoadScreenImage(st.Tk, kFromStore, st.Planes.RamDiskDrive, kStoreName);
}

// One key without waiting: "-" and "+" change the delay; false for any
// other key (a click too), which ends the alternation.
bool takeDelayKey(MeasureState& st, float& delay) {
    std::string key;
    toolkit::ReadKeyOrClick(st.Tk, key);
    if (key == "-") {
        delay = std::min(delay + kLonger, kLongestDelay);
    } else if (key == "+") {
        delay = std::max(delay - kShorter, 0.0f);
    } else if (!key.empty()) {
        return false;
    }
    return true;
}

// Until TIMER has passed start + delay, or has fallen below the start
// (midnight came: the wait would otherwise last a day). Even a delay of 0
// waits for the next tick. The machine sleeps between the ticks.
void waitOnTimeOfDay(MeasureState& st, float delay) {
    platform::Runtime& rt = st.Rt;
    const float start = rt.timer();
    for (;;) {
        const float now = rt.timer();
        if (now > start + delay || now < start) return;
        rt.pc.machine.poll(platform::PollKind::Time);
    }
}

// CurrentGraphPage as it was, however the alternation ends.
class KeepCurrentPage {
public:
    explicit KeepCurrentPage(toolkit::GraphPageStore& pages) : pages_(pages), page_(pages.CurrentGraphPage) {}
    ~KeepCurrentPage() { pages_.CurrentGraphPage = page_; }
    KeepCurrentPage(const KeepCurrentPage&) = delete;
    KeepCurrentPage& operator=(const KeepCurrentPage&) = delete;

private:
    toolkit::GraphPageStore& pages_;
    int16_t page_;
};

// The EGA holds both pictures at once: graph page 1 in video page 1,
// graph page 2 in video page 0, and only the shown page changes.
void alternateVideoPages(MeasureState& st, float& delay) {
    toolkit::GraphPageStore& pages = st.Planes.Pages;
    platform::Console& con = st.Rt.console;
    con.screen(9, 0, 0);
    loadCurrentPage(st);
    con.pcopy(0, 1);
    pages.CurrentGraphPage = 2;
    loadCurrentPage(st);
    int16_t flag = 1;
    while (takeDelayKey(st, delay)) {
        waitOnTimeOfDay(st, delay);
        if (flag == 0) {
            flag = 1;
            con.screen(9, 1, 0);
        } else {
            flag = 0;
            con.screen(9, 0, 1);
        }
    }
}

// CGA and Hercules: each change loads the page from the store.
void alternateStoredPages(MeasureState& st, float& delay) {
    toolkit::GraphPageStore& pages = st.Planes.Pages;
    for (;;) {
        loadCurrentPage(st);
        if (!takeDelayKey(st, delay)) return;
        waitOnTimeOfDay(st, delay);
        pages.CurrentGraphPage = pages.CurrentGraphPage == 1 ? 2 : 1;
    }
}

std::string resolutionText(int16_t printerType) {
    switch (printerType) {
    case 2: return " 75";
    case 3: return "150";
    case 4: return "300";
    default: return "";  // the EPSON bit image
    }
}

}  // namespace

void ShowGraphPage(MeasureState& st) {
    toolkit::SaveTextScreen(st.Tk);
    loadCurrentPage(st);
    toolkit::WaitAnyKey(st.Tk);
    toolkit::RestoreTextScreen(st.Tk);
}

void SwitchGraphPage(MeasureState& st) {
    toolkit::GraphPageStore& pages = st.Planes.Pages;
    toolkit::SaveTextScreen(st.Tk);
    pages.CurrentGraphPage = pages.CurrentGraphPage == 1 ? 2 : 1;
    loadCurrentPage(st);
    toolkit::WaitAnyKey(st.Tk);
    toolkit::RestoreTextScreen(st.Tk);
}

void AlternateGraphPages(MeasureState& st) {
    toolkit::SaveTextScreen(st.Tk);
    {
        KeepCurrentPage keep(st.Planes.Pages);
        st.Planes.Pages.CurrentGraphPage = 1;
        toolkit::EnterGraphicsMode(st.Tk);
        float delay = kFirstDelay;
        if (pagesAreFiles(st)) {
            alternateVideoPages(st, delay);
        } else {
            alternateStoredPages(st, delay);
        }
    }
    toolkit::RestoreTextScreen(st.Tk);
}

void PrintGraphPage(MeasureState& st) {
    toolkit::SaveTextScreen(st.Tk);
    loadCurrentPage(st);
    const toolkit::DeviceSettings& device = st.device();
    const int16_t pattern = device.HardcopyPatternOption == 2 ? 0 : -1;
    // The hard copy marks a refused byte in its port argument: a copy, so
    // that the setting stays. There is no LPT4, and no printer 0.
    int16_t port = device.PrinterPort;
    if (port >= 1 && port <= 3) {
        toolkit::machine::ScreenHardcopy(st.Tk.Low, resolutionText(device.PrinterType), port, pattern);
    } else {
        port = -1;
    }
    if (port == -1) {
        st.Rt.music.play(kPrinterFailedTune);
    } else {
        platform::RuntimeFiles& files = st.Rt.files;
        files.open("LPT" + std::to_string(port) + ":", platform::FileMode::Output, kPrinterFile);
        files.write(kPrinterFile, kFormFeed);
        files.close(kPrinterFile);
    }
    toolkit::RestoreTextScreen(st.Tk);
}

}  // namespace measure
