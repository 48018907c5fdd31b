/*
 * Fills the interrupt vectors and the BIOS data area, leaving handlers that share a tick counter
 * there: INT 08h advances it, INT 1Ah hands it out. Vectors set earlier are lost, since all 256
 * are overwritten. INT 1Ah's time and date come from the machine's clock, so changing the counter
 * does not move them.
 */
#include "platform/pc/bios.hpp"

#include "platform/pc/bda.hpp"

namespace platform {

void installSystemBios(Machine& m) {
    m.setRaw16(bda::kMemorySizeKb, 640);
    // Every vector first points at a plain return. The BIOS services are
    // the board's own: registered for the life of the machine, capturing
    // nothing.
    for (int v = 0; v < 256; ++v) m.setVector(uint8_t(v), m.plainReturn());

    // The tick counter starts at the time of day.
    const uint64_t tod = m.clock().timeOfDayUs();
    const auto startTicks = uint32_t(tod * 1193182ULL / 65536000000ULL);
    // A full day is about 1573042.7 ticks but the counter wraps at 1573040, so a start just before
    // midnight needs the remainder. 08:00 gives 524347.
    m.setRaw32(bda::kTicks, startTicks % bda::kTicksPerDay);
    m.setRaw8(bda::kMidnight, 0);

    m.setVector(0x08, m.registerHandler([](Machine& mm, Regs&) {
        uint32_t t = mm.raw32(bda::kTicks) + 1;
        if (t >= bda::kTicksPerDay) {
            t = 0;
            mm.setRaw8(bda::kMidnight, 1);
        }
        mm.setRaw32(bda::kTicks, t);
        Regs r;
        mm.interrupt(0x1C, r);
        // Until this end of interrupt, IRQ 0 stays in service and holds back every other request,
        // so INT 1Ch hooks run before any of them.
        mm.out(0x20, 0x20);
    }));
    m.setVector(0x11, m.registerHandler([](Machine& mm, Regs& r) { r.ax = mm.raw16(bda::kEquipment); }));
    m.setVector(0x12, m.registerHandler([](Machine& mm, Regs& r) { r.ax = mm.raw16(bda::kMemorySizeKb); }));
    m.setVector(0x15, m.registerHandler([](Machine&, Regs& r) {
        // No system configuration table: an AT, not a PS/2.
        r.setAh(0x86);
        r.cf = true;
    }));
    m.setVector(0x1A, m.registerHandler([](Machine& mm, Regs& r) {
        auto bcd = [](int v) { return uint8_t(((v / 10) << 4) | (v % 10)); };
        switch (r.ah()) {
        case 0x00:
            mm.poll(PollKind::Time);
            r.cx = uint16_t(mm.raw32(bda::kTicks) >> 16);
            r.dx = uint16_t(mm.raw32(bda::kTicks));
            r.setAl(mm.raw8(bda::kMidnight));
            // Cleared once read, so a passed midnight is reported to one caller only.
            mm.setRaw8(bda::kMidnight, 0);
            break;
        case 0x02: {
            const uint64_t s = mm.clock().timeOfDayUs() / 1000000;
            r.setCh(bcd(int(s / 3600)));
            r.setCl(bcd(int(s / 60 % 60)));
            r.setDh(bcd(int(s % 60)));
            r.setDl(0);
            r.cf = false;
            break;
        }
        case 0x04: {
            const CalendarDate d = mm.clock().date();
            r.setCh(bcd(d.year / 100));
            r.setCl(bcd(d.year % 100));
            r.setDh(bcd(d.month));
            r.setDl(bcd(d.day));
            r.cf = false;
            break;
        }
        default:
            break;
        }
    }));
    // A set bit masks its line: B8h leaves IRQ 0, 1, 2 and 6 open, and FFh shuts the whole slave.
    m.pic().reset(0xB8, 0xFF);
}

}  // namespace platform
