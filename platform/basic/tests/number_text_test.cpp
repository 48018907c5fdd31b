// The run time's number services: number texts and VAL, the rounding
// functions, PRINT USING pictures, RND, and DATE$, TIME$ and TIMER.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <set>

#include "platform/pc/clock.hpp"
#include "platform/basic/number_text.hpp"
#include "platform/basic/runtime_error.hpp"

namespace platform {
namespace {

// The run-time error number a call ends with, or nothing when it returns.
template <typename F>
std::optional<int> errorOf(F&& f) {
    // Catches RuntimeError alone, so an exception of another type passes through and fails the
    // test instead of being taken for a BASIC error.
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    // An empty optional equals no error number, so a comparison with 5 or 6 also fails when the
    // call simply returns.
    return std::nullopt;
}

// ---- number texts ---------------------------------------------------------

struct TextCase {
    // Kept as a double for both kinds of case; the test narrows it to a single where `single` is
    // set.
    double value;
    bool single;  // printed as a single (7 digits) or a double (16)
    const char* text;
};

// GoogleTest finds this overload by the argument's type and shows its text for a failing
// parameter, in place of the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.text << (c.single ? " (single)" : " (double)"); }

class NumberText : public ::testing::TestWithParam<TextCase> {};

// Checks the text exactly but the way back within 4 units in the last place, because seven digits
// do not identify every single. 1234567.8 is stored as 1234567.75 and prints as 1234568, which
// reads back two units away.
TEST_P(NumberText, PrintsAndReadsBack) {
    const TextCase& c = GetParam();
    if (c.single) {
        // The value is narrowed before the call, since the argument's type decides between the
        // 7-digit E form and the 16-digit D form.
        const auto f = static_cast<float>(c.value);
        EXPECT_EQ(numberText(f), c.text);
        EXPECT_FLOAT_EQ(static_cast<float>(val(c.text)), f);
    } else {
        EXPECT_EQ(numberText(c.value), c.text);
        EXPECT_DOUBLE_EQ(val(c.text), c.value);
    }
}

// The cases sit on both sides of the change from plain to exponent form. Singles stay plain up to
// seven digits before the point, doubles up to sixteen: 1E15 is written out, 1E16 becomes 1D+16.
// The low limit is .0001 for both. The choice follows the rounded digits: 0.000099999999 rounds to
// .0001 and stays plain, while 0.00009999 keeps four digits and prints as 9.999E-05.
INSTANTIATE_TEST_SUITE_P(
    Number, NumberText,
    ::testing::Values(
        TextCase{0, true, " 0"}, TextCase{-0.0, true, " 0"}, TextCase{0.5, true, " .5"},
        TextCase{-0.25, true, "-.25"}, TextCase{0.014, true, " .014"}, TextCase{100, true, " 100"},
        TextCase{-1234.5, true, "-1234.5"}, TextCase{1234567, true, " 1234567"},
        TextCase{1234567.8, true, " 1234568"}, TextCase{3.14159265, true, " 3.141593"},
        TextCase{999999.9375, true, " 999999.9"}, TextCase{12345678, true, " 1.234568E+07"},
        TextCase{9999999.5, true, " 1E+07"}, TextCase{0.0001, true, " .0001"},
        // The nearest singles to .01, .0001 and 1E-05 lie just below them.
        TextCase{0.01, true, " .01"}, TextCase{1e-5, true, " 1E-05"}, TextCase{0.00015, true, " .00015"},
        TextCase{0.000099999999, true, " .0001"},
        TextCase{0.00009999, true, " 9.999E-05"}, TextCase{1.5e-5, true, " 1.5E-05"},
        TextCase{-1.5e-5, true, "-1.5E-05"}, TextCase{1e20, true, " 1E+20"},
        TextCase{std::numeric_limits<float>::max(), true, " 3.402823E+38"},
        TextCase{std::numeric_limits<float>::min(), true, " 1.175494E-38"},
        TextCase{std::numeric_limits<float>::denorm_min(), true, " 1.401298E-45"},
        TextCase{0.1, false, " .1"}, TextCase{1.0 / 3, false, " .3333333333333333"},
        TextCase{2.0 / 3, false, " .6666666666666666"}, TextCase{-1234.5, false, "-1234.5"},
        TextCase{1234567.891, false, " 1234567.891"}, TextCase{12345678, false, " 12345678"},
        TextCase{123456789012345.6, false, " 123456789012345.6"}, TextCase{1e15, false, " 1000000000000000"},
        TextCase{1e16, false, " 1D+16"}, TextCase{0.0001, false, " .0001"},
        TextCase{1e-5, false, " 1D-05"},
        TextCase{1e300, false, " 1D+300"}, TextCase{-1.5e-300, false, "-1.5D-300"}));

// Integers do not go through the seven digits of a single: all ten digits of 2147483647 must
// appear, and the lowest 16-bit value must keep its sign.
TEST(NumberTextForms, IntegersPrintInFull) {
    EXPECT_EQ(numberText(2147483647), " 2147483647");
    EXPECT_EQ(numberText(int16_t(-32768)), "-32768");
    EXPECT_EQ(numberText(0), " 0");
}

TEST(NumberTextForms, PrintFormEndsInOneBlank) {
    EXPECT_EQ(printForm(-0.25f), "-.25 ");
    EXPECT_EQ(printForm(1e16), " 1D+16 ");
    EXPECT_EQ(printForm(7), " 7 ");
}

// These follow the sign rule of ordinary numbers: a blank in front unless the value is negative.
TEST(NumberTextForms, NonNumbersHaveDefinedTexts) {
    EXPECT_EQ(numberText(std::numeric_limits<float>::quiet_NaN()), " NaN");
    EXPECT_EQ(numberText(std::numeric_limits<double>::infinity()), " Inf");
    EXPECT_EQ(numberText(-std::numeric_limits<float>::infinity()), "-Inf");
}

// ---- VAL -------------------------------------------------------------------

struct ValCase {
    const char* text;
    double value;
};

// The quotes make leading and trailing blanks visible in a failure message.
void PrintTo(const ValCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class NumberVal : public ::testing::TestWithParam<ValCase> {};

TEST_P(NumberVal, ReadsTheLeadingNumber) {
    const ValCase& c = GetParam();
    EXPECT_DOUBLE_EQ(val(c.text), c.value);
}

// Blanks are skipped even inside a number, so "1 E 2" is 100. Reading stops at the first character
// that cannot continue the number: "1.2.3" gives 1.2, and an exponent without digits is dropped.
// Hex texts are 16-bit signed values, hence &HFFFF is -1. A bare & means octal, so &17 is 1 * 8 +
// 7 = 15. Too small a number becomes 0, and a zero mantissa stays 0 whatever its exponent.
INSTANTIATE_TEST_SUITE_P(
    Number, NumberVal,
    ::testing::Values(ValCase{" 12abc", 12}, ValCase{"-.5E+1", -5}, ValCase{"abc", 0}, ValCase{"", 0},
                      ValCase{"  1 2", 12}, ValCase{"1e", 1}, ValCase{"1d+", 1}, ValCase{"1D2", 100},
                      ValCase{"1 E 2", 100}, ValCase{"\t\n 7", 7}, ValCase{"- 3", -3}, ValCase{"+.5", 0.5},
                      ValCase{"1.2.3", 1.2}, ValCase{"12%", 12}, ValCase{"0000.00012e+2", 0.012},
                      ValCase{"2.5e-3x", 0.0025}, ValCase{".", 0}, ValCase{"-", 0}, ValCase{"--5", 0},
                      ValCase{"e5", 0}, ValCase{"1e-400", 0}, ValCase{"0e999", 0}, ValCase{"&HFF", 255},
                      ValCase{"&h1f", 31}, ValCase{"&HFFFF", -1}, ValCase{"&H8000", -32768},
                      ValCase{"&HFF&", 255}, ValCase{"&O17", 15}, ValCase{"&17", 15}, ValCase{"&O8", 0},
                      ValCase{"&H", 0}, ValCase{"&", 0}));

// The limit applies to the finished value, not to the exponent as written: E305 alone would fit a
// double, but with nine digits before it the number is about -1.23E+313. &H10000 and &O200000 are
// both 65536, the first value that needs a 17th bit.
TEST(NumberVal, NumbersBeyondTheirRangeOverflow) {
    EXPECT_EQ(errorOf([] { val("1e400"); }), 6);
    EXPECT_EQ(errorOf([] { val("-123456789e305"); }), 6);
    EXPECT_EQ(errorOf([] { val("&H10000"); }), 6);
    EXPECT_EQ(errorOf([] { val("&O200000"); }), 6);
}

TEST(NumberVal, StopsAtTheEndOfTheText) {
    // Exactly sized heap copies, so reading past the end is caught.
    for (const char* text : {"1e", "1e+", "&H", "&", "-", "1 ", "12.", " "}) {
        // The length leaves out the terminating zero, so the copy has none, and a reader that
        // relies on one runs past the allocation.
        const size_t n = std::strlen(text);
        const auto copy = std::make_unique<char[]>(n);
        std::memcpy(copy.get(), text, n);
        EXPECT_DOUBLE_EQ(val(std::string_view(copy.get(), n)), val(std::string(text))) << text;
    }
    // More digits follow in memory, but the view ends after two characters and so must the number.
    EXPECT_DOUBLE_EQ(val(std::string_view("12345", 2)), 12);
}

// ---- CINT, CLNG, INT, FIX --------------------------------------------------

struct RoundCase {
    double value;
    std::optional<int> toInteger;  // CINT, nothing for overflow
    std::optional<int64_t> toLong; // CLNG
};

void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value; }

class NumberRounding : public ::testing::TestWithParam<RoundCase> {};

// An empty expectation means that the call must end with error 6 (overflow). CINT and CLNG are
// checked separately because many values fit the second and not the first.
TEST_P(NumberRounding, RoundsHalvesToEven) {
    const RoundCase& c = GetParam();
    if (c.toInteger) EXPECT_EQ(cint(c.value), *c.toInteger);
    else EXPECT_EQ(errorOf([&] { cint(c.value); }), 6);
    if (c.toLong) EXPECT_EQ(clng(c.value), *c.toLong);
    else EXPECT_EQ(errorOf([&] { clng(c.value); }), 6);
}

constexpr std::nullopt_t kOverflow = std::nullopt;

// The range is tested after rounding. 32767.4 becomes 32767 and fits, while the tie 32767.5 goes
// to the even 32768 and overflows CINT but not CLNG. On the negative side -32768.5 goes to the
// even -32768 and still fits; -32768.6 becomes -32769 and does not. NaN counts as an overflow for
// both.
INSTANTIATE_TEST_SUITE_P(
    Number, NumberRounding,
    ::testing::Values(RoundCase{2.5, 2, 2}, RoundCase{3.5, 4, 4}, RoundCase{-2.5, -2, -2},
                      RoundCase{-3.5, -4, -4}, RoundCase{0.5, 0, 0}, RoundCase{1.5, 2, 2},
                      RoundCase{2.4999, 2, 2}, RoundCase{2.5001, 3, 3}, RoundCase{-0.4, 0, 0},
                      RoundCase{-0.6, -1, -1}, RoundCase{32767.4, 32767, 32767},
                      RoundCase{32767.5, kOverflow, 32768}, RoundCase{-32768.5, -32768, -32768},
                      RoundCase{-32768.6, kOverflow, -32769}, RoundCase{123456.5, kOverflow, 123456},
                      RoundCase{2147483646.5, kOverflow, 2147483646},
                      RoundCase{2147483647.5, kOverflow, kOverflow},
                      RoundCase{-2147483648.5, kOverflow, -2147483648LL}, RoundCase{1e10, kOverflow, kOverflow},
                      RoundCase{std::numeric_limits<double>::quiet_NaN(), kOverflow, kOverflow}));

// The two differ for negative fractions: -2.5 gives -3 with INT and -2 with FIX. 1E20 must come
// back unchanged, which rules out a detour through a 64-bit integer.
TEST(NumberRounding, IntGoesDownAndFixCutsOff) {
    struct Case {
        double value, intValue, fixValue;
    };
    for (const Case& c : {Case{-2.5, -3, -2}, Case{2.5, 2, 2}, Case{-3, -3, -3}, Case{0.999, 0, 0},
                          Case{-0.001, -1, 0}, Case{1e20, 1e20, 1e20}, Case{-123456789.75, -123456790, -123456789}}) {
        EXPECT_EQ(basicInt(c.value), c.intValue) << c.value;
        EXPECT_EQ(basicFix(c.value), c.fixValue) << c.value;
    }
}

// ---- PRINT USING -----------------------------------------------------------

struct PictureCase {
    const char* mask;
    double value;
    // Selects the overload by type, as in the number text cases, because a single is rounded from
    // fewer digits.
    bool single;
    const char* text;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.mask << " with " << c.value << (c.single ? " (single)" : "");
}

class NumberPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(NumberPicture, FillsThePicture) {
    const PictureCase& c = GetParam();
    if (c.single) EXPECT_EQ(formatPicture(c.mask, static_cast<float>(c.value)), c.text);
    else EXPECT_EQ(formatPicture(c.mask, c.value), c.text);
}

// Rounding comes before the width check: 9.995 in #.## becomes 10.00, which no longer fits and
// gets the % mark. Halves go away from zero here, so 2.5 gives 3 where CINT gives 2. A minus sign
// uses up a digit place, and the zero before the point gives way to it, as in -.50. A value that
// rounds to zero loses its sign. Each comma of the picture adds one place to its width.
INSTANTIATE_TEST_SUITE_P(
    Number, NumberPicture,
    ::testing::Values(
        PictureCase{"#####", 42, false, "   42"}, PictureCase{"#####", -42, false, "  -42"},
        PictureCase{"#####", 0, false, "    0"}, PictureCase{"#####", 99999, false, "99999"},
        PictureCase{"#####", 100000, false, "%100000"}, PictureCase{"#####", 123456, false, "%123456"},
        PictureCase{"#####", -9999, false, "-9999"}, PictureCase{"#####", -10000, false, "%-10000"},
        PictureCase{"#####", 99999.6, false, "%100000"}, PictureCase{"#####", 2.5, false, "    3"},
        PictureCase{"#####", -2.5, false, "   -3"}, PictureCase{"#####", 0.4, false, "    0"},
        PictureCase{"#########.##", 3.14159, false, "        3.14"},
        PictureCase{"#########.##", -0.005, false, "       -0.01"},
        PictureCase{"#########.##", 1234567.891, false, "  1234567.89"},
        PictureCase{"#########.##", 1.005, false, "        1.01"},
        PictureCase{"#########.##", -0.001, false, "        0.00"},
        PictureCase{"#########.##", 1e12, false, "%1000000000000.00"},
        PictureCase{"#########.###", 0.0005, false, "        0.001"},
        PictureCase{"#########.###", 0.00049, false, "        0.000"},
        PictureCase{"#.##", 0.5, false, "0.50"}, PictureCase{"#.##", -0.5, false, "-.50"},
        PictureCase{"#.##", 9.995, false, "%10.00"}, PictureCase{".##", 0.5, false, ".50"},
        PictureCase{".##", -0.5, false, "%-.50"}, PictureCase{"##.", 7, false, " 7."},
        PictureCase{"+###", 42, false, " +42"}, PictureCase{"+###", -42, false, " -42"},
        PictureCase{"+###", 999, false, "+999"}, PictureCase{"+###", 1000, false, "%+1000"},
        PictureCase{"+#.#", 0, false, "+0.0"}, PictureCase{"#,###,###", 1234567, false, "1,234,567"},
        PictureCase{"#,###,###", 1234, false, "    1,234"},
        PictureCase{"#,###,###", 12345678, false, "%12,345,678"},
        PictureCase{"##,###.#", -1234.56, false, "-1,234.6"},
        // Singles round through the digits they print with.
        PictureCase{"#########.##", 0.005, true, "        0.01"},
        PictureCase{"#########.##", 1234567.891, true, "  1234568.00"},
        PictureCase{"#####", 42, true, "   42"}));

// Ten digits are more than a single carries, so an integer argument must not be converted to one
// on the way.
TEST(NumberPicture, IntegersUseTheirFullValue) {
    EXPECT_EQ(formatPicture("##########", 2147483647), "2147483647");
}

// In turn: nothing at all, a point or a sign without a digit place, a second point, a foreign
// character, a plus at the end, and a comma after the point.
TEST(NumberPicture, RejectsOtherPictures) {
    for (const char* mask : {"", ".", "+", "##.#.#", "#x#", "##+", "#.#,#"})
        EXPECT_EQ(errorOf([&] { formatPicture(mask, 1.0); }), 5) << '"' << mask << '"';
}

// ---- RND -------------------------------------------------------------------

constexpr float fromState(uint32_t x) { return static_cast<float>(x) / 16777216.0f; }

// A state below 2^24 fits a single's 24-bit mantissa and the divisor is a power of two, so the
// quotient is exact and can be compared without a tolerance. last() must repeat the number without
// stepping on.
TEST(NumberRandom, StartsTheSameSequenceEveryRun) {
    RandomNumbers rnd;
    for (uint32_t x : {11837123u, 8949370u, 9722709u, 4858052u, 5065847u}) {
        EXPECT_EQ(rnd.next(), fromState(x));
        EXPECT_EQ(rnd.last(), fromState(x));
    }
}

TEST(NumberRandom, ArgumentsSelectNextLastOrRestart) {
    RandomNumbers a, b;
    const float first = a.next(1);
    EXPECT_EQ(a.next(0), first);
    EXPECT_EQ(a.last(), first);
    EXPECT_EQ(b.next(), first);
    // Both generators have taken one step so far, which also proves that next(0) and last() took
    // none. The size of a positive argument does not matter.
    EXPECT_EQ(a.next(5), b.next());

    // A negative argument gives the same number and sequence whatever came before.
    const float r = a.next(-3);
    // Moves b one step further than a was, so that equal results after -3 cannot come from equal
    // states.
    b.next();
    EXPECT_EQ(b.next(-3), r);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.next(), b.next());
    EXPECT_NE(a.next(-3), a.next(-4));
}

TEST(NumberRandom, RandomizeReproducesItsSequence) {
    RandomNumbers rnd;
    rnd.seed(5);
    std::vector<float> first;
    for (int i = 0; i < 8; ++i) first.push_back(rnd.next());
    // One step more, so that the second seed(5) starts from another state than the first and must
    // not depend on it.
    rnd.next();
    rnd.seed(5);
    for (float f : first) EXPECT_EQ(rnd.next(), f);

    std::set<float> starts;
    // 5 and -5 check that the sign counts, and the last two, 0.06 apart, that the seed is not cut
    // to a narrow integer first.
    for (double n : {5.0, 6.0, -5.0, 0.0, 28799.97, 28800.03}) {
        rnd.seed(n);
        starts.insert(rnd.next());
    }
    EXPECT_EQ(starts.size(), 6u);
}

// Walks the generator until its first number returns. That this takes exactly 2^24 = 16777216
// steps means that each 24-bit state occurs once, so the lowest number is 0 and the highest
// 16777215 / 16777216, just under 1.
TEST(NumberRandom, CoversTheWholeRangeOncePerPeriod) {
    RandomNumbers rnd;
    const float first = rnd.next();
    float lo = 1, hi = 0;
    uint32_t period = 0;
    // The start value -1 lies outside the range of RND, so the loop cannot end before its first
    // step.
    for (float f = -1; f != first; ++period) {
        f = rnd.next();
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    EXPECT_EQ(period, 1u << 24);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, fromState(0xFFFFFF));
    EXPECT_LT(hi, 1.0f);
}

// ---- DATE$, TIME$, TIMER ---------------------------------------------------

struct ClockCase {
    // Microseconds since midnight: 45296 seconds are 12 * 3600 + 34 * 60 + 56, or 12:34:56.
    uint64_t startUs;
    CalendarDate start;
    uint64_t advanceUs;
    const char* date;
    const char* time;
    double timer;  // whole ticks since midnight, in seconds
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.date << ' ' << c.time; }

class NumberClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(NumberClock, ShowsDateTimeAndTicks) {
    const ClockCase& c = GetParam();
    ScriptedClock clock;
    clock.setStart(c.startUs, c.start);
    clock.advanceBy(c.advanceUs);
    EXPECT_EQ(dateText(clock), c.date);
    EXPECT_EQ(timeText(clock), c.time);
    EXPECT_FLOAT_EQ(timerSeconds(clock), static_cast<float>(c.timer));
}

constexpr uint64_t kSecond = 1000000;

// A tick lasts about 0.0549254 seconds. One second holds 18.2 of them, and the 18 whole ones make
// 0.98866. The last case crosses midnight: 86399.9 + 0.2 seconds is 0.1 seconds into the next day,
// so the date moves on to the new year and the timer restarts at one tick.
INSTANTIATE_TEST_SUITE_P(
    Number, NumberClock,
    ::testing::Values(ClockCase{0, {2026, 3, 9}, 0, "03-09-2026", "00:00:00", 0.0},
                      // 18 ticks are a little short of a second.
                      ClockCase{0, {2026, 3, 9}, kSecond, "03-09-2026", "00:00:00", 0.9886572207760426},
                      ClockCase{0, {1999, 12, 31}, 100000, "12-31-1999", "00:00:00", 0.05492540115422458},
                      ClockCase{45296 * kSecond, {2026, 7, 4}, 500000, "07-04-2026", "12:34:56", 45296.48400327863},
                      ClockCase{86399 * kSecond, {2026, 12, 31}, 999999, "12-31-2026", "23:59:59",
                                86399.96288244375},
                      ClockCase{86399 * kSecond + 900000, {2026, 12, 31}, 200000, "01-01-2027", "00:00:00",
                                0.05492540115422458}));

TEST(NumberClock, TimerMovesInWholeTicks) {
    ScriptedClock clock;
    // Taken from the clock itself, so the bounds below hold for whatever time it starts with.
    const double start = static_cast<double>(clock.timeOfDayUs()) / 1e6;
    float previous = timerSeconds(clock);
    int changes = 0;
    for (int step = 0; step < 2000; ++step) {
        clock.advanceBy(1000);
        const float now = timerSeconds(clock);
        const double exact = start + (step + 1) * 0.001;
        // The timer may lag the exact time by up to one tick but not run ahead of it. The extra 2
        // ms allow for the single: near 45000 seconds neighbouring singles lie 1/256 second apart.
        EXPECT_LE(now, exact + 2e-3);
        EXPECT_GT(now, exact - 0.0549255 - 2e-3);
        if (now != previous) {
            EXPECT_NEAR(now - previous, 0.0549254, 4e-3);
            ++changes;
        }
        previous = now;
    }
    // 2000 steps of 1 ms are 2 seconds, or 36.4 ticks; where the start falls within a tick decides
    // between 36 and 37 changes.
    EXPECT_GE(changes, 36);
    EXPECT_LE(changes, 37);
}

}  // namespace
}  // namespace platform
