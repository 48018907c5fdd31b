/*
 * Turns port accesses into conversions: a write or read picks an input, takes one value from it
 * and leaves the code in a latch or returns it at once. The printer-port models receive the old
 * and new latch values from their base class and mostly act on edges between them. The plug-in
 * cards share a base that claims their ports on construction and gives them back on destruction,
 * and they decode each access by its offset. Every conversion steps the input's list of values, so
 * which access converts also decides which value a reader sees.
 */
#include "platform/devices/converter_cards.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace platform {
namespace {

// Limits instead of wrapping: an input set to 300 reads as 255, not as 44.
uint8_t byteCode(int code) { return uint8_t(std::clamp(code, 0, 255)); }

// Edges come from comparing two latch values, so writing the same byte again is no edge and
// converts nothing.
bool rose(uint8_t before, uint8_t after, uint8_t bit) { return (before & bit) == 0 && (after & bit) != 0; }
bool fell(uint8_t before, uint8_t after, uint8_t bit) { return (before & bit) != 0 && (after & bit) == 0; }

}  // namespace

// ------------------------------------------------------------ port block ----

PortBlockDevice::PortBlockDevice(Machine& m, uint16_t first, uint16_t last) : m_(m), first_(first), last_(last) {
    // The counter is wider than a port number; with 16 bits a block ending at FFFFh would never
    // finish. All ports are checked before the first is registered, so a refused card leaves the
    // machine as it was.
    for (uint32_t p = first; p <= last; ++p) {
        if (m.portDevice(uint16_t(p))) {
            char text[64];
            std::snprintf(text, sizeof text, "port %03Xh is already taken by another device", unsigned(p));
            throw std::runtime_error(text);
        }
    }
    m.registerPorts(first, last, this, PortCost::Device);
}

PortBlockDevice::~PortBlockDevice() {
    // Gives up just the ports that still belong to this device; one that has since gone to another
    // device stays with it.
    for (uint32_t p = first_; p <= last_; ++p)
        if (m_.portDevice(uint16_t(p)) == this) m_.unregisterPorts(uint16_t(p), uint16_t(p));
}

// ------------------------------------------------- printer-port converters ----

StrobedPrinterPortConverter::StrobedPrinterPortConverter(Machine& m, uint16_t base, int code)
    : ParallelPortDevice(m, base), inputs_(code) {}

void StrobedPrinterPortConverter::controlWritten(uint8_t before, uint8_t after) {
    // The input number comes from the new value, so a single write may set it and raise the
    // strobe: 00h to 06h converts input 2.
    if (rose(before, after, 0x04)) result_ = byteCode(inputs_[after & 0x03].convert());
}

MultiplexedPrinterPortConverter::MultiplexedPrinterPortConverter(Machine& m, uint16_t base, int code)
    : ParallelPortDevice(m, base), inputs_(code) {}

void MultiplexedPrinterPortConverter::controlWritten(uint8_t before, uint8_t after) {
    // Comes before the conversion so that a write raising bits 0 and 2 together converts the
    // address it has just latched.
    if (rose(before, after, 0x01)) address_ = uint8_t(dataLatch() & 0x0F);
    if (rose(before, after, 0x04)) {
        const auto* at = std::find(kAddresses.begin(), kAddresses.end(), address_);
        // The position in the table gives the input: address 12 is at index 4, hence input 5. An
        // unknown address takes no value from any input.
        result_ = at == kAddresses.end() ? uint8_t(0xFF) : byteCode(inputs_[int(at - kAddresses.begin()) + 1].convert());
    }
}

LatchedAddressConverter::LatchedAddressConverter(Machine& m, uint16_t base, int code)
    : ParallelPortDevice(m, base), inputs_(code) {}

void LatchedAddressConverter::dataWritten(uint8_t before, uint8_t after) {
    if (rose(before, after, 0x04) && (controlLatch() & 0x01) == 0) address_ = uint8_t(after & 0x03);
}

void LatchedAddressConverter::dataRead() { result_ = byteCode(inputs_[address_].convert()); }

ComparatorPrinterPort::ComparatorPrinterPort(Machine& m, uint16_t base, int code)
    : ParallelPortDevice(m, base), input_(code) {}

void ComparatorPrinterPort::dataWritten(uint8_t, uint8_t after) {
    // Each write of 80h takes a new sample, which the later trial codes are compared with, so a
    // list steps once per approximation and not once per trial.
    if (after == 0x80) {
        sample_ = input_.convert();
        held_ = true;
    }
}

uint8_t ComparatorPrinterPort::status() {
    // Before the first 80h the input is looked at without using up a value. With a sample of 100,
    // code 128 gives 40h, while 64 and 100 give 80h.
    const int level = held_ ? sample_ : input_.current();
    return level >= int(dataLatch()) ? 0x80 : 0x40;
}

AutoRangePrinterPortConverter::AutoRangePrinterPortConverter(Machine& m, uint16_t base, double volts)
    : ParallelPortDevice(m, base), inputs_{ConverterInput<double>(volts), ConverterInput<double>(volts)} {}

void AutoRangePrinterPortConverter::setAll(double volts) {
    for (ConverterInput<double>& in : inputs_) in.set(volts);
}

uint8_t AutoRangePrinterPortConverter::codeOf(double volts, bool fineRange) {
    // 0.123 gives 123 in the fine range and 12 in the coarse one. The limit is applied before the
    // cast, because converting an out-of-range double to a byte is undefined.
    const double code = std::round(volts * (fineRange ? 1000.0 : 100.0));
    return uint8_t(std::clamp(code, 0.0, 255.0));
}

void AutoRangePrinterPortConverter::controlWritten(uint8_t before, uint8_t after) {
    if (!fell(before, after, 0x01)) return;
    ConverterInput<double>& in = inputs_[(after & 0x04) ? 0 : 1];
    result_ = codeOf(in.convert(), (after & 0x02) != 0);
}

// ------------------------------------------------------------- plug-in cards ----

TwelveBitConverterCard::TwelveBitConverterCard(Machine& m, uint16_t base, int code)
    : PortBlockDevice(m, base, uint16_t(base + 5)), inputs_(code) {}

// The read of P+3 has to come first: it returns FFh itself and only fills the latch. Code ABCh
// then reads as BCh at P+1 and FAh at P+2, as often as wanted.
uint8_t TwelveBitConverterCard::portIn(uint16_t port) {
    switch (port - first()) {
    case 1:
        return uint8_t(result_ & 0xFF);
    case 2:
        return uint8_t(0xF0 | (result_ >> 8));
    case 3:
        result_ = uint16_t(std::clamp(inputs_[select_].convert(), 0, 4095));
        return 0xFF;
    default:
        return 0xFF;
    }
}

void TwelveBitConverterCard::portOut(uint16_t port, uint8_t value) {
    if (port == first()) select_ = value;
}

AlternatingReadCard::AlternatingReadCard(Machine& m, uint16_t base, int code)
    : PortBlockDevice(m, base, uint16_t(base + 3)), inputs_(code) {}

uint8_t AlternatingReadCard::portIn(uint16_t port) {
    if (port != first()) return 0xFF;
    const uint8_t v = result_[size_t(nextRead_)];
    // Further reads keep alternating between the two stored codes without a new conversion.
    nextRead_ = 1 - nextRead_;
    return v;
}

void AlternatingReadCard::portOut(uint16_t port, uint8_t) {
    if (port != first() + 1) return;
    result_ = {byteCode(inputs_[1].convert()), byteCode(inputs_[2].convert())};
    // Restarts the turn, so a reader that fetched just one code last time still gets input 1
    // first.
    nextRead_ = 0;
}

std::pair<uint16_t, uint16_t> DataRegisterCard::portsOf(Layout layout, uint16_t base) {
    switch (layout) {
    case Layout::FixedPort:
        return {uint16_t(kFixedBase + 1), uint16_t(kFixedBase + 1)};
    case Layout::Started:
        return {base, uint16_t(base + 3)};
    case Layout::TwoDataPorts:
    case Layout::SelectRegister:
        break;
    }
    return {base, uint16_t(base + 8)};
}

// For the fixed layout base_ is 300h although the block starts at 301h, so offsets in portIn and
// portOut count from base_ and not from first().
DataRegisterCard::DataRegisterCard(Machine& m, Layout layout, uint16_t base, int code)
    : PortBlockDevice(m, portsOf(layout, base).first, portsOf(layout, base).second),
      layout_(layout),
      base_(layout == Layout::FixedPort ? kFixedBase : base),
      inputs_(code) {}

uint8_t DataRegisterCard::portIn(uint16_t port) {
    const int offset = port - base_;
    switch (layout_) {
    case Layout::FixedPort:
        return byteCode(inputs_[1].convert());
    case Layout::TwoDataPorts:
        if (offset == 4) return byteCode(inputs_[1].convert());
        if (offset == 8) return byteCode(inputs_[2].convert());
        return 0xFF;
    case Layout::Started:
        return offset == 0 ? started_ : uint8_t(0xFF);
    case Layout::SelectRegister:
        return offset == 8 ? byteCode(inputs_[selected_].convert()) : uint8_t(0xFF);
    }
    return 0xFF;
}

void DataRegisterCard::portOut(uint16_t port, uint8_t value) {
    const int offset = port - base_;
    if (layout_ == Layout::Started && offset == 1) started_ = byteCode(inputs_[1].convert());
    // Writing 8 selects input 1. A byte below 7 gives a negative number, which the bank accepts
    // like any other key.
    if (layout_ == Layout::SelectRegister && offset == 4) selected_ = int(value) - 7;
}

RangeSwitchCard::RangeSwitchCard(Machine& m, int code, uint8_t range)
    : PortBlockDevice(m, kBase, uint16_t(kBase + 2)), inputs_(code), range_{range, range} {}

uint8_t RangeSwitchCard::portIn(uint16_t port) {
    if (port != kBase) return 0xFF;
    switch (register_) {
    case 0x38:
        return byteCode(inputs_[1].convert());
    case 0x39:
        return range_[0];
    case 0x3A:
        return byteCode(inputs_[2].convert());
    case 0x3B:
        return range_[1];
    default:
        return 0xFF;
    }
}

void RangeSwitchCard::portOut(uint16_t port, uint8_t value) {
    // The control byte stays in force, so after one write with bit 7 set several registers can be
    // selected in a row; with the bit clear, writes to 100h are dropped.
    if (port == kBase + 2) control_ = value;
    else if (port == kBase && (control_ & 0x80)) register_ = value;
}

GainSwitchCard::GainSwitchCard(Machine& m, int code, uint8_t switches)
    : PortBlockDevice(m, kBase, uint16_t(kBase + 0x0A)), inputs_(code), switch_(switches) {}

uint8_t GainSwitchCard::portIn(uint16_t port) {
    switch (port - kBase) {
    case 0x0:
        return a_;
    case 0x2:
        return switch_;
    case 0x4:
        return c_;
    case 0x8:
        return result_[1];
    case 0xA:
        return result_[0];
    default:
        return 0xFF;
    }
}

void GainSwitchCard::portOut(uint16_t port, uint8_t value) {
    switch (port - kBase) {
    case 0x0:
        a_ = value;
        break;
    case 0x4:
        // Must run before c_ takes the new value, since the old one is needed to see the rise.
        if (rose(c_, value, 0x01)) result_ = {byteCode(inputs_[1].convert()), byteCode(inputs_[2].convert())};
        c_ = value;
        break;
    case 0x6:
        // Clearing C converts nothing, but it lowers the start bit, so the next write to C with
        // bit 0 set is a rise again.
        if (value & 0x80) a_ = c_ = 0;  // a mode word; a bit set/reset word changes nothing here
        break;
    default:
        break;
    }
}

}  // namespace platform
