// The bench of the reading tests: a program state on the session's
// headless PC whose four planes read the 12-bit converter card (plane p on
// its input p - 1), and a key script in which {dump rawP=V} sets the raw
// value of plane P's input at that moment (other dumps keep the screen).
// Serial instruments come from the instrument list by name.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "converter/instrument_models.hpp"
#include "measure/tests/session.hpp"
#include "platform/devices/converter_cards.hpp"
#include "platform/devices/instrument_catalogue.hpp"
#include "platform/devices/serial_group_instruments.hpp"
#include "platform/host/key_script.hpp"

namespace measure::support {

inline constexpr uint16_t kCardBase = 0x300;

class ReadingBench {
public:
    ReadingBench() : st(session.newState()), card(session.pc().machine, kCardBase) {
        FillDefaults(st);
        for (int16_t p = 1; p <= 4; ++p) onCard(p, 1.0f, 0.0f, 0.0f);
        // A loop that never looks for keys ends the test instead of running
        // for a day of machine time.
        session.pc().machine.setScriptedTimeLimitUs(uint64_t(120) * 1000000);
    }
    ~ReadingBench() {
        session.pc().machine.setIdleAgent(nullptr);
        for (int n = 1; n <= 4; ++n)
            if (session.pc().hasCom(n)) session.pc().com(n).connect(nullptr);
    }
    ReadingBench(const ReadingBench&) = delete;
    ReadingBench& operator=(const ReadingBench&) = delete;

    Session session;
    MeasureState& st;
    platform::TwelveBitConverterCard card;

    // The plane reads the card with this calibration and range maximum.
    void onCard(int16_t plane, float factor, float offset, float rangeMaximum) {
        toolkit::PlaneOptions& o = st.options(plane);
        o.DeviceType = 1;
        o.Port = int16_t(kCardBase);
        o.Channel = plane;
        o.CalibrationFactor = factor;
        o.CalibrationOffset = offset;
        o.RangeMaximum = rangeMaximum;
    }
    // The plane reads a serial instrument of the device type on COM port.
    void onSerial(int16_t plane, int16_t type, int16_t port, float factor, float offset) {
        toolkit::PlaneOptions& o = st.options(plane);
        o.DeviceType = type;
        o.Port = port;
        o.Channel = 1;
        o.BaudRate = 9600;
        o.CalibrationFactor = factor;
        o.CalibrationOffset = offset;
    }
    // A model of the instrument list ("silent", "type2", ...) on this PC,
    // kept by the bench; an instrument of the serial group answers value
    // on channel 1.
    platform::SerialDevice* instrument(std::string_view name, double value = 0.0) {
        const platform::InstrumentModel* model = platform::findInstrumentModel(name);
        for (const platform::InstrumentModel& m : converter::ConverterInstrumentModels())
            if (m.name == name) model = &m;
        if (model == nullptr) {
            ADD_FAILURE() << "no instrument model " << name;
            return nullptr;
        }
        std::unique_ptr<platform::SerialDevice> device = model->make(session.pc().machine);
        if (auto* group = dynamic_cast<platform::SerialGroupInstrument*>(device.get())) group->setValue(1, value);
        devices_.push_back(std::move(device));
        return devices_.back().get();
    }

    platform::ConverterInput<int>& input(int16_t plane) { return card.inputs()[plane - 1]; }
    // The raw values of the plane's next readings, one each (the last repeats).
    void raws(int16_t plane, const std::vector<int>& values) {
        std::vector<int> conversions;  // the card averages three conversions a reading
        for (int v : values) conversions.insert(conversions.end(), 3, v);
        input(plane).setList(conversions);
    }
    // Readings that jump between raw 100 and 900, for longer than a test runs.
    void neverSettling(int16_t plane) {
        std::vector<int> values;
        for (int k = 0; k < 2000; ++k) values.push_back(k % 2 ? 900 : 100);
        raws(plane, values);
    }
    uint64_t readings(int16_t plane) { return input(plane).conversions() / 3; }

    void keys(const std::string& script) {
        std::string error;
        auto steps = platform::parseKeyScript(script, error);
        ASSERT_TRUE(steps.has_value()) << error;
        player_ = std::make_unique<platform::ScriptPlayer>(session.pc(), std::move(*steps), [this](const std::string& name) {
            if (name.rfind("raw", 0) == 0 && name.size() > 5 && name[4] == '=') {
                input(int16_t(name[3] - '0')).set(std::atoi(name.c_str() + 5));
                return;
            }
            dumps_[name] = look(session.pc());
        });
        session.pc().machine.setIdleAgent(player_.get());
    }
    const Cells& dump(const std::string& name) const { return dumps_.at(name); }
    // Runs fn with the keys given; false when the script was used up first.
    template <class Fn>
    bool run(const std::string& script, Fn fn) {
        keys(script);
        return session.runUntilIdle(fn);
    }

private:
    std::unique_ptr<platform::ScriptPlayer> player_;
    std::map<std::string, Cells> dumps_;
    std::vector<std::unique_ptr<platform::SerialDevice>> devices_;
};

}  // namespace measure::support
