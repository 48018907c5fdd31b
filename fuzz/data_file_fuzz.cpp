// A plane's data file as the load dialog reads it: the input is the one
// ".spa" file of the data folder, chosen in the list and loaded into the
// current plane of the four-plane records. A file that is refused leaves
// the plane as it was; one read whole gives a pair count inside the plane
// and decimals 0..7, and the plane saved again is a file that loads
// (unless a quoted text of the file holds what an item cannot carry).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/dialog_bench.hpp"
#include "fuzz/fuzz_support.hpp"
#include "toolkit/file_dialogs.hpp"

using Outcome = fuzz::DialogBench::Outcome;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fuzz::Folder folder("data");
    fuzz::writeFile(folder.path() / "FUZZ.SPA", fuzz::bytesOf(data, size));

    fuzz::DialogBench b(folder.path(), 4, 351);
    b.planes.Limits.CurrentPlane = 2;
    const toolkit::PlaneDataSet before = b.planes.current();
    const auto load = [&b] {
        int16_t mode = 1;
        std::string name;
        toolkit::ChooseAndLoadFile(b.tk, mode, name);
    };
    const Outcome loaded = b.run(fuzz::loadKeys(), load);
    const toolkit::PlaneDataSet& d = b.planes.current();
    if (loaded == Outcome::Refused) {
        fuzz::require(fuzz::sameData(d, before), "a refused data file leaves the plane as it was");
        return 0;
    }
    fuzz::require(d.PairCount >= 0 && d.PairCount <= b.planes.Limits.MaxPairIndex,
                  "the pair count of a loaded plane lies in 0..MaxPairIndex");
    fuzz::require(d.XDecimals >= 0 && d.XDecimals <= 7 && d.YDecimals >= 0 && d.YDecimals <= 7,
                  "the decimals of a loaded plane lie in 0..7");
    fuzz::require(d.XValues.size() == before.XValues.size() && d.YValues.size() == before.YValues.size(),
                  "loading keeps the size of the plane's arrays");
    if (loaded != Outcome::Done || d.PairCount == 0) return 0;
    for (const std::string& text : d.PlaneTexts)
        if (!fuzz::writableAsOneItem(text)) return 0;

    // What the program writes it reads again.
    const Outcome saved = b.run(fuzz::saveKeys(), [&b] {
        int16_t mode = 2;
        toolkit::SaveFile(b.tk, mode);
    });
    if (saved != Outcome::Done) return 0;
    b.planes.current().PairCount = 0;  // no warning about data in the plane
    fuzz::require(b.run(fuzz::loadKeys(), load) != Outcome::Refused, "a data file the program saved loads again");
    return 0;
}
