/*
 * Maps run-time error numbers to their message texts; the RuntimeError constructor calls it before
 * the object exists, which is why it is static and needs only the number.
 */
#include "platform/basic/runtime_error.hpp"

namespace platform {

std::string RuntimeError::describe(int number) {
    switch (number) {
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 9: return "Subscript out of range";
    case 11: return "Division by zero";
    case 15: return "String too long";
    case 24: return "Device timeout";
    case 25: return "Device fault";
    case 27: return "Out of paper";
    case 39: return "CASE ELSE expected";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 57: return "Device I/O error";
    case 61: return "Disk full";
    case 62: return "Input past end of file";
    case 64: return "Bad file name";
    case 68: return "Device unavailable";
    case 70: return "Permission denied";
    case 71: return "Disk not ready";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    // Numbers without a text of their own still give a usable message: 55 becomes "Run-time error
    // 55".
    default: return "Run-time error " + std::to_string(number);
    }
}

}  // namespace platform
