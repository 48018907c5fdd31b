// The converters --device plugs in on I/O ports: the printer-port
// converters and the plug-in cards, with the code every input shows.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "converter/device_models.hpp"
#include "platform/devices/converter_cards.hpp"
#include "platform/devices/pc.hpp"

namespace converter {

namespace {

using platform::DataRegisterCard;

// A voltage of 0 and above (1.5, 0.2, 3).
std::optional<double> Voltage(const std::string& text) {
    // strtod would skip a leading space, so it is refused here.
    if (text.empty() || text.front() == ' ') return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The end pointer must reach the end of the text, which turns down "1.5V"; inf and nan parse
    // in full and need the isfinite test.
    if (end != text.c_str() + text.size() || !std::isfinite(v) || v < 0.0) return std::nullopt;
    return v;
}

// Builds the check for a code 0..top. The lambda holds its own copy of top, since it is stored in
// the entry and runs after this function has returned.
auto CodeCheck(int top) {
    return [top](int16_t type, const std::string& value) -> std::optional<std::string> {
        if (WholeNumber(value, 0, top)) return std::nullopt;
        return "VALUE of type " + std::to_string(type) + " is a code 0.." + std::to_string(top);
    };
}

std::optional<std::string> VoltageCheck(int16_t type, const std::string& value) {
    if (Voltage(value)) return std::nullopt;
    return "VALUE of type " + std::to_string(type) + " is the measured voltage, 0 or above (1.5)";
}

// Parses with the widest range of the table, so the limit of 255 rests on the entry's CheckValue:
// 300 would pass through here unchanged. Text that is no such number gives 0.
int CodeOf(const DeviceRequest& request) { return WholeNumber(request.Value, 0, 4095).value_or(0); }

// The block of size ports at the request's port.
std::vector<PortRange> BlockAtPort(const DeviceRequest& request, unsigned size) {
    // The sum is formed in unsigned, so a block past the top is seen instead of wrapping: size 3
    // at 378h gives 378h..37Ah, but at FFFEh last is 10000h and the result is empty. A missing
    // port counts as 0 and is empty too.
    const unsigned first = request.Port.value_or(0);
    const unsigned last = first + size - 1;
    if (first == 0 || last > 0xFFFF) return {};
    return {PortRange{uint16_t(first), uint16_t(last)}};
}

// The first port of the block, or an exception where BlockAtPort finds none, so no model is built
// on a wrapped or zero base.
uint16_t BaseOf(const DeviceRequest& request, unsigned size) {
    const std::vector<PortRange> block = BlockAtPort(request, size);
    if (block.empty()) throw std::runtime_error("the device's ports would run past FFFFh");
    return block.front().first;
}

// An entry for a model on the plane's port with a block of size ports.
template <class Model>
DeviceModelEntry AtPlanePort(std::vector<int16_t> types, unsigned size) {
    // Model must be constructible from machine, base and code. Claims and Attach capture the same
    // size, so the block claimed is the one whose base the model gets. The value limits set here
    // are defaults that a caller may replace.
    DeviceModelEntry e;
    e.Types = std::move(types);
    e.Rule = PortRule::Required;
    e.ValueSyntax = "0..255";
    e.CheckValue = CodeCheck(255);
    e.Claims = [size](platform::Pc&, const DeviceRequest& request) { return BlockAtPort(request, size); };
    e.Attach = [size](platform::Pc& pc, const DeviceRequest& request) -> ModelOwner {
        return std::make_shared<Model>(pc.machine, BaseOf(request, size), CodeOf(request));
    };
    return e;
}

// An entry for a card at its own address, base..base + span.
template <class Model>
DeviceModelEntry AtFixedPorts(std::vector<int16_t> types, uint16_t base, uint16_t span) {
    // span is the offset of the last port, not a count: 2 claims three ports. Model's constructor
    // gets no base, so the base passed here has to be the address the model itself uses.
    DeviceModelEntry e;
    e.Types = std::move(types);
    e.Rule = PortRule::Fixed;
    e.ValueSyntax = "0..255";
    e.CheckValue = CodeCheck(255);
    e.Claims = [base, span](platform::Pc&, const DeviceRequest&) -> std::vector<PortRange> {
        return {PortRange{base, uint16_t(base + span)}};
    };
    e.Attach = [](platform::Pc& pc, const DeviceRequest& request) -> ModelOwner {
        return std::make_shared<Model>(pc.machine, CodeOf(request));
    };
    return e;
}

// One model class serves four layouts, and the layout decides whether the user names a port. The
// FixedPort layout sits at kFixedBase, and a port in the request is not looked at.
DeviceModelEntry DataRegisterEntry(std::vector<int16_t> types, DataRegisterCard::Layout layout) {
    DeviceModelEntry e;
    e.Types = std::move(types);
    const bool fixed = layout == DataRegisterCard::Layout::FixedPort;
    e.Rule = fixed ? PortRule::Fixed : PortRule::Required;
    e.ValueSyntax = "0..255";
    e.CheckValue = CodeCheck(255);
    e.Claims = [layout, fixed](platform::Pc&, const DeviceRequest& request) -> std::vector<PortRange> {
        if (fixed) return {DataRegisterCard::portsOf(layout, DataRegisterCard::kFixedBase)};
        // Asking for the ports at base 0 yields the layout's extent, and last - first + 1 turns
        // the inclusive ends into a size.
        const auto [first, last] = DataRegisterCard::portsOf(layout, 0);
        return BlockAtPort(request, unsigned(last - first) + 1);
    };
    e.Attach = [layout, fixed](platform::Pc& pc, const DeviceRequest& request) -> ModelOwner {
        // The size is worked out as in Claims; the two must agree, or the base would be tested
        // against a different block than the one claimed.
        const auto [first, last] = DataRegisterCard::portsOf(layout, 0);
        const uint16_t base = fixed ? DataRegisterCard::kFixedBase : BaseOf(request, unsigned(last - first) + 1);
        return std::make_shared<DataRegisterCard>(pc.machine, layout, base, CodeOf(request));
    };
    return e;
}

}  // namespace

// The types entered here are those ReadPortCard dispatches on. Types that share an entry share a
// model, though their reading routines may differ, as with 12 beside 3 and 4.
std::vector<DeviceModelEntry> PortCardDeviceModels() {
    std::vector<DeviceModelEntry> all;
    // Three ports cover a printer port's data, status and control registers at +0, +1 and +2.
    all.push_back(AtPlanePort<platform::StrobedPrinterPortConverter>({3, 4, 12, 21, 29, 35, 38}, 3));
    all.push_back(AtPlanePort<platform::MultiplexedPrinterPortConverter>({47}, 3));
    all.push_back(AtPlanePort<platform::LatchedAddressConverter>({61}, 3));
    all.push_back(AtPlanePort<platform::ComparatorPrinterPort>({15, 37}, 3));
    // Four ports, because the reading routine also writes a control register at +3.
    all.push_back(AtPlanePort<platform::AlternatingReadCard>({17, 56}, 4));

    // The reading routine builds its code as (high % 16) * 256 + low, at most 15 * 256 + 255 =
    // 4095, so the syntax and the check of the 8-bit default are both replaced before the entry is
    // moved into the list.
    DeviceModelEntry twelveBit = AtPlanePort<platform::TwelveBitConverterCard>({1}, 6);
    twelveBit.ValueSyntax = "0..4095";
    twelveBit.CheckValue = CodeCheck(4095);
    all.push_back(std::move(twelveBit));

    // Filled in by hand because this model takes a voltage instead of a code. The reader divides a
    // fine code by 1000 and a coarse one by 100, so a code alone would not tell the input: 150
    // means 0.15 or 1.5 depending on the range.
    DeviceModelEntry autoRange;
    autoRange.Types = {39};
    autoRange.Rule = PortRule::Required;
    autoRange.ValueSyntax = "VOLTS";
    autoRange.CheckValue = VoltageCheck;
    autoRange.Claims = [](platform::Pc&, const DeviceRequest& request) { return BlockAtPort(request, 3); };
    autoRange.Attach = [](platform::Pc& pc, const DeviceRequest& request) -> ModelOwner {
        return std::make_shared<platform::AutoRangePrinterPortConverter>(pc.machine, BaseOf(request, 3),
                                                                         Voltage(request.Value).value_or(0.0));
    };
    all.push_back(std::move(autoRange));

    all.push_back(DataRegisterEntry({23}, DataRegisterCard::Layout::FixedPort));
    all.push_back(DataRegisterEntry({40}, DataRegisterCard::Layout::TwoDataPorts));
    all.push_back(DataRegisterEntry({76}, DataRegisterCard::Layout::Started));
    all.push_back(DataRegisterEntry({81}, DataRegisterCard::Layout::SelectRegister));

    all.push_back(AtFixedPorts<platform::RangeSwitchCard>({31, 32}, platform::RangeSwitchCard::kBase, 2));
    // The reading routine works from +20h to +2Ah of its base, eleven ports, which is what a span
    // of 0Ah covers.
    all.push_back(AtFixedPorts<platform::GainSwitchCard>({41}, platform::GainSwitchCard::kBase, 0x0A));
    return all;
}

}  // namespace converter
