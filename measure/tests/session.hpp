// A headless PC with the scripted clock, a run time on a data folder of
// its own, and the measurement program's state: the bench of the
// measurement program's tests. Screens are looked at as cells of text
// page 0 (character and attribute), and named screens can be kept while
// a script plays ({dump NAME}).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "measure/main_program.hpp"
#include "measure/measure_state.hpp"
#include "platform/pc/cp437.hpp"
#include "platform/host/key_script.hpp"
#include "platform/pc/machine.hpp"
#include "platform/devices/pc.hpp"
#include "platform/basic/runtime.hpp"

namespace measure::support {

namespace fs = std::filesystem;

inline fs::path freshFolder(const std::string& what) {
    static int serial = 0;
    const fs::path dir = fs::temp_directory_path() /
                         ("zav-measure-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

inline std::string fixture(const std::string& name) { return readFile(fs::path(MEASURE_FIXTURES) / name); }

inline std::string cp(const std::string& utf8) { return platform::utf8ToCp437(utf8); }

// Text page 0, rows 1..25.
struct Cells {
    std::vector<uint16_t> words;
    uint16_t word(int row, int col) const { return words[std::size_t((row - 1) * 80 + col - 1)]; }
    uint8_t ch(int row, int col) const { return uint8_t(word(row, col) & 0xFF); }
    uint8_t attr(int row, int col) const { return uint8_t(word(row, col) >> 8); }
    // count characters from (row, col), as UTF-8.
    std::string text(int row, int col, int count) const {
        std::string s;
        for (int c = col; c < col + count && c <= 80; ++c) s += char(ch(row, c));
        return platform::cp437ToUtf8(s);
    }
    std::string row(int r) const { return text(r, 1, 80); }
    // Whether the UTF-8 text stands anywhere on the screen.
    bool shows(const std::string& utf8) const {
        for (int r = 1; r <= 25; ++r)
            if (row(r).find(utf8) != std::string::npos) return true;
        return false;
    }
    // The row where the text stands first, or 0.
    int rowOf(const std::string& utf8) const {
        for (int r = 1; r <= 25; ++r)
            if (row(r).find(utf8) != std::string::npos) return r;
        return 0;
    }
    // The column where the text stands first in the row, or 0.
    int colOf(int r, const std::string& utf8) const {
        std::string raw;
        for (int c = 1; c <= 80; ++c) raw += char(ch(r, c));
        const std::size_t at = raw.find(platform::utf8ToCp437(utf8));
        return at == std::string::npos ? 0 : int(at) + 1;
    }
    std::string all() const {
        std::string s;
        for (int r = 1; r <= 25; ++r) s += row(r) + "\n";
        return s;
    }
};

inline Cells look(const platform::Pc& pc) {
    const uint32_t base = pc.machine.raw16(0x0463) == 0x3B4 ? 0xB0000 : 0xB8000;
    Cells c;
    for (int i = 0; i < 80 * 25; ++i) c.words.push_back(pc.machine.raw16(base + uint32_t(2 * i)));
    return c;
}

struct SessionConfig {
    platform::AdapterKind adapter = platform::AdapterKind::Cga;
    bool mouse = true;
    std::vector<char> notReady{};
    int extraDrives = 0;  // further drives after C:, each a folder of its own
};

// How a run of the program ended.
enum class Ending { ScriptUsedUp, Exit, Restart, StartUpEnded };

class Session {
public:
    explicit Session(SessionConfig cfg = {})
        : dir_(freshFolder("data")), pc_(platform::PcConfig{.adapter = cfg.adapter, .mouse = cfg.mouse}) {
        platform::RuntimeConfig rc;
        rc.dataDir = (dir_ / "c").string();
        fs::create_directories(rc.dataDir);
        for (int k = 0; k < cfg.extraDrives; ++k) {
            const fs::path d = dir_ / std::string(1, char('d' + k));
            fs::create_directories(d);
            rc.drives.push_back(std::string(1, char('D' + k)) + "=" + d.string());
        }
        rc.notReady = cfg.notReady;
        rt_ = std::make_unique<platform::Runtime>(pc_, rc);
    }
    ~Session() {
        pc_.machine.setIdleAgent(nullptr);
        state_.reset();
        rt_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    platform::Pc& pc() { return pc_; }
    platform::Runtime& rt() { return *rt_; }
    fs::path dataFolder() const { return dir_ / "c"; }
    fs::path driveFolder(char letter) const { return dir_ / std::string(1, char(std::tolower(letter))); }
    void putFile(const std::string& name, const std::string& bytes) { writeFile(dataFolder() / name, bytes); }
    std::string file(const std::string& name) const { return readFile(dataFolder() / name); }

    // A fresh program state (as the program builds one at each start).
    MeasureState& newState() {
        state_.reset();
        state_ = std::make_unique<MeasureState>(*rt_, FourPlaneEdition(), FindProgramContext(*rt_));
        return *state_;
    }
    MeasureState& state() { return *state_; }

    // The keys the user types from now on; {dump NAME} keeps the screen.
    void keys(const std::string& script) {
        std::string error;
        auto steps = platform::parseKeyScript(script, error);
        ASSERT_TRUE(steps.has_value()) << error;
        player_ = std::make_unique<platform::ScriptPlayer>(pc_, std::move(*steps),
                                                            [this](const std::string& name) { dumps_[name] = look(pc_); });
        pc_.machine.setIdleAgent(player_.get());
    }

    // Runs fn until it returns or the script is used up while the program waits.
    template <class Fn>
    bool runUntilIdle(Fn fn) {
        try {
            fn();
            return true;
        } catch (const platform::MachineHalt&) {
            return false;
        }
    }

    // A fresh state, the start-up and the main loop, with the keys given,
    // until the script is used up or the program ends.
    Ending start(const std::string& script) {
        keys(script);
        MeasureState& st = newState();
        Ending ending = Ending::ScriptUsedUp;
        runUntilIdle([&] {
            if (StartUp(st) == StartResult::Ended) {
                ending = Ending::StartUpEnded;
                return;
            }
            ending = RunMainLoop(st) == LoopEnd::Exit ? Ending::Exit : Ending::Restart;
        });
        return ending;
    }

    Cells screen() const { return look(pc_); }
    const Cells& dump(const std::string& name) const {
        static const Cells none{std::vector<uint16_t>(80 * 25, 0)};
        auto it = dumps_.find(name);
        if (it == dumps_.end()) {
            ADD_FAILURE() << "no screen kept as " << name;
            return none;
        }
        return it->second;
    }

private:
    fs::path dir_;
    platform::Pc pc_;
    std::unique_ptr<platform::Runtime> rt_;
    std::unique_ptr<platform::ScriptPlayer> player_;
    std::unique_ptr<MeasureState> state_;
    std::map<std::string, Cells> dumps_;
};

// The program's state with its defaults on a session of its own: the bench
// of a routine tested by itself.
struct StateBench {
    explicit StateBench(SessionConfig cfg = {}) : session(cfg), st(session.newState()) { FillDefaults(st); }

    // The plane's pairs, numbered from 1.
    void setPairs(int plane, const std::vector<std::pair<float, float>>& pairs) {
        toolkit::PlaneDataSet& d = st.data(plane);
        d.PairCount = int16_t(pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            d.XValues[i + 1] = pairs[i].first;
            d.YValues[i + 1] = pairs[i].second;
        }
    }

    Session session;
    MeasureState& st;
};

}  // namespace measure::support
