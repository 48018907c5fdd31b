// The measuring devices a user plugs into the virtual PC from the command
// line: --device TYPE[@PORT]=VALUE. Each entry of the registry says which
// device types it serves, how the port is given, which VALUE it takes, the
// ports it claims and how it attaches its model to the PC.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Pc;
}

namespace converter {

// One --device value as parsed.
struct DeviceRequest {
    std::string Text;               // as given
    int16_t Type = 0;               // the device type
    std::optional<uint16_t> Port;   // @PORT: 888 (decimal) or 378h (hex)
    std::string Value;              // after '='
};

// How a device type's port is given.
enum class PortRule {
    Required,  // the branch reads at the plane's port: @PORT must be given
    Fixed,     // the branch has its address of its own: @PORT is refused
};

// first..last, inclusive.
using PortRange = std::pair<uint16_t, uint16_t>;

// What keeps an attached model alive; dropping it takes the model off the bus.
using ModelOwner = std::shared_ptr<void>;

struct DeviceModelEntry {
    std::vector<int16_t> Types;
    PortRule Rule = PortRule::Required;
    // What VALUE looks like, for the option's help and messages ("0..255").
    std::string ValueSyntax;
    // Checks VALUE for the given type: nothing when it is good, else why not.
    std::function<std::optional<std::string>(int16_t type, const std::string& value)> CheckValue;
    // The ports the model will claim on this PC (for a Required rule the
    // request carries the port).
    std::function<std::vector<PortRange>(platform::Pc& pc, const DeviceRequest& request)> Claims;
    // Builds the model, attaches it to the PC, returns its owner. Called
    // only after CheckValue and the claims have passed.
    std::function<ModelOwner(platform::Pc& pc, const DeviceRequest& request)> Attach;
};

// The entries of the port cards and of the display readers (each in its
// own file).
std::vector<DeviceModelEntry> PortCardDeviceModels();
std::vector<DeviceModelEntry> DisplayDeviceModels();
// The IEEE-488 card with its instrument.
std::vector<DeviceModelEntry> IeeeDeviceModels();

// Every entry --device knows.
const std::vector<DeviceModelEntry>& DeviceModelRegistry();

// The entry of a device type, or null.
const DeviceModelEntry* FindDeviceModel(const std::vector<DeviceModelEntry>& registry, int16_t type);

// Parses TYPE[@PORT]=VALUE against the registry: the syntax, the type
// (one with a model), the port rule and VALUE. Nothing and a message in
// why when it is refused.
std::optional<DeviceRequest> ParseDeviceRequest(const std::string& text, const std::vector<DeviceModelEntry>& registry,
                                          std::string& why);

// Attaches the models of the requests in order. Refused (false, message in
// why, nothing left attached) when a request fails to parse or a port it
// claims is taken already: by a UART, the video adapter (on a monochrome
// or Hercules card its printer port 3BCh-3BEh is free for a model) or a
// model before it.
bool AttachDeviceModels(platform::Pc& pc, const std::vector<std::string>& requests,
                        const std::vector<DeviceModelEntry>& registry, std::vector<ModelOwner>& owners,
                        std::string& why);

// The option's help text: the syntax and the types with their VALUE.
std::string DeviceOptionHelp(const std::vector<DeviceModelEntry>& registry);

// A VALUE that is a whole number in first..last, nothing else in the text.
std::optional<int> WholeNumber(const std::string& text, int first, int last);

}  // namespace converter
