// The run time's number services: numbers as the language prints them
// (STR$, PRINT, PRINT #, LPRINT, PRINT USING), VAL, the rounding
// functions, RND, and DATE$, TIME$ and TIMER from the machine clock.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/clock.hpp"

namespace platform {

// STR$ and PRINT of a number: a blank or "-", then the value to 7
// significant digits (single) or 16 (double), without trailing zeros and
// without a zero before the point. Fixed form for 0.0001 <= |x| < 10^7
// (10^16 for double), otherwise mantissa, "E" (double: "D") and a signed
// exponent of at least two digits. NaN and infinities give " NaN",
// " Inf" and "-Inf".
std::string numberText(float value);
std::string numberText(double value);
// Integers (INTEGER and LONG variables) print in full, never in
// exponent form.
template <std::integral T>
std::string numberText(T value) {
    return numberText(static_cast<double>(value));
}

// What PRINT # and LPRINT write for a number: its text and one blank.
std::string printForm(float value);
std::string printForm(double value);
template <std::integral T>
std::string printForm(T value) {
    return printForm(static_cast<double>(value));
}

// VAL: leading blanks, tabs and line feeds skipped, then the longest
// leading number (sign, digits, point, exponent letter E/e/D/d with sign
// and digits), blanks, tabs and line feeds inside it skipped. "&H" (hex)
// and "&O" or "&" (octal) give a 16-bit INTEGER value (&HFFFF is -1).
// No number gives 0. A number beyond the double range, or a hex or octal
// number beyond 16 bits, is RuntimeError(6).
double val(std::string_view text);

// CINT and CLNG: nearest integer, halves to even; RuntimeError(6) when
// the result does not fit.
int16_t cint(double value);
int32_t clng(double value);
// INT: the largest integer not above the value. FIX: the value with its
// fraction cut off.
double basicInt(double value);
double basicFix(double value);

// PRINT USING with a number picture: "#" digit positions with at most
// one ".", an optional leading "+" (sign always shown, in a position of
// its own) and "," before the point (thousands separators; each counts as
// a digit position). The number is rounded half away from zero to the
// fraction positions and right-aligned; without "+" a "-" takes a digit
// position. A number that does not fit gives "%" and the number in the
// shortest width that holds it. Singles round through their 7 digits
// first, as they print; doubles through 15, so a decimal such as 9.995
// rounds as written. Any other picture is RuntimeError(5).
std::string formatPicture(std::string_view mask, double value);
std::string formatPicture(std::string_view mask, float value);
template <std::integral T>
std::string formatPicture(std::string_view mask, T value) {
    return formatPicture(mask, static_cast<double>(value));
}

// RND and RANDOMIZE: a 24-bit linear congruential generator,
// x = (x * 16598013 + 12820163) mod 2^24, each number x / 2^24. A new
// generator starts from the same seed every run.
class RandomNumbers {
public:
    // RND and RND(n) for n > 0: the next number, 0 <= x < 1.
    float next();
    // RND(n): n < 0 restarts from the bits of n (the same n always gives
    // the same number and the same sequence after it), n = 0 repeats the
    // last number, n > 0 gives the next one.
    float next(float arg);
    // RND(0): the last number given (before any, the seed as a number).
    float last() const;
    // RANDOMIZE n: a new sequence chosen by n alone.
    void seed(double n);

    static constexpr uint32_t kDefaultSeed = 0x050000;

private:
    uint32_t x_ = kDefaultSeed;
};

// DATE$: "mm-dd-yyyy".
std::string dateText(const Clock& clock);
// TIME$: "hh:mm:ss", from the same ticks as TIMER.
std::string timeText(const Clock& clock);
// TIMER: seconds since midnight in whole clock ticks (18.2 a second).
float timerSeconds(const Clock& clock);

}  // namespace platform
