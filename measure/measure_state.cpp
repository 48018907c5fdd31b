/*
 * Builds the shared state and gives its records their starting values. The constructors only wire
 * the parts together: Tk refers to Planes, and Converter refers to a serial library and to
 * Measurement.LoopsPerTick. The plane arrays get their size and the loop count its value in
 * FillDefaults, so that call comes before work that relies on either. FillDefaults assigns into
 * the existing members, which keeps those references valid.
 */
#include "measure/measure_state.hpp"

#include "toolkit/machine/keyboard_mouse_timing.hpp"

namespace measure {

Edition FourPlaneEdition() { return Edition{"ZAVOLEK4", 4, 351, 37}; }

// Planes other than 1 and 2, element 0 included, get the PlaneStyle defaults.
toolkit::PlaneStyle DefaultPlaneStyle(int plane) {
    if (plane == 1) return toolkit::PlaneStyle{14, 1, 2};
    if (plane == 2) return toolkit::PlaneStyle{12, 1, 3};
    return toolkit::PlaneStyle{};
}

MeasureState::MeasureState(platform::Runtime& rt, converter::serial::SerialPortLibrary& serial, const Edition& edition,
                           const ProgramContext& context)
    : Rt(rt),
      Ed(edition),
      Context(context),
      Tk(rt, Planes),
      Converter(serial, Measurement.LoopsPerTick, edition.PlaneCount) {}

// OwnSerial is declared before Converter in the struct, so the library exists when it is
// dereferenced here and is destroyed only after Converter. Swapping the two members would break
// both.
MeasureState::MeasureState(platform::Runtime& rt, const Edition& edition, const ProgramContext& context)
    : Rt(rt),
      Ed(edition),
      Context(context),
      Tk(rt, Planes),
      OwnSerial(std::make_unique<converter::serial::SerialPortLibrary>(rt)),
      Converter(*OwnSerial, Measurement.LoopsPerTick, edition.PlaneCount) {}

// The ten characters of the date are followed by two blanks to fill 12. A date string shorter than
// six characters makes substr throw.
std::string TodayAsPlaneDate(platform::Runtime& rt) {
    const std::string d = rt.date();  // mm-dd-yyyy
    std::string s = d.substr(3, 2) + "." + d.substr(0, 2) + "." + d.substr(6, 4);
    s.resize(12, ' ');
    return s;
}

void FillDefaults(MeasureState& st) {
    toolkit::PlaneRecords& planes = st.Planes;
    const int16_t count = st.Ed.PlaneCount;

    // The bounds first, then every array with them.
    planes.Limits.MaxPairIndex = st.Ed.MaxPairIndex;
    // The current plane stays at the last one until it is set to 1 further down, so the current()
    // and currentOptions() calls in between work on the last plane, 4 in the four-plane edition.
    planes.Limits.CurrentPlane = count;
    planes.dimension(count, st.Ed.MaxPairIndex);
    planes.Limits.CurrentPlane = count;
    planes.Device = toolkit::DeviceSettings{};
    planes.Device.AdapterType = 0;
    planes.Device.BeepEnabled = 0;
    planes.Device.PrinterPort = 0;
    planes.Pages = toolkit::GraphPageStore{};
    planes.Presets = toolkit::SeriesPresets{};
    planes.OptionsFileName.clear();
    planes.UnsavedData = 0;
    st.Plot = toolkit::PlotRecords{};
    st.Plot.dimension(count);
    // Plot is a member that is only assigned to, never moved, so this pointer holds as long as the
    // state does.
    planes.Frame = &st.Plot.Frame;
    st.Channels = ChannelTable{};
    st.CurrentChannelRecord = 0;
    st.PlaneChannelRecord = {};
    // One element more than planes, because planes count from 1.
    st.Converter.OpenPortTable.assign(std::size_t(count) + 1, 0);
    // This sets LoopsPerTick back to 0, so the speed must be measured after it.
    st.Measurement = MeasurementState{};
    st.Menus = toolkit::MenuTables(5);
    st.Tk.Windows = toolkit::WindowStack{};
    st.Tk.Input = toolkit::DefaultInputCharacterSets();
    st.Tk.Selection.SelectionIndex = 0;

    st.Measurement.LoopsPerTick = toolkit::machine::MeasureCpuSpeed(st.Tk.Low);

    for (int p = 1; p <= count; ++p) planes.DataSets[std::size_t(p)].DataFileName = "DATEI   ";
    for (int p = 1; p <= count && p <= 2; ++p) {
        planes.DataSets[std::size_t(p)].PairCount = 0;
        planes.DataSets[std::size_t(p)].XAxisMaximum = 290.0f;
    }
    planes.Pages.CurrentGraphPage = 1;
    // Runs over elements 0 to 4 whatever the plane count is.
    for (int p = 0; p <= 4; ++p) planes.Styles[std::size_t(p)] = DefaultPlaneStyle(p);
    planes.Pages.PageAxisMaximum[1] = planes.current().XAxisMaximum;
    planes.Pages.PageAxisMaximum[2] = planes.current().XAxisMaximum;
    planes.Presets.VolumeInterval = 0.5f;
    planes.Presets.TimeInterval = 10.0f;
    planes.Presets.XMode = 2;
    planes.currentOptions().CalibrationFactor = 0.014f;
    st.DashLine.assign(std::size_t(st.Ed.DashLength), '-');

    planes.Limits.CurrentPlane = 1;
    toolkit::PlaneDataSet& first = planes.DataSets[1];
    const char* texts[17] = {"",
                             "Volumen     ",
                             "   ml       ",
                             "Spannung    ",
                             "mV          ",
                             "  -         ",
                             "    -       ",
                             "0           ",
                             "100         ",
                             "0           ",
                             "100          ",
                             "Text        ",
                             "",
                             "",
                             "",
                             "2           ",
                             "2           "};
    for (int k = 1; k <= 16; ++k) first.PlaneTexts[std::size_t(k)] = texts[k];
    // Replaces the empty text 12 from the list. It must come before the loop over the other
    // planes, which copies the date along with the other texts.
    first.PlaneTexts[12] = TodayAsPlaneDate(st.Rt);
    toolkit::PlaneOptions& firstOptions = planes.Options[1];
    firstOptions.QuantityIndex = 4;
    firstOptions.QuantitySymbol = " U";
    firstOptions.FileExtension = "spa";
    firstOptions.UnitText = "mV";
    first.XDecimals = 2;
    first.YDecimals = 2;
    st.Plot.Frame.DivisionWidth = 50;
    st.Plot.Frame.DivisionHeight = 7.5f;

    for (int p = 2; p <= count; ++p) {
        toolkit::PlaneDataSet& d = planes.DataSets[std::size_t(p)];
        toolkit::PlaneOptions& o = planes.Options[std::size_t(p)];
        for (int k = 1; k <= 16; ++k) d.PlaneTexts[std::size_t(k)] = first.PlaneTexts[std::size_t(k)];
        o.QuantityIndex = firstOptions.QuantityIndex;
        o.QuantitySymbol = firstOptions.QuantitySymbol;
        o.FileExtension = firstOptions.FileExtension;
        o.UnitText = firstOptions.UnitText;
        d.XDecimals = 2;
        d.YDecimals = 2;
    }
    planes.Limits.CurrentPlane = 1;

    const char* baud[7] = {"  --- ", "  300 ", "  600 ", " 1200 ", " 2400 ", " 4800 ", " 9600 "};
    // The position in this list is the BaudIndex of a channel record: index 5 gives 4800.
    for (std::size_t i = 0; i < 7; ++i) st.BaudRateTexts[i] = baud[i];
    planes.Limits.PlaneCount = count;
    for (int p = 1; p <= count; ++p) planes.DataSets[std::size_t(p)].PlaneName = "M" + std::to_string(p);
}

}  // namespace measure
