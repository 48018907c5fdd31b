/*
 * Keeps one table of instrument models, seeded from the constant rows and lengthened by what a
 * program enters, and serves lookup, listing and entry from it. Each row holds a factory that
 * wraps a script in a new ScriptedInstrument owned by the caller. Entering a model can move the
 * rows, so spans and pointers got earlier must not be used afterwards.
 */
#include "platform/devices/instrument_catalogue.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "platform/devices/instrument_model.hpp"

namespace platform {

namespace {

std::unique_ptr<SerialDevice> makeEcho(Machine& m) {
    InstrumentScript s;
    s.echo = true;
    return std::make_unique<ScriptedInstrument>(m, std::move(s));
}

std::unique_ptr<SerialDevice> makeSilent(Machine& m) { return std::make_unique<ScriptedInstrument>(m, InstrumentScript{}); }

std::unique_ptr<SerialDevice> makeCounter(Machine& m) {
    InstrumentScript s;
    UnsolicitedText count;
    count.generate = [](uint64_t n) {
        char text[16];
        // The number wraps at 100000, so the text stays at five digits: n = 100000 gives "00000".
        // With CR LF and the final zero it takes 8 of the 16 bytes.
        std::snprintf(text, sizeof text, "%05u\r\n", unsigned(n % 100000));
        return std::string(text);
    };
    count.firstUs = 100000;
    count.everyUs = 100000;
    count.gate = LineGate::WhileDtr;
    s.unsolicited.push_back(std::move(count));
    return std::make_unique<ScriptedInstrument>(m, std::move(s));
}

constexpr InstrumentModel kModels[] = {
    {"echo", "sends every byte it receives straight back, at any line settings; DSR and CTS on", makeEcho},
    {"silent", "DSR and CTS on, takes every byte and never answers", makeSilent},
    {"counter", "sends \"00001\" CR LF, \"00002\" CR LF, ... every 100 ms while DTR is on; DSR and CTS on",
     makeCounter},
};

// The built-in rows, then those a program entered.
std::vector<InstrumentModel>& table() {
    static std::vector<InstrumentModel> models(std::begin(kModels), std::end(kModels));
    return models;
}

}  // namespace

std::span<const InstrumentModel> instrumentModels() { return table(); }

void addInstrumentModels(std::span<const InstrumentModel> models) {
    // Each name is looked up after the rows before it went in, so a name given twice in one call
    // is entered once.
    for (const InstrumentModel& model : models)
        if (!findInstrumentModel(model.name)) table().push_back(model);
}

const InstrumentModel* findInstrumentModel(std::string_view name) {
    for (const InstrumentModel& model : table())
        if (model.name == name) return &model;
    return nullptr;
}

std::string instrumentListing() {
    size_t width = 0;
    for (const InstrumentModel& model : table()) width = std::max(width, model.name.size());
    std::string out;
    for (const InstrumentModel& model : table()) {
        out += "  ";
        out += model.name;
        // Pads to the longest name plus two: with "counter" (7) the longest, "echo" gets 7 + 2 - 4
        // = 5 spaces.
        out.append(width + 2 - model.name.size(), ' ');
        out += model.description;
        out += '\n';
    }
    return out;
}

}  // namespace platform
