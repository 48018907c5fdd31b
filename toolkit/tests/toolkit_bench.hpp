// What the toolkit's screen tests share: a headless PC with the run time
// on a fresh data folder, the plane records and the toolkit's state; a
// key script that records the screen each time it acts; and readers of
// cells in a copy of the text screen.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/key_script.hpp"
#include "platform/devices/pc.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/basic/runtime_error.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/toolkit_state.hpp"

namespace toolkit::bench {

inline constexpr uint32_t kTextBase = 0xB8000;
// Page 0 and the rows below 25 that run into page 1.
inline constexpr std::size_t kTwoPages = 0x2000;

using Screen = std::vector<uint8_t>;

// The script player, and the screen as it was each time the script acted
// (what the user saw while the routine waited). With keysOnlyOnInput,
// keys are typed only while the program asks for input, not during a
// sound it makes first, so that each screen shows the dialog drawn whole.
class Recorder : public platform::IdleAgent {
public:
    Recorder(platform::Pc& pc, const std::vector<platform::ScriptStep>& steps, bool keysOnlyOnInput = false)
        : player_(pc, steps), keysOnlyOnInput_(keysOnlyOnInput) {
        for (const auto& s : steps) keys_.push_back(s.kind == platform::ScriptStep::Kind::Key);
    }
    bool onIdle(platform::Machine& m, platform::PollKind kind) override {
        if (keysOnlyOnInput_) {
            const std::size_t next = keys_.size() - player_.remaining();
            const bool due = player_.nextDeadline(m).has_value();  // a release or a wait to end first
            if (kind != platform::PollKind::Input && !due && next < keys_.size() && keys_[next]) return false;
        }
        Screen before(m.raw() + kTextBase, m.raw() + kTextBase + kTwoPages);
        const bool acted = player_.onIdle(m, kind);
        if (acted) screens.push_back(std::move(before));
        return acted;
    }
    std::optional<uint64_t> nextDeadline(const platform::Machine& m) const override { return player_.nextDeadline(m); }
    bool finished() const override { return player_.finished(); }
    std::size_t remaining() const { return player_.remaining(); }
    std::vector<Screen> screens;

private:
    platform::ScriptPlayer player_;
    std::vector<bool> keys_;
    bool keysOnlyOnInput_;
};

// A new empty folder for one test's drive C:.
inline std::filesystem::path freshFolder(const std::string& what) {
    static std::atomic<int> serial{0};
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("zav-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(dir);
    return dir;
}

inline platform::RuntimeConfig configFor(const std::filesystem::path& dir, bool ramDisk = false) {
    platform::RuntimeConfig cfg;
    cfg.dataDir = dir.string();
    cfg.ramDisk = ramDisk;
    return cfg;
}

// A headless EGA machine (mouse present) with the four-plane records;
// with ramDisk the RAM disk follows drive C: as the last drive.
struct ToolkitBench {
    explicit ToolkitBench(const std::string& what, const ProgramProfile& profile = MeasurementProfile(),
                          bool mouse = true, bool ramDisk = false)
        : pc{platform::PcConfig{.adapter = platform::AdapterKind::Ega, .mouse = mouse}},
          dir(freshFolder(what)),
          rt(pc, configFor(dir, ramDisk)),
          tk(rt, planes, profile) {
        planes.dimension(4, 351);
    }
    ~ToolkitBench() {
        pc.machine.setIdleAgent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        for (const std::filesystem::path& d : extraDirs) std::filesystem::remove_all(d, ec);
    }
    ToolkitBench(const ToolkitBench&) = delete;
    ToolkitBench& operator=(const ToolkitBench&) = delete;

    platform::Pc pc;
    std::filesystem::path dir;
    platform::Runtime rt;
    PlaneRecords planes;
    ToolkitState tk;
    std::optional<Recorder> recorder;
    std::vector<std::filesystem::path> extraDirs;  // further drives' folders, removed with the bench

    // The driver reset of the start-up, into MouseState.
    void resetMouse() {
        int16_t status = 0;
        machine::ResetMouse(tk.Low, status);
        tk.Mouse.MouseDriverStatus = status;
        tk.Mouse.MouseAvailable = status == -1 ? 1 : 0;
    }
    void script(const std::string& keys, bool keysOnlyOnInput = false) {
        std::string error;
        auto steps = platform::parseKeyScript(keys, error);
        ASSERT_TRUE(steps) << keys << ": " << error;
        recorder.emplace(pc, *steps, keysOnlyOnInput);
        pc.machine.setIdleAgent(&*recorder);
    }
    Screen screen() const { return Screen(pc.machine.raw() + kTextBase, pc.machine.raw() + kTextBase + kTwoPages); }
    // Every cell of both pages a different word.
    void fillPattern() {
        for (uint32_t i = 0; i < kTwoPages / 2; ++i) pc.machine.setRaw16(kTextBase + 2 * i, uint16_t(0x2000 + i * 37));
    }
};

// The number of the run-time error the call raises; 0 when it raises none.
inline int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

inline uint16_t cellOf(const Screen& s, int row, int col) {
    const std::size_t at = std::size_t(((row - 1) * 80 + col - 1) * 2);
    return uint16_t(s[at] | (s[at + 1] << 8));
}
inline uint8_t attributeOf(const Screen& s, int row, int col) { return uint8_t(cellOf(s, row, col) >> 8); }
inline std::string textOf(const Screen& s, int row, int col, std::size_t count) {
    std::string t;
    for (std::size_t i = 0; i < count; ++i) t += char(cellOf(s, row, col + int(i)) & 0xFF);
    return t;
}

}  // namespace toolkit::bench
