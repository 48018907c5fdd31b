/*
 * Moves a plane's 16 texts and its value pairs between memory and a file as a plain sequence of
 * items. Reading runs from ReadDataFile through ReadDataFileItems to the texts, then to the
 * decimals and axis maxima drawn from them, then to the pairs. Writing must keep the same order,
 * since nothing in the file tells one item from another. The pair arrays are used from index 1,
 * with element 0 left idle.
 */
#include "toolkit/data_file_format.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/basic/number_text.hpp"
#include "platform/basic/runtime_error.hpp"
#include "toolkit/input.hpp"

namespace toolkit {

namespace {

constexpr int kOverflow = 6;

// An empty string counts as blank too, because all_of is true for an empty range.
bool isBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

// The decimals a text gives, 0..7.
int16_t decimalsOf(const std::string& text) { return platform::cint(std::clamp(platform::val(text), 0.0, 7.0)); }

// A text of 300 gives 300, one of 0 gives the replacement value. The comparison is negated so that
// a NaN raises the overflow error as well as a number too large for float, such as 1E39.
float axisMaximumOf(const std::string& text, float instead) {
    const double v = platform::val(text);
    if (v == 0.0) return instead;
    if (!(std::fabs(v) <= double(std::numeric_limits<float>::max()))) throw platform::RuntimeError(kOverflow);
    return static_cast<float>(v);
}

// The last index of an array whose element 0 is not used (0 for none).
std::size_t lastIndex(const std::vector<float>& v) { return v.empty() ? 0 : v.size() - 1; }

// Grows the arrays but does not shrink them: a limit of 100 asks for 101 elements, a negative one
// for 1.
void ensurePairRoom(PlaneDataSet& d, int16_t maxPairIndex) {
    const std::size_t size = std::size_t(std::max<int16_t>(maxPairIndex, 0)) + 1;
    if (d.XValues.size() < size) d.XValues.resize(size, 0.0f);
    if (d.YValues.size() < size) d.YValues.resize(size, 0.0f);
}

}  // namespace

void ReadPlaneTexts(ItemReader& in, PlaneDataSet& data) {
    for (int16_t k = 1; k <= kPlaneTextCount; ++k) data.PlaneTexts[std::size_t(k)] = PadRight(in.text(), kPlaneTextWidth);
}

void WritePlaneTexts(ItemWriter& out, PlaneDataSet& data) {
    for (int16_t k = 1; k <= kPlaneTextCount; ++k) {
        std::string& text = data.PlaneTexts[std::size_t(k)];
        if (isBlank(text)) text = "-";
        out.text(text, kItemEndCr);
    }
}

void TakeValuesFromPlaneTexts(PlaneDataSet& data) {
    data.XDecimals = decimalsOf(data.PlaneTexts[15]);
    data.YDecimals = decimalsOf(data.PlaneTexts[16]);
    data.XAxisMaximum = axisMaximumOf(data.PlaneTexts[8], 250.0f);
    data.YAxisMaximum = axisMaximumOf(data.PlaneTexts[10], 15.0f);
}

void ReadDataFileItems(ItemReader& in, int16_t maxPairIndex, PlaneDataSet& data) {
    ensurePairRoom(data, maxPairIndex);
    ReadPlaneTexts(in, data);
    TakeValuesFromPlaneTexts(data);
    int16_t count = 0;
    while (!in.atEnd()) {
        const float x = in.single();
        const float y = in.single();
        // Both numbers are read before the limit is tested, so surplus pairs are consumed up to
        // the end of the file and count stays within the room made above.
        if (count >= maxPairIndex) continue;
        ++count;
        data.XValues[std::size_t(count)] = x;
        data.YValues[std::size_t(count)] = y;
    }
    data.PairCount = count;
}

void WriteDataFileItems(ItemWriter& out, PlaneDataSet& data) {
    WritePlaneTexts(out, data);
    // A PairCount beyond what the arrays hold is cut down: with 50 pairs noted but 41 elements in
    // YValues, 40 are written.
    const std::size_t pairs =
        std::min({std::size_t(std::max<int16_t>(data.PairCount, 0)), lastIndex(data.XValues), lastIndex(data.YValues)});
    for (std::size_t i = 1; i <= pairs; ++i) {
        out.single(data.XValues[i], kItemEndCr);
        out.single(data.YValues[i], kItemEndCr);
    }
}

int16_t ReadDataFile(platform::RuntimeFiles& files, std::string_view path, int16_t maxPairIndex,
                     PlaneDataSet& plane) {
    PlaneDataSet read = plane;
    ItemFile file(files, path, platform::FileMode::Input);
    ItemReader in = file.reader();
    ReadDataFileItems(in, maxPairIndex, read);
    file.close();
    plane = std::move(read);
    return plane.PairCount;
}

void WriteDataFile(platform::RuntimeFiles& files, std::string_view path, PlaneDataSet& plane) {
    ItemFile file(files, path, platform::FileMode::Output);
    ItemWriter out = file.writer();
    WriteDataFileItems(out, plane);
    file.close();
}

}  // namespace toolkit
