#include "toolkit/item_files.hpp"

#include <cmath>
#include <limits>

#include "platform/basic/number_text.hpp"
#include "platform/basic/runtime_error.hpp"

namespace toolkit {

namespace {

constexpr int kOverflow = 6;
constexpr int kBadFileNumber = 52;

}  // namespace

int16_t ItemReader::integer() { return platform::cint(files_.readNumber(number_)); }

float ItemReader::single() {
    const double v = files_.readNumber(number_);
    if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) throw platform::RuntimeError(kOverflow);
    return static_cast<float>(v);
}

std::string ItemReader::text() { return files_.readText(number_); }

bool ItemReader::atEnd() { return files_.eof(number_); }

void ItemWriter::integer(int32_t value, std::string_view lineEnd) {
    files_.writeText(number_, platform::printForm(value), lineEnd);
}

void ItemWriter::single(float value, std::string_view lineEnd) {
    files_.writeText(number_, platform::printForm(value), lineEnd);
}

void ItemWriter::text(std::string_view value, std::string_view lineEnd) { files_.writeText(number_, value, lineEnd); }

int FreeFileNumber(const platform::RuntimeFiles& files) {
    for (int n = 1; n <= 255; ++n)
        if (!files.isOpen(n)) return n;
    throw platform::RuntimeError(kBadFileNumber);
}

ItemFile::ItemFile(platform::RuntimeFiles& files, std::string_view path, platform::FileMode mode)
    : files_(files), number_(FreeFileNumber(files)) {
    files_.open(path, mode, number_);
}

ItemFile::~ItemFile() {
    if (!files_.isOpen(number_)) return;
    try {
        files_.close(number_);
    } catch (const platform::RuntimeError&) {
        // The error that is already on its way is the one to report.
    }
}

void ItemFile::close() { files_.close(number_); }

}  // namespace toolkit
