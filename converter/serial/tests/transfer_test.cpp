// Buffered transfer, translation, modem lines, counts and status on a
// port; the calls on a closed port; the waits of a loop on the counts.
#include <functional>

#include "converter/serial/tests/serial_bench.hpp"

namespace converter::serial::testing {
namespace {

// Drives the serial library's port calls on the bench and compares the texts, counts and status
// codes they hand back. Bytes cross the line only as machine time passes, so a run stands between
// a send and the check of what arrived. Room in the transmit ring and translation on reading are
// checked from tables, where a new case is one more row; the other tests each follow one port
// through a sequence in which later checks build on the bytes and settings left by earlier ones.
struct WriteCase {
    const char* name;
    const char* from;  // a transmit translation of the byte 'A' (nullptr: none)
    const char* to;
    size_t length;     // of a text of 'A's
    int16_t status;
    // Bytes in the transmit ring after the write, counted as translated. A refused write leaves 0,
    // because the ring was empty before it.
    int16_t waiting;
};

class SerialWriteRoom : public SerialBench, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(SerialWriteRoom, CountsTheBytesAsTheTranslationTurnsThemOut) {
    const WriteCase& c = GetParam();
    ASSERT_EQ(open(1), kDone);
    // The hold keeps the written bytes in the ring; a port that sends would lower the waiting
    // count before it is read.
    ASSERT_EQ(call(TxHoldOn, 1), kDone);
    int16_t status = 99;
    if (c.from) SetTxTranslation(*lib, 1, c.from, c.to, 1, status);
    EXPECT_EQ(write(1, std::string(c.length, 'A')), c.status);
    EXPECT_EQ(txWaiting(1), c.waiting);
}

// The transmit ring holds 8192 bytes. With 'A' doubled, 4096 bytes turn into exactly 8192 and fit,
// while 4097 would need 8194 and the whole write is refused. With 'A' turned into nothing, 9000
// bytes take no room and the write is done.
INSTANTIATE_TEST_SUITE_P(
    Serial, SerialWriteRoom,
    ::testing::Values(WriteCase{"fills", nullptr, nullptr, 8192, kDone, 8192},
                      WriteCase{"oneTooMany", nullptr, nullptr, 8193, kTxRingFull, 0},
                      WriteCase{"doubledFills", "A", "AA", 4096, kDone, 8192},
                      WriteCase{"doubledOneTooMany", "A", "AA", 4097, kTxRingFull, 0},
                      WriteCase{"droppedTakeNoRoom", "A", "", 9000, kDone, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SerialBench, AWriteIntoAPartlyFilledRingIsAllOrNothing) {
    ASSERT_EQ(open(1), kDone);
    ASSERT_EQ(call(TxHoldOn, 1), kDone);
    ASSERT_EQ(write(1, std::string(100, 'x')), kDone);
    // With 100 bytes waiting, 8092 places are free. One byte more than that is refused as a whole,
    // so the count stays at 100 and does not rise to a full ring.
    EXPECT_EQ(write(1, std::string(8093, 'y')), kTxRingFull);
    EXPECT_EQ(txWaiting(1), 100);
    EXPECT_EQ(write(1, std::string(8092, 'y')), kDone);
    EXPECT_EQ(txWaiting(1), 8192);
}

TEST_F(SerialBench, BytesGoOutTranslatedAndInOrder) {
    ASSERT_EQ(open(1, 19200), kDone);
    int16_t status = 99;
    SetTxTranslation(*lib, 1, "A", "xy", 1, status);
    SetTxTranslation(*lib, 1, "B", "", 1, status);
    SetTxTranslation(*lib, 1, "C", "z", 1, status);
    SetTxTranslation(*lib, 1, "", "q", 1, status);
    EXPECT_EQ(status, kDone) << "an empty character text changes nothing";
    EXPECT_EQ(write(1, "ABCD"), kDone);
    EXPECT_EQ(IsTxTranslationOn(*lib, 1, status), 1);
    // At 19200 baud a byte of ten bits takes about 521 us, so the four bytes are out well before
    // 20 ms are over.
    run(20000);
    // 'A' became "xy", 'B' vanished, 'C' became "z", and 'D', which has no entry, passed as it
    // was.
    EXPECT_EQ(com(1).received, "xyzD");
    int16_t sent = 0, waiting = 0;
    GetTxCounts(*lib, 1, sent, waiting, status);
    EXPECT_EQ(sent, 4);
    EXPECT_EQ(waiting, 0);
    GetTxCounts(*lib, 1, sent, waiting, status);
    EXPECT_EQ(sent, 0) << "cleared by the read";

    SetTxTranslation(*lib, 1, "A", "", 0, status);
    ClearTranslationTables(*lib, 1, status);
    EXPECT_EQ(IsTxTranslationOn(*lib, 1, status), 0);
    // 'B' was dropped in the first pass, so an entry still in force after the clearing would show
    // as a missing letter.
    EXPECT_EQ(write(1, "AB"), kDone);
    run(20000);
    EXPECT_EQ(com(1).received, "xyzDAB");
}

TEST_F(SerialBench, AReadFillsAtMostItsBufferAndLeavesTheRest) {
    ASSERT_EQ(open(1, 19200), kDone);
    com(1).send("abcdefghijklmnopqrstuvwxy");
    run(20000);
    ASSERT_EQ(rxCount(1), 25);
    int16_t position = 0, status = 99;
    // Positions count from 1 at the oldest waiting byte, so 'k' is at 11; 0 means that the
    // character is not there. The search takes nothing out: the read below still begins at 'a'.
    FindRxChar(*lib, 1, 'k', position, status);
    EXPECT_EQ(position, 11);
    FindRxChar(*lib, 1, 'z', position, status);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(read(1, 10), "abcdefghij");
    EXPECT_EQ(rxCount(1), 15);
    // A buffer without room takes nothing and leaves the count alone.
    EXPECT_EQ(read(1, 0), "");
    EXPECT_EQ(rxCount(1), 15);
    // Ten bytes are gone, so the text goes on at 'k'. Eleven bytes are then left for the flush to
    // drop.
    EXPECT_EQ(SerialReadText(*lib, 1, 4, status), "klmn");
    SerialFlushRx(*lib, 1, status);
    EXPECT_EQ(rxCount(1), 0);
}

TEST_F(SerialBench, ReadsReachMachineMemory) {
    ASSERT_EQ(open(1, 19200), kDone);
    // Two bytes from FFFE end on the segment's last offset, so this write does not wrap; the read
    // further down starts at FFFF and does.
    const uint32_t at = platform::Machine::lin(0x2000, 0xFFFE);
    m.setRaw8(at, 'h');
    m.setRaw8(at + 1, 'i');
    int16_t status = 99, count = 0;
    SerialWriteFar(*lib, 1, 0x2000, int16_t(0xFFFE), 2, status);
    EXPECT_EQ(status, kDone);
    com(1).send("ok!");
    run(10000);
    EXPECT_EQ(com(1).received, "hi");
    // Three bytes wait and two are asked for. The first lands on offset FFFF, the second on offset
    // 0 of the same segment and not in the next one.
    SerialReadFar(*lib, 1, 2, 0x2000, int16_t(0xFFFF), count, status);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(m.raw8(platform::Machine::lin(0x2000, 0xFFFF)), 'o');
    EXPECT_EQ(m.raw8(platform::Machine::lin(0x2000, 0x0000)), 'k') << "the offset wraps inside the segment";
}

struct RxTranslationCase {
    const char* name;
    std::string from, to, arriving;
    size_t capacity;
    std::string read;
    // Bytes still in the ring after the read, counted as they arrived and not as translated.
    int16_t left;
};

class SerialRxTranslation : public SerialBench, public ::testing::WithParamInterface<RxTranslationCase> {};

TEST_P(SerialRxTranslation, HappensAsTheForegroundReads) {
    const RxTranslationCase& c = GetParam();
    ASSERT_EQ(open(1, 19200), kDone);
    int16_t status = 99;
    SetRxTranslation(*lib, 1, c.from, c.to, 1, status);
    ASSERT_EQ(status, kDone);
    com(1).send(c.arriving);
    run(5000);
    ASSERT_EQ(rxCount(1), int16_t(c.arriving.size())) << "the ring holds them untranslated";
    EXPECT_EQ(read(1, c.capacity), c.read);
    EXPECT_EQ(rxCount(1), c.left);
}

// The rows fit a read that charges each character it hands out to both the buffer's room and the
// number waiting at its start. For "XaX" in ten places that number is 3: "YZ" uses two, 'a' the
// third, and the last X stays. For "abX" one is left when X comes: with four places "YZ" still
// goes in, with three only one place is free and X stays whole. A replacement of five characters
// gives its first two.
INSTANTIATE_TEST_SUITE_P(
    Serial, SerialRxTranslation,
    ::testing::Values(RxTranslationCase{"dropped", "\xFF", "", "1\xFF" "2\xFF\xFF" "3", 20, "123", 0},
                      RxTranslationCase{"replaced", "a", "b", "cab", 3, "cbb", 0},
                      RxTranslationCase{"doubledTakesTwoOfTheCount", "X", "YZ", "XaX", 10, "YZa", 1},
                      RxTranslationCase{"doubledOnTheLastPlaceStays", "X", "YZ", "abX", 3, "ab", 1},
                      RxTranslationCase{"doubledWithRoomBeyondTheWaiting", "X", "YZ", "abX", 4, "abYZ", 0},
                      RxTranslationCase{"fiveCharactersGiveTwo", "X", "12345", "X", 5, "12", 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SerialBench, ModemControlNeedsTheRegistersOfAFirstOpen) {
    EXPECT_EQ(call(SerialDtrOff, 1), kNeverOpened);
    EXPECT_EQ(call(SerialRtsOn, 1), kNeverOpened);
    ASSERT_EQ(open(1), kDone);
    EXPECT_TRUE(pc.com(1).dtr() && pc.com(1).rts());
    ASSERT_EQ(close(1), kDone);
    EXPECT_FALSE(pc.com(1).dtr());
    EXPECT_EQ(call(SerialDtrOn, 1), kDone) << "after a close the register is written directly";
    EXPECT_TRUE(pc.com(1).dtr());
    EXPECT_EQ(call(SerialRtsOn, 1), kDone);
    EXPECT_EQ(call(SerialDtrOff, 1), kDone);
    // 3FCh is the modem control register of COM1, with DTR in bit 0 and RTS in bit 1. RTS on and
    // DTR off read as 02.
    EXPECT_EQ(m.in(0x3FC), 0x02);
}

TEST_F(SerialBench, StatusBitsAreTheRegistersAsTheServiceLastReadThem) {
    // The sevens are values no status bit can have, so an output that was written shows.
    int16_t bits[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    int16_t status = 99;
    auto modemBits = [&] {
        GetModemStatusBits(*lib, 1, bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6], bits[7], status);
    };
    ASSERT_EQ(call(CheckPort, 1), kDone);
    modemBits();
    EXPECT_EQ(status, kPortNotOpen);
    EXPECT_EQ(std::vector<int16_t>(bits, bits + 8), std::vector<int16_t>(8, 7)) << "outputs stay on a failure";

    ASSERT_EQ(open(1), kDone);
    com(1).setLines(true);  // CTS rises: a modem status interrupt
    run(1000);
    modemBits();
    // The bits come highest first: index 3 is bit 4, CTS, and index 7 is bit 0, the change of CTS.
    // Together they are 11h.
    EXPECT_EQ(std::vector<int16_t>(bits, bits + 8), (std::vector<int16_t>{0, 0, 0, 1, 0, 0, 0, 1}));
    com(1).send("a", platform::lsr::kFraming);
    run(2000);
    int16_t lineStatus = 0, modemStatus = 0;
    GetLineModemStatus(*lib, 1, lineStatus, modemStatus, status);
    EXPECT_EQ(lineStatus & 0x09, 0x09) << "data ready with the framing error";
    // A read of the modem status register clears its change bits, so the 11h from before has
    // become 10h: CTS is still up but did not change again.
    EXPECT_EQ(modemStatus, 0x10);
    // Highest bit first here too: index 4 is bit 3, the framing error, and index 7 is bit 0, data
    // ready.
    GetLineStatusBits(*lib, 1, bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6], bits[7], status);
    EXPECT_EQ(bits[4], 1);
    EXPECT_EQ(bits[7], 1);
}

TEST_F(SerialBench, ErrorCountersAreClearedByTheirRead) {
    ASSERT_EQ(open(1, 19200), kDone);
    com(1).send("ab", platform::lsr::kParity);
    com(1).send("c", platform::lsr::kFraming | platform::lsr::kParity);
    run(5000);
    int16_t breaks = -1, framing = -1, parity = -1, overruns = -1, status = 99;
    GetErrorCounts(*lib, 1, breaks, framing, parity, overruns, status);
    // The third byte has both errors and counts in both counters, which gives framing 1 and parity
    // 2 + 1 = 3.
    EXPECT_EQ(std::vector<int16_t>({breaks, framing, parity, overruns}), std::vector<int16_t>({0, 1, 3, 0}));
    GetErrorCounts(*lib, 1, breaks, framing, parity, overruns, status);
    EXPECT_EQ(std::vector<int16_t>({breaks, framing, parity, overruns}), std::vector<int16_t>({0, 0, 0, 0}));
}

TEST_F(SerialBench, AFullReceiveRingCountsTheLostBytesAsOverruns) {
    ASSERT_EQ(call(CheckPort, 1), kDone);
    int16_t status = 99;
    // The smallest receive ring makes 130 bytes enough to run it over: 128 are kept and the other
    // two are counted as lost.
    SetBufferSplit(*lib, 1, 128, status);
    ASSERT_EQ(status, kDone);
    ASSERT_EQ(open(1, 19200), kDone);
    com(1).send(std::string(130, 'r'));
    run(100000);
    EXPECT_EQ(rxCount(1), 128);
    int16_t breaks = -1, framing = -1, parity = -1, overruns = -1;
    GetErrorCounts(*lib, 1, breaks, framing, parity, overruns, status);
    EXPECT_EQ(overruns, 2);
}

TEST_F(SerialBench, TheBufferSplitKeepsEachRingAtLeast128Bytes) {
    ASSERT_EQ(call(CheckPort, 1), kDone);
    EXPECT_EQ(GetBufferTotal(*lib), 16384);
    int16_t rx = 0, tx = 0, status = 99;
    // 16257 would leave 16384 - 16257 = 127 bytes for the transmit ring, one too few, just as 127
    // is one too few for the receive ring.
    for (const int16_t refused : {int16_t(127), int16_t(16257), int16_t(-1)}) {
        SetBufferSplit(*lib, 1, refused, status);
        EXPECT_EQ(status, kBadBufferSplit) << refused;
    }
    // The refused splits changed nothing: both rings still have their 8192 bytes from the start.
    GetBufferSizes(*lib, 1, rx, tx, status);
    EXPECT_EQ(rx, 8192);
    EXPECT_EQ(tx, 8192);
    for (const auto& [given, rxSize, txSize] : {std::tuple{128, 128, 16256}, std::tuple{16256, 16256, 128}}) {
        SetBufferSplit(*lib, 1, int16_t(given), status);
        EXPECT_EQ(status, kDone);
        GetBufferSizes(*lib, 1, rx, tx, status);
        EXPECT_EQ(rx, rxSize);
        EXPECT_EQ(tx, txSize);
    }
    EXPECT_EQ(GetBufferTotal(*lib), 16384);
}

TEST_F(SerialBench, ACharacterDelayInTenthsBecomesTicks) {
    ASSERT_EQ(open(1), kDone);
    // About 18.2 ticks make a second, so 5 tenths are 9.1 ticks and come out as 9, and 3 tenths
    // are 5.46 and come out as 5. The tenths given are kept apart, as they could not be worked
    // back exactly from whole ticks.
    for (const auto& [tenths, ticks] : {std::pair{5, 9}, std::pair{3, 5}, std::pair{10, 18}, std::pair{0, 0}}) {
        int16_t status = 99, got = -1, given = -1;
        SetCharDelayTenths(*lib, 1, int16_t(tenths), status);
        GetCharDelayTicks(*lib, 1, got, status);
        GetCharDelayGiven(*lib, 1, given, status);
        EXPECT_EQ(got, ticks) << tenths << " tenths";
        EXPECT_EQ(given, tenths);
    }
}

// A closed port still takes holds, flow control switches, delays and the buffer split, while calls
// that move or count bytes fail with kPortNotOpen. SetRxTranslation and SetXonXoffChars are on the
// failing side, although they only change settings.
TEST_F(SerialBench, CallsOnABoundClosedPort) {
    ASSERT_EQ(open(1), kDone);
    ASSERT_EQ(close(1), kDone);
    int16_t count = 5, other = 5, s = 0;
    std::string buffer(8, '.');
    using Call = std::function<int16_t()>;
    struct Case {
        const char* name;
        Call f;
        int16_t status;
        bool hasCount;  // the call hands back a count, 0 on a failure
    };
    const std::vector<Case> calls = {
        {"SerialWrite", [&] { SerialWrite(*lib, 1, "x", s); return s; }, kPortNotOpen, false},
        {"SerialRead", [&] { SerialRead(*lib, 1, buffer, count, s); return s; }, kPortNotOpen, true},
        {"SerialRxCount", [&] { SerialRxCount(*lib, 1, count, s); return s; }, kPortNotOpen, true},
        {"GetTxCounts", [&] { GetTxCounts(*lib, 1, other, count, s); return s; }, kPortNotOpen, true},
        {"SerialFlushTx", [&] { SerialFlushTx(*lib, 1, s); return s; }, kPortNotOpen, false},
        {"SetRxTranslation", [&] { SetRxTranslation(*lib, 1, "a", "b", 1, s); return s; }, kPortNotOpen, false},
        {"IsRxTranslationOn", [&] { return IsRxTranslationOn(*lib, 1, other); }, kPortNotOpen, false},
        {"SetXonXoffChars", [&] { SetXonXoffChars(*lib, 1, 1, 2, s); return s; }, kPortNotOpen, false},
        {"SerialSuspend", [&] { SerialSuspend(*lib, 1, s); return s; }, kPortNotOpen, false},
        {"GetLineSettings", [&] { GetLineSettings(*lib, 1, other, other, other, other, s); return s; }, kPortNotOpen,
         false},
        {"TxHoldOn", [&] { TxHoldOn(*lib, 1, s); return s; }, kDone, false},
        {"CtsFlowOn", [&] { CtsFlowOn(*lib, 1, s); return s; }, kDone, false},
        {"XonXoffOn", [&] { XonXoffOn(*lib, 1, s); return s; }, kDone, false},
        {"SetXoffTimeout", [&] { SetXoffTimeout(*lib, 1, 100, s); return s; }, kDone, false},
        {"SetCharDelayTicks", [&] { SetCharDelayTicks(*lib, 1, 2, s); return s; }, kDone, false},
        {"GetSuspendState", [&] { GetSuspendState(*lib, 1, other, s); return s; }, kDone, false},
        {"SetBufferSplit", [&] { SetBufferSplit(*lib, 1, 4096, s); return s; }, kDone, false},
    };
    for (const Case& c : calls) {
        // Set anew for each row, so that a 0 can only come from the call under test.
        count = 5;
        EXPECT_EQ(c.f(), c.status) << c.name;
        if (c.hasCount) {
            EXPECT_EQ(count, 0) << c.name;
        }
    }
}

// A loop on a count or an empty read alone lets machine time run on to
// the next byte: each is a device poll.
TEST_F(SerialBench, ALoopOnACountAloneWaitsForTheNextByte) {
    ASSERT_EQ(open(1), kDone);
    using Poll = std::function<bool()>;
    const std::vector<std::pair<const char*, Poll>> loops = {
        {"SerialRxCount", [&] { return rxCount(1) > 0; }},
        {"SerialRead", [&] { return !read(1, 4).empty(); }},
        {"FindRxChar", [&] {
             int16_t position = 0, status = 99;
             FindRxChar(*lib, 1, '\r', position, status);
             return position > 0;
         }},
    };
    for (const auto& [name, arrived] : loops) {
        const uint64_t due = m.nowUs() + 300000;
        // The byte is sent from a scheduled event 300 ms ahead. Nothing in the loop below moves
        // the clock except the polls themselves.
        m.schedule(due, [this](platform::Machine&) { com(1).send("\r"); });
        int polls = 0;
        // The bound makes a poll that does not move time fail the test instead of hanging it.
        while (!arrived() && ++polls < 100000) {
        }
        EXPECT_LT(polls, 100000) << name << " spun without time moving on";
        EXPECT_GE(m.nowUs(), due) << name;
        // At 9600 baud the byte takes about 1 ms to arrive, so 10 ms leave room for it but not for
        // polls that leap far ahead.
        EXPECT_LT(m.nowUs(), due + 10000) << name;
        int16_t status = 99;
        // The count and the search leave the byte in the ring, where it would satisfy the next
        // loop at once.
        SerialFlushRx(*lib, 1, status);
    }
}

TEST_F(SerialBench, TextsAndNumbersConvertLowByteFirst) {
    // The first character is the lowest byte, so 01 02 03 84 gives 84030201h, a negative number. A
    // shorter text counts as if its missing high bytes were zero.
    EXPECT_EQ(TextToLong(*lib, std::string("\x01\x02\x03\x84", 4)), int32_t(0x84030201));
    EXPECT_EQ(TextToLong(*lib, "A"), 0x41);
    EXPECT_EQ(LongToText(*lib, 0x44434241), "ABCD");
    EXPECT_EQ(lib->ResultText, "ABCD");
    ReleaseResultText(*lib);
    EXPECT_EQ(lib->ResultText, "");
}

}  // namespace
}  // namespace converter::serial::testing
