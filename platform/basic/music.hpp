// The run time's music strings (PLAY): tempo, length, octave, notes with
// sharps, flats, lengths and dots, pauses, note numbers and the styles,
// sounded on the speaker through timer channel 2 while the program waits.
#pragma once

#include <string_view>

#include "platform/pc/machine.hpp"

namespace platform {

class MusicPlayer {
public:
    explicit MusicPlayer(Machine& m) : m_(m) {}
    // Plays the string; returns when the last note has sounded. A fault in
    // the string raises run-time error 5.
    void play(std::string_view music);

    int tempo() const { return tempo_; }
    int octave() const { return octave_; }
    int length() const { return length_; }

private:
    Machine& m_;
    int tempo_ = 120;   // quarter notes a minute
    int length_ = 4;    // a quarter note
    int octave_ = 4;
    int style_ = 7;     // eighths of a note that sound: 8 legato, 7 normal, 6 staccato
    void tone(double hz, double seconds, double soundFraction);
    void waitUs(uint64_t us);
};

}  // namespace platform
