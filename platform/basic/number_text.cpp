/*
 * Converts numbers to and from the language's text forms, and supplies its rounding, random
 * numbers and clock texts. Printing and pictures both start from decimalOf(), which rounds once to
 * the significant digits of the type; the layout then works on decimal digits alone, so no binary
 * error creeps in later. val() goes the other way, collecting digits through a Scanner and leaving
 * the final conversion to from_chars. TIME$ and TIMER share ticksOfDay(), which keeps them in
 * step. Faults leave as RuntimeError, 5 for a bad picture and 6 for overflow.
 */
#include "platform/basic/number_text.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "platform/basic/runtime_error.hpp"

namespace platform {

namespace {

constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 16;
// Doubles in pictures round through 15 digits: every decimal of up to 15
// digits comes back from its double exactly, so 9.995 rounds as written.
constexpr int kDoublePictureDigits = 15;

// A positive finite number rounded to a number of significant digits:
// value = d.ddd... * 10^exponent, digits without trailing zeros.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// With 7 digits 1234.5 is written as 1.234500e+03 and comes back as digits "12345", exponent 3.
// Zero, NaN and infinities must be dealt with by the caller.
Decimal decimalOf(double magnitude, int significant) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, significant - 1);
    const std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
    Decimal d;
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.') d.digits += s[i];
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    size_t p = e + 1;
    const bool negative = s[p] == '-';
    // from_chars accepts no leading "+", so the sign is passed over here and applied afterwards.
    if (s[p] == '-' || s[p] == '+') ++p;
    std::from_chars(s.data() + p, s.data() + s.size(), d.exponent);
    if (negative) d.exponent = -d.exponent;
    return d;
}

std::string numberTextOf(double value, int significant, char exponentLetter) {
    if (std::isnan(value)) return " NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : " Inf";
    if (value == 0) return " 0";
    std::string out(1, value < 0 ? '-' : ' ');
    const Decimal d = decimalOf(std::fabs(value), significant);
    const int e = d.exponent;
    const int n = static_cast<int>(d.digits.size());
    // The form follows the rounded value: 9999999.6 is 1E+07 as a single.
    if (e >= -4 && e < significant) {
        // Three layouts by where the point falls: .05 has exponent -2 and needs one zero after the
        // point; 1500 has digits "15" and exponent 3, so two zeros are added; 12.5 is split after
        // exponent + 1 = 2 digits.
        if (e < 0) {
            out += '.';
            out.append(static_cast<size_t>(-e - 1), '0');
            out += d.digits;
        } else if (n <= e + 1) {
            out += d.digits;
            out.append(static_cast<size_t>(e + 1 - n), '0');
        } else {
            out.append(d.digits, 0, static_cast<size_t>(e + 1));
            out += '.';
            out.append(d.digits, static_cast<size_t>(e + 1));
        }
        return out;
    }
    out += d.digits[0];
    if (n > 1) {
        out += '.';
        out.append(d.digits, 1);
    }
    out += exponentLetter;
    out += e < 0 ? '-' : '+';
    char exp[16];
    std::snprintf(exp, sizeof exp, "%02d", e < 0 ? -e : e);
    out += exp;
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Reads a text left to right, passing over the blanks VAL ignores.
class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}
    // The next character that is not a blank, or 0 at the end.
    char peek() {
        while (i_ < s_.size() && isBlank(s_[i_])) ++i_;
        return i_ < s_.size() ? s_[i_] : '\0';
    }
    // Steps over one character only, so call peek() first: it is what moves past blanks and on to
    // the character being taken.
    void take() { ++i_; }

private:
    std::string_view s_;
    size_t i_ = 0;
};

int digitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    // A digit too large for the base ends the number rather than raising an error: "&O18" reads as
    // 1.
    return v < base ? v : -1;
}

double radixNumber(Scanner& in) {
    int base = 8;
    const char letter = in.peek();
    if (letter == 'H' || letter == 'h') {
        base = 16;
        in.take();
    } else if (letter == 'O' || letter == 'o') {
        in.take();
    }
    uint32_t value = 0;
    for (int d; (d = digitValue(in.peek(), base)) >= 0; in.take()) {
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
        // Testing after each digit keeps the product far below 32 bits, so it cannot wrap round
        // and slip past the limit.
        if (value > 0xFFFF) throw RuntimeError(6);
    }
    return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int64_t roundHalfEven(double x, int64_t lo, int64_t hi) {
    // Written as a negated test so that NaN fails it too. It must come before the cast to int64_t,
    // which is undefined for values out of range.
    if (!(x >= static_cast<double>(lo) - 0.5 && x <= static_cast<double>(hi) + 0.5)) throw RuntimeError(6);
    double r = std::floor(x);
    const double rest = x - r;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
    const auto n = static_cast<int64_t>(r);
    // The first test lets the half beyond each limit through, and rounding decides: for CINT
    // -32768.5 becomes -32768 and fits, while 32767.5 becomes 32768 and is refused.
    if (n < lo || n > hi) throw RuntimeError(6);
    return n;
}

struct Picture {
    bool plus = false;    // leading "+": the sign always, in its own position
    bool commas = false;  // "," before the point: thousands separators
    bool point = false;
    int integerPositions = 0;  // "#" and "," before the point
    int fractionPositions = 0;
};

Picture parsePicture(std::string_view mask) {
    Picture p;
    size_t i = 0;
    if (!mask.empty() && mask[0] == '+') {
        p.plus = true;
        i = 1;
    }
    for (; i < mask.size(); ++i) {
        const char c = mask[i];
        if (c == '#') {
            ++(p.point ? p.fractionPositions : p.integerPositions);
        } else if (c == ',' && !p.point) {
            p.commas = true;
            ++p.integerPositions;
        } else if (c == '.' && !p.point) {
            p.point = true;
        } else {
            // Also reached by a second point, a comma after the point and a "+" that is not first.
            throw RuntimeError(5);
        }
    }
    if (p.integerPositions + p.fractionPositions == 0) throw RuntimeError(5);
    return p;
}

std::string formatPictureOf(std::string_view mask, double value, int significant) {
    const Picture p = parsePicture(mask);
    if (!std::isfinite(value)) return "%" + numberTextOf(value, significant, 'E').substr(value < 0 ? 0 : 1);
    const int frac = p.fractionPositions;

    // |value| * 10^frac rounded half away from zero, as decimal digits.
    std::string units;
    if (value != 0) {
        const Decimal d = decimalOf(std::fabs(value), significant);
        // The number of leading digits that survive rounding. For 9.995 in "##.##" it is 0 + 1 + 2
        // = 3 of "9995": units is "999", the next digit 5 rounds up, and the carry makes "1000",
        // printed as 10.00.
        const int64_t kept = int64_t(d.exponent) + 1 + frac;
        const auto n = static_cast<int64_t>(d.digits.size());
        bool up = false;
        if (kept > 0) {
            units = d.digits.substr(0, static_cast<size_t>(std::min(kept, n)));
            if (kept > n) units.append(static_cast<size_t>(kept - n), '0');
            up = kept < n && d.digits[static_cast<size_t>(kept)] >= '5';
        } else if (kept == 0) {
            // No digit is kept, but the first may still round up to one unit: .006 with two
            // fraction positions becomes .01. When kept is negative the value is too small for
            // that and stays zero.
            up = d.digits[0] >= '5';
        }
        if (up) {
            size_t i = units.size();
            while (i > 0 && units[i - 1] == '9') units[--i] = '0';
            if (i == 0) units.insert(units.begin(), '1');
            else ++units[i - 1];
        }
    }
    // Padding guarantees at least frac digits, without which the split below would wrap round: one
    // unit at two places becomes "01", an empty whole part and fraction "01".
    if (units.size() < static_cast<size_t>(frac)) units.insert(0, static_cast<size_t>(frac) - units.size(), '0');
    std::string whole = units.substr(0, units.size() - static_cast<size_t>(frac));
    const std::string fraction = units.substr(whole.size());
    whole.erase(0, std::min(whole.size(), whole.find_first_not_of('0')));

    // A value that rounds to zero loses its minus sign, so -.001 in "##.##" prints as 0.00.
    const bool zero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
    const bool negative = value < 0 && !zero;
    const std::string sign = negative ? "-" : (p.plus ? "+" : "");
    if (p.commas) {
        // Working from the right leaves the positions still to come unchanged: 1234567 becomes
        // 1234,567, then 1,234,567.
        for (size_t i = whole.size(); i > 3; i -= 3) whole.insert(i - 3, 1, ',');
    }
    const size_t signInField = p.plus ? 0 : sign.size();
    const size_t room = static_cast<size_t>(p.integerPositions);
    const bool fits = whole.size() + signInField <= room;
    // The zero before the point appears only if a position is free for it; -.5 in "#.##" gives
    // that position to the sign and prints as -.50.
    if (whole.empty() && fits && signInField < room) whole = "0";

    std::string out = sign + whole;
    if (p.point) out += "." + fraction;
    // Must return before the padding: the text may be wider than the field, and the unsigned
    // subtraction would wrap round.
    if (!fits) return "%" + out;
    const size_t width = (p.plus ? 1 : 0) + room + (p.point ? 1 + static_cast<size_t>(frac) : 0);
    return std::string(width - out.size(), ' ') + out;
}

// Multiplying first keeps precision, and a day's microseconds times 1193182 is about 1.03e17, well
// inside 64 bits. The division drops the unfinished tick.
uint64_t ticksOfDay(const Clock& clock) {
    return clock.timeOfDayUs() * 1193182 / (uint64_t(65536) * 1000000);
}

}  // namespace

std::string numberText(float value) { return numberTextOf(value, kSingleDigits, 'E'); }
std::string numberText(double value) { return numberTextOf(value, kDoubleDigits, 'D'); }
std::string printForm(float value) { return numberText(value) + ' '; }
std::string printForm(double value) { return numberText(value) + ' '; }

double val(std::string_view text) {
    Scanner in(text);
    char c = in.peek();
    if (c == '&') {
        in.take();
        return radixNumber(in);
    }
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        in.take();
    }
    // Mantissa digits, where the point falls among them, and the exponent.
    std::string digits;
    int64_t pointAt = -1;
    // A second point ends the number, so "1.2.3" reads as 1.2.
    for (c = in.peek();; in.take(), c = in.peek()) {
        if (c >= '0' && c <= '9') digits += c;
        else if (c == '.' && pointAt < 0) pointAt = static_cast<int64_t>(digits.size());
        else break;
    }
    if (digits.empty()) return 0;
    if (pointAt < 0) pointAt = static_cast<int64_t>(digits.size());
    int64_t exponent = 0;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        in.take();
        bool expNegative = false;
        c = in.peek();
        if (c == '+' || c == '-') {
            expNegative = c == '-';
            in.take();
        }
        // Past the cap further digits are still read but no longer counted, so a long exponent
        // cannot overflow.
        for (c = in.peek(); c >= '0' && c <= '9'; in.take(), c = in.peek())
            if (exponent < 1000000) exponent = exponent * 10 + (c - '0');
        if (expNegative) exponent = -exponent;
    }
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;

    // The point is folded into the exponent: "12.5E3" has digits "125" with the point at 2, giving
    // 3 - (3 - 2) = 2 and the text "125e2".
    const std::string number = digits + "e" + std::to_string(exponent - (static_cast<int64_t>(digits.size()) - pointAt));
    double result = 0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), result);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large is an overflow; too small is zero.
        const int64_t leading = pointAt - static_cast<int64_t>(first) - 1 + exponent;
        if (leading > 0) throw RuntimeError(6);
        return 0;
    }
    return negative ? -result : result;
}

int16_t cint(double value) { return static_cast<int16_t>(roundHalfEven(value, INT16_MIN, INT16_MAX)); }
int32_t clng(double value) { return static_cast<int32_t>(roundHalfEven(value, INT32_MIN, INT32_MAX)); }
// These differ below zero: -2.5 gives -3 here and -2 from basicFix().
double basicInt(double value) { return std::floor(value); }
double basicFix(double value) { return std::trunc(value); }

std::string formatPicture(std::string_view mask, double value) {
    return formatPictureOf(mask, value, kDoublePictureDigits);
}
std::string formatPicture(std::string_view mask, float value) {
    return formatPictureOf(mask, value, kSingleDigits);
}

float RandomNumbers::next() {
    // The product needs 64 bits before it is cut to 24. From the default seed the first state is
    // 11837123, which last() gives as about .7055475.
    x_ = static_cast<uint32_t>((uint64_t(x_) * 16598013 + 12820163) & 0xFFFFFF);
    return last();
}

float RandomNumbers::next(float arg) {
    if (arg < 0) {
        const auto bits = std::bit_cast<uint32_t>(arg);
        // Adding the top byte brings the sign and high exponent bits into the 24 that are kept.
        // The earlier state plays no part, so the same argument restarts the same sequence.
        x_ = (bits + (bits >> 24)) & 0xFFFFFF;
        return next();
    }
    if (arg == 0) return last();
    return next();
}

// A 24-bit state fits a float exactly, so the quotient is exact and stays below 1.
float RandomNumbers::last() const { return static_cast<float>(x_) / 16777216.0f; }

void RandomNumbers::seed(double n) {
    const auto bits = std::bit_cast<uint64_t>(n);
    // Small whole numbers have only zeros in the low half of a double, so both halves are mixed
    // and the top byte folded down: 1.0 gives 0x3FF00000, then state 0xCFF000.
    const uint32_t folded = static_cast<uint32_t>(bits >> 32) ^ static_cast<uint32_t>(bits);
    x_ = (folded ^ (folded >> 8)) & 0xFFFFFF;
}

std::string dateText(const Clock& clock) {
    const CalendarDate d = clock.date();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month, d.day, d.year);
    return buf;
}

std::string timeText(const Clock& clock) {
    // Whole ticks decide the second: tick 18 is .988 s and still shows 00, tick 19 is 1.04 s and
    // shows 01.
    const uint64_t seconds = ticksOfDay(clock) * 65536 / 1193182;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", unsigned(seconds / 3600), unsigned(seconds / 60 % 60),
                  unsigned(seconds % 60));
    return buf;
}

float timerSeconds(const Clock& clock) {
    return static_cast<float>(static_cast<double>(ticksOfDay(clock)) * 65536.0 / 1193182.0);
}

}  // namespace platform
