// Typed items of the sequential files of the programs (settings file,
// data files, option files): the one place that says how a number item
// is written and how a read item becomes an integer, a single or a text.
//
// Writing: a number in the run time's print form (a blank or "-", the
// digits, one trailing blank), a text as it is; each item is followed by
// the line end its format gives (CR LF, or CR alone).
// Reading (the run time's INPUT #): leading blanks skipped; a text ends at
// a comma, CR or the end of the file; a number at a blank, comma, CR or
// the end of the file. An item that lies wholly past the end raises the
// run time's error 62; an integer outside -32768..32767 (after rounding
// halves to even) or a single beyond the single range raises error 6. A
// number item that holds no number reads as 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/basic/files.hpp"

namespace toolkit {

// The line ends of the formats.
inline constexpr std::string_view kItemEndCr = "\r";
inline constexpr std::string_view kItemEndCrLf = "\r\n";

// The items of a file opened for input on the run time.
class ItemReader {
public:
    ItemReader(platform::RuntimeFiles& files, int number) : files_(files), number_(number) {}
    int16_t integer();
    float single();
    std::string text();
    // No byte left (or only the end-of-file mark).
    bool atEnd();

private:
    platform::RuntimeFiles& files_;
    int number_;
};

// The items of a file opened for output on the run time.
class ItemWriter {
public:
    ItemWriter(platform::RuntimeFiles& files, int number) : files_(files), number_(number) {}
    void integer(int32_t value, std::string_view lineEnd);
    void single(float value, std::string_view lineEnd);
    void text(std::string_view value, std::string_view lineEnd);

private:
    platform::RuntimeFiles& files_;
    int number_;
};

// A file opened on the lowest free file number, for the time one format
// reads or writes it. close() ends it (an output file replaces the old one
// then); a file still open when the reading or writing ends with an error
// is closed on the way out, and an output file closed so is thrown away by
// the run time: the old file stays as it was.
class ItemFile {
public:
    ItemFile(platform::RuntimeFiles& files, std::string_view path, platform::FileMode mode);
    ~ItemFile();
    ItemFile(const ItemFile&) = delete;
    ItemFile& operator=(const ItemFile&) = delete;

    ItemReader reader() { return ItemReader(files_, number_); }
    ItemWriter writer() { return ItemWriter(files_, number_); }
    // CLOSE: an output file replaces the old one now.
    void close();
    int number() const { return number_; }

private:
    platform::RuntimeFiles& files_;
    int number_;
};

// The lowest file number that is not open (run-time error 52 when all are).
int FreeFileNumber(const platform::RuntimeFiles& files);

}  // namespace toolkit
