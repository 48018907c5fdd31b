// The typed items every file format reads and writes: one table of reads
// (numbers at the edges of their types, tiny and huge singles, texts with
// commas and quotes, files that end early or inside an item), one table of
// writes, the formats stopping at a bad item without touching the planes,
// and what becomes of a file whose reading or writing is cut short.
#include "toolkit/item_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "platform/basic/runtime_error.hpp"
#include "toolkit/data_file_format.hpp"
#include "toolkit/option_file_format.hpp"
#include "toolkit/tests/toolkit_bench.hpp"

namespace toolkit {
namespace {

namespace fs = std::filesystem;
using namespace toolkit::bench;

// Adds byte-exact file access to the shared bench. The folder, the run-time system and the plane
// records (dir, rt, planes) come from the base, so a test starts with nothing but a Files object.
struct Files : ToolkitBench {
    Files() : ToolkitBench("items") {}
    // Binary mode keeps CR, LF and the end-of-file mark as written. The temporary stream is closed
    // at the end of the statement, so the bytes are in the file before the next statement opens
    // it.
    void put(const std::string& name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; }
    // A missing file reads as an empty string, because the stream that failed to open is at its
    // end at once. A comparison with a non-empty text still fails then.
    std::string get(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// ---- reading ---------------------------------------------------------------------------

enum class Kind { Integer, Single, Text, AtEnd };
using Value = std::variant<int, float, std::string, bool>;

// One read of a kind and what it gives: a value, or the run-time error.
struct Read {
    Kind kind;
    // Stays at int 0 for a read that fails; it is not compared in that case.
    Value value{};
    // 0 stands for a read that succeeds, the same value errorOf gives when nothing was thrown.
    int error = 0;
};
Read integer(int v) { return {Kind::Integer, v}; }
Read single(float v) { return {Kind::Single, v}; }
Read text(std::string v) { return {Kind::Text, std::move(v)}; }
Read atEnd(bool v) { return {Kind::AtEnd, v}; }
Read fails(Kind kind, int error) { return {kind, {}, error}; }

// The reads run in order on one reader, each starting where the one before it stopped, so a case
// also tells how much of the file each item uses up.
struct ReadCase {
    const char* what;
    std::string bytes;
    std::vector<Read> reads;
};

TEST(ItemFiles, ReadsItemsByTheRulesOfTheRunTime) {
    // The literal rounds to 2^-149. In the tiny case 1.5E-45 lies nearest to it, while 1E-50 is
    // less than half of it and becomes 0 without an error.
    constexpr float kTiny = 1.4e-45f;  // the smallest single
    // Rounding comes before the range check: 32766.5 goes to the even 32766 and -32768.5 to the
    // even -32768, both in range, but 32767.5 goes to 32768 and gives error 6 (overflow). Error 62
    // is a read past the end.
    const std::vector<ReadCase> cases = {
        {"int16 edges", " 32767 \r\n-32768 \r\n", {integer(32767), integer(-32768), atEnd(true)}},
        {"one past the top", " 32768 \r\n", {fails(Kind::Integer, 6)}},
        {"one past the bottom", "-32769 \r\n", {fails(Kind::Integer, 6)}},
        {"halves to even at the edge", " 32766.5 \r-32768.5 \r 32767.5 \r",
         {integer(32766), integer(-32768), fails(Kind::Integer, 6)}},
        {"no number is 0", "abc\r -\r", {integer(0), integer(0), atEnd(true)}},
        {"tiny singles", " 1.5E-45 \r 1E-50 \r-1.175494E-38 \r",
         {single(kTiny), single(0.0f), single(-1.175494e-38f)}},
        {"huge singles", " 3.402823E+38 \r-3.402823E+38 \r 3.5E+38 \r",
         {single(3.402823e38f), single(-3.402823e38f), fails(Kind::Single, 6)}},
        {"beyond the double range", " 1D+999 \r", {fails(Kind::Single, 6)}},
        {"a number ends at a blank", " 12 34\r", {integer(12), integer(34)}},
        {"a number ends at a comma", "1.5,-2\r", {single(1.5f), single(-2.0f), atEnd(true)}},
        {"a comma splits a text", "Simu,lation\r 7 \r", {text("Simu"), text("lation"), integer(7)}},
        {"a quoted text keeps its comma", "\"a,b\"  \r\n\"\"\r\nx", {text("a,b"), text(""), text("x")}},
        {"leading blanks are lost", "   -\r  Signal 1\r", {text("-"), text("Signal 1")}},
        {"an empty line is an empty text", "\r\nnext\r\n", {text(""), text("next"), atEnd(true)}},
        {"CR alone and CR LF", "a\rb\r\nc\r", {text("a"), text("b"), text("c"), atEnd(true)}},
        {"the end of the file ends an item", " 12", {integer(12), atEnd(true)}},
        {"a text cut off", "Signa", {text("Signa"), atEnd(true)}},
        {"a number cut off inside its exponent", " 1.5E", {single(1.5f), atEnd(true)}},
        {"nothing left", " 1 \r\n", {integer(1), fails(Kind::Integer, 62), fails(Kind::Text, 62)}},
        {"only blanks left", "x\r   ", {text("x"), fails(Kind::Text, 62)}},
        {"the end-of-file mark", " 5 \r\n\x1A rest", {integer(5), atEnd(true), fails(Kind::Single, 62)}},
        {"an empty file", "", {atEnd(true), fails(Kind::Single, 62)}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        Files f;
        f.put("ITEMS.DAT", c.bytes);
        ItemFile file(f.rt.files, "ITEMS.DAT", platform::FileMode::Input);
        ItemReader in = file.reader();
        // A failing read does not end the case. Two failing reads in a row, as in "nothing left",
        // show that the end of the file is reported again at the next read.
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            SCOPED_TRACE(i);
            const Read& r = c.reads[i];
            Value got;
            // The reader's error arrives as an exception. errorOf turns it into a number, so good
            // and bad reads go through the same comparison.
            const int error = errorOf([&] {
                switch (r.kind) {
                // The cast pins the int alternative. Variants compare equal only when they hold
                // the same alternative, so a 7 read as a single would not match integer(7).
                case Kind::Integer: got = int(in.integer()); break;
                case Kind::Single: got = in.single(); break;
                case Kind::Text: got = in.text(); break;
                case Kind::AtEnd: got = in.atEnd(); break;
                }
            });
            EXPECT_EQ(error, r.error);
            // After an error got still holds its default, int 0, which says nothing about the
            // read.
            if (r.error == 0) {
                EXPECT_EQ(got, r.value);
            }
        }
    }
}

// ---- writing ---------------------------------------------------------------------------

TEST(ItemFiles, WritesNumbersInPrintFormAndTextsAsTheyAre) {
    // One write call and the bytes of the whole file it must leave, item end included.
    struct Case {
        std::function<void(ItemWriter&)> write;
        std::string bytes;
    };
    // A number has a blank in place of the plus sign and a blank after it; a text gets neither.
    // Singles are cut to seven digits, so 12345678 becomes 1.234568E+07, and the 0 before the
    // point is dropped: 0.014 gives .014.
    const std::vector<Case> cases = {
        {[](ItemWriter& w) { w.integer(32767, kItemEndCrLf); }, " 32767 \r\n"},
        {[](ItemWriter& w) { w.integer(-32768, kItemEndCrLf); }, "-32768 \r\n"},
        {[](ItemWriter& w) { w.integer(0, kItemEndCr); }, " 0 \r"},
        {[](ItemWriter& w) { w.integer(21, kItemEndCrLf); }, " 21 \r\n"},
        {[](ItemWriter& w) { w.single(0.014f, kItemEndCr); }, " .014 \r"},
        {[](ItemWriter& w) { w.single(-0.25f, kItemEndCrLf); }, "-.25 \r\n"},
        {[](ItemWriter& w) { w.single(1.5e-05f, kItemEndCr); }, " 1.5E-05 \r"},
        {[](ItemWriter& w) { w.single(12345678.0f, kItemEndCr); }, " 1.234568E+07 \r"},
        {[](ItemWriter& w) { w.single(std::numeric_limits<float>::max(), kItemEndCr); }, " 3.402823E+38 \r"},
        {[](ItemWriter& w) { w.single(-10.0f, kItemEndCrLf); }, "-10 \r\n"},
        {[](ItemWriter& w) { w.text("Signal 1", kItemEndCrLf); }, "Signal 1\r\n"},
        {[](ItemWriter& w) { w.text("a,\"b\"", kItemEndCr); }, "a,\"b\"\r"},
        {[](ItemWriter& w) { w.text("", kItemEndCrLf); }, "\r\n"},
    };
    // The cases share one bench and one file name, so each of them also replaces the longer or
    // shorter file of the case before it.
    Files f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ItemFile file(f.rt.files, "OUT.DAT", platform::FileMode::Output);
        ItemWriter out = file.writer();
        c.write(out);
        // Must come before get: a file that goes out of scope without close leaves the old
        // contents in place, as the last test shows.
        file.close();
        EXPECT_EQ(f.get("OUT.DAT"), c.bytes);
    }
}

// ---- the formats on the one layer ---------------------------------------------------------

// A number too large for its field stops each format, which then leaves
// the planes as they were.
TEST(ItemFiles, ABadItemStopsEveryFormatAndKeepsThePlanes) {
    // A good data file: sixteen texts and two numbers. The bad one below appends two more numbers,
    // so its error comes after a good part has been read.
    std::string data;
    for (int k = 1; k <= 16; ++k) data += "T" + std::to_string(k) + "\r";
    data += " 1 \r 2 \r";
    std::string options;
    for (int p = 1; p <= 4; ++p) {
        options += "NAME\r\n";
        for (int k = 1; k <= 16; ++k) options += "T\r";
        options += " 4 \r\n U\r\nspa\r\n 2000 \r\n-2000 \r\nmV\r\nADC\r\nKanal\r\n";
        // 32768 is one more than an integer holds. Planes 1 and 2 have been read in full when it
        // turns up, so a format that stored plane by plane would be caught.
        options += p == 3 ? " 32768 \r\n" : " 1 \r\n";  // plane 3's channel
        options += " 12 \r\n 9600 \r\n 1 \r\n 1 \r\n 0 \r\n 1 \r\n";
    }
    options += " 1 \r\n 1 \r\n 11 \r\n 1 \r\n 2.5 \r\n 400 \r\n 10 \r\n .25 \r\n";

    Files f;
    f.put("GROSS.SPA", data + " 3 \r 3.5E+38 \r");
    f.put("GROSS.OP4", options);
    // These values differ from those in the files. They would be lost if a format cleared or
    // filled a record before the whole file had been read.
    f.planes.DataSets[1].PairCount = 2;
    f.planes.DataSets[1].PlaneTexts[1] = "alt";
    f.planes.Options[2].ChannelName = "alt";
    const PlaneRecords before = f.planes;

    EXPECT_EQ(errorOf([&] { ReadDataFile(f.rt.files, "GROSS.SPA", 351, f.planes.DataSets[1]); }), 6);
    EXPECT_EQ(errorOf([&] { ReadOptionFile(f.rt.files, "GROSS.OP4", "01.02.2024", f.planes); }), 6);
    // Planes count from 1; entry 0 of the records is not looked at.
    for (std::size_t p = 1; p <= 4; ++p) {
        EXPECT_EQ(f.planes.DataSets[p].PairCount, before.DataSets[p].PairCount);
        EXPECT_EQ(f.planes.DataSets[p].PlaneTexts, before.DataSets[p].PlaneTexts);
        EXPECT_EQ(f.planes.Options[p].ChannelName, before.Options[p].ChannelName);
    }
    // Neither stopped format may leave its file open. All file numbers are tried because the test
    // does not know which one was used.
    for (int n = 1; n <= 255; ++n) ASSERT_FALSE(f.rt.files.isOpen(n)) << n;

    // Without the bad items both read whole.
    f.put("GUT.SPA", data);
    EXPECT_EQ(ReadDataFile(f.rt.files, "GUT.SPA", 351, f.planes.DataSets[1]), 1);
    // Plane texts are padded with blanks to 12 characters.
    EXPECT_EQ(f.planes.DataSets[1].PlaneTexts[16], "T16         ");
    // The search text with both its blanks is 7 characters long, which is the length replaced. It
    // occurs once, in plane 3, so the other planes keep channel 1.
    const std::size_t at = options.find(" 32768 ");
    f.put("GUT.OP4", options.replace(at, 7, " 3 "));
    ReadOptionFile(f.rt.files, "GUT.OP4", "01.02.2024", f.planes);
    EXPECT_EQ(f.planes.Options[3].Channel, 3);
    // This field stayed "alt" when the bad file was read, so the same file does reach it once
    // plane 3 is in order.
    EXPECT_EQ(f.planes.Options[2].ChannelName, "Kanal");
    EXPECT_EQ(f.planes.Presets.OverlayMode, 1);
    // The file has "T" as text 12; the date handed to the call stands there instead.
    EXPECT_EQ(f.planes.DataSets[4].PlaneTexts[12], "01.02.2024  ");
}

// ---- open files ------------------------------------------------------------------------------

TEST(ItemFiles, AFileCutShortIsClosedAndTheOldOneStays) {
    Files f;
    f.put("ALT.DAT", "old\r\n");
    // The exception leaves the block before close is called, so the destructor ends the file.
    // Error 61 must come through it unchanged.
    EXPECT_EQ(errorOf([&] {
                  ItemFile file(f.rt.files, "ALT.DAT", platform::FileMode::Output);
                  ItemWriter out = file.writer();
                  out.text("new", kItemEndCrLf);
                  throw platform::RuntimeError(61);
              }),
              61);
    EXPECT_FALSE(f.rt.files.isOpen(1));
    EXPECT_EQ(f.get("ALT.DAT"), "old\r\n");

    // A read cut short closes its file; the next file takes the lowest number.
    EXPECT_EQ(errorOf([&] {
                  // The file holds a single item, so the second text runs past the end and raises
                  // 62 while the file is open.
                  ItemFile file(f.rt.files, "ALT.DAT", platform::FileMode::Input);
                  ItemReader in = file.reader();
                  (void)in.text();
                  (void)in.text();
              }),
              62);
    EXPECT_FALSE(f.rt.files.isOpen(1));
    // Takes number 1 directly, without an ItemFile, so that the next free number is 2.
    f.rt.files.open("ALT.DAT", platform::FileMode::Input, 1);
    ItemFile second(f.rt.files, "ALT.DAT", platform::FileMode::Input);
    EXPECT_EQ(second.number(), 2);
}

}  // namespace
}  // namespace toolkit
