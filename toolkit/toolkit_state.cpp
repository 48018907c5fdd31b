#include "toolkit/toolkit_state.hpp"

#include "platform/pc/cp437.hpp"

namespace toolkit {

using platform::operator""_cp;

InputCharacterSets DefaultInputCharacterSets() {
    InputCharacterSets s;
    s.EnterKey = "\r";
    s.AllowedInputChars = std::string("yxcvbnm.-asdfghjklöäqwertzuiopü+#1234567890ß'<YXCVBNM;:_ASDFGHJKLÖÄQWERTZUIOPÜ*^!"_cp) +
                          char(21) + "$%&/()=?`>" + "\\" + " " + std::string("°Ωµ√"_cp);
    s.PunctuationSet = std::string(",;.:!") + char(21) + "$%&/()=?<>#^+-*_" + "\\" + "'" + " " + "\"";
    return s;
}

const ProgramProfile& MeasurementProfile() {
    static const ProgramProfile profile{};
    return profile;
}

}  // namespace toolkit
