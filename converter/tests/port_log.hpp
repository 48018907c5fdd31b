// Port exchanges of the converter tests as text, one access a line:
// "OUT 037A 05" or "IN 0378 64" (port four hex digits, value two, upper
// case), only the ports of the device under test, and the golden logs in
// converter/tests/fixtures/NAME.ports to compare them with.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/machine.hpp"

namespace converter::testing {

// first..last, inclusive.
using LoggedPorts = std::vector<std::pair<uint16_t, uint16_t>>;

inline std::string PortAccessLine(const platform::PortAccess& a) {
    char line[24];
    std::snprintf(line, sizeof line, "%s %04X %02X", a.isOut ? "OUT" : "IN", unsigned(a.port), unsigned(a.value));
    return line;
}

// The lines of the machine's port log on the given ports (the timer's
// end-of-interrupt on 20h and every other port are left out).
inline std::vector<std::string> PortLogLines(const platform::Machine& m, const LoggedPorts& ports) {
    std::vector<std::string> lines;
    for (const platform::PortAccess& a : m.portLog())
        for (const auto& [first, last] : ports)
            if (a.port >= first && a.port <= last) {
                lines.push_back(PortAccessLine(a));
                break;
            }
    return lines;
}

// A printer-port device: P, P+1, P+2.
inline LoggedPorts PrinterPortOf(uint16_t base) { return {{base, uint16_t(base + 2)}}; }

// The lines of a golden log (blank lines and lines starting with '#'
// skipped, trailing blanks and CR dropped). Fails the test when the file
// is missing.
inline std::vector<std::string> ReadPortLogFixture(const std::string& name) {
    const std::string path = std::string(CONVERTER_FIXTURES) + "/" + name;
    std::ifstream in(path);
    std::vector<std::string> lines;
    if (!in) {
        ADD_FAILURE() << "no golden log " << path;
        return lines;
    }
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        lines.push_back(line);
    }
    return lines;
}

// Joined, for messages and inline expectations.
inline std::string JoinLines(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const std::string& l : lines) out << l << '\n';
    return out.str();
}

// Compares the log on the ports with a golden log; the message shows both
// and the first line that differs.
inline ::testing::AssertionResult PortLogMatches(const platform::Machine& m, const LoggedPorts& ports,
                                                 const std::string& fixture) {
    const std::vector<std::string> got = PortLogLines(m, ports);
    const std::vector<std::string> want = ReadPortLogFixture(fixture);
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return ::testing::AssertionFailure() << fixture << " differs at line " << i + 1 << " (got "
                                         << (i < got.size() ? got[i] : "<end>") << ", want "
                                         << (i < want.size() ? want[i] : "<end>") << ")\n--- got\n"
                                         << JoinLines(got) << "--- want\n"
                                         << JoinLines(want);
}

// The same against lines given inline.
inline ::testing::AssertionResult PortLogIs(const platform::Machine& m, const LoggedPorts& ports,
                                            const std::vector<std::string>& want) {
    const std::vector<std::string> got = PortLogLines(m, ports);
    if (got == want) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "--- got\n" << JoinLines(got) << "--- want\n" << JoinLines(want);
}

}  // namespace converter::testing
