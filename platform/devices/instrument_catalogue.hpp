// The instrument models that can be put on a serial port by name
// (--com N=sim:NAME): one row each, with what it does in one line and how
// to make one. A new model is a new row in the table.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/devices/uart.hpp"
#include "platform/pc/machine.hpp"

namespace platform {

struct InstrumentModel {
    std::string_view name;
    std::string_view description;  // what it does, one line
    std::unique_ptr<SerialDevice> (*make)(Machine&);
};

// All models, in the order they are listed: the built-in ones, then
// those a program entered.
std::span<const InstrumentModel> instrumentModels();
// Enters a program's models (the models of its measuring instruments),
// before the options are read; a name already listed is kept as it was.
void addInstrumentModels(std::span<const InstrumentModel> models);
// nullptr when there is none of that name.
const InstrumentModel* findInstrumentModel(std::string_view name);
// One line each: the name, then what the model does.
std::string instrumentListing();

}  // namespace platform
