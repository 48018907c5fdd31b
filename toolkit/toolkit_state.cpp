/*
 * Supplies the start values a ToolkitState is built from, its input character sets and default
 * profile, and the colour slots used when no saved ones are kept.
 */
#include "toolkit/toolkit_state.hpp"

#include "platform/pc/cp437.hpp"

namespace toolkit {

using platform::operator""_cp;

// Only slots 1..7 are written; slot 0 and those from 8 up keep their values.
void SetDefaultUiColours(ColourScheme& colours, bool monochrome) {
    // The colour palette's entries 2, 6, 3, 5, 1, 4, 4 are those colours;
    // the monochrome palette makes all of them grey.
    static constexpr std::array<int16_t, 8> kColour = {0, 2, 6, 3, 5, 1, 4, 4};
    for (std::size_t slot = 1; slot <= 7; ++slot) colours.UiColour[slot] = monochrome ? int16_t(7) : kColour[slot];
}

InputCharacterSets DefaultInputCharacterSets() {
    InputCharacterSets s;
    s.EnterKey = "\r";
    s.AllowedInputChars = std::string("yxcvbnm.-asdfghjklöäqwertzuiopü+#1234567890ß'<YXCVBNM;:_ASDFGHJKLÖÄQWERTZUIOPÜ*^!"_cp) +
                          char(21) + "$%&/()=?`>" + "\\" + " " + std::string("°Ωµ√"_cp);
    s.PunctuationSet = std::string(",;.:!") + char(21) + "$%&/()=?<>#^+-*_" + "\\" + "'" + " " + "\"";
    return s;
}

// Every caller gets the same static object, so the reference a ToolkitState keeps stays valid.
const ProgramProfile& MeasurementProfile() {
    static const ProgramProfile profile{};
    return profile;
}

}  // namespace toolkit
