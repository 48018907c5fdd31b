// The converter tests' bench: a PC on the scripted clock with its run
// time, the four-plane records, the toolkit, the serial library and a
// converter state, and one reading with the eleven arguments.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "converter/converter_routine.hpp"
#include "converter/converter_state.hpp"
#include "converter/serial/serial_library.hpp"
#include "platform/basic/runtime.hpp"
#include "platform/devices/pc.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/plane_records.hpp"
#include "toolkit/toolkit_state.hpp"

namespace converter::testing {

// What one reading gave back, and its arguments as they came back.
struct Reading {
    float Value = 0.0f;
    std::string StatusText;
    float Range = 0.0f;
    int16_t Channel = 0;
    int16_t Port = 0;
    int16_t BaudRate = 0;
    int16_t DeviceType = 0;
    int16_t Request = 0;
    uint64_t MachineUs = 0;  // machine time the reading took
};

struct ConverterBench {
    explicit ConverterBench(const platform::PcConfig& config = benchConfig())
        : pc(config), dir(freshFolder()), rt(pc, runtimeConfig(dir)), tk(rt, planes), serial(rt),
          state(serial, loopsPerTick, 4) {
        planes.dimension(4, 351);
        planes.Limits.CurrentPlane = 1;
    }
    ~ConverterBench() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ConverterBench(const ConverterBench&) = delete;
    ConverterBench& operator=(const ConverterBench&) = delete;

    static platform::PcConfig benchConfig() {
        platform::PcConfig c;
        c.adapter = platform::AdapterKind::Ega;
        c.mouse = false;
        c.scriptedClock = true;
        return c;
    }

    platform::Pc pc;
    std::filesystem::path dir;
    platform::Runtime rt;
    toolkit::PlaneRecords planes;
    toolkit::ToolkitState tk;
    serial::SerialPortLibrary serial;
    int32_t loopsPerTick = toolkit::machine::kNominalLoopsPerTick;
    ConverterState state;

    platform::Machine& machine() { return pc.machine; }

    // One reading; value and statusText are what the caller's variables
    // hold before the call.
    Reading read(int16_t deviceType, int16_t channel, int16_t port, float value = -1.0f,
                 const std::string& statusText = {}, int16_t baudRate = 9600) {
        Reading r;
        r.Value = value;
        r.StatusText = statusText;
        r.Channel = channel;
        r.Port = port;
        r.BaudRate = baudRate;
        r.DeviceType = deviceType;
        int16_t spare = 0, target = 0, step = 0;
        const uint64_t start = pc.machine.nowUs();
        ReadConverter(state, tk, spare, r.Channel, r.Value, r.StatusText, r.Range, r.Port, r.BaudRate, r.DeviceType,
                      r.Request, target, step);
        r.MachineUs = pc.machine.nowUs() - start;
        return r;
    }

    // A call for the serial steps and the branches, on the bench's state.
    struct Call {
        int16_t Spare = 0, Channel = 1, Port = 1, BaudRate = 9600, DeviceType = 2, Request = 0, Target = 0, Step = 0;
        float Value = -1.0f, Range = 0.0f;
        std::string StatusText;
        ReadingArguments Args{Spare, Channel, Value, StatusText, Range, Port, BaudRate, DeviceType, Request, Target,
                              Step};
    };
    ConverterCall callOf(Call& c) { return ConverterCall{state, tk, c.Args, c.Port}; }

private:
    static std::filesystem::path freshFolder() {
        static std::atomic<int> count{0};
        const std::filesystem::path d = std::filesystem::temp_directory_path() /
                                        ("zav-converter-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
        std::filesystem::create_directories(d);
        return d;
    }
    static platform::RuntimeConfig runtimeConfig(const std::filesystem::path& d) {
        platform::RuntimeConfig cfg;
        cfg.dataDir = d.string();
        cfg.ramDisk = false;
        return cfg;
    }
};

}  // namespace converter::testing
