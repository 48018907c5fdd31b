/*
 * Plays both ends of the bus: port accesses drive the card, and bytes written to 307h reach the
 * instrument as commands while attention_ is set, otherwise as data. An answer needs an order of
 * steps: the talk address under attention, then 0Bh, which builds reply_, then reads of 307h that
 * drain it through replyPos_. Bit 5 of the status port and the data read test the same three
 * conditions, so they agree on whether a byte is waiting.
 */
#include "platform/devices/ieee488_card.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr std::array<double, 4> kFullScale{5.0, 150.0, 5000.0, 150000.0};

// A value in six characters, as many decimals as fit.
std::string sixWide(double v) {
    char text[64];
    // Drops decimals until the text fits: 1234.5678 gives 1234.568, then 1234.57, then 1234.6,
    // which is six characters. Shorter values are padded on the left, so the columns of the reply
    // line never shift.
    for (int decimals = 3; decimals >= 0; --decimals) {
        std::snprintf(text, sizeof text, "%6.*f", decimals, v);
        if (std::string(text).size() <= 6) return text;
    }
    return v < 0 ? "-99999" : "999999";
}

}  // namespace

Ieee488Card::Ieee488Card(Machine& m) : PortBlockDevice(m, kBase, kBase + 7), m_(m) {
    values_ = {0.0, 23.4, 75.0, 1.5, 100.0};
}

Ieee488Card::Ieee488Card(Machine& m, double value) : PortBlockDevice(m, kBase, kBase + 7), m_(m) { setAll(value); }

Ieee488Card::~Ieee488Card() {
    // The pending event captures this, so it must not outlive the card.
    if (readyEvent_ != 0) m_.cancel(readyEvent_);
}

void Ieee488Card::setChannel(int channel, double value) {
    if (channel < 1 || channel > 4) return;
    values_[std::size_t(channel)] = value;
    fixed_[std::size_t(channel)] = true;
}

double Ieee488Card::channel(int channel) const {
    if (channel < 1 || channel > 4) return 0.0;
    const auto c = std::size_t(channel);
    // Drift is a fraction of the start value: 23.4 with a drift of 0.05 shows 24.57.
    return fixed_[c] ? values_[c] : values_[c] * (1.0 + drift_[c]);
}

void Ieee488Card::driftOn() {
    std::uniform_real_distribution<double> step(-0.002, 0.002);
    // A fixed channel draws no random number, so fixing one changes the steps the others get.
    for (std::size_t c = 1; c <= 4; ++c)
        if (!fixed_[c]) drift_[c] = std::clamp(drift_[c] + step(random_), -0.05, 0.05);
}

void Ieee488Card::setAll(double value) {
    for (int c = 1; c <= 4; ++c) setChannel(c, value);
}

char Ieee488Card::rangeLetter(double value) {
    const double a = std::fabs(value);
    for (std::size_t i = 0; i < kFullScale.size(); ++i)
        if (a <= kFullScale[i]) return char('A' + i);
    return 'D';
}

int Ieee488Card::rangeCount(double value) {
    const double scale = kFullScale[std::size_t(rangeLetter(value) - 'A')];
    // For 75, range B applies: 75 * 32768 / 150 = 16384. Exactly full scale gives 32768, the cap
    // for anything larger.
    const double count = std::round(std::fabs(value) * 32768.0 / scale);
    return int(std::min(count, 32768.0));
}

std::string Ieee488Card::replyLine() const {
    char count[16];
    std::snprintf(count, sizeof count, "%05d", rangeCount(channel(2)));
    // The limits are the widest numbers that fit six characters; 23.4 becomes 234.
    const double tenths = std::clamp(std::round(channel(1) * 10.0), -99999.0, 999999.0);
    char ch1[16];
    std::snprintf(ch1, sizeof ch1, "%6.0f", tenths);
    std::string line;
    line += rangeLetter(channel(2));
    line += count;                  // 2-6
    line += std::string(5, ' ');    // 7-11
    line += sixWide(channel(3));    // 12-17
    line += std::string(5, ' ');    // 18-22
    line += sixWide(channel(4));    // 23-28
    line += std::string(5, ' ');    // 29-33
    line += ch1;                    // 34-39
    line += '\r';
    return line;
}

uint8_t Ieee488Card::portIn(uint16_t port) {
    switch (port - kBase) {
    case 0: {
        uint8_t s = 0;
        if (m_.nowUs() >= busyUntil_) s |= 0x10;
        if (!attention_ && talking_ && replyPos_ < reply_.size()) s |= 0x20;
        return s;
    }
    case 3:
        return deadControl_ ? 0x00 : 0x20;
    case 7:
        // Each read consumes one byte; once the reply is used up, or under attention, the last
        // byte repeats.
        if (!attention_ && talking_ && replyPos_ < reply_.size()) lastData_ = uint8_t(reply_[replyPos_++]);
        return lastData_;
    default:
        return 0x00;
    }
}

void Ieee488Card::portOut(uint16_t port, uint8_t value) {
    switch (port - kBase) {
    case 3:
        // Bit 7 sets or clears a feature; only the bus state matters here.
        if (value == 0x0B) {
            attention_ = false;  // go to standby
            // Every 0Bh while addressed to talk starts a new reply from its first character, even
            // if the previous one was only partly read.
            if (talking_) startTalking();
        } else if (value == 0x0C) {
            attention_ = true;  // take control
        } else if (value == 0x80) {
            attention_ = true;  // software reset
            listening_ = talking_ = false;
        }
        return;
    case 7:
        busyUntil_ = m_.nowUs() + kBusyUs;
        // Another write within the 20 µs restarts the wait, so the earlier wake-up is dropped.
        if (readyEvent_ != 0) m_.cancel(readyEvent_);
        readyEvent_ = m_.schedule(busyUntil_, [this](Machine& mm) {
            // Cleared first, so that no later write or the destructor cancels an event that has
            // already run.
            readyEvent_ = 0;
            mm.news();
        });
        if (attention_)
            busCommand(value);
        else
            dataByte(value);
        return;
    default:
        return;
    }
}

void Ieee488Card::busCommand(uint8_t b) {
    if (b == 0x3F) {
        listening_ = false;
    } else if (b == 0x5F) {
        talking_ = false;
    } else if (b == 0x20 + kInstrumentAddress) {
        listening_ = true;
    } else if (b == 0x40 + kInstrumentAddress) {
        talking_ = true;
        listening_ = false;
    } else if (b >= 0x40 && b < 0x5F) {
        talking_ = false;  // another talker
    }
}

void Ieee488Card::dataByte(uint8_t b) {
    if (!listening_) return;
    if (b == '\r') {
        heard_.push_back(line_);
        line_.clear();
        return;
    }
    // Dropping LF keeps the LF of a CR LF pair out of the next line.
    if (b != '\n') line_ += char(b);
}

void Ieee488Card::startTalking() {
    // The text is fixed before the drift moves, so the first answer shows the start values. A
    // silent instrument gets an empty reply, which keeps status bit 5 clear.
    reply_ = silent_ ? std::string{} : replyLine();
    replyPos_ = 0;
    if (!silent_) driftOn();
}

}  // namespace platform
