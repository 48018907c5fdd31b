// The main program of the measurement program: the start-up, the main
// menu loop with its dispatch table, the run-time error trap, the exit
// and the restart.
//
// A menu choice runs the command the dispatch table lists for its menu
// and item; a choice the table does not list raises run-time error 39,
// which the trap reports like any other error. After a command the same
// pull-down opens again on the item just used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/measure_state.hpp"
#include "platform/basic/runtime.hpp"

namespace measure {

struct DispatchEntry {
    int16_t Menu;
    int16_t Item;
    void (*Command)(MeasureState& st);
};
const std::vector<DispatchEntry>& DispatchTable();

// Runs the command of (menu, item); raises run-time error 39 for a pair
// the table does not list.
void Dispatch(MeasureState& st, int16_t menu, int16_t item);

// The trap's message for a run-time error number.
std::string ErrorMessageText(int number);

// The run-time error trap: back to the 80 x 25 text screen, all files
// closed, the message in a box until a key, the desktop repainted and
// the "Messen" menu asked to open.
void HandleRuntimeError(MeasureState& st, int number);

// Where the program finds its settings file: the current directory of
// the current drive at the program's start.
ProgramContext FindProgramContext(platform::Runtime& rt);

enum class StartResult { Ready, Ended };
// The start-up, with the state as built by its constructor. Ended: the
// RAM disk had too little room or did not answer, and the program is to
// end.
StartResult StartUp(MeasureState& st);

enum class LoopEnd { Exit, Restart };
// The main loop until the exit question is answered "j" or "s".
LoopEnd RunMainLoop(MeasureState& st);

// The whole program: start-up and main loop, and a fresh start-up with
// fresh state after each restart. Returns the exit code.
int RunMeasurementProgram(platform::Runtime& rt, const Edition& edition);

}  // namespace measure
