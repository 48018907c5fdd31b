/*
 * Parses a PLAY string one command at a time and sounds each note as soon as it is read, so a
 * fault further on raises error 5 after the earlier notes have been heard. play() turns letters
 * into a pitch and a duration, tone() drives the speaker for them, and waitUs() lets machine time
 * pass. Tempo, length, octave and style are members, so they carry over from one string to the
 * next, even after a fault.
 */
#include "platform/basic/music.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/basic/runtime_error.hpp"

namespace platform {

namespace {

// Semitone of each note letter within its octave, C = 0.
int semitone(char c) {
    switch (c) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
    }
}

}  // namespace

// The loop finishes only when polling has moved nowUs() on to the end time.
void MusicPlayer::waitUs(uint64_t us) {
    const uint64_t end = m_.nowUs() + us;
    const int id = m_.schedule(end, [](Machine&) {});
    while (m_.nowUs() < end) m_.poll(PollKind::Time);
    m_.cancel(id);
}

void MusicPlayer::tone(double hz, double seconds, double soundFraction) {
    const auto total = uint64_t(seconds * 1e6);
    const auto on = uint64_t(double(total) * soundFraction);
    if (hz > 0 && on > 0) {
        // The timer divides 1193182 Hz by this: 440 Hz gives 2711, sent as 0x97 then 0x0A, the
        // low-then-high order that 0xB6 sets for channel 2. The clamp keeps it within 16 bits, so
        // pitches below about 18.2 Hz all sound as the lowest one.
        const auto divisor = uint16_t(std::clamp(1193182.0 / hz, 1.0, 65535.0));
        m_.out(0x43, 0xB6);
        m_.out(0x42, uint8_t(divisor & 0xFF));
        m_.out(0x42, uint8_t(divisor >> 8));
        // Bits 0 and 1 gate the timer channel and the speaker; the rest of the port serves other
        // hardware and must be written back as read.
        m_.out(0x61, uint8_t(m_.in(0x61) | 3));
        waitUs(on);
        m_.out(0x61, uint8_t(m_.in(0x61) & 0xFC));
        waitUs(total - on);
    } else {
        waitUs(total);
    }
}

void MusicPlayer::play(std::string_view s) {
    std::size_t i = 0;
    auto peek = [&]() -> char { return i < s.size() ? char(std::toupper(static_cast<unsigned char>(s[i]))) : '\0'; };
    // Without a digit it returns false and leaves out alone, which lets a note fall back to the
    // current length. Blanks are not skipped here, so "T 120" is a fault.
    auto number = [&](int& out) -> bool {
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        long v = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            v = v * 10 + (s[i] - '0');
            if (v > 100000) throw RuntimeError(5);
            ++i;
        }
        out = int(v);
        return true;
    };
    // At tempo 120 a length of 4 lasts 240 / 480 = 0.5 s; one dot makes it 0.75 s, two 0.875 s.
    auto noteSeconds = [&](int len, int dots) {
        double sec = 240.0 / (double(tempo_) * len);  // a whole note is four beats
        double add = sec;
        for (int d = 0; d < dots; ++d) {
            add /= 2;
            sec += add;
        }
        return sec;
    };
    auto dots = [&] {
        int d = 0;
        while (peek() == '.') {
            ++d;
            ++i;
        }
        return d;
    };
    while (i < s.size()) {
        const char c = peek();
        ++i;
        int n = 0;
        if (c == ' ' || c == ';') continue;
        if (c == 'T') {
            if (!number(n) || n < 32 || n > 255) throw RuntimeError(5);
            tempo_ = n;
        } else if (c == 'L') {
            if (!number(n) || n < 1 || n > 64) throw RuntimeError(5);
            length_ = n;
        } else if (c == 'O') {
            if (!number(n) || n > 6) throw RuntimeError(5);
            octave_ = n;
        } else if (c == '>') {
            if (octave_ < 6) ++octave_;
        } else if (c == '<') {
            if (octave_ > 0) --octave_;
        } else if (c == 'P' || c == 'R') {
            if (!number(n) || n < 1 || n > 64) throw RuntimeError(5);
            tone(0, noteSeconds(n, dots()), 0);
        } else if (c == 'M') {
            const char k = peek();
            ++i;
            if (k == 'N') style_ = 7;
            else if (k == 'L') style_ = 8;
            else if (k == 'S') style_ = 6;
            else if (k != 'F' && k != 'B') throw RuntimeError(5);
        } else if (c == 'N') {
            if (!number(n) || n > 84) throw RuntimeError(5);
            const int d = dots();
            if (n == 0) {
                tone(0, noteSeconds(length_, d), 0);
            } else {
                tone(440.0 * std::pow(2.0, (n - 46) / 12.0), noteSeconds(length_, d), style_ / 8.0);
            }
        } else if (semitone(c) >= 0) {
            // A sharp or flat may leave the octave: B# gives 12, the C above.
            int st = semitone(c);
            if (peek() == '#' || peek() == '+') {
                ++st;
                ++i;
            } else if (peek() == '-') {
                --st;
                ++i;
            }
            int len = length_;
            if (number(n)) {
                if (n < 1 || n > 64) throw RuntimeError(5);
                len = n;
            }
            const int d = dots();
            // Note number: C of octave 0 is 1; octave 3 begins at middle C, its A (440 Hz) is 46.
            const int noteNo = octave_ * 12 + st + 1;
            tone(440.0 * std::pow(2.0, (noteNo - 46) / 12.0), noteSeconds(len, d), style_ / 8.0);
        } else {
            throw RuntimeError(5);
        }
    }
}

}  // namespace platform
