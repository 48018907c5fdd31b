// The data file of a plane ("name." + the plane's FileExtension): the 16
// plane texts, then x and y of each pair; every item ends with CR alone.
// There is no count and no end mark. A text that is empty or blank is
// written as "-" (and becomes "-" in the plane too).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/basic/files.hpp"
#include "toolkit/item_files.hpp"
#include "toolkit/plane_records.hpp"

namespace toolkit {

inline constexpr int16_t kPlaneTextCount = 16;
inline constexpr int16_t kPlaneTextWidth = 12;

// The plane texts 1..16 from the items, each padded with blanks to 12.
void ReadPlaneTexts(ItemReader& in, PlaneDataSet& data);
// The 16 plane texts, each ended by CR; an empty or blank one as "-".
void WritePlaneTexts(ItemWriter& out, PlaneDataSet& data);
// The decimals and axis maxima the texts give: XDecimals and YDecimals
// from texts 15 and 16 (held to 0..7), XAxisMaximum from text 8 (250 when
// it is 0), YAxisMaximum from text 10 (15 when it is 0).
void TakeValuesFromPlaneTexts(PlaneDataSet& data);

// Reads a data file's items into data: the texts and the values they give,
// then the pairs until the end of the file, at most maxPairIndex of them
// (pairs beyond are read past; the file's first ones stay). PairCount
// becomes the number of pairs kept. An item that cannot be read raises
// the run time's error; data is then partly changed.
void ReadDataFileItems(ItemReader& in, int16_t maxPairIndex, PlaneDataSet& data);
void WriteDataFileItems(ItemWriter& out, PlaneDataSet& data);

// The file at path into plane: read into a copy, which replaces the plane
// only when the file was read whole (DataFileName and the plane's name stay
// as they were). Returns the pairs read. Errors (no such file, an early
// end, an item that cannot be read) are the run time's; the plane is then
// as it was.
int16_t ReadDataFile(platform::RuntimeFiles& files, std::string_view path, int16_t maxPairIndex,
                     PlaneDataSet& plane);
// The plane's texts and pairs 1..PairCount (as far as its arrays hold them).
void WriteDataFile(platform::RuntimeFiles& files, std::string_view path, PlaneDataSet& plane);

}  // namespace toolkit
