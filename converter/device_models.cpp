/*
 * Turns --device texts into device models attached to the virtual PC. The registry joins the
 * entries of three model groups; parsing checks a text against it, and attaching then claims the
 * ports and builds the model through the entry's own functions. Requests are handled in order,
 * each seeing the ports taken by those before it. The first refusal stops the work with a message,
 * and the caller receives the owners only when every request has succeeded.
 */
#include "converter/device_models.hpp"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <set>
#include <sstream>

#include "platform/devices/pc.hpp"
#include "platform/devices/uart.hpp"
#include "platform/devices/video.hpp"

namespace converter {

namespace {

// Empty text counts as a failure, so the number conversions that follow this test never get an
// empty string.
bool allOf(const std::string& s, int (*pred)(int)) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [pred](char c) { return pred(static_cast<unsigned char>(c)) != 0; });
}

// 888 or 378h; nothing when it is neither or outside 1..FFFFh.
std::optional<uint16_t> parsePort(const std::string& text) {
    // Both "888" and "378h" give 888. A lone "h" goes to the decimal branch and fails its digit
    // test. The limits of 4 hex and 5 decimal digits keep the conversion from overflowing, and a
    // number such as 99999 is caught by the range test at the end.
    unsigned long v = 0;
    if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
        const std::string digits = text.substr(0, text.size() - 1);
        if (!allOf(digits, std::isxdigit) || digits.size() > 4) return std::nullopt;
        v = std::stoul(digits, nullptr, 16);
    } else {
        if (!allOf(text, std::isdigit) || text.size() > 5) return std::nullopt;
        v = std::stoul(text);
    }
    if (v == 0 || v > 0xFFFF) return std::nullopt;
    return uint16_t(v);
}

// 888 becomes "0378h".
std::string hex4(unsigned v) {
    std::ostringstream out;
    out << std::uppercase << std::hex;
    out.width(4);
    out.fill('0');
    out << v << 'h';
    return out.str();
}

// The card's own printer port on a monochrome or Hercules adapter.
bool monochromePrinterPort(platform::Pc& pc, uint16_t port) {
    const platform::AdapterKind k = pc.video.kind();
    return (k == platform::AdapterKind::Mda || k == platform::AdapterKind::Hercules) && port >= 0x3BC &&
           port <= 0x3BE;
}

// Who holds the port already; empty when it is free for a model.
std::string holderOf(platform::Pc& pc, uint16_t port, const std::set<uint16_t>& byModels) {
    // The order of the tests matters: a port claimed by an earlier model also has a device on it,
    // and without the early test on byModels it would be reported as one of the PC's own chips.
    platform::PortDevice* dev = pc.machine.portDevice(port);
    if (dev == nullptr) return {};
    if (byModels.count(port) != 0) return "another --device";
    if (dev == &pc.video) return monochromePrinterPort(pc, port) ? std::string{} : "the video adapter";
    for (int n = 1; n <= 4; ++n)
        if (pc.hasCom(n) && dev == &pc.com(n)) return "the UART of COM" + std::to_string(n);
    return "the PC's own chips";
}

}  // namespace

// Built on the first call and then unchanged, so pointers from FindDeviceModel into this list stay
// valid for the rest of the run.
const std::vector<DeviceModelEntry>& DeviceModelRegistry() {
    static const std::vector<DeviceModelEntry> registry = [] {
        std::vector<DeviceModelEntry> all = PortCardDeviceModels();
        std::vector<DeviceModelEntry> displays = DisplayDeviceModels();
        all.insert(all.end(), displays.begin(), displays.end());
        for (DeviceModelEntry& e : IeeeDeviceModels()) all.push_back(std::move(e));
        return all;
    }();
    return registry;
}

// If two entries named the same type, the earlier one would be found; in the joined registry port
// cards come first, then displays, then IEEE.
const DeviceModelEntry* FindDeviceModel(const std::vector<DeviceModelEntry>& registry, int16_t type) {
    for (const DeviceModelEntry& e : registry)
        if (std::find(e.Types.begin(), e.Types.end(), type) != e.Types.end()) return &e;
    return nullptr;
}

std::optional<DeviceRequest> ParseDeviceRequest(const std::string& text, const std::vector<DeviceModelEntry>& registry,
                                          std::string& why) {
    DeviceRequest request;
    request.Text = text;
    // The text is split at the first '=', so the value may itself contain '=' or '@'. "5@378h=12"
    // splits into type 5, port text "378h" and value "12".
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) {
        why = "expected TYPE[@PORT]=VALUE";
        return std::nullopt;
    }
    std::string head = text.substr(0, eq);
    request.Value = text.substr(eq + 1);
    std::string portText;
    const std::size_t at = head.find('@');
    const bool portGiven = at != std::string::npos;
    // Whether an '@' was there is kept apart from the text after it, so "5@=12" is refused for a
    // bad port and not taken as having none.
    if (portGiven) {
        portText = head.substr(at + 1);
        head.resize(at);
    }
    // At most three digits, so the type is 999 or less and fits int16_t.
    if (!allOf(head, std::isdigit) || head.size() > 3) {
        why = "expected TYPE[@PORT]=VALUE with a device type number";
        return std::nullopt;
    }
    request.Type = int16_t(std::stoi(head));
    const DeviceModelEntry* entry = FindDeviceModel(registry, request.Type);
    if (entry == nullptr) {
        why = "device type " + head + " has no device model on a port";
        return std::nullopt;
    }
    if (portGiven) {
        request.Port = parsePort(portText);
        if (!request.Port) {
            why = "bad port \"" + portText + "\" (decimal as 888, or hex as 378h)";
            return std::nullopt;
        }
    }
    if (entry->Rule == PortRule::Required && !portGiven) {
        why = "device type " + head + " needs its port: " + head + "@PORT=VALUE";
        return std::nullopt;
    }
    if (entry->Rule == PortRule::Fixed && portGiven) {
        why = "device type " + head + " has a fixed address; give no @PORT";
        return std::nullopt;
    }
    // An entry without a CheckValue function accepts any value here.
    if (entry->CheckValue) {
        if (auto bad = entry->CheckValue(request.Type, request.Value)) {
            why = "bad value \"" + request.Value + "\": " + *bad;
            return std::nullopt;
        }
    }
    return request;
}

bool AttachDeviceModels(platform::Pc& pc, const std::vector<std::string>& requests,
                        const std::vector<DeviceModelEntry>& registry, std::vector<ModelOwner>& owners,
                        std::string& why) {
    // The owners are gathered here first. On an early return this list is destroyed and with it
    // the owners of the models attached so far, while the caller's list stays untouched.
    std::vector<ModelOwner> attached;
    std::set<uint16_t> byModels;
    for (const std::string& text : requests) {
        std::string reason;
        const std::optional<DeviceRequest> request = ParseDeviceRequest(text, registry, reason);
        if (!request) {
            why = "--device " + text + ": " + reason;
            return false;
        }
        const DeviceModelEntry& entry = *FindDeviceModel(registry, request->Type);
        const std::vector<PortRange> claims = entry.Claims ? entry.Claims(pc, *request) : std::vector<PortRange>{};
        // All ports of the request are tested before one is released or a model is built. The
        // counter is unsigned and not uint16_t because a range ending at FFFFh would otherwise
        // wrap to 0 and never end.
        for (const auto& [first, last] : claims)
            for (unsigned p = first; p <= last; ++p) {
                const std::string holder = holderOf(pc, uint16_t(p), byModels);
                if (!holder.empty()) {
                    why = "--device " + text + ": port " + hex4(p) + " is taken by " + holder;
                    return false;
                }
            }
        // The monochrome card's printer port gives way to the model.
        for (const auto& [first, last] : claims)
            for (unsigned p = first; p <= last; ++p)
                if (pc.machine.portDevice(uint16_t(p)) == &pc.video) pc.machine.unregisterPorts(uint16_t(p), uint16_t(p));
        try {
            attached.push_back(entry.Attach(pc, *request));
        } catch (const std::exception& e) {
            why = "--device " + text + ": " + e.what();
            return false;
        }
        // Entered only once the model is attached, so that a request is tested against the models
        // before it and not against its own claims.
        for (const auto& [first, last] : claims)
            for (unsigned p = first; p <= last; ++p) byModels.insert(uint16_t(p));
    }
    owners.insert(owners.end(), attached.begin(), attached.end());
    return true;
}

// The whole text must be used up: "12a", " 5" and "+5" are refused, as is a number too large for
// int. "-3" passes if the range allows it.
std::optional<int> WholeNumber(const std::string& text, int first, int last) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || v < first || v > last) return std::nullopt;
    return v;
}

// An entry for types 5 and 6 with a required port and the syntax "0..255" appears as
// "5,6@PORT=0..255;". The semicolon after the last entry is dropped at the end.
std::string DeviceOptionHelp(const std::vector<DeviceModelEntry>& registry) {
    std::ostringstream out;
    out << "a measuring device on the PC: TYPE[@PORT]=VALUE (repeatable); PORT decimal (888) or hex (378h),"
           " given where the device sits on the plane's port, not for a fixed address. Types:";
    for (const DeviceModelEntry& e : registry) {
        out << ' ';
        for (std::size_t i = 0; i < e.Types.size(); ++i) out << (i ? "," : "") << e.Types[i];
        out << (e.Rule == PortRule::Required ? "@PORT" : "") << '=' << e.ValueSyntax << ';';
    }
    std::string s = out.str();
    if (!s.empty() && s.back() == ';') s.pop_back();
    return s;
}

}  // namespace converter
