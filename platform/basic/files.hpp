// The run time's sequential files: OPEN for input, output and append,
// item writing and reading, EOF, CLOSE, KILL and the directory listing.
//
// A file opened for output is written beside the old one and takes its
// place only when the program closes it whole, so a full disk or a crash
// never cuts a user's file short: a file whose writing failed, one the
// error trap closes, one closed while an exception unwinds and one still
// open when the run time goes are thrown away, and the old file stays. A
// file that takes another's place keeps that one's permissions; a new
// file gets those of a new file (0666 less the umask).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.hpp"

namespace platform {

enum class FileMode { Input, Output, Append };

class RuntimeFiles {
public:
    RuntimeFiles(Machine& m, Dos& dos) : m_(m), dos_(dos) {}
    ~RuntimeFiles();
    RuntimeFiles(const RuntimeFiles&) = delete;
    RuntimeFiles& operator=(const RuntimeFiles&) = delete;

    // Bytes written to a device that was opened as a file (LPT1: ...).
    using DeviceWriter = std::function<void(DosDevice, std::string_view bytes)>;
    void setDeviceWriter(DeviceWriter w) { deviceWriter_ = std::move(w); }

    // OPEN path FOR mode AS #number (1..255). Errors: 52 bad number, 55
    // already open, 53 not found, 76 path, 64 bad name, 68 no such drive,
    // 71 not ready, 70 write-protected, 75 access.
    void open(std::string_view path, FileMode mode, int number);
    bool isOpen(int number) const { return files_.count(number) != 0; }
    // CLOSE #number: an output file replaces the old one now. When it
    // cannot (its bytes did not reach the disk, the rename failed): error
    // 61, the old file stays and the new bytes are thrown away. Called
    // while an exception unwinds, it throws the file away.
    void close(int number);
    // CLOSE: all files, each as close does (error 61 after closing all
    // when one could not take its place). The error trap's close
    // (afterError) is discardAll.
    void closeAll(bool afterError = false);
    // Throws away what every output file wrote; each old file stays as it
    // was. The end of the run does this too.
    void discardAll();

    // Writing: the bytes as they are (PRINT # of a text, the line ends
    // the formats give).
    void write(int number, std::string_view bytes);
    // A text item and its line end.
    void writeText(int number, std::string_view text, std::string_view lineEnd) {
        write(number, text);
        write(number, lineEnd);
    }

    // Reading (INPUT #): a text item ends at a comma or CR; a number at a
    // blank, comma or CR, which is taken with it; leading blanks are
    // skipped, an LF after a CR too. Past the end: error 62.
    std::string readText(int number);
    double readNumber(int number);
    // LINE INPUT #: up to the CR (the CR and an LF after it taken).
    std::string readLine(int number);
    bool eof(int number);
    // The rest of an input file as it is, bytes of any value (memory images).
    std::string readRest(int number);

    // KILL: one file; a wildcard or a folder is refused.
    void kill(std::string_view path);
    // Whether a file exists (no error for a missing one).
    bool exists(std::string_view path);
    // FILES: the listing of the matching names as the run time prints it:
    // the current folder, the names four to a line, the free bytes.
    std::vector<std::string> listing(std::string_view pattern);

    // The run-time error a DOS error code of a failed call gives.
    int errorFor(int dosCode, const ResolvedPath& rp) const;

private:
    struct OpenFile {
        FileMode mode = FileMode::Input;
        int drive = -1;
        DosDevice device = DosDevice::None;
        std::filesystem::path target;  // the user's file
        std::filesystem::path temp;    // output written here first
        std::FILE* f = nullptr;
        std::string data;              // input: the whole file
        std::size_t pos = 0;
        bool failed = false;           // a write failed
    };
    Machine& m_;
    Dos& dos_;
    std::map<int, OpenFile> files_;
    DeviceWriter deviceWriter_;

    OpenFile& get(int number, bool forInput);
    // Closes the host file; with commit, puts it in the target's place.
    // True when it took its place (or there was nothing to commit).
    bool finish(OpenFile& f, bool commit);
    int peekByte(OpenFile& f) const;
    void consumeItemEnd(OpenFile& f);
    ResolvedPath resolveOrThrow(std::string_view path, bool writing);
};

}  // namespace platform
