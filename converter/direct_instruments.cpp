/*
 * Takes single readings from instruments driven by bare port accesses: a bus interface at 300h,
 * A/D chips clocked on the modem lines, and two kinds of UART instrument. The Read functions take
 * their request from call.Args and answer there with Value or, on failure, StatusText. The serial
 * branches share a per-plane marker of the device type last set up, so a port used by another type
 * is programmed anew. The bus branch keeps its own flag and reference time in SerialDevices.
 */
#include "converter/direct_instruments.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "converter/converter_routine.hpp"
#include "converter/converter_state.hpp"
#include "converter/serial/serial_ports.hpp"
#include "converter/serial/serial_transfer.hpp"
#include "converter/serial_steps.hpp"
#include "platform/basic/number_text.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"
#include "toolkit/machine/value_helpers.hpp"
#include "toolkit/toolkit_state.hpp"

namespace converter {

namespace {

constexpr float kSecondsOfDay = 86400.0f;

platform::Machine& machineOf(ConverterCall& call) { return call.Tk.machine(); }
uint8_t in(ConverterCall& call, uint16_t port) { return machineOf(call).in(port); }
void out(ConverterCall& call, uint16_t port, int value) { machineOf(call).out(port, uint8_t(value)); }
void busyWait(ConverterCall& call, int16_t n) { toolkit::machine::BusyWait(call.Tk.Low, n, call.State.LoopsPerTick); }
float timeOfDay(ConverterCall& call) { return call.Tk.Rt.timer(); }
// Returned by reference, so a branch can both test the marker and claim the port with it. A UART
// branch that finds a value other than its own type here programs the registers again.
int16_t& openPortOfPlane(ConverterCall& call) { return call.State.openPort(CurrentPlane(call.Tk)); }

// The UART address of COM1..COM4 from the BIOS table; 0 for any other
// port number, whose word would belong to something else.
uint16_t biosUartBase(ConverterCall& call, int16_t port) {
    // Port 1 reads the word at 0:400h and port 4 the one at 0:406h; from 408h on the table lists
    // printer ports.
    if (port < 1 || port > 4) return 0;
    return uint16_t(toolkit::machine::PeekWord(call.Tk.Low, 0, uint16_t(0x3FE + 2 * port)));
}

// VAL of count characters from the 1-based position; past the end empty.
float valueAt(const std::string& text, std::size_t position, std::size_t count) {
    // Position 34 starts at index 33. The test also keeps substr from throwing when a reply is too
    // short for the field.
    if (position < 1 || position > text.size()) return 0.0f;
    return float(platform::val(std::string_view(text).substr(position - 1, count)));
}

// ------------------------------------------------------------- IEEE-488 ----

constexpr uint16_t kBusStatus = 0x300;
constexpr uint16_t kBusControl = 0x303;
constexpr uint16_t kBusData = 0x307;
constexpr uint8_t kReady = 0x10;
constexpr uint8_t kDataWaiting = 0x20;
constexpr float kBusLimitSeconds = 13.0f;
const std::string kBusTimeout = " TIMEOUT ";

// The time limit spans a whole sequence: the waits do not renew the reference, so all of them
// since the last renewReference share the 13 s. StatusText doubles as a latch. Once it holds the
// time-out text, later waits return at once and the remaining port writes run through without
// blocking.
class IeeeBus {
public:
    explicit IeeeBus(ConverterCall& call) : call_(call), s_(call.State.SerialDevices) {}

    void renewReference() { s_.BusReferenceTime = timeOfDay(call_); }

    void readyWait(uint8_t mask = kReady) {
        std::string& status = call_.Args.StatusText;
        if (status == kBusTimeout) return;
        while ((in(call_, kBusStatus) & mask) == 0) {
            // The limit is one of time: a wait that finds nothing lets the
            // machine sleep until something happens.
            machineOf(call_).poll(platform::PollKind::Device);
            if (SecondsSince(s_.BusReferenceTime, timeOfDay(call_)) > kBusLimitSeconds) {
                status = kBusTimeout;
                return;
            }
        }
    }

    void initialise() {
        out(call_, kBusControl, 0x80);
        out(call_, kBusControl, 0x00);
        out(call_, kBusStatus, 0x00);
        out(call_, 0x301, 0x00);
        out(call_, kBusControl, 0x8F);
        busyWait(call_, 160);  // 0.2 s
        out(call_, kBusControl, 0x0F);
        out(call_, kBusControl, 0x8A);
        readyWait();
    }

    void send(const std::string& command) {
        out(call_, kBusData, 0x3F);  // unlisten
        readyWait();
        out(call_, kBusData, 0x25);  // listen, address 5
        out(call_, kBusControl, 0x0B);
        readyWait();
        for (char c : command) {
            out(call_, kBusData, uint8_t(c));
            readyWait();
        }
        out(call_, kBusControl, 0x08);
        out(call_, kBusData, 13);
        readyWait();
        out(call_, kBusControl, 0x0C);
        readyWait();
    }

    std::string receive() {
        std::string& status = call_.Args.StatusText;
        out(call_, kBusData, 0x45);  // talk, address 5
        out(call_, kBusControl, 0x89);
        readyWait();
        out(call_, kBusControl, 0x0B);
        // This wait is for a byte to fetch, not for the ready bit. After a time-out the data
        // register is not read and the reply stays empty.
        readyWait(kDataWaiting);
        if (status == kBusTimeout) return {};
        std::string reply;
        uint8_t c = 0;
        do {
            c = in(call_, kBusData);
            reply += char(c);
            busyWait(call_, 1);
            // A reply without CR is cut at 1000 characters and reported as a time-out, which also
            // makes the waits below return at once. A normal reply keeps its CR.
            if (reply.size() >= 1000) {
                status = kBusTimeout;
                break;
            }
        } while (c != 13);
        out(call_, kBusControl, 0x0C);
        readyWait();
        out(call_, kBusControl, 0x09);
        out(call_, kBusControl, 0x8A);
        out(call_, kBusData, 0x5F);  // untalk
        readyWait();
        return reply;
    }

private:
    ConverterCall& call_;
    SerialDeviceState& s_;
};

// ------------------------------------------------------------ A/D chips ----

constexpr std::array<const char*, 8> kControlWords{
    "111101110001", "111101110011", "111101111001", "111101111011",
    "111101110101", "111101110111", "111101111101", "111101111111",
};

// --------------------------------------------------------- direct UARTs ----

constexpr int kData = 0, kIer = 1, kLcr = 3, kMcr = 4, kLsr = 5, kMsr = 6;

// Waits for a line status bit; sleeping: the machine may sleep between
// the polls until something happens.
void waitLineStatus(ConverterCall& call, uint16_t base, uint8_t bit, bool sleeping = false) {
    while ((in(call, uint16_t(base + kLsr)) & bit) == 0) {
        if (sleeping) machineOf(call).poll(platform::PollKind::Device);
    }
}

// One D2h request; false with "Zeitfehler" after 202 empty polls.
bool byteExchange(ConverterCall& call, uint16_t base, uint8_t& answer) {
    // Bit 40h means the transmitter is empty, shift register included, so the request starts only
    // after the previous byte has left.
    waitLineStatus(call, base, 0x40);
    out(call, uint16_t(base + kData), 0xD2);
    int counter = 0;
    while ((in(call, uint16_t(base + kLsr)) & 0x01) == 0) {
        if (counter > 200) {
            call.Args.StatusText = "Zeitfehler";
            return false;
        }
        ++counter;
    }
    answer = in(call, uint16_t(base + kData));
    return true;
}

constexpr int kLinePolls = 50000;
constexpr uint64_t kPollUs = 10;  // one port access

// The poll counter of the text-line instrument. Each empty poll counts
// one, or as many polls as the machine time since the previous one holds
// when the machine slept in between (it sleeps only when nothing happens),
// so the count stays that of a loop polling all the time.
class PollCounter {
public:
    explicit PollCounter(ConverterCall& call) : m_(machineOf(call)), last_(m_.nowUs()) {
        // A sleep ends at the limit at the latest.
        limitEvent_ = m_.schedule(last_ + uint64_t(kLinePolls - 1) * kPollUs, [](platform::Machine&) {});
    }
    ~PollCounter() { m_.cancel(limitEvent_); }
    PollCounter(const PollCounter&) = delete;
    PollCounter& operator=(const PollCounter&) = delete;
    // After an empty poll: true when the limit is reached.
    bool empty() {
        m_.poll(platform::PollKind::Device);
        const uint64_t now = m_.nowUs();
        // Waking after 3000 µs counts 300 polls; the minimum of 1 keeps the count moving when less
        // than 10 µs have passed.
        count_ += std::max<uint64_t>(1, (now - last_) / kPollUs);
        last_ = now;
        return count_ >= uint64_t(kLinePolls);
    }

private:
    platform::Machine& m_;
    uint64_t last_;
    // Starts at 1 to match the wake-up event, which lies 49 999 polls ahead: a sleep right through
    // to it adds 499 990 / 10 = 49 999 and reaches exactly 50 000, the limit of 0.5 s.
    uint64_t count_ = 1;
    int limitEvent_ = 0;
};

// A command with CR LF, then its reply up to CR; false with the status
// text set.
bool lineExchange(ConverterCall& call, uint16_t base, const std::string& command, std::string& reply) {
    std::string& status = call.Args.StatusText;
    // One counter serves the whole command, so its characters share the limit. Time spent between
    // two empty polls counts as well.
    PollCounter ctsPolls(call);
    for (char c : command + "\r\n") {
        while ((in(call, uint16_t(base + kMsr)) & 0x10) == 0) {
            if (ctsPolls.empty()) {
                status = "TIME OUT";
                return false;
            }
        }
        waitLineStatus(call, base, 0x20, true);
        out(call, uint16_t(base + kData), uint8_t(c));
    }
    (void)in(call, uint16_t(base + kData));  // whatever was left in the data register
    reply.clear();
    PollCounter replyPolls(call);
    for (;;) {
        const uint8_t lsr = in(call, uint16_t(base + kLsr));
        if ((lsr & 0x0C) != 0) {
            status = "ERROR0PB";
            return false;
        }
        if ((lsr & 0x01) == 0) {
            if (replyPolls.empty()) {
                status = "TIME OUT";
                return false;
            }
            continue;
        }
        const char b = char(in(call, uint16_t(base + kData)));
        // The LF that follows a reply's CR may arrive after the exchange has returned. The next
        // exchange discards it before its reply or skips it here.
        if (b == '\n') continue;
        if (b == '\r') return true;
        reply += b;
    }
}

constexpr float kLineLimitSeconds = 5.0f;

}  // namespace

float SecondsSince(float reference, float now) {
    float d = now - reference;
    // From 86 395 to 4 the difference is -86 391, and adding a day gives 9 s.
    if (d < 0.0f) d += kSecondsOfDay;
    return d;
}

std::string IeeeCommand(int16_t channel, bool stepped, bool initialising) {
    // Channels 3 and 4 share "FA"; ReadIeeeInstrument takes their values from different positions
    // of the reply.
    const std::string head = channel == 1 ? "EA" : channel == 2 ? "HA" : "FA";
    if (!stepped) return head + "0000A";
    if (channel == 2 && initialising) return "HA1001P";
    return head + "0001P";
}

void ReadIeeeInstrument(ConverterCall& call) {
    ReadingArguments& a = call.Args;
    SerialDeviceState& s = call.State.SerialDevices;
    IeeeBus bus(call);
    const bool stepped = a.Request > 0 && a.StepFlag > 0;
    std::string command = IeeeCommand(a.Channel, stepped, false);
    // The two early returns below leave the flag at 0, so the next reading tries the set-up again.
    if (s.BusInitialised == 0) {
        bus.renewReference();
        bus.initialise();
        const uint8_t control = in(call, kBusControl);
        if ((control & 0x20) == 0) {
            a.StatusText = "Kein COMEX-G";
            a.Value = 0.0f;
            return;
        }
        if (control == 0xFF) {
            a.StatusText = "Kein IEE-BUS";
            a.Value = 0.0f;
            return;
        }
        // This form replaces command for the rest of the call, so it goes out twice: here and
        // again before the reply is fetched.
        command = IeeeCommand(a.Channel, stepped, true);
        bus.send(command);
        s.BusInitialised = 1;
    }
    // A fresh reference for each command, so a long pause between two
    // readings does not count against the next one.
    bus.renewReference();
    bus.send(command);
    bus.renewReference();
    const std::string reply = bus.receive();
    switch (a.Channel) {
    case 1:
        a.Value = valueAt(reply, 34, 6) / 10.0f;
        break;
    case 2: {
        // The leading letter selects the factor: a count of 32768 gives about 5 after A, 150 after
        // B, 5000 after C and 150 000 after D. An empty reply or another letter gives 0.
        const char letter = reply.empty() ? ' ' : reply[0];
        const float factor = letter == 'A'   ? 0.000152588f
                             : letter == 'B' ? 0.00457764f
                             : letter == 'C' ? 0.152588f
                             : letter == 'D' ? 4.57764f
                                             : 0.0f;
        a.Value = valueAt(reply, 2, 5) * factor;
        break;
    }
    case 3:
        a.Value = valueAt(reply, 12, 6);
        break;
    case 4:
        a.Value = valueAt(reply, 23, 6);
        break;
    default:
        break;
    }
    // Any status text, a time-out during set-up included, discards the value and makes the next
    // reading initialise the bus again.
    if (!a.StatusText.empty()) {
        a.Value = 0.0f;
        s.BusInitialised = 0;
    }
}

// Each of the twelve clock pulses on DTR sends one control bit on RTS and takes one inverted
// result bit from CTS. The modem control register is read before each write, so its other bits
// keep their state.
void ReadModemLineChip(ConverterCall& call) {
    ReadingArguments& a = call.Args;
    if (a.Channel < 1 || a.Channel > 8) {
        a.StatusText = "Falscher Kanal";
        return;
    }
    const uint16_t base = biosUartBase(call, a.Port);
    if (base == 0) {
        a.Value = 0.0f;
        a.StatusText = " Kein Port  ";
        return;
    }
    openPortOfPlane(call) = a.DeviceType;
    const bool twelveBits = a.DeviceType == 84;
    const std::string word = kControlWords[std::size_t(a.Channel - 1)];
    const auto mcr = uint16_t(base + kMcr);
    // The most significant bit comes first. With 10 bits the weight runs from 512 down to 1 and is
    // then 0, so the last two of the twelve clocks add nothing.
    int weight = twelveBits ? 2048 : 512;
    int sum = 0;
    for (std::size_t k = 1; k <= 12; ++k) {
        out(call, mcr, in(call, mcr) & 0xFE);  // clock low
        if (word[12 - k] == '0')
            out(call, mcr, in(call, mcr) & 0xFD);
        else
            out(call, mcr, in(call, mcr) | 0x02);
        out(call, mcr, in(call, mcr) | 0x01);  // clock edge
        const int bit = (in(call, uint16_t(base + kMsr)) & 0x10) != 0 ? 0 : 1;
        sum += weight * bit;
        weight /= 2;
    }
    out(call, mcr, in(call, mcr) & 0xFD);
    out(call, mcr, in(call, mcr) | 0x02);
    busyWait(call, 1);
    // Full scale is 5: code 512 of 10 bits gives 512 / 1023 * 5, about 2.502.
    a.Value = float(sum) / (twelveBits ? 4095.0f : 1023.0f) * 5.0f;
}

void ReadDirectUartByteInstrument(ConverterCall& call) {
    ReadingArguments& a = call.Args;
    const uint16_t base = a.Port == 2 ? 0x2F8 : 0x3F8;
    int16_t& open = openPortOfPlane(call);
    if (open != 75) {
        // Bit 80h maps the baud rate divisor over the first two registers: 115 200 / 6 = 19 200.
        // The first write to kIer is therefore the divisor's high byte; only the second, with the
        // bit cleared again, switches the interrupts off.
        out(call, uint16_t(base + kLcr), 0x80);
        out(call, base, 6);  // 19 200 baud
        out(call, uint16_t(base + kIer), 0);
        out(call, uint16_t(base + kLcr), 0x07);  // 8 data bits, 2 stop bits
        out(call, uint16_t(base + kIer), 0);
        (void)in(call, uint16_t(base + kData));
        waitLineStatus(call, base, 0x40);
        out(call, uint16_t(base + kData), 0xB0);
        open = 75;
    }
    waitLineStatus(call, base, 0x40);
    out(call, uint16_t(base + kData), 0xB0);
    uint8_t first = 0, second = 0;
    // Both bytes are requested whichever channel is wanted, since the second answer is channel
    // 2's. A time-out leaves Value as it was.
    if (!byteExchange(call, base, first)) return;
    if (!byteExchange(call, base, second)) return;
    a.Value = float(a.Channel == 2 ? second : first);
}

void ReadDirectUartLineInstrument(ConverterCall& call) {
    ReadingArguments& a = call.Args;
    SerialDeviceState& s = call.State.SerialDevices;
    int16_t& open = openPortOfPlane(call);
    // The BIOS table first: a port without a UART there is never touched
    // (the library could not have opened it either).
    const uint16_t base = biosUartBase(call, a.Port);
    if (base == 0) {
        a.StatusText = "Falsche RS232";
        return;
    }
    if (open != 48 || a.Channel != s.LineInstrumentChannel) {
        int16_t b7 = 0, b6 = 0, b5 = 0, b4 = 0, b3 = 0, b2 = 0, b1 = 0, b0 = 0, status = 0;
        serial::GetModemStatusBits(call.State.Serial, a.Port, b7, b6, b5, b4, b3, b2, b1, b0, status);
        // The modem bits go unused; the call only tells whether the library has the port open. It
        // is closed before the registers are programmed directly, and a failed close returns
        // before marker and channel are recorded.
        if (status != serial::kPortNotOpen) {
            serial::SerialClose(call.State.Serial, a.Port, status);
            if (status != 0) {
                AbortInstrument(call);
                return;
            }
        }
        out(call, uint16_t(base + kLcr), 0x80);
        out(call, base, 0x60);  // 1200 baud
        out(call, uint16_t(base + kIer), 0);
        out(call, uint16_t(base + kLcr), 0x0E);  // 7 data bits, odd parity, 2 stop bits
        out(call, uint16_t(base + kMcr), 0x01);  // DTR on
    }
    s.LineInstrumentChannel = a.Channel;
    open = 48;
    const std::string digits = std::to_string(a.Channel);
    const float start = timeOfDay(call);
    std::string reply;
    for (;;) {
        // The reply to SM is awaited but not evaluated; the PM exchange overwrites it.
        if (!lineExchange(call, base, "SM" + digits, reply)) return;
        if (!lineExchange(call, base, "PM" + digits, reply)) return;
        if (reply.find("ERR") != std::string::npos) {
            a.StatusText = reply;
            return;
        }
        // On channel 1 "1+012.5" gives 12.5; a reply starting with another digit leads to a new
        // round until the limit. Without the test for empty, channel 0 would match valueAt's 0 and
        // substr(1) would throw.
        if (!reply.empty() && valueAt(reply, 1, 1) == float(a.Channel)) {
            a.Value = float(platform::val(std::string_view(reply).substr(1)));
            return;
        }
        if (SecondsSince(start, timeOfDay(call)) >= kLineLimitSeconds) {
            a.StatusText = "TIME OUT";
            return;
        }
    }
}

}  // namespace converter
