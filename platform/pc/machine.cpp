#include "platform/pc/machine.hpp"

#include "platform/pc/bda.hpp"

#include <poll.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace platform {

// ---------------------------------------------------------------- PIC ----

void Pic::reset(uint8_t masterMask, uint8_t slaveMask) {
    chips_ = {};
    chips_[0].imr = masterMask;
    chips_[1].imr = slaveMask;
    // The inputs stay as their sources drive them.
    for (int irq = 0; irq < 16; ++irq) {
        if (!highSources_[std::size_t(irq)].empty())
            chips_[irq / 8].level = uint8_t(chips_[irq / 8].level | (1u << (irq % 8)));
    }
}

void Pic::raise(int irq) {
    if (irq < 0 || irq > 15) return;
    chips_[irq / 8].irr = uint8_t(chips_[irq / 8].irr | (1u << (irq % 8)));
}

void Pic::setLevel(int irq, bool sourceHigh, const void* source) {
    if (irq < 0 || irq > 15) return;
    std::vector<const void*>& sources = highSources_[std::size_t(irq)];
    const auto it = std::find(sources.begin(), sources.end(), source);
    if (sourceHigh && it == sources.end()) {
        sources.push_back(source);
    } else if (!sourceHigh && it != sources.end()) {
        sources.erase(it);
    }
    const bool high = !sources.empty();
    Chip& c = chips_[irq / 8];
    const uint8_t bit = uint8_t(1u << (irq % 8));
    const bool wasHigh = c.level & bit;
    if (high) {
        c.level = uint8_t(c.level | bit);
        if (!wasHigh) c.irr = uint8_t(c.irr | bit);
    } else {
        c.level = uint8_t(c.level & ~bit);
        c.irr = uint8_t(c.irr & ~bit);  // a request that went away before it was taken is lost
    }
}

int Pic::pending() const {
    const Chip& m = chips_[0];
    const Chip& s = chips_[1];
    for (int i = 0; i < 8; ++i) {
        const uint8_t bit = uint8_t(1u << i);
        if (i == 2) {
            // Cascade: the slave's requests sit at the priority of IRQ 2.
            if (!(m.imr & bit)) {
                for (int j = 0; j < 8; ++j) {
                    const uint8_t sb = uint8_t(1u << j);
                    if (s.isr & sb) break;
                    if ((s.irr & sb) && !(s.imr & sb)) {
                        if (m.isr & bit) return -1;
                        return 8 + j;
                    }
                }
            }
            if (m.isr & bit) return -1;
            continue;
        }
        if (m.isr & bit) return -1;
        if ((m.irr & bit) && !(m.imr & bit)) return i;
    }
    return -1;
}

void Pic::acknowledge(int irq) {
    if (irq < 0 || irq > 15) return;
    Chip& c = chips_[irq / 8];
    const uint8_t bit = uint8_t(1u << (irq % 8));
    c.irr = uint8_t(c.irr & ~bit);
    c.isr = uint8_t(c.isr | bit);
    if (irq >= 8) chips_[0].isr = uint8_t(chips_[0].isr | 0x04);
}

void Pic::eoi(int chip) {
    Chip& c = chips_[chip];
    for (int i = 0; i < 8; ++i) {
        if (c.isr & (1u << i)) {
            c.isr = uint8_t(c.isr & ~(1u << i));
            return;
        }
    }
}

uint8_t Pic::portIn(uint16_t port) {
    const int chip = (port & 0x80) ? 1 : 0;
    const Chip& c = chips_[chip];
    if (port & 1) return c.imr;
    return c.readIsr ? c.isr : c.irr;
}

void Pic::portOut(uint16_t port, uint8_t value) {
    const int chip = (port & 0x80) ? 1 : 0;
    Chip& c = chips_[chip];
    if ((port & 1) == 0) {
        if (value & 0x10) {  // ICW1: start of initialisation
            c.imr = 0;
            c.isr = 0;
            c.irr = 0;
            c.initStep = (value & 1) ? 3 : 2;  // ICW2, ICW3, (ICW4)
            return;
        }
        if (value & 0x08) {  // OCW3
            if (value & 0x02) c.readIsr = value & 0x01;
            return;
        }
        const int cmd = value >> 5;  // OCW2
        if (cmd == 1 || cmd == 5) {
            eoi(chip);
        } else if (cmd == 3 || cmd == 7) {
            c.isr = uint8_t(c.isr & ~(1u << (value & 7)));
        }
        return;
    }
    if (c.initStep > 0) {
        --c.initStep;
        return;
    }
    c.imr = value;
}

// ------------------------------------------------------------ Machine ----

Machine::Machine(std::unique_ptr<Clock> clock)
    : memory_(kMemorySize, 0), clock_(std::move(clock)), ports_(0x10000, nullptr), portCosts_(0x10000, PortCost::Free) {
    registerPorts(0x20, 0x21, &pic_);
    registerPorts(0xA0, 0xA1, &pic_);
    pic_.reset(0xB8, 0xFF);
    ticksRaised_ = ticksDue();
    lastService_ = std::chrono::steady_clock::now();
    self_ = std::make_shared<Machine*>(this);
    plainReturn_ = registerHandler([](Machine&, Regs&) {});
}

Machine::~Machine() {
    // Tokens still held (by devices the machine owns, or by anything that
    // outlives it) find no machine and do nothing.
    *self_ = nullptr;
}

void Machine::mapWindow(uint32_t first, uint32_t last, MemoryWindow* w) {
    for (uint32_t b = first >> 16; b <= (last >> 16) && b < 16; ++b) windows_[b] = w;
}

void Machine::bdaRead(uint32_t a) {
    // The words programs poll: key ring pointers, shift flags, the ticks.
    if ((a >= 0x41A && a <= 0x41D) || a == 0x417) {
        poll(PollKind::Input);
    } else if (a >= 0x46C && a <= 0x470) {
        poll(PollKind::Time);
    } else {
        edge();
    }
}

uint8_t Machine::read8(uint32_t a) {
    a &= kMemorySize - 1;
    if (a >= 0x400 && a < 0x500) bdaRead(a);
    if (MemoryWindow* w = windows_[a >> 16]) return w->memRead(a);
    return memory_[a];
}

void Machine::write8(uint32_t a, uint8_t v) {
    a &= kMemorySize - 1;
    if (a >= 0x400 && a < 0x500) edge();
    if (a >= 0xA0000 && a < 0xC0000) ++videoGeneration_;
    if (MemoryWindow* w = windows_[a >> 16]) {
        w->memWrite(a, v);
        return;
    }
    if (a >= 0xF0000) return;  // ROM
    memory_[a] = v;
}

uint16_t Machine::read16(uint32_t a) {
    a &= kMemorySize - 1;
    if (a >= 0x400 && a < 0x500) bdaRead(a);
    if (windows_[a >> 16] || windows_[((a + 1) & (kMemorySize - 1)) >> 16]) {
        const uint8_t lo = windows_[a >> 16] ? windows_[a >> 16]->memRead(a) : memory_[a];
        const uint32_t b = (a + 1) & (kMemorySize - 1);
        const uint8_t hi = windows_[b >> 16] ? windows_[b >> 16]->memRead(b) : memory_[b];
        return uint16_t(lo | (hi << 8));
    }
    return raw16(a);
}

void Machine::write16(uint32_t a, uint16_t v) {
    a &= kMemorySize - 1;
    if (a >= 0x400 && a < 0x500) edge();
    if (windows_[a >> 16] || (a >= 0x9FFFF && a < 0xC0000) || a >= 0xEFFFF) {
        // Slow path: windows, video and ROM boundaries, byte by byte.
        const uint32_t b = (a + 1) & (kMemorySize - 1);
        for (auto [addr, byte] : {std::pair{a, uint8_t(v)}, std::pair{b, uint8_t(v >> 8)}}) {
            if (addr >= 0xA0000 && addr < 0xC0000) ++videoGeneration_;
            if (MemoryWindow* w = windows_[addr >> 16]) {
                w->memWrite(addr, byte);
            } else if (addr < 0xF0000) {
                memory_[addr] = byte;
            }
        }
        return;
    }
    if (a >= 0xA0000 && a < 0xC0000) ++videoGeneration_;
    setRaw16(a, v);
}

uint32_t Machine::read32(uint32_t a) { return read16(a) | (uint32_t(read16(a + 2)) << 16); }

void Machine::write32(uint32_t a, uint32_t v) {
    write16(a, uint16_t(v));
    write16(a + 2, uint16_t(v >> 16));
}

void Machine::registerPorts(uint16_t first, uint16_t last, PortDevice* dev, PortCost cost) {
    for (uint32_t p = first; p <= last; ++p) {
        ports_[p] = dev;
        portCosts_[p] = dev ? cost : PortCost::Free;
    }
}

void Machine::unregisterPorts(uint16_t first, uint16_t last) { registerPorts(first, last, nullptr); }

void Machine::chargePortAccess() {
    if (devicePortCostUs_ == 0) return;
    if (clock_->scripted()) {
        clock_->advanceTo(nowUs() + devicePortCostUs_);
        return;
    }
    // The host is much faster than the bus: the cost adds up as a debt
    // that elapsed time pays too. A handler's accesses add to it, and the
    // program pays for them at its own next access, never by spinning.
    const uint64_t now = nowUs();
    portTimeUs_ = std::max(portTimeUs_, now) + devicePortCostUs_;
    if (inEdge_) return;
    if (portTimeUs_ >= now + kPortSleepMinUs) std::this_thread::sleep_for(std::chrono::microseconds(portTimeUs_ - now));
}

uint8_t Machine::in(uint16_t port) {
    edge();
    PortDevice* d = ports_[port];
    const uint8_t v = d ? d->portIn(port) : 0xFF;
    if (logPorts_) portLog_.push_back(PortAccess{false, port, v, nowUs()});
    if (portCosts_[port] == PortCost::Device) chargePortAccess();
    return v;
}

void Machine::out(uint16_t port, uint8_t v) {
    edge();
    if (logPorts_) portLog_.push_back(PortAccess{true, port, v, nowUs()});
    if (PortDevice* d = ports_[port]) d->portOut(port, v);
    if (portCosts_[port] == PortCost::Device) chargePortAccess();
    edge();  // a write may have raised a request (EOI, unmask, THR)
}

uint16_t Machine::in16(uint16_t port) { return uint16_t(in(port) | (in(uint16_t(port + 1)) << 8)); }

void Machine::out16(uint16_t port, uint16_t v) {
    out(port, uint8_t(v));
    out(uint16_t(port + 1), uint8_t(v >> 8));
}

// ---------------------------------------------------------- handlers ----

HandlerToken::HandlerToken(HandlerToken&& o) noexcept
    : machine_(std::move(o.machine_)), address_(std::exchange(o.address_, FarPtr{})) {}

HandlerToken& HandlerToken::operator=(HandlerToken&& o) noexcept {
    if (this != &o) {
        reset();
        machine_ = std::move(o.machine_);
        address_ = std::exchange(o.address_, FarPtr{});
    }
    return *this;
}

void HandlerToken::reset() {
    if (!machine_) return;
    // Taken first: the machine may run code that looks at this token.
    const std::shared_ptr<Machine*> machine = std::move(machine_);
    const FarPtr address = std::exchange(address_, FarPtr{});
    if (Machine* m = *machine) m->unregisterHandler(address);
}

FarPtr VectorHook::previous() const {
    if (!handler_) return {};
    Machine* m = *handler_.machine_;
    return m ? m->hookPrevious(handler_.address()) : FarPtr{};
}

FarPtr Machine::allocateHandlerAddress() {
    FarPtr p{nextHandlerSeg_, nextHandlerOff_};
    if (++nextHandlerOff_ == 0) {
        ++nextHandlerSeg_;
        nextHandlerOff_ = 0x0100;
    }
    return p;
}

FarPtr Machine::registerHandler(InterruptHandler h) {
    const FarPtr p = allocateHandlerAddress();
    handlers_[handlerKey(p)].handler = std::move(h);
    return p;
}

HandlerToken Machine::addHandler(InterruptHandler h) { return HandlerToken(self_, registerHandler(std::move(h))); }

VectorHook Machine::hookVector(uint8_t n, InterruptHandler h) {
    const FarPtr p = allocateHandlerAddress();
    HandlerEntry& e = handlers_[handlerKey(p)];
    e.handler = std::move(h);
    e.hook = true;
    e.vector = n;
    e.previous = resolve(getVector(n));
    setVector(n, p);
    return VectorHook(HandlerToken(self_, p), n);
}

FarPtr Machine::resolve(FarPtr p) const {
    // Replacements are recorded when a handler goes, each naming what was
    // in place then, so the chain ends; the guard only bounds a bad table.
    for (std::size_t guard = 0; guard <= replaced_.size(); ++guard) {
        auto it = replaced_.find(handlerKey(p));
        if (it == replaced_.end()) return p;
        p = it->second;
    }
    return plainReturn_;
}

FarPtr Machine::hookPrevious(FarPtr hook) const {
    auto it = handlers_.find(handlerKey(hook));
    return it != handlers_.end() && it->second.hook ? it->second.previous : FarPtr{};
}

void Machine::unregisterHandler(FarPtr p) {
    auto it = handlers_.find(handlerKey(p));
    if (it == handlers_.end()) return;
    // A hook gives back what it replaced; a plain handler leaves a return.
    const FarPtr replacement = it->second.hook ? resolve(it->second.previous) : plainReturn_;
    if (it->second.hook) setVector(it->second.vector, replacement);
    // The callable goes last, once the table is consistent again: what it
    // captures may hold tokens of its own.
    InterruptHandler gone = std::move(it->second.handler);
    handlers_.erase(it);
    replaced_[handlerKey(p)] = replacement;
    // Hooks set on top of this one chain to what it had replaced.
    for (auto& [key, e] : handlers_) {
        if (e.hook && e.previous == p) e.previous = replacement;
    }
    // No vector is left pointing at a handler that is gone.
    for (int v = 0; v < 256; ++v) {
        if (getVector(uint8_t(v)) == p) setVector(uint8_t(v), replacement);
    }
}

FarPtr Machine::getVector(uint8_t n) {
    return FarPtr{raw16(uint32_t(n) * 4 + 2), raw16(uint32_t(n) * 4)};
}

void Machine::setVector(uint8_t n, FarPtr p) {
    if (!replaced_.empty()) p = resolve(p);
    setRaw16(uint32_t(n) * 4, p.off);
    setRaw16(uint32_t(n) * 4 + 2, p.seg);
}

bool Machine::hasHandler(FarPtr p) const { return handlers_.count(handlerKey(p)) != 0; }

void Machine::callFar(FarPtr p, Regs& r) {
    auto it = handlers_.find(handlerKey(p));
    if (it == handlers_.end()) return;
    // Copy: the handler may replace or remove itself while it runs.
    InterruptHandler h = it->second.handler;
    h(*this, r);
}

void Machine::interrupt(uint8_t n, Regs& r) {
    edge();
    callFar(getVector(n), r);
}

uint64_t Machine::tickTimeUs(uint64_t k) {
    // ceil(k * 65536e6 / 1193182)
    // 64 bits hold this for half a year of machine time.
    return (k * 65536000000ULL + 1193181) / 1193182;
}

uint64_t Machine::ticksDue() const {
    return nowUs() * 1193182ULL / 65536000000ULL;
}

int Machine::schedule(uint64_t atUs, TimedEvent ev) {
    const int id = nextEventId_++;
    scheduled_.push_back(Scheduled{id, atUs, std::move(ev)});
    return id;
}

void Machine::cancel(int id) {
    std::erase_if(scheduled_, [id](const Scheduled& s) { return s.id == id; });
}

void Machine::runDue() {
    // An edge may come late (a host sleep wakes up to a millisecond late, a
    // scripted test moves time on in one step): what came due since runs in
    // the order it would have, and a handler sees each byte as it came, not
    // only the last of a burst. The guard only bounds an event that keeps
    // rescheduling itself at the present.
    for (uint64_t guard = 0; guard < (uint64_t(1) << 22); ++guard) {
        deliverInterrupts();
        const uint64_t now = nowUs();
        // A tick waits while the previous one is still requested (interrupts
        // off or IRQ 0 masked).
        const bool tickDue = ticksRaised_ < ticksDue() && !pic_.requested(0);
        const uint64_t tickAt = tickDue ? tickTimeUs(ticksRaised_ + 1) : UINT64_MAX;
        auto it = std::min_element(scheduled_.begin(), scheduled_.end(),
                                   [](const Scheduled& a, const Scheduled& b) { return a.atUs < b.atUs; });
        const bool eventDue = it != scheduled_.end() && it->atUs <= now;
        if (eventDue && it->atUs <= tickAt) {
            TimedEvent ev = std::move(it->ev);
            scheduled_.erase(it);
            ev(*this);
            news();
        } else if (tickDue) {
            pic_.raise(0);
            ++ticksRaised_;
        } else {
            return;
        }
    }
}

void Machine::deliverInterrupts() {
    for (int guard = 0; guard < 100000; ++guard) {
        if (!interruptsEnabled_) return;
        const int irq = pic_.pending();
        if (irq < 0) return;
        pic_.acknowledge(irq);
        const uint8_t vec = irq < 8 ? uint8_t(8 + irq) : uint8_t(0x70 + irq - 8);
        Regs r;
        interruptsEnabled_ = false;  // as the CPU does when it takes an interrupt
        callFar(getVector(vec), r);
        interruptsEnabled_ = true;   // IRET
        news();
    }
}

void Machine::serviceHost() {
    if (!host_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastService_ < std::chrono::milliseconds(10)) return;
    lastService_ = now;
    host_->service(*this);
}

void Machine::addHostSource(HostSource* s) {
    if (std::find(hostSources_.begin(), hostSources_.end(), s) == hostSources_.end()) hostSources_.push_back(s);
}

void Machine::removeHostSource(HostSource* s) { std::erase(hostSources_, s); }

void Machine::pollHostSources() {
    lastHostPoll_ = std::chrono::steady_clock::now();
    for (HostSource* s : std::vector<HostSource*>(hostSources_)) s->pollHost(*this);
}

void Machine::sleepUntilHostNews(uint64_t deadlineUs) {
    const uint64_t now = nowUs();
    if (deadlineUs <= now) return;
    std::vector<pollfd> fds;
    for (HostSource* s : hostSources_)
        if (s->hostFd() >= 0) fds.push_back(pollfd{s->hostFd(), POLLIN, 0});
    if (fds.empty()) {
        std::this_thread::sleep_for(std::chrono::microseconds(deadlineUs - now));
        return;
    }
    // poll() counts in milliseconds: round up, so a wait is never cut short
    // into a loop of zero-length polls.
    const uint64_t ms = std::min<uint64_t>((deadlineUs - now + 999) / 1000, 60000);
    ::poll(fds.data(), nfds_t(fds.size()), int(ms));
}

void Machine::edge() {
    if (inEdge_) return;
    inEdge_ = true;
    struct Reset {
        bool& f;
        ~Reset() { f = false; }
    } reset{inEdge_};
    if (!hostSources_.empty() && std::chrono::steady_clock::now() - lastHostPoll_ >= std::chrono::milliseconds(1))
        pollHostSources();
    runDue();
    serviceHost();
}

void Machine::poll(PollKind kind) {
    edge();
    if (inEdge_) return;  // a handler's own reads are not the program waiting
    if (kind == PollKind::Input) {
        lastInputPollUs_ = nowUs();
        // A program that is busy in a loop and looks at the keyboard in
        // between (a live display waiting for Esc) waits for input too:
        // once the script is used up, a second of such looking without a
        // key ends the scripted run as a quiet wait does.
        // A key in the BIOS ring is the program's to read first, and one it
        // has just taken is still being handled.
        if (raw16(bda::kKeyHead) != raw16(bda::kKeyTail)) lastKeySeenUs_ = nowUs();
        const uint64_t lastInput = std::max(lastInputNewsUs_, lastKeySeenUs_);
        if (scriptUsedUp() && nowUs() - std::min(nowUs(), lastInput) >= kScriptEndQuietUs)
            throw MachineHalt::scriptDone();
    }
    if (newsGeneration_ != lastPollGeneration_ || videoGeneration_ != lastPollVideoGeneration_) {
        lastPollGeneration_ = newsGeneration_;
        lastPollVideoGeneration_ = videoGeneration_;
        quietPolls_ = 0;
        return;
    }
    // A few quiet polls in a row: the program is waiting, not working.
    if (++quietPolls_ < 8) return;
    quietPolls_ = 0;
    waitForNews(kind);
}

uint64_t Machine::nextDeadline() const {
    // The next tick edge still to come (with interrupts off, ticks that
    // are due wait undelivered; time still moves on to the next one).
    uint64_t d = tickTimeUs(std::max(ticksRaised_, ticksDue()) + 1);
    for (const Scheduled& s : scheduled_) d = std::min(d, s.atUs);
    if (agent_) {
        if (auto a = agent_->nextDeadline(*this)) d = std::min(d, *a);
    }
    return d;
}

void Machine::waitForNews(PollKind kind) {
    const uint64_t gen = newsGeneration_;
    for (;;) {
        if (agent_ && agent_->onIdle(*this, kind)) {
            news();
            edge();
            return;
        }
        if (kind == PollKind::Input && scriptUsedUp() &&
            nowUs() - std::min(nowUs(), lastInputNewsUs_) >= kScriptEndQuietUs) {
            throw MachineHalt::scriptDone();
        }
        const uint64_t deadline = std::max(nextDeadline(), nowUs());
        if (clock_->scripted()) {
            if (host_ && host_->interactive()) {
                host_->waitUntil(*this, deadline);
            } else if (nowUs() - std::min(nowUs(), lastInputPollUs_) > scriptedLimitUs_) {
                throw MachineHalt::noInputForADay();
            }
            clock_->advanceTo(deadline);
        } else if (host_) {
            host_->waitUntil(*this, deadline);
        } else {
            sleepUntilHostNews(deadline);
        }
        if (!hostSources_.empty()) pollHostSources();
        edge();
        if (newsGeneration_ != gen) return;
    }
}

}  // namespace platform
