// What the fuzz targets share: a folder of the process's own for the files
// an input becomes, the bytes of the fixtures, key steps made from a
// fixed table, and a way to stop on a broken rule with a message.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/key_script.hpp"

namespace fuzz {

namespace fs = std::filesystem;

// The folder of this process's inputs, "zav-fuzz-PID" in the temporary
// space. An input that crashed left its files there; such folders of
// processes that are gone are removed when the next process starts; an
// empty one goes at the end of its process.
inline const fs::path& processFolder() {
    static const fs::path folder = [] {
        const fs::path base = fs::temp_directory_path();
        const std::string prefix = "zav-fuzz-";
        std::error_code ec;
        for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string digits = name.substr(prefix.size());
            if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
                continue;
            if (::kill(pid_t(std::stol(digits)), 0) != 0 && errno == ESRCH) {
                std::error_code removeError;
                fs::remove_all(it->path(), removeError);
            }
        }
        const fs::path mine = base / (prefix + std::to_string(::getpid()));
        fs::create_directories(mine);
        std::atexit([] {
            std::error_code removeError;
            fs::remove(fs::temp_directory_path() / ("zav-fuzz-" + std::to_string(::getpid())), removeError);
        });
        return mine;
    }();
    return folder;
}

// A new empty folder for one input, removed with the object.
class Folder {
public:
    explicit Folder(const std::string& what) {
        static int serial = 0;
        path_ = processFolder() / (what + "-" + std::to_string(serial++));
        std::error_code ec;
        fs::remove_all(path_, ec);
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline std::string_view bytesOf(const uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

inline void writeFile(const fs::path& path, std::string_view bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A fixture of the measurement program's tests.
inline std::string measureFixture(const std::string& name) {
    return readFile(fs::path(ZAV_MEASURE_FIXTURES) / name);
}

// Steps of a script written out in full (a fixed text of the target's
// own, never the input's bytes).
inline std::vector<platform::ScriptStep> steps(const std::string& script) {
    std::string error;
    auto parsed = platform::parseKeyScript(script, error);
    if (!parsed) {
        std::fprintf(stderr, "fuzz target: bad fixed script %s: %s\n", script.c_str(), error.c_str());
        std::abort();
    }
    return *parsed;
}

// Whether a text read from a file can be written back as one item: a
// quoted item may hold a CR or a comma (the run time reads it as BASIC
// does), but the program writes its texts unquoted, so such a text comes
// back as more items than it went out.
inline bool writableAsOneItem(std::string_view text) {
    return text.find_first_of("\r,\"") == std::string_view::npos;
}

// A rule that the code under test must keep: broken, the run stops here,
// and the fuzzer keeps the input.
[[noreturn]] inline void broken(const std::string& rule) {
    std::fprintf(stderr, "broken rule: %s\n", rule.c_str());
    std::abort();
}

inline void require(bool holds, const std::string& rule) {
    if (!holds) broken(rule);
}

}  // namespace fuzz
