// An IEEE-488 interface card of the TMS9914 kind at 300h-307h, with one
// measuring instrument on its bus at address 5.
//
// The card: 300h status (bit 4 ready, clear for 20 µs after each byte
// written to the bus; bit 5 a byte from a talker is waiting), 303h
// auxiliary commands (read: bit 5 set on a working card), 307h the bus
// byte. Auxiliary command 0Bh (go to standby) lets data flow, 0Ch (take
// control) asserts attention again; with attention asserted the bytes
// written are bus commands: 20h+n listen, 40h+n talk, 3Fh unlisten,
// 5Fh untalk.
//
// The instrument takes each line sent to it (up to CR) and, addressed to
// talk, answers one line holding all four channels: char 1 the range
// letter of channel 2 ('A'..'D', full scale 5, 150, 5000, 150 000), 2-6
// its count of 32 768ths of that scale, 12-17 channel 3, 23-28 channel 4,
// 34-39 channel 1 in tenths, then CR.
//
// A card made with a value shows it on every channel. One made without
// starts each channel at a plausible reading of its own and, left alone,
// lets it drift slowly by a seeded walk (at most 0.2 % of the start an
// answer, 5 % in all), so two runs see the same values; a channel a test
// sets stays as set.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/devices/converter_cards.hpp"
#include "platform/pc/machine.hpp"

namespace platform {

class Ieee488Card : public PortBlockDevice {
public:
    static constexpr uint16_t kBase = 0x300;
    static constexpr uint8_t kInstrumentAddress = 5;
    static constexpr uint64_t kBusyUs = 20;

    // Drifting channels.
    explicit Ieee488Card(Machine& m);
    // Every channel shows value.
    Ieee488Card(Machine& m, double value);
    ~Ieee488Card() override;
    Ieee488Card(const Ieee488Card&) = delete;
    Ieee488Card& operator=(const Ieee488Card&) = delete;

    // Channels 1..4; a channel set stays as set.
    void setChannel(int channel, double value);
    // What a channel shows now.
    double channel(int channel) const;
    void setAll(double value);

    // Faults: the control register reads 00h (a card that does not
    // answer); the instrument never talks.
    void setDeadControlRegister(bool dead) { deadControl_ = dead; }
    void setSilent(bool silent) { silent_ = silent; }

    // The lines the instrument was sent, without their CR.
    const std::vector<std::string>& linesHeard() const { return heard_; }
    // The line it answers now (with its CR).
    std::string replyLine() const;

    // Channel 2's range letter and count for a value: the smallest range
    // that holds it (the top range clamps).
    static char rangeLetter(double value);
    static int rangeCount(double value);

    uint8_t portIn(uint16_t port) override;
    void portOut(uint16_t port, uint8_t value) override;

private:
    Machine& m_;
    std::array<double, 5> values_{};   // set, or the drift's start
    std::array<bool, 5> fixed_{};
    std::array<double, 5> drift_{};    // relative, of the drifting ones
    std::mt19937 random_{18};
    bool deadControl_ = false;
    bool silent_ = false;
    bool attention_ = true;
    bool listening_ = false;  // the instrument is addressed to listen
    bool talking_ = false;    // ... to talk
    uint64_t busyUntil_ = 0;
    int readyEvent_ = 0;      // wakes a waiting program when ready returns
    std::string line_;
    std::string reply_;       // what it still has to send
    std::size_t replyPos_ = 0;
    uint8_t lastData_ = 0;
    std::vector<std::string> heard_;

    void busCommand(uint8_t b);
    void dataByte(uint8_t b);
    void startTalking();
    void driftOn();
};

}  // namespace platform
