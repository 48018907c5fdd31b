/*
 * Checks the text, bit, memory and number-formatting helpers against tables of inputs and exact
 * results. Tests that need a library run on a fixture that builds a machine with a scripted clock
 * and a library on top of it; the plain text and bit helpers are called without one. The
 * formatter's tables are parameterized, so each row becomes a test named from its description, and
 * one shared body checks text, length and the identity of the returned buffer. The closing tests
 * sweep odd number and mask pairs for length alone, then pass the shared buffer itself as an
 * argument.
 */
#include "toolkit/machine/value_helpers.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/pc/clock.hpp"
#include "platform/pc/machine.hpp"

namespace toolkit::machine {
namespace {

// GoogleTest builds a new fixture object for each test, so poked memory and SharedText never carry
// over into the next one.
class ValueHelpersTest : public ::testing::Test {
protected:
    platform::Machine Pc{std::make_unique<platform::ScriptedClock>()};
    // Must stay below Pc: members are constructed in declaration order, and Lib is built from Pc.
    LowLevelLibrary Lib{Pc};
};

TEST(ValueHelpersText, FirstCharCode) {
    struct Case {
        std::string text;
        int code;
    };
    // Where char is signed, char(200) is -56, so the helper has to go through an unsigned byte.
    // Empty text gives -1 because 0 is already the code of a real zero byte.
    const std::vector<Case> cases = {
        {"", -1},
        {"A", 65},
        {"AB", 65},
        {std::string(1, char(200)), 200},  // above 127: not negative
        {std::string(1, char(255)), 255},
        {std::string(1, '\0') + "x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FirstCharCode(c.text), c.code);
    }
}

TEST(ValueHelpersText, StringLengthCountsEveryByte) {
    EXPECT_EQ(StringLength(""), 0);
    // The explicit length keeps the zero byte; a string built from the bare literal would end
    // after "a".
    EXPECT_EQ(StringLength(std::string("a\0b", 3)), 3);
    // 300 does not fit in a byte: a count cut to 8 bits would come out as 44.
    EXPECT_EQ(StringLength(std::string(300, char(219))), 300);
}

TEST(ValueHelpersBits, BinaryTextToInt) {
    struct Case {
        std::string bits;
        int16_t value;
    };
    // The last character is the lowest bit, so "0110" is 4 + 2 = 6. Sixteen characters fill the
    // word and the first is then the sign bit; a seventeenth makes the result 0 whatever the
    // digits are.
    const std::vector<Case> cases = {
        {"", 0},
        {"0110", 6},
        {"1", 1},
        {"10", 2},
        {"1x1", 5},  // anything but '1' is a 0
        {" 11", 3},
        {std::string(16, '1'), -1},
        {"1" + std::string(15, '0'), int16_t(-32768)},
        {"0" + std::string(15, '1'), 32767},
        {std::string(17, '1'), 0},  // too long
        {std::string(17, '0'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(BinaryTextToInt(c.bits), c.value);
    }
}

TEST_F(ValueHelpersTest, IntToBinaryText) {
    struct Case {
        int16_t value;
        std::string bits;
    };
    // 0x1234 is not symmetrical, so it catches a reversed bit order, which 0 and -1 cannot.
    const std::vector<Case> cases = {
        {0, std::string(16, '0')},
        {5, std::string(13, '0') + "101"},
        {-1, std::string(16, '1')},
        {int16_t(-32768), "1" + std::string(15, '0')},
        {0x1234, "0001001000110100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The result is a reference to the library's SharedText, as the address check below shows.
        // A caller that needs the text after the next call that writes there must copy it.
        const std::string& text = IntToBinaryText(Lib, c.value);
        EXPECT_EQ(text, c.bits);
        EXPECT_EQ(&text, &Lib.SharedText);
        EXPECT_EQ(BinaryTextToInt(text), c.value);  // and back
    }
}

TEST_F(ValueHelpersTest, PokeThenPeekRoundTrips) {
    struct Case {
        uint16_t segment, offset;
        int16_t value;
    };
    // The second row hits the same cell as the first, so -2 has to replace 0x1234. 0x9000:0xFFFE
    // is linear 0x9FFFE, the last word below 0xA0000.
    const std::vector<Case> cases = {
        {0x0040, 0x0010, 0x1234},
        {0x0040, 0x0010, -2},
        {0x9000, 0xFFFE, int16_t(0x8001)},  // last word of conventional memory
        {0x1000, 0x0001, 0x0102},           // odd address
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.segment << ":" << c.offset);
        PokeWord(Lib, c.segment, c.offset, c.value);
        EXPECT_EQ(PeekWord(Lib, c.segment, c.offset), c.value);
        // Low byte first, at the linear address of segment:offset.
        const uint32_t linear = platform::Machine::lin(c.segment, c.offset);
        // Raw reads bypass PeekWord, so matching mistakes in PokeWord and PeekWord cannot cancel
        // out. For 0x1234 the byte at the linear address must be 0x34.
        EXPECT_EQ(Pc.raw16(linear), uint16_t(c.value));
        EXPECT_EQ(Pc.raw8(linear), uint8_t(uint16_t(c.value) & 0xFF));
    }
}

// All three pairs name linear 0x410: 0x400 + 0x10, 0x410 + 0 and 0 + 0x410.
TEST_F(ValueHelpersTest, PeekSeesTheSameCellThroughAnotherSegment) {
    PokeWord(Lib, 0x0040, 0x0010, 0x5AA5);
    EXPECT_EQ(PeekWord(Lib, 0x0041, 0x0000), 0x5AA5);
    EXPECT_EQ(PeekWord(Lib, 0x0000, 0x0410), 0x5AA5);
}

// 0xFFFF:0x000E is linear 0xFFFFE, the last word of the first megabyte. The value is planted with
// setRaw16 because an ordinary poke must not change it, which the second half proves. The int16_t
// casts are needed since the word reads back as negative.
TEST_F(ValueHelpersTest, TopOfMemoryIsReadableAndStaysRom) {
    Pc.setRaw16(platform::Machine::lin(0xFFFF, 0x000E), 0xFCAB);
    EXPECT_EQ(PeekWord(Lib, 0xFFFF, 0x000E), int16_t(0xFCAB));
    PokeWord(Lib, 0xFFFF, 0x000E, 0x1111);
    EXPECT_EQ(PeekWord(Lib, 0xFFFF, 0x000E), int16_t(0xFCAB));
}

// Within one instantiation, the descriptions must still differ after CaseName has reduced them,
// because GoogleTest rejects duplicate test names.
struct FormatCase {
    const char* what;
    std::string number;
    std::string mask;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. The quotes make leading blanks visible in a failure message.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << "number '" << c.number << "' mask '" << c.mask << "'";
}

// TEST_P needs a fixture with a parameter, so the machine and library pair is declared again here,
// in the same order.
class FormatUsingMaskCases : public ::testing::TestWithParam<FormatCase> {
protected:
    platform::Machine Pc{std::make_unique<platform::ScriptedClock>()};
    LowLevelLibrary Lib{Pc};
};

// The test name is the case's description in CamelCase.
std::string CaseName(const ::testing::TestParamInfo<FormatCase>& param) {
    std::string name;
    // Starts true so that the first letter is raised. "two commas, exact fit" becomes
    // "TwoCommasExactFit": the comma and the blank both vanish and leave the flag set for the "e".
    bool upper = true;
    for (const char* p = param.param.what; *p != '\0'; ++p) {
        const char c = *p;
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            upper = true;
            continue;
        }
        // A digit also clears the flag, so "9s" stays "9s" and does not become "9S".
        name += upper && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
        upper = false;
    }
    return name;
}

TEST_P(FormatUsingMaskCases, Formats) {
    const FormatCase& c = GetParam();
    const std::string& text = FormatUsingMask(Lib, c.number, c.mask);
    EXPECT_EQ(text, c.expected);
    // The width is fixed by the mask even on overflow or bad input; such cases show inside the
    // width as % or blanks.
    EXPECT_EQ(text.size(), c.mask.size());
    EXPECT_EQ(&text, &Lib.SharedText);
}

// Only the first dropped digit decides the rounding: 1.1249 under two fraction positions drops
// "49", and the 4 leaves 1.12. In 2.999 the dropped 9 carries through both fraction digits to
// 3.00. A minus sign uses up an integer position, so "-.5" fills both of those in "##.#".
INSTANTIATE_TEST_SUITE_P(
    ValueHelpersPlain, FormatUsingMaskCases,
    ::testing::Values(
        FormatCase{"rounds down", " 3.14159", "###.##", "  3.14"},
        FormatCase{"rounds up through 9s", " 2.999", "#.##", "3.00"},
        FormatCase{"first dropped digit 5 rounds up", " 1.125", "#.##", "1.13"},
        FormatCase{"first dropped digit 4 rounds down", " 1.1249", "#.##", "1.12"},
        FormatCase{"negative gets a 0", "-.5", "##.#", "-0.5"},
        FormatCase{"small rounds to zero", " .004", "#.##", "0.00"},
        FormatCase{"negative rounding to zero keeps its sign", "-.004", "##.##", "-0.00"},
        FormatCase{"zeros fill the fraction", " 7", "#.###", "7.000"},
        FormatCase{"zero", " 0", "##.#", " 0.0"},
        FormatCase{"no integer positions, no 0", " .25", ".##", ".25"},
        FormatCase{"no fraction positions rounds", " 7.5", "##", " 8"},
        FormatCase{"point without fraction positions", " 7.5", "##.", " 8."},
        FormatCase{"leading zeros of the number dropped", " 007.5", "###.#", "  7.5"}),
    CaseName);

// A comma position counts towards the width but prints a comma only when digits stand to its left;
// otherwise it is padding. 999.5 rounds to 1000 first, and that new digit brings the comma in.
INSTANTIATE_TEST_SUITE_P(
    ValueHelpersThousands, FormatUsingMaskCases,
    ::testing::Values(
        FormatCase{"one comma", " 1234.5", "##,###.#", " 1,234.5"},
        FormatCase{"two commas, exact fit", " 1234567", "#,###,###", "1,234,567"},
        FormatCase{"two commas, padded", " 1234567", "##,###,###", " 1,234,567"},
        FormatCase{"three digits, no comma", " 123", "##,###", "   123"},
        FormatCase{"carry makes a new group", " 999.5", "#,###", "1,000"},
        FormatCase{"negative", "-1234", "##,###", "-1,234"}),
    CaseName);

// The exponent moves the point before the digits meet the mask. 1.234568E+07 uses up six fraction
// digits and appends one zero, giving 12345680. 6E-03 is .006, whose dropped 6 rounds up to 0.01,
// while 5E-04 is .0005, whose first dropped digit is 0.
INSTANTIATE_TEST_SUITE_P(
    ValueHelpersExponent, FormatUsingMaskCases,
    ::testing::Values(
        FormatCase{"negative exponent", " 1.5E-05", "#.######", "0.000015"},
        FormatCase{"positive exponent adds zeros", " 1.234568E+07", "##########", "  12345680"},
        FormatCase{"D exponent", " 1.5D+02", "####", " 150"},
        FormatCase{"exponent moves fraction digits", " 1.2345E+02", "###.##", "123.45"},
        FormatCase{"negative exponent rounds", " 6E-03", "#.##", "0.01"},
        FormatCase{"far below the last position", " 5E-04", "#.##", "0.00"},
        FormatCase{"negative number", "-2.5E-01", "##.##", "-0.25"},
        FormatCase{"exponent beyond the mask", " 1E+99", "###", "%00"},
        FormatCase{"tiny exponent", " 1E-99", "#.##", "0.00"}),
    CaseName);

// The leading + adds a position for the sign, so "+##" is three wide. 123 with its sign would need
// four, so the result keeps the low digits and puts % first: "%23". A minus without room overflows
// the same way.
INSTANTIATE_TEST_SUITE_P(
    ValueHelpersSigns, FormatUsingMaskCases,
    ::testing::Values(
        FormatCase{"plus on a positive number", " 5", "+##", " +5"},
        FormatCase{"plus mask, negative number", "-5", "+##", " -5"},
        FormatCase{"plus, exact fit", " 12", "+##", "+12"},
        FormatCase{"plus with fraction", " .5", "+#.#", "+0.5"},
        FormatCase{"plus overflows", " 123", "+##", "%23"},
        FormatCase{"no plus, no sign", " 5", "##", " 5"},
        FormatCase{"negative without room", "-12", "##", "%2"},
        FormatCase{"negative fraction without room", "-.5", ".#", "%5"}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    ValueHelpersCurrencyAndFill, FormatUsingMaskCases,
    ::testing::Values(
        FormatCase{"floating dollar", " 5.5", "$$##.##", "  $5.50"},
        FormatCase{"dollar after the sign", "-5.5", "$$##.##", " -$5.50"},
        FormatCase{"dollar gives an integer position", " .5", "$$.##", "$0.50"},
        FormatCase{"dollar, exact fit", " 123.5", "$$##.##", "$123.50"},
        FormatCase{"star fill", " 5.5", "**##.##", "***5.50"},
        FormatCase{"star fill, negative", "-5.5", "**##.##", "**-5.50"},
        FormatCase{"star fill gives an integer position", " .5", "**.#", "*0.5"},
        FormatCase{"star fill and dollar", " 5.5", "**$##.##", "***$5.50"},
        FormatCase{"star fill and dollar with commas", " 1234", "**$#,###", "**$1,234"},
        FormatCase{"plus and dollar", " 5", "+$$##", "  +$5"},
        FormatCase{"plus and star fill", " 5", "+**##", "***+5"},
        FormatCase{"dollar overflows", " 1234", "$$##", "%234"}),
    CaseName);

// Rounding can lengthen a number, so the fit has to be judged after it. 9.995 becomes 10.00, which
// "##.##" holds; "#.##" lacks a position and shows "%.00".
INSTANTIATE_TEST_SUITE_P(
    ValueHelpersCarry, FormatUsingMaskCases,
    ::testing::Values(
        FormatCase{"carry into a new leading digit", " 9.995", "##.##", "10.00"},
        FormatCase{"carry without room", " 9.995", "#.##", "%.00"},
        FormatCase{"carry into empty integer digits", " .999", "#.##", "1.00"},
        FormatCase{"carry with no integer positions", " .996", ".##", "%00"},
        FormatCase{"carry with no fraction positions", " 99.5", "###", "100"},
        FormatCase{"carry keeps the sign", "-9.96", "###.#", "-10.0"}),
    CaseName);

// The rightmost characters survive and the first is replaced by %. 1,234,567 cut to five
// characters is "4,567", hence "%,567".
INSTANTIATE_TEST_SUITE_P(
    ValueHelpersOverflow, FormatUsingMaskCases,
    ::testing::Values(
        FormatCase{"digits dropped on the left", " 123456", "###", "%56"},
        FormatCase{"one position", " 12", "#", "%"},
        FormatCase{"comma overflow", " 1234567", "#,###", "%,567"}),
    CaseName);

// A bad mask gives blanks of the mask's length. A bad number is read as far as it makes sense,
// with 0 when no digits are found. The huge exponent does not fit a 32-bit integer and must still
// act as an ordinary overflow.
INSTANTIATE_TEST_SUITE_P(
    ValueHelpersBadInput, FormatUsingMaskCases,
    ::testing::Values(
        FormatCase{"unknown mask character", " 5", "#x#", "   "},
        FormatCase{"two points", " 5", "#.#.#", "     "},
        FormatCase{"single dollar", " 5", "$##", "   "},
        FormatCase{"single star", " 5", "*##", "   "},
        FormatCase{"trailing plus", " 5", "##+", "   "},
        FormatCase{"three dollars", " 5", "$$$#", "    "},
        FormatCase{"empty mask", " 5", "", ""},
        FormatCase{"empty number", "", "##.#", " 0.0"},
        FormatCase{"garbage number", "abc", "###", "  0"},
        FormatCase{"garbage after digits", " 12abc", "###", " 12"},
        FormatCase{"exponent letter without digits", " 12E", "###", " 12"},
        FormatCase{"huge exponent", " 1E+99999999999999", "####", "%000"}),
    CaseName);

TEST_F(ValueHelpersTest, FormatResultIsAlwaysAsLongAsTheMask) {
    // Lone signs, points and exponent letters, 500 digits, and bytes that are negative as signed
    // char: inputs where a scan could run past the end or a count go wrong.
    const std::vector<std::string> numbers = {
        "", " ", "-", ".", "E", "-E-", " .", "-.", " 1E", " 1E-", " 1E+", " 9.999999E+99",
        " 9.999999E-99", "-99999999999999999999.99999999", std::string(500, '9'),
        std::string(3, char(0xFF)), " 1.5E-05", "--5", " 5..5", "1D+07"};
    const std::vector<std::string> masks = {
        "", "#", ".", ",", "+", "$$", "**", "**$", "+**$", ".#", "#.", "#,", "+$$#,###.##",
        "**$##,###.####", "##########.##########", std::string(200, '#'), "$", "*", "?"};
    for (const auto& number : numbers) {
        for (const auto& mask : masks) {
            SCOPED_TRACE("number '" + number + "' mask '" + mask + "'");
            EXPECT_EQ(FormatUsingMask(Lib, number, mask).size(), mask.size());
        }
    }
}

TEST_F(ValueHelpersTest, FormatTakesTheSharedBufferAsArgument) {
    IntToBinaryText(Lib, 5);  // SharedText = "0000000000000101"
    // The result goes into the buffer that also supplies the number, so the digits must be read
    // before they are overwritten. The leading zeros drop out and 101 is right-aligned in six
    // positions.
    EXPECT_EQ(FormatUsingMask(Lib, Lib.SharedText, "##,###"), "   101");
    // The same overlap for the mask: 2.25 drops its 5 and rounds up to 2.3.
    Lib.SharedText = "##.#";
    EXPECT_EQ(FormatUsingMask(Lib, " 2.25", Lib.SharedText), " 2.3");
}

}  // namespace
}  // namespace toolkit::machine
