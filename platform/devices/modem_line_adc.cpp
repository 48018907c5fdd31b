#include "platform/devices/modem_line_adc.hpp"

#include <algorithm>

namespace platform {

ModemLineAdc::ModemLineAdc(int resultBits, int code, uint32_t seed)
    : resultBits_(resultBits == 12 ? 12 : 10), inputs_(code), random_(seed) {}

void ModemLineAdc::connected(Uart& u) {
    uart_ = &u;
    dtr_ = u.dtr();
    edge_ = 0;
    control_ = 0;
    chosen_ = 1;
    putBit(false);
}

void ModemLineAdc::disconnected() { uart_ = nullptr; }

void ModemLineAdc::convert(int channel) {
    ChipInput& in = inputs_[channel];
    int code = in.input_.convert();
    if (!in.fixed_) {
        const int spread = std::max(1, topCode() / 256);
        in.drift_ = std::clamp(in.drift_ + std::uniform_int_distribution<int>(-1, 1)(random_), -spread, spread);
        code += in.drift_;
    }
    code = std::clamp(code, 0, topCode());
    // A 10-bit result is followed by two zero bits.
    result_ = uint16_t(code << (12 - resultBits_));
}

// CTS carries the bit inverted; DSR stays on.
void ModemLineAdc::putBit(bool one) {
    if (uart_ == nullptr) return;
    ModemInputs in = uart_->modemInputs();
    in.cts = !one;
    in.dsr = true;
    uart_->setModemInputs(in);
}

void ModemLineAdc::modemControlChanged(bool dtr, bool rts) {
    const bool rising = dtr && !dtr_;
    dtr_ = dtr;
    if (!rising) return;
    // The conversion of the channel the previous word chose is taken as
    // its first bit goes out.
    if (edge_ == 0) convert(chosen_);
    if (rts) control_ = uint16_t(control_ | (1u << edge_));
    putBit(((result_ >> (11 - edge_)) & 1) != 0);
    if (++edge_ < 12) return;
    // A whole word: its channel is converted during the next word.
    const int channel = 1 + ((control_ >> 1) & 1) + 2 * ((control_ >> 3) & 1) + 4 * ((control_ >> 2) & 1);
    chosen_ = channel;
    ++words_;
    edge_ = 0;
    control_ = 0;
}

}  // namespace platform
