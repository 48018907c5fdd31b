// A serial A/D chip wired to the modem lines of a UART: DTR is its clock,
// RTS its data in, CTS its data out, inverted (CTS high is a 0 bit). At
// each rising DTR edge it takes RTS as the next bit of a twelve-bit
// control word and puts the next bit of its result on CTS, most
// significant first. Like real chips of the kind it is pipelined: the
// result shifted out during one word is the conversion of the channel the
// previous word chose (channel 1 after power-on), taken at the word's
// first clock edge. Result bits: 10 (then 0, 0) or 12.
//
// The control word, in the order it is clocked in: bit 1 start, bit 2,
// bit 4 and bit 3 the channel less one (weights 1, 2, 4), then the mode.
//
// A channel left alone drifts slowly about its start code, by a seeded
// walk of at most one code a conversion and at most 1/256 of full scale
// in all, so two runs see the same codes; a code or list a test sets
// stays as set.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "platform/devices/converter_cards.hpp"
#include "platform/devices/uart.hpp"

namespace platform {

// One input of the chip: drifting until a code or a list is set.
class ChipInput {
public:
    explicit ChipInput(int code, bool fixed = false) : input_(code), fixed_(fixed) {}
    void set(int code) {
        input_.set(code);
        fixed_ = true;
    }
    // An empty list holds what it had.
    void setList(std::vector<int> codes) {
        if (codes.empty()) return;
        input_.setList(std::move(codes));
        fixed_ = true;
    }
    bool fixed() const { return fixed_; }

private:
    friend class ModemLineAdc;
    ConverterInput<int> input_;
    bool fixed_;
    int drift_ = 0;  // codes off the start
};

// The chip's inputs by channel, each starting at the bank's code.
class ChipInputs {
public:
    explicit ChipInputs(int code) : all_(code) {}
    // Every input to one code, fixed (the inputs set one by one are dropped).
    void setAll(int code) {
        all_ = code;
        allFixed_ = true;
        inputs_.clear();
    }
    ChipInput& operator[](int n) { return inputs_.try_emplace(n, all_, allFixed_).first->second; }

private:
    int all_;
    bool allFixed_ = false;
    std::map<int, ChipInput> inputs_;
};

class ModemLineAdc : public SerialDevice {
public:
    // resultBits: 10 or 12; every channel starts at code.
    explicit ModemLineAdc(int resultBits, int code = 0, uint32_t seed = 62);

    // Channels 1..8: a code, or a list successive conversions step through.
    ChipInputs& inputs() { return inputs_; }
    int topCode() const { return (1 << resultBits_) - 1; }
    // The channel the last complete control word chose.
    int chosenChannel() const { return chosen_; }
    // Control words taken so far.
    uint64_t wordsTaken() const { return words_; }

    void connected(Uart& u) override;
    void disconnected() override;
    void modemControlChanged(bool dtr, bool rts) override;

private:
    int resultBits_;
    ChipInputs inputs_;
    std::mt19937 random_;
    Uart* uart_ = nullptr;
    bool dtr_ = false;
    int edge_ = 0;          // edges of the present word so far
    uint16_t control_ = 0;  // the bits taken, first in bit 0
    uint16_t result_ = 0;   // twelve bits, the first out in bit 11
    int chosen_ = 1;
    uint64_t words_ = 0;

    void convert(int channel);
    void putBit(bool one);
};

}  // namespace platform
