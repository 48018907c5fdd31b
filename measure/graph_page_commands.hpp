// The commands of the "Graphik" menu that only show, swap, alternate or
// print the two graph pages of the page store; the drawing commands draw
// on CurrentGraphPage and put it back into the store. Each begins by
// saving the text screen and ends by restoring it, so the menu comes
// back as it was.
#pragma once

#include "measure/measure_state.hpp"

namespace measure {

// "Gezeichnetes Ansehen": the current page until a key or click.
void ShowGraphPage(MeasureState& st);

// "Wechseln der Seite": the other page becomes current (for all later
// drawing too) and is shown until a key or click.
void SwitchGraphPage(MeasureState& st);

// "Hin und Her": pages 1 and 2 in turn until a key other than "+" or "-"
// (a click too). The pause between two changes starts at 0.5 s; "-" makes
// it 0.05 s longer (up to 5.0 s), "+" 0.1 s shorter (down to 0.0 s, when
// the pages change at every tick of the clock). The pause ends when TIMER
// has passed its start plus the pause, or has fallen below its start (the
// day changed). On EGA the two pictures lie in the two video pages and
// only the shown page changes; on CGA and Hercules each change loads the
// page from the store. CurrentGraphPage is the same afterwards.
void AlternateGraphPages(MeasureState& st);

// "PrintScreen (Drucken)": the current page as a graphics hard copy on
// LPT PrinterPort, by PrinterType: 1 (or an unknown type) an EPSON bit
// image, 2/3/4 a laser raster at 75/150/300 dots per inch; every set
// pixel black when HardcopyPatternOption is 2, else grey patterns per
// colour. Then a form feed to the printer. A printer that refuses a byte,
// or a PrinterPort other than 1..3, gives the tune G, E, C and no form
// feed; PrinterPort itself never changes.
void PrintGraphPage(MeasureState& st);

}  // namespace measure
