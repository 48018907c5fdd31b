// The A/D converters the measurement programs read through I/O ports: on
// a printer port (strobed, multiplexed, latched-address, successive
// approximation, automatic range) and on plug-in cards (a 12-bit card, a
// card read twice in turn, cards with data registers, a card with a range
// switch, a card with a gain switch behind an 8255). Each model decodes
// the exchange its readers make and answers with the code of the input
// that exchange selects. Answers come at the strobe, the select or the
// read: there is no conversion time.
//
// An input holds a value, or a list of values that successive conversions
// step through (the last one repeats); a test may set it at any time.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/devices/parallel_port.hpp"
#include "platform/pc/machine.hpp"

namespace platform {

// One input: a value, or values taken in turn by successive conversions.
template <class T>
class ConverterInput {
public:
    ConverterInput() = default;
    explicit ConverterInput(T value) : values_{value} {}

    void set(T value) {
        values_ = {value};
        next_ = 0;
    }
    // An empty list holds the value it had.
    void setList(std::vector<T> values) {
        if (values.empty()) return;
        values_ = std::move(values);
        next_ = 0;
    }
    // What the next conversion gives.
    T current() const { return values_[next_]; }
    // The value of one conversion; steps on, the last value repeats.
    T convert() {
        const T v = values_[next_];
        if (next_ + 1 < values_.size()) ++next_;
        ++conversions_;
        return v;
    }
    // Conversions taken so far.
    uint64_t conversions() const { return conversions_; }

private:
    std::vector<T> values_{T{}};
    std::size_t next_ = 0;
    uint64_t conversions_ = 0;
};

// Inputs by number, each starting as the bank's value for all of them.
template <class T>
class InputBank {
public:
    explicit InputBank(T all = T{}) : all_(all) {}
    // Every input to one value (the inputs set one by one are dropped).
    void setAll(T value) {
        all_ = ConverterInput<T>(value);
        inputs_.clear();
    }
    ConverterInput<T>& operator[](int n) { return inputs_.try_emplace(n, all_).first->second; }

private:
    ConverterInput<T> all_;
    std::map<int, ConverterInput<T>> inputs_;
};

// A device on a block of ports first..last (all cost device time); reads
// of a register the card does not have give FFh. Throws
// std::runtime_error when a port of the block is taken.
class PortBlockDevice : public PortDevice {
public:
    PortBlockDevice(Machine& m, uint16_t first, uint16_t last);
    ~PortBlockDevice() override;
    PortBlockDevice(const PortBlockDevice&) = delete;
    PortBlockDevice& operator=(const PortBlockDevice&) = delete;

    uint16_t first() const { return first_; }
    uint16_t last() const { return last_; }

private:
    Machine& m_;
    uint16_t first_;
    uint16_t last_;
};

// 8-bit converter on a printer port with four inputs: the input is the
// number on control bits 0-1, and a rise of control bit 2 converts it;
// the data lines then carry the code until the next conversion.
class StrobedPrinterPortConverter : public ParallelPortDevice {
public:
    StrobedPrinterPortConverter(Machine& m, uint16_t base, int code = 0);
    // Inputs 0..3, by the number on control bits 0-1.
    InputBank<int>& inputs() { return inputs_; }

protected:
    uint8_t drivenData() override { return result_; }
    void controlWritten(uint8_t before, uint8_t after) override;

private:
    InputBank<int> inputs_;
    uint8_t result_ = 0xFF;
};

// 8-bit converter behind a five-way multiplexer on a printer port: a rise
// of control bit 0 latches the address from data bits 0-3 (inputs 1..5 at
// addresses 4, 5, 6, 7, 12), a rise of control bit 2 converts the
// addressed input. An address with no input converts to FFh.
class MultiplexedPrinterPortConverter : public ParallelPortDevice {
public:
    static constexpr std::array<uint8_t, 5> kAddresses{4, 5, 6, 7, 12};
    MultiplexedPrinterPortConverter(Machine& m, uint16_t base, int code = 0);
    // Inputs 1..5.
    InputBank<int>& inputs() { return inputs_; }
    uint8_t address() const { return address_; }

protected:
    uint8_t drivenData() override { return result_; }
    void controlWritten(uint8_t before, uint8_t after) override;

private:
    InputBank<int> inputs_;
    uint8_t address_ = 0;
    uint8_t result_ = 0xFF;
};

// 8-bit converter that converts all the time: each read of the data lines
// is a conversion of the input whose address (data bits 0-1) was latched
// by the last rise of data bit 2 while control bit 0 was low.
class LatchedAddressConverter : public ParallelPortDevice {
public:
    LatchedAddressConverter(Machine& m, uint16_t base, int code = 0);
    // Inputs 0..3, by address.
    InputBank<int>& inputs() { return inputs_; }
    uint8_t address() const { return address_; }

protected:
    uint8_t drivenData() override { return result_; }
    void dataWritten(uint8_t before, uint8_t after) override;
    void dataRead() override;

private:
    InputBank<int> inputs_;
    uint8_t address_ = 0;
    uint8_t result_ = 0xFF;
};

// A D/A converter on the data lines and a comparator on the status lines,
// for a converter whose successive approximation the PC runs: status bit
// 7 is 1 and bit 6 is 0 while the input is at or above the D/A code, else
// bit 7 is 0 and bit 6 is 1; the other status bits read 0. The input is
// held for one approximation, which starts with the mid-scale code 80h.
class ComparatorPrinterPort : public ParallelPortDevice {
public:
    ComparatorPrinterPort(Machine& m, uint16_t base, int code = 0);
    ConverterInput<int>& input() { return input_; }

protected:
    uint8_t status() override;
    void dataWritten(uint8_t before, uint8_t after) override;

private:
    ConverterInput<int> input_;
    bool held_ = false;
    int sample_ = 0;
};

// Two-input converter with two ranges on a printer port: a fall of
// control bit 0 converts input 1 when bit 2 is set, else input 2; the
// code is the input (a voltage) times 1000 with control bit 1 set, times
// 100 with it clear, rounded, within 0..255.
class AutoRangePrinterPortConverter : public ParallelPortDevice {
public:
    AutoRangePrinterPortConverter(Machine& m, uint16_t base, double volts = 0.0);
    // Inputs 1 and 2.
    ConverterInput<double>& input(int n) { return inputs_[n == 1 ? 0 : 1]; }
    void setAll(double volts);
    static uint8_t codeOf(double volts, bool fineRange);

protected:
    uint8_t drivenData() override { return result_; }
    void controlWritten(uint8_t before, uint8_t after) override;

private:
    std::array<ConverterInput<double>, 2> inputs_;
    uint8_t result_ = 0xFF;
};

// 12-bit card with six registers P..P+5: a write to P selects the input
// (the byte written), a read of P+3 converts it, P+1 gives the low byte
// and P+2 the high nibble with the upper four bits read as 1.
class TwelveBitConverterCard : public PortBlockDevice {
public:
    TwelveBitConverterCard(Machine& m, uint16_t base, int code = 0);
    // Inputs 0..255, by the byte written to P.
    InputBank<int>& inputs() { return inputs_; }

    uint8_t portIn(uint16_t port) override;
    void portOut(uint16_t port, uint8_t value) override;

private:
    InputBank<int> inputs_;
    uint8_t select_ = 0;
    uint16_t result_ = 0x0FFF;
};

// Two-input card on P..P+3: a write to P+1 converts both inputs, and the
// reads of P after it give input 1 and input 2 in turn.
class AlternatingReadCard : public PortBlockDevice {
public:
    AlternatingReadCard(Machine& m, uint16_t base, int code = 0);
    // Inputs 1 and 2.
    InputBank<int>& inputs() { return inputs_; }

    uint8_t portIn(uint16_t port) override;
    void portOut(uint16_t port, uint8_t value) override;

private:
    InputBank<int> inputs_;
    std::array<uint8_t, 2> result_{0xFF, 0xFF};
    int nextRead_ = 0;
};

// A card whose converted codes are read from data registers, in one of
// its layouts. Every read of a data register is a conversion, except on
// the started card, which converts at the write to P+1.
class DataRegisterCard : public PortBlockDevice {
public:
    enum class Layout : uint8_t {
        FixedPort,       // base 300h: reads of 301h give input 1
        TwoDataPorts,    // P..P+8: P+4 gives input 1, P+8 input 2
        Started,         // P..P+3: a write to P+1 converts input 1, reads of P give it
        SelectRegister,  // P..P+8: writing n + 7 to P+4 selects input n, reads of P+8 give it
    };
    static constexpr uint16_t kFixedBase = 0x300;
    DataRegisterCard(Machine& m, Layout layout, uint16_t base, int code = 0);
    // Inputs by number (1, 2, ...; the select register's input n).
    InputBank<int>& inputs() { return inputs_; }
    Layout layout() const { return layout_; }
    // The ports a card of the layout claims at the base.
    static std::pair<uint16_t, uint16_t> portsOf(Layout layout, uint16_t base);

    uint8_t portIn(uint16_t port) override;
    void portOut(uint16_t port, uint8_t value) override;

private:
    Layout layout_;
    uint16_t base_;
    InputBank<int> inputs_;
    int selected_ = 0;
    uint8_t started_ = 0xFF;
};

// Two-input card at 100h..102h with a range switch: a write to 100h that
// follows a write to 102h with bit 7 set selects a register, and reads of
// 100h give it: 38h/3Ah the code of input 1/2 (a conversion), 39h/3Bh the
// range byte of input 1/2 (low five bits the range, bit 5 set unipolar).
// Other registers read FFh.
class RangeSwitchCard : public PortBlockDevice {
public:
    static constexpr uint16_t kBase = 0x100;
    static constexpr uint8_t kDefaultRange = 0x3D;  // 1.0, unipolar
    explicit RangeSwitchCard(Machine& m, int code = 0, uint8_t range = kDefaultRange);
    // Inputs 1 and 2.
    InputBank<int>& inputs() { return inputs_; }
    void setRange(int n, uint8_t range) { range_[n == 2 ? 1 : 0] = range; }
    void setAllRanges(uint8_t range) { range_ = {range, range}; }
    uint8_t selected() const { return register_; }

    uint8_t portIn(uint16_t port) override;
    void portOut(uint16_t port, uint8_t value) override;

private:
    InputBank<int> inputs_;
    std::array<uint8_t, 2> range_;
    uint8_t control_ = 0;
    uint8_t register_ = 0;
};

// Two-input card with a gain switch, its parallel interface (an 8255) at
// 2A0h (port A, gain lines), 2A2h (port B, the switch byte), 2A4h (port
// C, start on bit 0, polarity bits) and 2A6h (the mode word, which clears
// the latches of A and C); A and C read back their latches. A rise of
// bit 0 of port C converts both inputs; 2AAh gives input 1, 2A8h input 2.
class GainSwitchCard : public PortBlockDevice {
public:
    static constexpr uint16_t kBase = 0x2A0;
    static constexpr uint8_t kDefaultSwitch = 0x05;  // gain 1 on both inputs
    explicit GainSwitchCard(Machine& m, int code = 0, uint8_t switches = kDefaultSwitch);
    // Inputs 1 and 2.
    InputBank<int>& inputs() { return inputs_; }
    void setSwitch(uint8_t switches) { switch_ = switches; }
    uint8_t portA() const { return a_; }
    uint8_t portC() const { return c_; }

    uint8_t portIn(uint16_t port) override;
    void portOut(uint16_t port, uint8_t value) override;

private:
    InputBank<int> inputs_;
    uint8_t switch_;
    uint8_t a_ = 0;
    uint8_t c_ = 0;
    std::array<uint8_t, 2> result_{0xFF, 0xFF};
};

}  // namespace platform
