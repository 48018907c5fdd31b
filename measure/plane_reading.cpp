/*
 * Turns a converter's raw value into a calibrated reading and, outside the graphs, repeats it
 * until it settles. MeasurePlaneValue calls ReadCurrentPlane in a loop and judges the result
 * through the shared Measurement state: CurrentReading against PreviousReading, then the status
 * text. ClosePlanePorts ends the use of the ports that the readings go through.
 */
#include "measure/plane_reading.hpp"

#include <string>

#include "converter/converter_routine.hpp"
#include "converter/serial/serial_ports.hpp"
#include "platform/pc/cp437.hpp"
#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace measure {

using platform::operator""_cp;

namespace {

constexpr int kBlack = 0;
constexpr int kWhite = 15;

// The colours stay set after printing, which is why callers set the dialog colour again after a
// message.
void printAt(platform::Console& con, int row, int column, std::string_view text, int fg, int bg) {
    con.color(fg, bg);
    con.locate(row, column);
    con.print(text);
}

}  // namespace

float ReadCurrentPlane(MeasureState& st, int16_t& request, int16_t& target, int16_t& stepFlag) {
    const int16_t plane = st.plane();
    toolkit::PlaneOptions& options = st.options(plane);
    MeasurementState& m = st.Measurement;
    int16_t spare = 0;
    float range = 0.0f;
    // Settings travel as local copies and are written back after the call to the plane that was
    // asked, even if the current plane has changed meanwhile.
    int16_t channel = options.Channel;
    int16_t port = options.Port;
    int16_t baudRate = options.BaudRate;
    int16_t deviceType = options.DeviceType;
    // A reading that fails may leave the value alone: it must then be this
    // plane's own, not the reading of the plane read before.
    float raw = m.LastRawValue[std::size_t(plane)];
    m.ConverterStatusText.clear();
    converter::ReadConverter(st.Converter, st.Tk, spare, channel, raw, m.ConverterStatusText, range, port, baudRate,
                             deviceType, request, target, stepFlag);
    options.DeviceType = deviceType;
    options.BaudRate = baudRate;
    options.Port = port;
    options.Channel = channel;
    // Read again because the call may have switched planes. Raw value and calibration then belong
    // to the new plane: factor 2 and offset 1 turn raw 3 into 7.
    const int16_t owner = st.plane();
    const toolkit::PlaneOptions& calibration = st.options(owner);
    m.LastRawValue[std::size_t(owner)] = raw;
    m.CurrentReading = calibration.CalibrationFactor * raw + calibration.CalibrationOffset;
    return raw;
}

void MeasurePlaneValue(MeasureState& st, int16_t& column, int16_t& row, int16_t& errorFlag, int16_t& request,
                       int16_t& target, int16_t& stepFlag, int16_t& /*spare*/) {
    platform::Console& con = st.Rt.console;
    MeasurementState& m = st.Measurement;
    const int16_t dialog = st.uiColour(st.menuSlot());
    const int16_t mode = st.Planes.Presets.DisplayMode;
    for (;;) {
        m.ConverterStatusText.clear();
        errorFlag = 0;
        // A range maximum of 10 allows a change of 0.2. It is taken before the reading, from the
        // plane then current.
        const float tolerance = st.options().RangeMaximum / 50.0f;
        if (mode == 0) printAt(con, row, column, "▓▓"_cp, dialog, kBlack);
        ReadCurrentPlane(st, request, target, stepFlag);
        // Leaves before PreviousReading is updated; a status text stays in ConverterStatusText for
        // the caller.
        if (mode == 1) return;

        const bool unstable = tolerance > 0.0f && (m.CurrentReading < m.PreviousReading - tolerance ||
                                                   m.CurrentReading > m.PreviousReading + tolerance);
        // Updated even for an unstable reading, so the repeat is compared with the newest value.
        // With tolerance 0.2, a jump from 1 to 5 is reported once and accepted when 5 comes again.
        m.PreviousReading = m.CurrentReading;
        if (unstable) {
            printAt(con, row, column, "  ", kBlack, kWhite);
            printAt(con, row, column + 3, " Schwankung ", kWhite, kBlack);
            con.color(dialog, kBlack);
            // A signal that never settles must not keep the user out.
            if (toolkit::machine::CountKeysWaiting(st.Tk.Low) > 0) {
                errorFlag = 1;
                return;
            }
            continue;
        }
        // Reached by settled readings only, so an unstable one is repeated before its status is
        // shown.
        if (!m.ConverterStatusText.empty()) {
            printAt(con, row, column, "  ", kBlack, kWhite);
            printAt(con, row, column + 3, m.ConverterStatusText, kWhite, kBlack);
            con.color(dialog, kBlack);
            errorFlag = 1;
            return;
        }
        // Removes the busy mark and draws the line over an earlier " Schwankung ".
        printAt(con, row, column, "  ", dialog, kBlack);
        printAt(con, row, column + 3, "══════════════════"_cp, dialog, kBlack);
        return;
    }
}

void ClosePlanePorts(MeasureState& st) {
    // Planes sharing a port close it repeatedly; the status of each close is dropped.
    for (int16_t p = 1; p <= st.limits().PlaneCount; ++p) {
        int16_t status = 0;
        converter::serial::SerialClose(st.Converter.Serial, st.options(p).Port, status);
        st.Converter.openPort(p) = 0;
    }
}

}  // namespace measure
