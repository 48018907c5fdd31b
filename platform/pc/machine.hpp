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

// What an access to a port costs in machine time. The ports of serial,
// printer-port and converter devices take one pass of a program's polling
// loop each, as on the PCs the programs were written for: the programs
// count such polls as their time-outs. The board's own chips (PIC, PIT)
// and the video status ports cost nothing, so screen output, adapter
// detection and start-up keep their speed.
enum class PortCost : uint8_t {
    Free,
    Device,
};

struct PortAccess {
    bool isOut = false;
    uint16_t port = 0;
    uint8_t value = 0;
    uint64_t timeUs = 0;
    friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

// Why a run ended from inside the machine.
enum class HaltReason {
    ScriptDone,      // a scripted headless run used up its script; the program waits for input
    NoInputForADay,  // a scripted run went on for its time limit without an input poll
    WindowClosed,    // the user closed the window
    Signal,          // the host asked the process to end (SIGINT, SIGTERM, ...)
};

// Thrown when the run has to end from inside a wait or a host event: the
// window was closed, a scripted headless run used up its script while the
// program waits for input, the host sent a signal. It carries the exit
// code of the process.
//
// A halt unwinds through every routine between the wait and the runner:
// nothing catches MachineHalt but the runner (and tests that stand in for
// it). So whatever a routine must undo on its way out -- a vector it hooked,
// a port it claimed, an entry on the window stack, a file it opened or
// writes beside the user's -- it undoes by RAII (VectorHook, HandlerToken,
// a guard object), never by code after the call that may not return.
struct MachineHalt {
    HaltReason reason = HaltReason::ScriptDone;
    int exitCode = 0;

    static constexpr int kScriptDoneExit = 0;
    static constexpr int kNoInputForADayExit = 3;
    static constexpr int kWindowClosedExit = 0;
    static constexpr int kSignalExitBase = 128;  // as a shell reports a process killed by signal N

    static constexpr MachineHalt scriptDone() { return {HaltReason::ScriptDone, kScriptDoneExit}; }
    static constexpr MachineHalt noInputForADay() { return {HaltReason::NoInputForADay, kNoInputForADayExit}; }
    static constexpr MachineHalt windowClosed() { return {HaltReason::WindowClosed, kWindowClosedExit}; }
    static constexpr MachineHalt signal(int signalNumber) {
        return {HaltReason::Signal, kSignalExitBase + signalNumber};
    }
};

// A C++ interrupt handler registered on the machine and owned by this
// token: when the token goes (or is reset) the handler is unregistered.
// Its far address then leads nowhere: a callFar of it returns at once, as
// an IRET would, and no vector is left pointing at it (see VectorHook and
// Machine::addHandler). Move-only; a default-constructed or moved-from
// token owns nothing. A token that outlives its machine does nothing.
class HandlerToken {
public:
    HandlerToken() = default;
    ~HandlerToken() { reset(); }
    HandlerToken(HandlerToken&& o) noexcept;
    HandlerToken& operator=(HandlerToken&& o) noexcept;
    HandlerToken(const HandlerToken&) = delete;
    HandlerToken& operator=(const HandlerToken&) = delete;

    // The handler's far address ({0, 0} when the token owns nothing).
    FarPtr address() const { return address_; }
    explicit operator bool() const { return machine_ != nullptr; }
    // Unregisters the handler now.
    void reset();

private:
    friend class Machine;
    friend class VectorHook;
    HandlerToken(std::shared_ptr<Machine*> machine, FarPtr address)
        : machine_(std::move(machine)), address_(address) {}
    std::shared_ptr<Machine*> machine_;  // null when empty; *machine_ null once the machine is gone
    FarPtr address_{};
};

// A vector set to a C++ handler, owned: when the hook goes, the vector gets
// back what it held when it was hooked, and the handler is unregistered.
//
// As a DOS program does when it ends, the hook puts its saved vector back
// whatever the vector holds by then: a hook set later on the same vector
// and still in place is cut off (it stays registered; only the vector no
// longer leads to it). Hooks removed in reverse order restore the chain
// exactly. What the machine adds is that no vector ever points at a
// handler that is gone: the saved vector of a hook whose predecessor went
// first now names what that predecessor had replaced (previous() follows),
// and any vector that still points at the removed handler gets what the
// hook had replaced.
//
// A handler chains by calling m.callFar(hook.previous(), r).
class VectorHook {
public:
    VectorHook() = default;
    VectorHook(VectorHook&&) noexcept = default;
    VectorHook& operator=(VectorHook&&) noexcept = default;
    ~VectorHook() = default;

    uint8_t vector() const { return vector_; }
    FarPtr address() const { return handler_.address(); }
    // What the hook replaced: the handler to chain to ({0, 0} when empty).
    FarPtr previous() const;
    explicit operator bool() const { return bool(handler_); }
    // Removes the hook now.
    void reset() { handler_.reset(); }

private:
    friend class Machine;
    VectorHook(HandlerToken handler, uint8_t vector) : handler_(std::move(handler)), vector_(vector) {}
    HandlerToken handler_;
    uint8_t vector_ = 0;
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
    // Level input (UARTs through OUT2). Several sources may drive one
    // input: it is high while any of them is, and a request comes when it
    // rises. source tells them apart (the device itself).
    void setLevel(int irq, bool high, const void* source = nullptr);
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
    // The sources holding each input high.
    std::array<std::vector<const void*>, 16> highSources_{};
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
    // A device says what its accesses cost (PortCost::Device for serial,
    // printer-port and converter devices).
    void registerPorts(uint16_t first, uint16_t last, PortDevice* dev, PortCost cost = PortCost::Free);
    void unregisterPorts(uint16_t first, uint16_t last);
    // The device on a port, nullptr when nothing claims it.
    PortDevice* portDevice(uint16_t port) const { return ports_[port]; }
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t v);
    uint16_t in16(uint16_t port);
    void out16(uint16_t port, uint16_t v);
    void setPortLogging(bool on) { logPorts_ = on; }
    const std::vector<PortAccess>& portLog() const { return portLog_; }
    void clearPortLog() { portLog_.clear(); }
    // Machine time of one IN or OUT on a PortCost::Device port. On the
    // scripted clock time moves on by it after each access. On the real
    // clock the cost adds up, and the program's own accesses (not those of
    // a handler the machine runs) sleep off what has added up, a
    // millisecond or more at a time. 0 for tests of exact line timing.
    static constexpr uint32_t kDevicePortCostUs = 10;
    void setDevicePortCostUs(uint32_t us) { devicePortCostUs_ = us; }
    uint32_t devicePortCostUs() const { return devicePortCostUs_; }

    // ---- interrupts -----------------------------------------------------
    // A handler gets a far address of its own (never reused); store it in
    // a vector, call it with callFar.
    //
    // Sets vector n to h; the hook owns the handler and puts the old
    // vector back when it goes (see VectorHook).
    [[nodiscard]] VectorHook hookVector(uint8_t n, InterruptHandler h);
    // A handler alone, for one given to DOS (INT 21h 25h) or chained to by
    // far pointer. When the token goes, a vector that still points at it
    // gets the plain return.
    [[nodiscard]] HandlerToken addHandler(InterruptHandler h);
    // A handler for the life of the machine: the board's own services,
    // whose handlers capture nothing that can go before the machine.
    // Anything else takes a token (hookVector, addHandler).
    FarPtr registerHandler(InterruptHandler h);
    // A handler that does nothing (an IRET), registered for good; the
    // BIOS points every vector at it first.
    FarPtr plainReturn() const { return plainReturn_; }
    FarPtr getVector(uint8_t n);
    // Sets the vector as given; the address of a handler that is gone
    // stands for what took its place (see VectorHook).
    void setVector(uint8_t n, FarPtr p);
    // Software interrupt: calls whatever the vector points to. A vector
    // with no handler behind it returns at once (an IRET).
    void interrupt(uint8_t n, Regs& r);
    // Calls the handler at p; none there (never registered, or gone):
    // returns at once, as an IRET would.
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
    std::vector<PortCost> portCosts_;
    uint32_t devicePortCostUs_ = kDevicePortCostUs;
    // Real clock: the machine time the device accesses so far have used up,
    // slept off once it is this far ahead.
    uint64_t portTimeUs_ = 0;
    static constexpr uint64_t kPortSleepMinUs = 1000;
    bool logPorts_ = false;
    std::vector<PortAccess> portLog_;
    std::array<MemoryWindow*, 16> windows_{};
    // Registered handlers by far address (segment:offset, not linear: an
    // address is never handed out twice).
    struct HandlerEntry {
        InterruptHandler handler;
        bool hook = false;       // owned by a VectorHook of vector `vector`
        uint8_t vector = 0;
        FarPtr previous{};       // what the hook replaced
    };
    std::unordered_map<uint32_t, HandlerEntry> handlers_;
    // Handlers that are gone, and what took their place.
    std::unordered_map<uint32_t, FarPtr> replaced_;
    uint16_t nextHandlerOff_ = 0x0100;
    uint16_t nextHandlerSeg_ = 0xF100;
    FarPtr plainReturn_{};
    // Tokens reach the machine through this; cleared when the machine goes.
    std::shared_ptr<Machine*> self_;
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
    uint64_t lastKeySeenUs_ = 0;  // a program poll last found a key waiting
    // A scripted run that may end: its script (if any) is played out.
    bool scriptUsedUp() const { return clock_->scripted() && haltWhenIdle_ && (!agent_ || agent_->finished()); }
    static constexpr uint64_t kScriptEndQuietUs = 1000000;
    bool haltWhenIdle_ = true;
    uint64_t scriptedLimitUs_ = uint64_t(3600) * 24 * 1000000;
    Host* host_ = nullptr;
    std::vector<HostSource*> hostSources_;
    std::chrono::steady_clock::time_point lastHostPoll_{};
    IdleAgent* agent_ = nullptr;
    std::vector<std::shared_ptr<void>> owned_;

    friend class HandlerToken;
    friend class VectorHook;
    static constexpr uint32_t handlerKey(FarPtr p) { return (uint32_t(p.seg) << 16) | p.off; }
    FarPtr allocateHandlerAddress();
    // Follows gone handlers to what took their place.
    FarPtr resolve(FarPtr p) const;
    void unregisterHandler(FarPtr p);
    FarPtr hookPrevious(FarPtr hook) const;

    void bdaRead(uint32_t a);
    void chargePortAccess();
    void deliverInterrupts();
    // Due ticks and events, one at a time in time order, with the
    // interrupts they raise delivered after each.
    void runDue();
    void serviceHost();
    uint64_t nextDeadline() const;
};

}  // namespace platform
