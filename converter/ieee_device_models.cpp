// The IEEE-488 card --device plugs in at its own address 300h-307h, with
// its instrument showing VALUE on every channel.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/device_models.hpp"
#include "platform/devices/ieee488_card.hpp"
#include "platform/devices/pc.hpp"

namespace converter {

namespace {

constexpr double kLargest = 99999.0;  // channel 1 shows tenths in six places

// Gives nothing for empty text, a leading space, trailing characters, inf, nan or a magnitude
// above kLargest. "12.5" gives 12.5, and "1e3" gives 1000 because strtod reads exponents.
std::optional<double> busValue(const std::string& text) {
    if (text.empty() || text.front() == ' ') return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > kLargest) return std::nullopt;
    return v;
}

}  // namespace

std::vector<DeviceModelEntry> IeeeDeviceModels() {
    DeviceModelEntry e;
    e.Types = {18};
    e.Rule = PortRule::Fixed;
    e.ValueSyntax = "-99999..99999";
    // The returned text is the complaint; nullopt means the value is accepted.
    e.CheckValue = [](int16_t, const std::string& value) -> std::optional<std::string> {
        if (busValue(value)) return std::nullopt;
        return "VALUE of type 18 is the value every channel shows, -99999..99999 (12.5)";
    };
    e.Claims = [](platform::Pc&, const DeviceRequest&) {
        // Both ends belong to the range, so kBase + 7 claims eight ports.
        return std::vector<PortRange>{{platform::Ieee488Card::kBase, uint16_t(platform::Ieee488Card::kBase + 7)}};
    };
    e.Attach = [](platform::Pc& pc, const DeviceRequest& request) -> ModelOwner {
        // Parses the text again rather than keeping the number from CheckValue; text that busValue
        // refuses would attach as 0.
        return std::make_shared<platform::Ieee488Card>(pc.machine, busValue(request.Value).value_or(0.0));
    };
    return {e};
}

}  // namespace converter
