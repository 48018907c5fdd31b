// ZAVOLEK4: the four-plane measurement program.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "converter/device_models.hpp"
#include "converter/instrument_models.hpp"
#include "measure/main_program.hpp"
#include "measure/settings_file.hpp"
#include "platform/basic/runtime_error.hpp"
#include "platform/host/runner.hpp"

namespace {

// --write-default-settings: the settings file for the adapter and drives
// of this run.
int writeDefaults(platform::Runtime& rt) {
    // The result is the exit code of the process: 0 when the file was written, 1 when one exists
    // already or writing raised a run-time error.
    try {
        if (measure::WriteDefaultSettingsFile(rt)) return 0;
        std::cerr << "ZAVOLEK4: the data folder has a settings file (zavdat.dat) already; it is left as it is\n";
    } catch (const platform::RuntimeError& e) {
        std::cerr << "ZAVOLEK4: the settings file cannot be written (run-time error " << e.number() << ")\n";
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // "zavolek" is the data folder of all three programs.
    const platform::ProgramIdentity identity{"ZAVOLEK4", "zavolek", "measured-value acquisition on the lab PC", "1.0"};
    // Both variables are filled while the command line is read and used later in the program
    // callback. The lambdas hold them by reference, so they must live in main until runProgram
    // returns.
    bool writeDefaultSettings = false;
    std::vector<std::string> devices;
    const auto options = [&](CLI::App& app, platform::ProgramOptions& opts) {
        app.add_flag_callback(
            "--write-default-settings",
            [&] {
                // Only noted here: writing needs the Runtime, which the program callback receives.
                writeDefaultSettings = true;
                opts.noWindow = true;
            },
            "write the settings file of a fresh installation (zavdat.dat) into the data folder and exit"
            " (no window is opened); an existing one is left as it is (exit 1)");
        app.add_option("--device", devices, converter::DeviceOptionHelp(converter::DeviceModelRegistry()))
            ->type_name("TYPE[@PORT]=VALUE")
            ->check([](const std::string& v) {
                // CLI11 takes an empty string from a check as valid and any other as the error
                // message.
                std::string why;
                if (converter::ParseDeviceRequest(v, converter::DeviceModelRegistry(), why)) return std::string();
                return why;
            });
    };
    platform::addInstrumentModels(converter::ConverterInstrumentModels());
    return platform::runProgram(
        argc, argv, identity,
        [&](platform::Runtime& rt, const platform::ProgramOptions&) {
            // Comes first, so that no device is attached and the measurement program does not
            // start.
            if (writeDefaultSettings) return writeDefaults(rt);
            // The measuring devices are on the PC before the program starts.
            std::vector<converter::ModelOwner> models;
            std::string why;
            // The requests passed the option check one by one, but attaching can still fail and
            // then ends the run as bad usage. The models vector is local to this callback and so
            // outlives the measurement program called below.
            if (!converter::AttachDeviceModels(rt.pc, devices, converter::DeviceModelRegistry(), models, why)) {
                std::cerr << "ZAVOLEK4: " << why << "\n";
                return platform::exit_code::kBadUsage;
            }
            return measure::RunMeasurementProgram(rt, measure::FourPlaneEdition());
        },
        options);
}
