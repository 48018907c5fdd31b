// The models of the serial instrument group in the instrument list
// (--com N=sim:typeN): one row per device type, type33 also for 34.
#include <memory>

#include "converter/instrument_models.hpp"
#include "platform/devices/serial_group_instruments.hpp"

namespace converter {

namespace {

// Lists the simulated instruments of the serial group, each with its name, a text on its line
// settings and dialogue, and the function that makes it. All makers are instances of one template,
// so a function that takes nothing but the machine still knows its device type. A caller gets the
// rows from SerialGroupInstrumentModels, picks one and calls its maker, which hands over the
// ownership of a new device. Nothing is made before that call.
template <int Type>
std::unique_ptr<platform::SerialDevice> Make(platform::Machine& m) {
    // The type number goes in twice. As the last argument it differs from type to type, yet it is
    // the same each time an instrument of one type is made.
    return platform::makeSerialGroupInstrument(m, Type, uint32_t(Type));
}

// The number in the name and the one given to Make have to agree, as in "type9" with Make<9>. The
// compiler does not compare them, so a slip would put another instrument under that name. The
// number must also be one that makeSerialGroupInstrument knows, because Make passes it on
// unchecked. Line settings read as baud rate, data bits, parity and stop bits: 9600 7E2 means
// seven data bits, even parity and two stop bits. Quoted parts of the dialogue go over the line as
// they stand, while CR, LF, ESC and the like name control characters.
constexpr platform::InstrumentModel kSerialGroupModels[] = {
    {"type2", "balance, 9600 7E2: \"P\" CR LF gives \"+0012.50 g\" CR LF", Make<2>},
    {"type9", "balance, 9600 7E2: \"P1\" gives a flag byte and four BCD digit bytes", Make<9>},
    {"type11", "two-display instrument, 9600 8N2: channel bytes A, B give three bytes per display", Make<11>},
    {"type13", "balance, 9600 7E1: \"P3\" CR LF gives \"US,+0012.50 g\" CR LF", Make<13>},
    {"type14", "balance, 9600 7E2: \"P1\" gives \"   +12.500\" CR LF", Make<14>},
    {"type22", "multimeter, 9600 7E2: \"d\" LF CR gives the value, \"r\" LF CR the unit", Make<22>},
    {"type24", "balance, 9600 7N2: sends \"WT 001 #    12.500\" CR LF every 200 ms", Make<24>},
    {"type25", "photometer, 9600 8N2: \"MODE A|T\", \".\" CR LF gives \"WAVE  500 nm 0.512\" CR LF", Make<25>},
    {"type26", "hygrometer display, 9600 7N2: ESC \"P\" CR gives \"Feuchte   45%\" CR LF", Make<26>},
    {"type27", "photometer, 9600 8N2: \"WAVE\" target, \".\" CR LF gives the value at 18-22", Make<27>},
    {"type28", "three-channel balance, 9600 7E1: \"SI\" CR LF gives \"S S     12.500 g\" CR LF", Make<28>},
    {"type33", "monochromator photometer, 9600 8N1: \"CCM 1\", \"TRN\"/\"ABS\", \"GTO n\" (\"OK\" once there), "
               "\"SND\" gives \"500NM  0.512 OK\"; also type 34",
     Make<33>},
    {"type36", "converter with zero and full scale, 9600 8N1: holds DSR; \"Y\", \"Z\", \"T\" give FFh and two bytes",
     Make<36>},
    {"type42", "balance, 9600 7O1: ESC \"P\" CR LF gives \"   +12.500 g\" and CR LF at 14 or 15", Make<42>},
    {"type43", "balance, 9600 7O1: ESC \"P\" CR LF gives \"Net       12.500 g\" CR LF", Make<43>},
    {"type44", "balance, 9600 7O1: ESC \"P\" CR LF gives \"    12.50\" CR LF", Make<44>},
    {"type45", "stepper photometer, 9600 7E2: \"I\" step, \"C\" moves (\"READY\"), \"V\" CR LF gives the value",
     Make<45>},
    {"type46", "balance, 9600 7E2: \"P1\" gives a value no reading accepts", Make<46>},
    {"type49", "display instrument, 300 7N1: ENQ gives five digits (nines' complement when negative)", Make<49>},
    {"type50", "balance, 9600 7E1: \"SI\" CR LF gives \"S    12.500 g\" CR LF", Make<50>},
    {"type52", "balance, 9600 8N1: \"P1\" gives \"P1\" CR LF \"+12.5000\" CR LF", Make<52>},
    {"type53", "photometer, 9600 8N2: \"MODE A|T\", \"WAVE\" target, \".\" CR LF gives \"WAVE  500 nm 0.512\"",
     Make<53>},
    {"type54", "pH/conductivity meter, 9600 8N1: sends \"   7.02  pH\" CR LF every 250 ms", Make<54>},
    {"type55", "thermometer with probes, 9600 8N1: \"1\"-\"4\", \"D\" give \"   23.40 T1\" CR LF", Make<55>},
    {"type57", "balance, 9600 7E2: \"P1\" gives the value in 13 characters, CR LF at 19-20", Make<57>},
    {"type58", "balance, 9600 8E2: STX \"M\" ETX gives ACK STX \"M\" and three hex digits ETX", Make<58>},
    {"type59", "balance, 9600 8O1: \"D\" CR LF gives \"DATA\" CR LF \"+0012.500 G\" CR LF", Make<59>},
    {"type60", "monochromator photometer, 9600 7E2: as type33, \"SND\" gives \"0500NM 0.5120 OK\"", Make<60>},
    {"type63", "multimeter, 9600 7N2: \"D\" LF CR gives \"DC 12.500 V  \" CR LF", Make<63>},
    {"type64", "meter, 9600 8N2: \"VV\" gives \"V   12.5000\" CR LF", Make<64>},
    {"type65", "photometer, 9600 7E2: \"REMOTE \"/\"PRINT \" CR give the value, \"WAVELENGTH\" moves", Make<65>},
    {"type66", "multimeter, 9600 8N2: sends \"DCV 12.50 V\" CR LF every 250 ms", Make<66>},
    {"type67", "balance, 9600 7E1: \"Q\" CR gives \"ID\" CR LF \"ST,   12.500  g\" CR LF", Make<67>},
    {"type68", "multimeter, 9600 8N2: CR gives \"DCV 12.50 V\" CR LF", Make<68>},
    {"type69", "pH/conductivity/temperature meter, 9600 8N1: \"V\" CR gives \"  7.02pH\" CR; channel 17 probes 1-4",
     Make<69>},
    {"type70", "balance, 9600 7N2: \"P\" CR LF gives \"   +12.500G\" CR LF", Make<70>},
    {"type71", "balance, 9600 7N2: \"P\" CR LF gives \"   +12.500 G\" CR LF", Make<71>},
    {"type72", "balance, 9600 7O2: ESC \"P\" CR LF gives \"N   +12.500 g\" CR LF", Make<72>},
    {"type73", "meter, 9600 7E1: \"N\" channel CR LF gives \" 1.250E+01\" CR LF", Make<73>},
    {"type74", "meter, 9600 8N2: BEL channel gives one byte 0-255", Make<74>},
    {"type77", "multimeter, 9600 7N2: \"D\" LF CR gives \"DC 12.50  mV\" CR LF (DC, AC, TM, OH)", Make<77>},
    {"type78", "balance, 9600 8N1: \"P\" CR gives \"   12.5000\" CR LF", Make<78>},
    {"type79", "display, 9600 8N1: sends \"  12.5\" CR every 500 ms", Make<79>},
    {"type80", "meter, 9600 8N1: \"J\" channel gives \"J   12.5000\" CR LF", Make<80>},
    {"type82", "multimeter, 9600 7N2: \"D\" LF CR gives \"DC 12.50  mV\" CR LF (DC, AC, OH)", Make<82>},
    {"type83", "filter photometer, 9600 8N1: \"T\" BS gives \"Ext gruen\" CR \" 0.512\" CR LF", Make<83>},
};

}  // namespace

// The span points at the table itself, which has static storage, so it stays valid for the whole
// run and the caller has nothing to free. Its length is taken from the array, so a new row needs
// no change here.
std::span<const platform::InstrumentModel> SerialGroupInstrumentModels() { return kSerialGroupModels; }

}  // namespace converter
