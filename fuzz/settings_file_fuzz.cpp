// The settings file "zavdat.dat" as the measurement program reads it at
// its start: the input is the file in the program's folder, the program
// starts (the file read, each plane's quantity taken from the catalogue,
// the colours and graph pages set up for the adapter), and a few fixed
// keys open the catalogue's dialog, which shows what the file put there.
// The adapter comes from the input's length, so the file's bytes stay
// the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.hpp"
#include "measure/main_program.hpp"
#include "measure/measure_state.hpp"
#include "measure/settings_file.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/headless_host.hpp"

namespace {

constexpr platform::AdapterKind kAdapters[] = {platform::AdapterKind::Ega, platform::AdapterKind::Cga,
                                               platform::AdapterKind::Hercules, platform::AdapterKind::Vga};

// The start-up opens "Messen": down to "Meßgröße/Bereich", the third
// quantity of the catalogue's list, then the plane list and back.
const char* const kKeys = "{wait 2}{Down}{Down}{Enter}{wait 2}{Down}{Down}{Enter}{wait 2}{Enter}{wait 2}{Esc}{Esc}";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const auto keys = fuzz::steps(kKeys);
    fuzz::Folder folder("settings");
    fuzz::writeFile(folder.path() / measure::kSettingsFileName, fuzz::bytesOf(data, size));

    platform::Pc pc(platform::PcConfig{.adapter = kAdapters[size % std::size(kAdapters)], .mouse = true});
    platform::RuntimeConfig rc;
    rc.dataDir = folder.path().string();
    platform::Runtime rt(pc, rc);
    platform::HeadlessHost host;
    pc.machine.setHost(&host);
    platform::ScriptPlayer player(pc, keys);
    pc.machine.setIdleAgent(&player);
    {
        measure::MeasureState st(rt, measure::FourPlaneEdition(), measure::FindProgramContext(rt));
        try {
            if (measure::StartUp(st) == measure::StartResult::Ready) (void)measure::RunMainLoop(st);
        } catch (const platform::MachineHalt&) {
        }
        const int16_t adapter = st.device().AdapterType;
        fuzz::require(adapter >= 1 && adapter <= 3, "the adapter type is 1..3 after the start-up");
        for (int slot = 1; slot <= 7; ++slot)
            fuzz::require(st.uiColour(slot) >= 0 && st.uiColour(slot) <= 15, "a colour slot holds a colour 0..15");
    }
    rt.files.closeAll();
    pc.machine.setIdleAgent(nullptr);
    pc.machine.setHost(nullptr);
    return 0;
}
