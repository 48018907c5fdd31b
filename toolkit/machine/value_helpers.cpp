#include "toolkit/machine/value_helpers.hpp"

#include <cstddef>
#include <utility>

namespace toolkit::machine {

int FirstCharCode(const std::string& text) {
    if (text.empty()) return -1;
    return static_cast<unsigned char>(text.front());
}

int StringLength(const std::string& text) { return static_cast<int>(text.size()); }

int16_t BinaryTextToInt(const std::string& bits) {
    if (bits.empty() || bits.size() > 16) return 0;
    uint16_t value = 0;
    for (char c : bits) value = static_cast<uint16_t>((value << 1) | (c == '1' ? 1u : 0u));
    return static_cast<int16_t>(value);
}

const std::string& IntToBinaryText(LowLevelLibrary& lib, int16_t value) {
    const auto word = static_cast<uint16_t>(value);
    std::string bits(16, '0');
    for (std::size_t i = 0; i < 16; ++i) {
        if ((word >> (15 - i)) & 1u) bits[i] = '1';
    }
    lib.SharedText = std::move(bits);
    return lib.SharedText;
}

int16_t PeekWord(LowLevelLibrary& lib, uint16_t segment, uint16_t offset) {
    return static_cast<int16_t>(lib.Pc.peek16(segment, offset));
}

void PokeWord(LowLevelLibrary& lib, uint16_t segment, uint16_t offset, int16_t value) {
    lib.Pc.poke16(segment, offset, static_cast<uint16_t>(value));
}

namespace {

// What a mask asks for.
struct MaskLayout {
    bool valid = true;
    bool plusSign = false;     // leading '+': sign also for positive numbers
    bool currency = false;     // "$$" or "**$": floating '$'
    bool starFill = false;     // "**": fill with '*'
    bool thousands = false;    // a ',' among the digit positions
    bool hasPoint = false;
    std::size_t integerPositions = 0;
    std::size_t fractionPositions = 0;
};

MaskLayout ReadMask(const std::string& mask) {
    MaskLayout m;
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return k < mask.size() ? mask[k] : '\0'; };
    if (at(i) == '+') {
        m.plusSign = true;
        ++i;
    }
    if (at(i) == '*' && at(i + 1) == '*') {
        m.starFill = true;
        ++m.integerPositions;
        i += 2;
        if (at(i) == '$') {
            m.currency = true;
            ++i;
        }
    } else if (at(i) == '$' && at(i + 1) == '$') {
        m.currency = true;
        ++m.integerPositions;
        i += 2;
    }
    for (; i < mask.size(); ++i) {
        switch (mask[i]) {
            case '#':
                ++(m.hasPoint ? m.fractionPositions : m.integerPositions);
                break;
            case ',':
                m.thousands = true;
                ++m.integerPositions;
                break;
            case '.':
                if (m.hasPoint) {
                    m.valid = false;
                    return m;
                }
                m.hasPoint = true;
                break;
            default:
                m.valid = false;
                return m;
        }
    }
    return m;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number text read into sign and digits before and after the point
// (the exponent already applied).
struct NumberDigits {
    bool negative = false;
    std::string integer;
    std::string fraction;
};

// Exponents beyond this are far outside the platform's number range; the
// limit only keeps a garbage text from asking for huge digit strings.
constexpr int kExponentLimit = 999;

NumberDigits ReadNumber(const std::string& text) {
    NumberDigits n;
    std::size_t i = 0;
    auto at = [&](std::size_t k) { return k < text.size() ? text[k] : '\0'; };
    while (at(i) == ' ') ++i;
    if (at(i) == '-') {
        n.negative = true;
        ++i;
    } else if (at(i) == '+') {
        ++i;
    }
    while (IsDigit(at(i))) n.integer += text[i++];
    if (at(i) == '.') {
        ++i;
        while (IsDigit(at(i))) n.fraction += text[i++];
    }
    int exponent = 0;
    const char letter = at(i);
    if (letter == 'E' || letter == 'D' || letter == 'e' || letter == 'd') {
        ++i;
        bool negativeExponent = false;
        if (at(i) == '-' || at(i) == '+') negativeExponent = text[i++] == '-';
        while (IsDigit(at(i))) {
            exponent = exponent * 10 + (text[i++] - '0');
            if (exponent > kExponentLimit) exponent = kExponentLimit;
        }
        if (negativeExponent) exponent = -exponent;
    }

    // Move the decimal point.
    if (exponent > 0) {
        const auto shift = static_cast<std::size_t>(exponent);
        const std::size_t moved = shift < n.fraction.size() ? shift : n.fraction.size();
        n.integer.append(n.fraction, 0, moved);
        n.fraction.erase(0, moved);
        n.integer.append(shift - moved, '0');
    } else if (exponent < 0) {
        const auto shift = static_cast<std::size_t>(-exponent);
        const std::size_t moved = shift < n.integer.size() ? shift : n.integer.size();
        n.fraction.insert(0, n.integer, n.integer.size() - moved, moved);
        n.integer.erase(n.integer.size() - moved);
        n.fraction.insert(0, shift - moved, '0');
    }

    const std::size_t firstSignificant = n.integer.find_first_not_of('0');
    n.integer.erase(0, firstSignificant == std::string::npos ? n.integer.size() : firstSignificant);
    return n;
}

// Adds one to a string of decimal digits; true when the carry runs out of
// its left end (the digits are then all '0').
bool Increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    return true;
}

std::string WithThousands(const std::string& digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string Format(const std::string& number, const std::string& mask) {
    const std::size_t width = mask.size();
    const MaskLayout m = ReadMask(mask);
    if (!m.valid) return std::string(width, ' ');

    NumberDigits n = ReadNumber(number);

    bool roundUp = false;
    if (n.fraction.size() > m.fractionPositions) {
        roundUp = n.fraction[m.fractionPositions] >= '5';
        n.fraction.resize(m.fractionPositions);
    } else {
        n.fraction.append(m.fractionPositions - n.fraction.size(), '0');
    }
    if (roundUp && Increment(n.fraction) && Increment(n.integer)) n.integer.insert(0, 1, '1');
    if (n.integer.empty() && m.integerPositions > 0) n.integer = "0";

    std::string text;
    if (n.negative) {
        text += '-';
    } else if (m.plusSign) {
        text += '+';
    }
    if (m.currency) text += '$';
    text += m.thousands ? WithThousands(n.integer) : n.integer;
    if (m.hasPoint) {
        text += '.';
        text += n.fraction;
    }

    if (text.size() > width) {
        text.erase(0, text.size() - width);
        if (!text.empty()) text.front() = '%';
        return text;
    }
    text.insert(0, width - text.size(), m.starFill ? '*' : ' ');
    return text;
}

}  // namespace

const std::string& FormatUsingMask(LowLevelLibrary& lib, const std::string& number,
                                   const std::string& mask) {
    // Built in a local first: either argument may be the shared buffer itself.
    std::string result = Format(number, mask);
    lib.SharedText = std::move(result);
    return lib.SharedText;
}

}  // namespace toolkit::machine
