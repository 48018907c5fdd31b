// The converter models on their ports: which exchange selects which
// input, when a conversion happens, and what the registers read.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/devices/converter_cards.hpp"
#include "platform/devices/pc.hpp"

namespace platform {
namespace {

// Drives models of A/D converter cards through machine port reads and writes and checks which
// input is converted, at which access, and what the registers then hold. A test builds a Pc, puts
// a card on its machine, which claims the card's ports, and presets the card's inputs. Inputs
// given a list step on with each conversion, so the value read back tells whether an access
// converted or merely repeated a held result. The cards are declared after the Pc and so release
// their ports before the machine goes. The printer port models share this base address: data at P,
// status at P + 1, control at P + 2.
constexpr uint16_t P = 0x378;

// convert() returns the current value and then steps, stopping at the last entry; current()
// neither steps nor counts. The eight conversions are 7, 7, 1, 2, 3, 3, 3 and 9.
TEST(ConverterInputTest, ListStepsPerConversionAndLastRepeats) {
    ConverterInput<int> in(7);
    EXPECT_EQ(in.convert(), 7);
    EXPECT_EQ(in.convert(), 7);
    in.setList({1, 2, 3});
    EXPECT_EQ(in.current(), 1);
    EXPECT_EQ(in.convert(), 1);
    EXPECT_EQ(in.convert(), 2);
    EXPECT_EQ(in.convert(), 3);
    EXPECT_EQ(in.convert(), 3);
    in.setList({});  // keeps what it had
    EXPECT_EQ(in.convert(), 3);
    in.set(9);
    EXPECT_EQ(in.convert(), 9);
    EXPECT_EQ(in.conversions(), 8u);

    // The bank's constructor value stands for inputs that were not set on their own, and setAll()
    // overrides the individual ones too.
    InputBank<int> bank(5);
    bank[2].set(20);
    EXPECT_EQ(bank[1].current(), 5);
    EXPECT_EQ(bank[2].current(), 20);
    bank.setAll(30);
    EXPECT_EQ(bank[2].current(), 30);
}

TEST(ConverterCardsTest, ClaimedPortsAreRefusedToAnotherModelAndFreedWhenItGoes) {
    Pc pc;
    Machine& m = pc.machine;
    {
        TwelveBitConverterCard card(m, 0x300);
        EXPECT_EQ(m.portDevice(0x305), &card);
        // This card takes four ports, 304h to 307h, of which 304h and 305h are in use. Its
        // constructor throws, and the check of 306h below shows that a refused claim is not left
        // half done.
        EXPECT_THROW(AlternatingReadCard(m, 0x304), std::runtime_error);
        EXPECT_THROW(StrobedPrinterPortConverter(m, 0x305), std::runtime_error);
        EXPECT_EQ(m.portDevice(0x305), &card);
        EXPECT_EQ(m.portDevice(0x306), nullptr);  // the refused model left nothing behind
    }
    EXPECT_EQ(m.portDevice(0x300), nullptr);
    EXPECT_EQ(m.portDevice(0x305), nullptr);
    // Succeeds because the block above ended the first card's life, and with it the claim on 300h
    // to 305h.
    AlternatingReadCard again(m, 0x300);
    EXPECT_EQ(m.portDevice(0x303), &again);
}

// Control bits 0 and 1 number the input, and a change of bit 2 from 0 to 1 converts it. The
// two-entry list on input 1 exposes extra conversions: 101 must not appear before the second rise
// with input 1 selected.
TEST(ConverterCardsTest, StrobedConverterConvertsTheControlBitsInputOnTheRiseOfBit2) {
    Pc pc;
    Machine& m = pc.machine;
    StrobedPrinterPortConverter conv(m, P);
    for (int n = 0; n < 4; ++n) conv.inputs()[n].set(10 + n);
    conv.inputs()[1].setList({100, 101});
    // The data latch is ANDed with the converter's output, so it has to hold FFh for the value to
    // be read unchanged. With 0Fh, 101 (65h) would read as 05h.
    m.out(P, 0xFF);
    m.out(P + 2, 0x05);  // rise: input 1
    EXPECT_EQ(m.in(P), 100);
    EXPECT_EQ(m.in(P), 100);  // reads do not convert
    m.out(P + 2, 0x07);      // bit 2 stays high: no conversion
    EXPECT_EQ(m.in(P), 100);
    m.out(P + 2, 0x03);
    m.out(P + 2, 0x07);  // rise: input 3
    EXPECT_EQ(m.in(P), 13);
    m.out(P + 2, 0x01);
    m.out(P + 2, 0x05);
    EXPECT_EQ(m.in(P), 101);
    m.out(P + 2, 0x01);
    m.out(P + 2, 0x05);
    EXPECT_EQ(m.in(P), 101);  // the last value repeats
    m.out(P, 0x0F);
    EXPECT_EQ(m.in(P), 101 & 0x0F);  // the data latch holds lines low
    // The control register reads back the 05h last written, with the three upper bits as ones: E0h
    // + 05h.
    EXPECT_EQ(m.in(P + 2), 0xE5);
}

TEST(ConverterCardsTest, MultiplexedConverterLatchesItsAddressOnTheRiseOfControlBit0) {
    Pc pc;
    Machine& m = pc.machine;
    MultiplexedPrinterPortConverter conv(m, P);
    for (int n = 1; n <= 5; ++n) conv.inputs()[n].set(n * 10);
    struct Case {
        uint8_t code;
        int value;
    };
    // Codes 4 to 7 lead to inputs 1 to 4 and code 12 to input 5. Code 3 belongs to no input and
    // reads as FFh.
    for (const Case c : {Case{4, 10}, Case{5, 20}, Case{6, 30}, Case{7, 40}, Case{12, 50}, Case{3, 0xFF}}) {
        SCOPED_TRACE(int(c.code));
        // Control bit 0 must be low first, or the later write of 1 would be no rise and the
        // address of the previous case would stay.
        m.out(P + 2, 0);
        m.out(P, c.code);
        m.out(P + 2, 1);     // latch
        m.out(P, 0xFF);      // the data lines change; the address stays
        m.out(P + 2, 5);     // convert
        EXPECT_EQ(conv.address(), c.code);
        EXPECT_EQ(m.in(P), c.value);
    }
    // Without a new rise of bit 0 the address stays, whatever the data lines say.
    m.out(P + 2, 1);
    // Bit 0 has been high since the last case wrote 5, so the 4 on the data lines is not taken and
    // code 3 from that case remains.
    m.out(P, 4);
    m.out(P + 2, 5);
    EXPECT_EQ(conv.address(), 3);
}

// Here the strobe is bit 2 of the data byte and the address sits in bits 0 and 1: FAh to FEh
// latches 2. F9h to FDh would latch 1, but control bit 0 is high by then.
TEST(ConverterCardsTest, LatchedAddressConverterLatchesOnlyWhileControlBit0IsLow) {
    Pc pc;
    Machine& m = pc.machine;
    LatchedAddressConverter conv(m, P);
    for (int n = 0; n < 4; ++n) conv.inputs()[n].set(n + 1);
    conv.inputs()[2].setList({50, 60, 70});
    m.out(P + 2, 0);
    m.out(P, 0xFA);  // bit 2 low, address 2
    m.out(P, 0xFE);  // rise of bit 2: latch 2
    EXPECT_EQ(conv.address(), 2);
    m.out(P + 2, 5);
    m.out(P, 0xF9);
    m.out(P, 0xFD);  // rise, but control bit 0 is high
    EXPECT_EQ(conv.address(), 2);
    // Lets the data lines go high so that they do not mask the reading. Bit 2 was already high, so
    // this is no new strobe.
    m.out(P, 0xFF);
    EXPECT_EQ(m.in(P), 50);  // every read converts
    EXPECT_EQ(m.in(P), 60);
    EXPECT_EQ(m.in(P), 70);
    EXPECT_EQ(m.in(P), 70);
}

// Status 80h means the input is at least the D/A code, 40h that it is below: with 100 held, code
// 100 gives 80h and code 101 gives 40h.
TEST(ConverterCardsTest, ComparatorReportsInputAgainstTheDaCode) {
    Pc pc;
    Machine& m = pc.machine;
    ComparatorPrinterPort cmp(m, P, 100);
    struct Case {
        uint8_t da;
        uint8_t status;
    };
    m.out(P, 0x80);  // an approximation starts: the input is held
    for (const Case c : {Case{0x80, 0x40}, Case{100, 0x80}, Case{101, 0x40}, Case{0, 0x80}, Case{99, 0x80}}) {
        m.out(P, c.da);
        EXPECT_EQ(m.in(P + 1), c.status) << int(c.da);
    }
    // A new value counts from the next approximation on.
    cmp.input().set(200);
    // Still compared with the held 100, so 150 reads as above the input. Writing 80h, the first
    // trial of an approximation, takes in the new 200, and the same 150 then reads as below it.
    m.out(P, 150);
    EXPECT_EQ(m.in(P + 1), 0x40);
    m.out(P, 0x80);
    m.out(P, 150);
    EXPECT_EQ(m.in(P + 1), 0x80);
}

// Control bit 2 picks input 1 when set and input 2 when clear; bit 1 picks the fine range. The
// fine range counts thousandths, the coarse one hundredths: 0.2 gives 200 or 20, and 1.5 gives
// 1500, held at 255, or 150.
TEST(ConverterCardsTest, AutoRangeConverterConvertsOnTheFallOfBit0) {
    Pc pc;
    Machine& m = pc.machine;
    AutoRangePrinterPortConverter conv(m, P);
    conv.input(1).set(0.2);
    conv.input(2).set(1.5);
    struct Case {
        uint8_t high, low;  // the control writes
        int code;
    };
    for (const Case c : {Case{0x0F, 0x0E, 200}, Case{0x0D, 0x0C, 20}, Case{0x0B, 0x0A, 255}, Case{0x09, 0x08, 150}}) {
        m.out(P, 0xFF);
        m.out(P + 2, c.high);
        m.out(P + 2, c.low);
        EXPECT_EQ(m.in(P), c.code) << int(c.high);
    }
    EXPECT_EQ(AutoRangePrinterPortConverter::codeOf(3.0, false), 255);
    // Codes are rounded to the nearest: 0.4 becomes 0 and 0.6 becomes 1.
    EXPECT_EQ(AutoRangePrinterPortConverter::codeOf(0.0004, true), 0);
    EXPECT_EQ(AutoRangePrinterPortConverter::codeOf(0.0006, true), 1);
    // Only a fall of bit 0 converts.
    conv.input(1).set(0.1);
    // Bit 0 is already low from the last case's 08h, so 0Eh is no fall and the 150 converted there
    // stays.
    m.out(P + 2, 0x0E);
    EXPECT_EQ(m.in(P), 150);
}

TEST(ConverterCardsTest, TwelveBitCardSelectsByTheByteOnPAndConvertsAtTheReadOfP3) {
    Pc pc;
    Machine& m = pc.machine;
    TwelveBitConverterCard card(m, 0x300);
    card.inputs()[2].set(1234);
    card.inputs()[255].set(4095);
    m.out(0x300, 2);
    EXPECT_EQ(m.in(0x301), 0xFF);  // nothing converted yet: 0FFFh
    // The value read here does not matter; the read itself triggers the conversion. 1234 is 4D2h,
    // so P + 1 then gives D2h and P + 2 gives F4h, its upper four bits reading as ones.
    m.in(0x303);
    EXPECT_EQ(m.in(0x301), 1234 & 0xFF);
    EXPECT_EQ(m.in(0x302), 0xF0 | (1234 >> 8));
    m.out(0x300, 255);
    EXPECT_EQ(m.in(0x302), 0xF4);  // the select alone converts nothing
    m.in(0x303);
    EXPECT_EQ(m.in(0x301), 0xFF);
    EXPECT_EQ(m.in(0x302), 0xFF);
}

// A write to P + 1 converts both inputs, and reads of P hand out the two held results in turn. The
// third read gives 10 and not 11, which shows that reading does not convert.
TEST(ConverterCardsTest, AlternatingReadCardGivesBothInputsInTurnAfterItsStart) {
    Pc pc;
    Machine& m = pc.machine;
    AlternatingReadCard card(m, 0x300);
    card.inputs()[1].setList({10, 11});
    card.inputs()[2].set(20);
    m.out(0x303, 1);
    m.out(0x301, 2);
    EXPECT_EQ(m.in(0x300), 10);
    EXPECT_EQ(m.in(0x300), 20);
    EXPECT_EQ(m.in(0x300), 10);
    m.out(0x301, 2);  // a new start begins with input 1 again
    EXPECT_EQ(m.in(0x300), 11);
    EXPECT_EQ(m.in(0x300), 20);
}

// The blocks end one card's life before the next claims overlapping ports.
TEST(ConverterCardsTest, DataRegisterCardLayouts) {
    Pc pc;
    Machine& m = pc.machine;
    {
        // This layout answers at 301h although it is given 0 as its base, and a read converts.
        DataRegisterCard fixed(m, DataRegisterCard::Layout::FixedPort, 0);
        fixed.inputs()[1].setList({1, 2});
        EXPECT_EQ(m.portDevice(0x300), nullptr);
        EXPECT_EQ(m.in(0x301), 1);
        EXPECT_EQ(m.in(0x301), 2);
    }
    {
        DataRegisterCard two(m, DataRegisterCard::Layout::TwoDataPorts, 0x300);
        two.inputs()[1].set(11);
        two.inputs()[2].set(22);
        EXPECT_EQ(m.in(0x304), 11);
        EXPECT_EQ(m.in(0x308), 22);
        EXPECT_EQ(m.in(0x300), 0xFF);
    }
    {
        DataRegisterCard started(m, DataRegisterCard::Layout::Started, 0x300);
        started.inputs()[1].setList({33, 34});
        EXPECT_EQ(m.in(0x300), 0xFF);
        m.out(0x301, 2);
        EXPECT_EQ(m.in(0x300), 33);
        EXPECT_EQ(m.in(0x300), 33);  // until the next start
        m.out(0x301, 2);
        EXPECT_EQ(m.in(0x300), 34);
    }
    DataRegisterCard select(m, DataRegisterCard::Layout::SelectRegister, 0x300);
    select.inputs()[1].set(41);
    select.inputs()[3].set(43);
    m.out(0x306, 2);
    // The select register takes the input number plus 7, so input 3 is written as 10.
    m.out(0x304, 3 + 7);
    EXPECT_EQ(m.in(0x308), 43);
    m.out(0x304, 1 + 7);
    EXPECT_EQ(m.in(0x308), 41);
}

TEST(ConverterCardsTest, RangeSwitchCardSelectsARegisterOnlyAfterAControlWriteWithBit7) {
    Pc pc;
    Machine& m = pc.machine;
    RangeSwitchCard card(m);
    card.inputs()[1].set(200);
    card.inputs()[2].set(51);
    card.setRange(2, 0x1D);
    struct Case {
        uint8_t reg;
        int value;
    };
    // Even codes from 38h read an input, and the odd code after it reads that input's range byte:
    // 39h gives 3Dh, where no range was set, and 3Bh the 1Dh set above. An unassigned code reads
    // as FFh.
    for (const Case c : {Case{0x38, 200}, Case{0x39, 0x3D}, Case{0x3A, 51}, Case{0x3B, 0x1D}, Case{0x00, 0xFF}}) {
        m.out(0x102, 0x80);
        m.out(0x100, c.reg);
        m.out(0x102, 0);
        EXPECT_EQ(m.in(0x100), c.value) << int(c.reg);
    }
    m.out(0x102, 0x81);
    m.out(0x102, 0x01);  // bit 7 cleared: the data write selects nothing
    m.out(0x100, 0x38);
    // 00h is the last code the loop selected, so it shows that the 38h was not taken.
    EXPECT_EQ(card.selected(), 0x00);
}

// A rise of bit 0 at 2A4h converts both inputs at once, input 1 to 2AAh and input 2 to 2A8h. Going
// from 21h to 01h leaves bit 0 high and converts nothing.
TEST(ConverterCardsTest, GainSwitchCardLatchesAndConvertsOnItsParallelInterface) {
    Pc pc;
    Machine& m = pc.machine;
    GainSwitchCard card(m);
    card.inputs()[1].setList({200, 201});
    card.inputs()[2].set(100);
    EXPECT_EQ(m.in(0x2A2), GainSwitchCard::kDefaultSwitch);
    card.setSwitch(0x02);
    EXPECT_EQ(m.in(0x2A2), 0x02);
    m.out(0x2A0, 0xF0);
    m.out(0x2A4, 0x21);  // rise of bit 0: converts
    EXPECT_EQ(m.in(0x2A0), 0xF0);
    EXPECT_EQ(m.in(0x2A4), 0x21);
    EXPECT_EQ(m.in(0x2AA), 200);
    EXPECT_EQ(m.in(0x2A8), 100);
    m.out(0x2A4, 0x01);  // no rise
    EXPECT_EQ(m.in(0x2AA), 200);
    m.out(0x2A6, 0x82);  // the mode word clears A and C
    EXPECT_EQ(m.in(0x2A0), 0x00);
    EXPECT_EQ(m.in(0x2A4), 0x00);
    // The same 01h that did nothing before is a rise now, because the mode word has cleared the
    // register. Input 1 steps to 201.
    m.out(0x2A4, 0x01);
    EXPECT_EQ(m.in(0x2AA), 201);
    EXPECT_EQ(m.in(0x2A1), 0xFF);
}

TEST(ConverterCardsTest, EveryAccessCostsDeviceTime) {
    Pc pc;
    Machine& m = pc.machine;
    RangeSwitchCard card(m);
    const uint64_t t0 = m.nowUs();
    m.out(0x102, 0x80);
    m.in(0x100);
    EXPECT_EQ(m.nowUs() - t0, 2 * Machine::kDevicePortCostUs);
}

}  // namespace
}  // namespace platform
