// The display instruments --device plugs in: the two BCD displays and the
// three-digit multiplexed displays, with the VALUE each shows.
#include <charconv>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "converter/device_models.hpp"
#include "platform/devices/display_devices.hpp"
#include "platform/devices/pc.hpp"

namespace converter {

namespace {

using platform::FourAndHalfDigitDisplay;
using platform::SignedFiveDigitDisplay;
using platform::ThreeDigitMultiplexedDisplay;

// The last printer port in the BIOS table (LPT3 down to LPT1), where the
// automatic reader looks; 0 when there is none.
uint16_t LastPrinterPort(platform::Pc& pc) {
    // Must search in the same order as ReadMultiplexedDisplayAuto, or the display would sit on a
    // port the reader does not look at. With 3BCh, 378h and 0 in the table, both settle on 378h.
    for (uint32_t offset : {0x40Cu, 0x40Au, 0x408u})
        if (const uint16_t port = pc.machine.raw16(offset)) return port;
    return 0;
}

std::vector<PortRange> PrinterPortClaim(uint16_t base) {
    // Without a port there is nothing to claim. Otherwise the claim runs over the three printer
    // registers, such as 378h to 37Ah.
    if (base == 0) return {};
    return {PortRange{base, uint16_t(base + 2)}};
}

// -99..999, over, under or off.
std::optional<std::string> CheckThreeDigitValue(int16_t type, const std::string& value) {
    // An empty result means the value is accepted; a text is the error message. WholeNumber is
    // tested for having a result, not for the number itself.
    if (value == "over" || value == "under" || value == "off" || WholeNumber(value, -99, 999)) return std::nullopt;
    return "VALUE of type " + std::to_string(type) + " is -99..999, over, under or off";
}

void ShowThreeDigitValue(ThreeDigitMultiplexedDisplay& d, const std::string& value) {
    if (value == "over") {
        d.showFrames({ThreeDigitMultiplexedDisplay::Overflow()});
    } else if (value == "under") {
        d.showFrames({ThreeDigitMultiplexedDisplay::Underflow()});
    } else if (value == "off") {
        d.switchOff();
    } else {
        // Dereferenced without a test: the value must have passed CheckThreeDigitValue, which uses
        // the same range.
        d.show(*WholeNumber(value, -99, 999));
    }
}

// The three-digit display on the plane's printer port (the named-port
// reader's select codes) or on the last printer port (the automatic one's).
DeviceModelEntry ThreeDigitDisplayEntry(bool onPlanePort) {
    DeviceModelEntry e;
    e.Types = onPlanePort ? std::vector<int16_t>{5, 6, 30} : std::vector<int16_t>{19};
    e.Rule = onPlanePort ? PortRule::Required : PortRule::Fixed;
    e.ValueSyntax = onPlanePort ? "-99..999, over, under, off" : "-99..999, over, under, off (on the last printer port)";
    e.CheckValue = CheckThreeDigitValue;
    // Claims and Attach both find the port through this one function, so the range claimed is the
    // one the display is built on. It captures by value because both outlive this call.
    auto portOf = [onPlanePort](platform::Pc& pc, const DeviceRequest& request) {
        return onPlanePort ? request.Port.value_or(0) : LastPrinterPort(pc);
    };
    e.Claims = [portOf](platform::Pc& pc, const DeviceRequest& request) { return PrinterPortClaim(portOf(pc, request)); };
    e.Attach = [portOf, onPlanePort](platform::Pc& pc, const DeviceRequest& request) -> ModelOwner {
        using Codes = ThreeDigitMultiplexedDisplay::SelectCodes;
        // The codes must fit the reader's mask: the named-port reader tells the digits apart by
        // two select bits (30h), the automatic one by three (70h).
        auto d = std::make_shared<ThreeDigitMultiplexedDisplay>(pc.machine, portOf(pc, request),
                                                                onPlanePort ? Codes::TwoLine : Codes::ThreeLine);
        ShowThreeDigitValue(*d, request.Value);
        return d;
    };
    return e;
}

// A BCD display showing first..last or off; make builds it on the PC.
template <class Display>
DeviceModelEntry BcdDisplayEntry(int16_t type, PortRule rule, int first, int last, const std::string& syntax,
                                 std::function<std::shared_ptr<Display>(platform::Pc&, const DeviceRequest&)> make,
                                 std::function<std::vector<PortRange>(platform::Pc&, const DeviceRequest&)> claims) {
    DeviceModelEntry e;
    e.Types = {type};
    e.Rule = rule;
    e.ValueSyntax = syntax;
    // The bounds are captured by value, since the entry outlives this call. Attach below uses the
    // same pair, which is why it can dereference WholeNumber untested.
    e.CheckValue = [first, last](int16_t t, const std::string& value) -> std::optional<std::string> {
        if (value == "off" || WholeNumber(value, first, last)) return std::nullopt;
        return "VALUE of type " + std::to_string(t) + " is " + std::to_string(first) + ".." + std::to_string(last) +
               " or off";
    };
    e.Claims = std::move(claims);
    // The display is set to its value before it is handed over, and the returned owner keeps it
    // alive.
    e.Attach = [make, first, last](platform::Pc& pc, const DeviceRequest& request) -> ModelOwner {
        std::shared_ptr<Display> d = make(pc, request);
        if (request.Value == "off") {
            d->switchOff();
        } else {
            d->show(*WholeNumber(request.Value, first, last));
        }
        return d;
    };
    return e;
}

// The top digit of 0..19999 is 0 or 1, within the limit of 2 above which
// ReadFourAndHalfDigitDisplay reports "ERROR".
DeviceModelEntry FourAndHalfDigitDisplayEntry() {
    return BcdDisplayEntry<FourAndHalfDigitDisplay>(
        7, PortRule::Required, 0, 19999, "0..19999, off",
        [](platform::Pc& pc, const DeviceRequest& request) {
            return std::make_shared<FourAndHalfDigitDisplay>(pc.machine, request.Port.value_or(0));
        },
        [](platform::Pc&, const DeviceRequest& request) { return PrinterPortClaim(request.Port.value_or(0)); });
}

// The address is fixed, so the request's port is ignored. The claim covers 300h to 303h: the
// reader takes digits from the first two and writes its set-up byte to the last.
DeviceModelEntry SignedFiveDigitDisplayEntry() {
    return BcdDisplayEntry<SignedFiveDigitDisplay>(
        8, PortRule::Fixed, -99999, 99999, "-99999..99999, off (at 300h)",
        [](platform::Pc& pc, const DeviceRequest&) { return std::make_shared<SignedFiveDigitDisplay>(pc.machine); },
        [](platform::Pc&, const DeviceRequest&) {
            return std::vector<PortRange>{{SignedFiveDigitDisplay::kBase, uint16_t(SignedFiveDigitDisplay::kBase + 3)}};
        });
}

}  // namespace

// The entries' type lists do not overlap (5, 6, 30; 19; 7; 8), so a type number leads to one
// entry. A new entry should keep to that.
std::vector<DeviceModelEntry> DisplayDeviceModels() {
    return {ThreeDigitDisplayEntry(true), ThreeDigitDisplayEntry(false), FourAndHalfDigitDisplayEntry(),
            SignedFiveDigitDisplayEntry()};
}

}  // namespace converter
