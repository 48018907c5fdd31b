// Keys typed into ZAVOLEK4: the whole program runs headless on the
// scripted clock, in a fresh data folder that holds the tests' settings
// file, and each byte of the input becomes one step a user could make: a
// byte with the high bit set types a character, any other byte a key of
// the table below (Enter, Esc, arrows, F1, the menu bar's Alt letters, a
// short wait). The program ends when the steps are used up and it waits
// for input, as a scripted headless run does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "measure/main_program.hpp"
#include "measure/measure_state.hpp"
#include "measure/settings_file.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/devices/pc.hpp"
#include "platform/host/headless_host.hpp"
#include "platform/host/key_script.hpp"

namespace {

// At most this many steps of an input are played.
constexpr std::size_t kMaxSteps = 256;
// Machine time a run may go on without asking for input.
constexpr uint64_t kTimeWithoutInputUs = uint64_t(30) * 60 * 1000000;

const char* const kKeys[] = {
    "{Enter}", "{Enter}", "{Enter}", "{Esc}",    "{Esc}",    "{Up}",     "{Down}",   "{Down}",
    "{Left}",  "{Right}", "{Tab}",   "{Bksp}",   "{Home}",   "{End}",    "{PgUp}",   "{PgDn}",
    "{Ins}",   "{Del}",   "{F1}",    "{F2}",     "{Alt}",    "{Alt+M}",  "{Alt+D}",  "{Alt+T}",
    "{Alt+G}", "{Alt+F}", "{wait 1}", "{wait 9}", "{wait 2s}",
};

const char kCharacters[] = "abcdefghijklmnopqrstuvwxyzJNSX0123456789 .,-+";

// The steps of each entry of the key table and of each character.
struct StepTables {
    std::vector<std::vector<platform::ScriptStep>> keys, characters;
    StepTables() {
        for (const char* k : kKeys) keys.push_back(fuzz::steps(k));
        for (const char* c = kCharacters; *c != '\0'; ++c) characters.push_back(fuzz::steps(std::string(1, *c)));
    }
};

std::vector<platform::ScriptStep> stepsOf(const uint8_t* data, std::size_t size) {
    static const StepTables tables;
    std::vector<platform::ScriptStep> out;
    for (std::size_t i = 0; i < std::min(size, kMaxSteps); ++i) {
        const uint8_t b = data[i];
        const auto& table = b & 0x80 ? tables.characters : tables.keys;
        const auto& steps = table[(b & 0x7F) % table.size()];
        out.insert(out.end(), steps.begin(), steps.end());
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string settings = fuzz::measureFixture("zavdat.dat");
    const fuzz::Folder folder("keys");
    fuzz::writeFile(folder.path() / measure::kSettingsFileName, settings);

    platform::Pc pc(platform::PcConfig{.adapter = platform::AdapterKind::Ega, .mouse = true});
    platform::RuntimeConfig rc;
    rc.dataDir = folder.path().string();
    platform::Runtime rt(pc, rc);
    platform::HeadlessHost host;
    pc.machine.setHost(&host);
    platform::ScriptPlayer player(pc, stepsOf(data, size));
    pc.machine.setIdleAgent(&player);
    pc.machine.setHaltWhenIdle(true);
    pc.machine.setScriptedTimeLimitUs(kTimeWithoutInputUs);

    int code = 0;
    try {
        code = measure::RunMeasurementProgram(rt, measure::FourPlaneEdition());
    } catch (const platform::MachineHalt& h) {
        code = h.exitCode;
    }
    // The end of the program, as the runner ends it.
    try {
        rt.runExitRoutines();
        platform::Regs end;
        end.ax = uint16_t(0x4C00 | (code & 0xFF));
        pc.machine.interrupt(0x21, end);
    } catch (const platform::MachineHalt&) {
    }
    pc.machine.setIdleAgent(nullptr);
    pc.machine.setHost(nullptr);
    return 0;
}
