// ZAVOLEK4: the four-plane measurement program.
#include "measure/main_program.hpp"
#include "platform/host/runner.hpp"

int main(int argc, char** argv) {
    return platform::runProgram(argc, argv, "ZAVOLEK4", [](platform::Runtime& rt, const platform::ProgramOptions&) {
        return measure::RunMeasurementProgram(rt, measure::FourPlaneEdition());
    });
}
