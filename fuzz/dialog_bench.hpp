// The machine of the file-dialog targets: a headless EGA PC with the
// scripted clock, the run time on a data folder, the plane records of an
// edition and the toolkit's state, set up as the program's start-up sets
// them; and a dialog run with a fixed key script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/basic/runtime_error.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/headless_host.hpp"
#include "platform/host/key_script.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/plane_records.hpp"
#include "toolkit/toolkit_state.hpp"
#include "toolkit/windows.hpp"

namespace fuzz {

inline platform::RuntimeConfig dialogRuntime(const fs::path& dir) {
    platform::RuntimeConfig rc;
    rc.dataDir = dir.string();
    rc.ramDisk = false;
    return rc;
}

// The first file of the list, then the box that tells what was loaded.
inline const std::vector<platform::ScriptStep>& loadKeys() {
    static const auto keys = steps("{Enter}{Enter}");
    return keys;
}

// The name offered, then past the question about the existing file.
inline const std::vector<platform::ScriptStep>& saveKeys() {
    static const auto keys = steps("{Enter}x");
    return keys;
}

inline bool sameData(const toolkit::PlaneDataSet& a, const toolkit::PlaneDataSet& b) {
    return a.PairCount == b.PairCount && a.XValues == b.XValues && a.YValues == b.YValues &&
           a.PlaneTexts == b.PlaneTexts && a.XDecimals == b.XDecimals && a.YDecimals == b.YDecimals &&
           a.DataFileName == b.DataFileName && a.XAxisMaximum == b.XAxisMaximum && a.YAxisMaximum == b.YAxisMaximum;
}

struct DialogBench {
    DialogBench(const fs::path& dir, int16_t planeCount, int16_t maxPairIndex)
        : pc(platform::PcConfig{.adapter = platform::AdapterKind::Ega, .mouse = true}),
          rt(pc, dialogRuntime(dir)),
          tk(rt, planes) {
        pc.machine.setHost(&host);
        planes.dimension(planeCount, maxPairIndex);
        planes.Device.AdapterType = 3;
        planes.CurrentDrive = "C";
        planes.RamDiskDrive = std::string(1, rt.dos.lastDriveLetter());
        planes.Frame = &frame;
        int16_t keep = 0;
        toolkit::ApplyColourScheme(tk, keep);
        int16_t status = 0;
        toolkit::machine::ResetMouse(tk.Low, status);
        tk.Mouse.MouseDriverStatus = status;
        tk.Mouse.MouseAvailable = status == -1 ? 1 : 0;
    }
    ~DialogBench() {
        pc.machine.setIdleAgent(nullptr);
        rt.files.closeAll();
        pc.machine.setHost(nullptr);
    }
    DialogBench(const DialogBench&) = delete;
    DialogBench& operator=(const DialogBench&) = delete;

    enum class Outcome { Done, Refused, KeysUsedUp };

    // Runs a dialog with the keys given; a run-time error is a refusal.
    template <class Fn>
    Outcome run(const std::vector<platform::ScriptStep>& keys, Fn dialog) {
        platform::ScriptPlayer player(pc, keys);
        pc.machine.setIdleAgent(&player);
        Outcome outcome = Outcome::Done;
        try {
            dialog();
        } catch (const platform::RuntimeError&) {
            outcome = Outcome::Refused;
        } catch (const platform::MachineHalt&) {
            outcome = Outcome::KeysUsedUp;
        }
        pc.machine.setIdleAgent(nullptr);
        return outcome;
    }

    platform::Pc pc;
    platform::HeadlessHost host;
    platform::Runtime rt;
    toolkit::PlaneRecords planes;
    toolkit::PlotFrame frame;
    toolkit::ToolkitState tk;
};

}  // namespace fuzz
