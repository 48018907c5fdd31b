// The virtual PC: address space, I/O port bus, interrupt vectors, the
// interrupt controller and the delivery of interrupts at the edges of
// platform calls. The BIOS, the devices and the front ends attach to it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pc/clock.hpp"

namespace platform {

class Machine;

// A far address. Interrupt handlers are C++ callables that live at far
// addresses of their own, so a vector read back and called later reaches
// the same handler.
struct FarPtr {
    uint16_t seg = 0;
    uint16_t off = 0;
    constexpr uint32_t linear() const { return (uint32_t(seg) << 4) + off; }
    constexpr bool isNull() const { return seg == 0 && off == 0; }
    friend constexpr bool operator==(FarPtr, FarPtr) = default;
};

// The register set handed to interrupt services.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
    uint16_t ds = 0, es = 0;
    bool cf = false;  // carry: error return of DOS and BIOS services
    bool zf = false;  // zero: "no key" of INT 16h service 1

    static constexpr uint8_t lo(uint16_t w) { return uint8_t(w & 0xFF); }
    static constexpr uint8_t hi(uint16_t w) { return uint8_t(w >> 8); }
    uint8_t al() const { return lo(ax); }
    uint8_t ah() const { return hi(ax); }
    uint8_t bl() const { return lo(bx); }
    uint8_t bh() const { return hi(bx); }
    uint8_t cl() const { return lo(cx); }
    uint8_t ch() const { return hi(cx); }
    uint8_t dl() const { return lo(dx); }
    uint8_t dh() const { return hi(dx); }
    void setAl(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void setAh(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    void setBl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
    void setBh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
    void setCl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
    void setCh(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
    void setDl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
    void setDh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
};

using InterruptHandler = std::function<void(Machine&, Regs&)>;

// A device on the I/O port bus.
class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual uint8_t portIn(uint16_t port) = 0;
    virtual void portOut(uint16_t port, uint8_t value) = 0;
};

struct PortAccess {
    bool isOut = false;
    uint16_t port = 0;
    uint8_t value = 0;
    uint64_t timeUs = 0;
    friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

// Thrown when the run has to end from inside a wait: the window was
// closed, or a scripted headless run used up its script while the
// program waits for input. Caught only by the program runner.
struct MachineHalt {
    int exitCode = 0;
};

// What kind of poll found nothing new.
enum class PollKind { Input, Time, Device };

// The host side of waiting and of the screen: the front end.
class Host {
public:
    virtual ~Host() = default;
    // Real clock: block the host thread until deadline (machine time) or
    // until a host event arrived. Never spins.
    virtual void waitUntil(Machine& m, uint64_t deadlineUs) = 0;
    // Called now and then at the edges: pump host events, show a frame.
    virtual void service(Machine&) {}
    // A window the user works in: with a scripted clock, idle time still
    // passes for the user (the machine waits on the host between ticks).
    virtual bool interactive() const { return false; }
};

// Something that acts when the machine is idle: the key script.
class IdleAgent {
public:
    virtual ~IdleAgent() = default;
    // Called when a poll found nothing new. Returns true when it made
    // something happen (a key, a mouse event). May throw MachineHalt.
    virtual bool onIdle(Machine& m, PollKind kind) = 0;
    // The machine time at which the agent wants to act next, if any.
    virtual std::optional<uint64_t> nextDeadline(const Machine& m) const = 0;
    // Nothing more to play.
    virtual bool finished() const = 0;
};

// Something on the host that the machine looks at during its edges (a host
// serial port): polled cheaply, and with a file descriptor a waiting host
// can watch.
class HostSource {
public:
    virtual ~HostSource() = default;
    // Take what the host has ready, without blocking.
    virtual void pollHost(Machine& m) = 0;
    // A descriptor that becomes readable when there is something, or -1.
    virtual int hostFd() const { return -1; }
};

// The two 8259 interrupt controllers (master 20h/21h, slave A0h/A1h).
class Pic : public PortDevice {
public:
    void raise(int irq);   // edge: request once
    void setLevel(int irq, bool high);  // level input (UARTs through OUT2)
    // The highest-priority request that may be served now, or -1.
    int pending() const;
    void acknowledge(int irq);  // request taken: in service
    bool requested(int irq) const { return (chips_[irq / 8].irr >> (irq % 8)) & 1; }
    void reset(uint8_t masterMask, uint8_t slaveMask);
    uint8_t portIn(uint16_t port) override;
    void portOut(uint16_t port, uint8_t value) override;
    uint8_t mask(int chip) const { return chips_[chip].imr; }
    uint8_t inService(int chip) const { return chips_[chip].isr; }

private:
    struct Chip {
        uint8_t irr = 0, isr = 0, imr = 0, level = 0;
        bool readIsr = false;
        int initStep = 0;
    };
    std::array<Chip, 2> chips_{};
    void eoi(int chip);
};

class Machine {
public:
    explicit Machine(std::unique_ptr<Clock> clock);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // ---- memory ---------------------------------------------------------
    static constexpr uint32_t kMemorySize = 0x100000;
    uint8_t read8(uint32_t linear);
    void write8(uint32_t linear, uint8_t v);
    uint16_t read16(uint32_t linear);
    void write16(uint32_t linear, uint16_t v);
    uint32_t read32(uint32_t linear);
    void write32(uint32_t linear, uint32_t v);
    uint8_t peek8(uint16_t seg, uint16_t off) { return read8(lin(seg, off)); }
    void poke8(uint16_t seg, uint16_t off, uint8_t v) { write8(lin(seg, off), v); }
    uint16_t peek16(uint16_t seg, uint16_t off) { return read16(lin(seg, off)); }
    void poke16(uint16_t seg, uint16_t off, uint16_t v) { write16(lin(seg, off), v); }
    static constexpr uint32_t lin(uint16_t seg, uint16_t off) {
        return ((uint32_t(seg) << 4) + off) & (kMemorySize - 1);
    }
    // Raw access for devices and front ends: no edges, no polls.
    uint8_t* raw() { return memory_.data(); }
    const uint8_t* raw() const { return memory_.data(); }
    uint8_t raw8(uint32_t a) const { return memory_[a & (kMemorySize - 1)]; }
    uint16_t raw16(uint32_t a) const { return uint16_t(raw8(a) | (raw8(a + 1) << 8)); }
    uint32_t raw32(uint32_t a) const { return raw16(a) | (uint32_t(raw16(a + 2)) << 16); }
    void setRaw8(uint32_t a, uint8_t v) { memory_[a & (kMemorySize - 1)] = v; }
    void setRaw16(uint32_t a, uint16_t v) { setRaw8(a, uint8_t(v)); setRaw8(a + 1, uint8_t(v >> 8)); }
    void setRaw32(uint32_t a, uint32_t v) { setRaw16(a, uint16_t(v)); setRaw16(a + 2, uint16_t(v >> 16)); }
    // Generation counter of video memory writes (front ends redraw on change).
    uint64_t videoGeneration() const { return videoGeneration_; }
    void touchVideo() { ++videoGeneration_; }

    // Memory beyond plain RAM (the EGA planes behind A000h).
    class MemoryWindow {
    public:
        virtual ~MemoryWindow() = default;
        virtual uint8_t memRead(uint32_t linear) = 0;
        virtual void memWrite(uint32_t linear, uint8_t v) = 0;
    };
    void mapWindow(uint32_t first, uint32_t last, MemoryWindow* w);

    // ---- ports ----------------------------------------------------------
    void registerPorts(uint16_t first, uint16_t last, PortDevice* dev);
    void unregisterPorts(uint16_t first, uint16_t last);
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t v);
    uint16_t in16(uint16_t port);
    void out16(uint16_t port, uint16_t v);
    void setPortLogging(bool on) { logPorts_ = on; }
    const std::vector<PortAccess>& portLog() const { return portLog_; }
    void clearPortLog() { portLog_.clear(); }

    // ---- interrupts -----------------------------------------------------
    // A handler gets a far address of its own; store it in a vector with
    // setVector, call it with callFar.
    FarPtr registerHandler(InterruptHandler h);
    FarPtr getVector(uint8_t n);
    void setVector(uint8_t n, FarPtr p);
    // Software interrupt: calls whatever the vector points to. A vector
    // with no handler behind it returns at once (an IRET).
    void interrupt(uint8_t n, Regs& r);
    void callFar(FarPtr p, Regs& r);
    bool hasHandler(FarPtr p) const;

    // Virtual interrupt flag.
    void cli() { interruptsEnabled_ = false; }
    void sti() { interruptsEnabled_ = true; }
    bool interruptsEnabled() const { return interruptsEnabled_; }

    Pic& pic() { return pic_; }

    // ---- time -----------------------------------------------------------
    Clock& clock() { return *clock_; }
    const Clock& clock() const { return *clock_; }
    uint64_t nowUs() const { return clock_->nowUs(); }
    // Ticks are at multiples of this (1 193 182 Hz / 65 536).
    static constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
    static uint64_t tickTimeUs(uint64_t tickIndex);
    // Number of timer ticks that have come due since power-on.
    uint64_t ticksDue() const;
    uint64_t ticksRaised() const { return ticksRaised_; }
    // Devices ask to be woken at a machine time (a byte on a line, ...).
    using TimedEvent = std::function<void(Machine&)>;
    int schedule(uint64_t atUs, TimedEvent ev);
    void cancel(int id);

    // ---- edges and idling ----------------------------------------------
    // Deliver due timer ticks and device interrupts (when enabled).
    void edge();
    // A program poll: edge, and when several polls in a row found nothing
    // new, wait (without spinning) for the next tick or event.
    void poll(PollKind kind);
    // Something happened that a waiting program may want to see.
    void news() { ++newsGeneration_; }
    // A key or a mouse event from the user (or the script).
    void inputNews() {
        lastInputNewsUs_ = nowUs();
        news();
    }
    uint64_t newsGeneration() const { return newsGeneration_; }
    // Wait for the next event of any kind (used by blocking services).
    void waitForNews(PollKind kind);

    // Host sources are polled at the edges (at most once a millisecond of
    // host time) and after every wait. Not owned.
    void addHostSource(HostSource* s);
    void removeHostSource(HostSource* s);
    const std::vector<HostSource*>& hostSources() const { return hostSources_; }
    void pollHostSources();
    // Block the host thread until deadline (machine time, real clock) or
    // until a host source's descriptor becomes readable. Never spins.
    void sleepUntilHostNews(uint64_t deadlineUs);

    void setHost(Host* h) { host_ = h; }
    Host* host() const { return host_; }
    void setIdleAgent(IdleAgent* a) { agent_ = a; }
    IdleAgent* idleAgent() const { return agent_; }
    // With a scripted clock the run ends (MachineHalt) when the program
    // waits for input, nothing is left to type and no input came for a
    // second of machine time. On by default; a window turns it off.
    void setHaltWhenIdle(bool on) { haltWhenIdle_ = on; }
    // ... and when time runs on this long without any input poll.
    void setScriptedTimeLimitUs(uint64_t us) { scriptedLimitUs_ = us; }

    // Attached devices and BIOS parts, owned by the machine.
    template <class T>
    T& own(std::unique_ptr<T> p) {
        T& ref = *p;
        owned_.push_back(std::shared_ptr<void>(std::move(p)));
        return ref;
    }

private:
    std::vector<uint8_t> memory_;
    std::unique_ptr<Clock> clock_;
    std::vector<PortDevice*> ports_;
    bool logPorts_ = false;
    std::vector<PortAccess> portLog_;
    std::array<MemoryWindow*, 16> windows_{};
    std::unordered_map<uint32_t, InterruptHandler> handlers_;
    uint16_t nextHandlerOff_ = 0x0100;
    uint16_t nextHandlerSeg_ = 0xF100;
    bool interruptsEnabled_ = true;
    bool inEdge_ = false;
    Pic pic_;
    uint64_t ticksRaised_ = 0;
    struct Scheduled {
        int id;
        uint64_t atUs;
        TimedEvent ev;
    };
    std::vector<Scheduled> scheduled_;
    int nextEventId_ = 1;
    uint64_t newsGeneration_ = 1;
    uint64_t lastPollGeneration_ = 0;
    int quietPolls_ = 0;
    uint64_t videoGeneration_ = 0;
    uint64_t lastPollVideoGeneration_ = 0;
    std::chrono::steady_clock::time_point lastService_{};
    uint64_t lastInputPollUs_ = 0;
    uint64_t lastInputNewsUs_ = 0;
    bool haltWhenIdle_ = true;
    uint64_t scriptedLimitUs_ = uint64_t(3600) * 24 * 1000000;
    Host* host_ = nullptr;
    std::vector<HostSource*> hostSources_;
    std::chrono::steady_clock::time_point lastHostPoll_{};
    IdleAgent* agent_ = nullptr;
    std::vector<std::shared_ptr<void>> owned_;

    void bdaRead(uint32_t a);
    void deliverInterrupts();
    void runDueEvents();
    void serviceHost();
    uint64_t nextDeadline() const;
};

}  // namespace platform
