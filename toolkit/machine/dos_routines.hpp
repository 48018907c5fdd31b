// DOS services for the file dialogs and the start-up of the programs:
// directories, drives, free space, the DOS version, searches for files
// and subdirectories, deleting a file.
//
// The routines that touch a drive run inside the critical-error layer:
// while one runs, a critical error (drive not ready, write protection, no
// disk) brings up no prompt; the routine ends with its failure result and
// the error number stays in lib.DosErrorNumber (DosCallFailed tells).
// Every such routine starts with DosErrorNumber = 0; the ones marked
// "clears" below only clear it, without the layer. No routine throws.
//
// Drive texts: the first character is the drive letter (either case); an
// empty text means the current drive. Path texts go to DOS as a
// zero-terminated text of at most 64 characters; an empty or longer text
// is refused (number 64) without asking DOS.
//
// The layer's buffers live at a fixed place of the address space,
// kDosBufferSegment:0000: the path text at offset 0000h (65 bytes), the
// directory text at 0080h (64 bytes), the disk transfer area of the
// searches at 0100h (43 bytes). A search sets that transfer area and
// gives the caller's back afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/machine/low_level_library.hpp"

namespace toolkit::machine {

inline constexpr uint16_t kDosBufferSegment = 0x6000;

// Makes the path the current directory of its drive (INT 21h 3Bh).
void ChangeDirectory(LowLevelLibrary& lib, std::string path);

// "\" + the current directory of the drive ("\" for the root, "\SUB\DIR"
// below it); empty on failure.
std::string GetCurrentDirectory(LowLevelLibrary& lib, std::string drive);

// Character code of the current drive's letter (65 = A). Clears.
int16_t GetCurrentDriveLetter(LowLevelLibrary& lib);

// Character code of the last drive that can be made current, probing
// upward from the current drive: the first letter that does not become
// current ends the probe. The current drive stays current. Clears.
int16_t GetLastDriveLetter(LowLevelLibrary& lib);

// Makes the drive current. A drive that does not become current gives
// number 77 (DOS code 15), an empty text 82 (code 26); the current drive
// then stays. Clears.
void SelectDrive(LowLevelLibrary& lib, std::string drive);

// -1 when the drive answers a query of its current directory, else 0.
int16_t IsDriveReady(LowLevelLibrary& lib, std::string drive);

// Free bytes of the drive: sectors per cluster x free clusters x bytes
// per sector, computed in 64 bits. 0 on failure (77 for a drive that does
// not exist).
uint64_t GetFreeDiskBytes(LowLevelLibrary& lib, std::string drive);

// DOS major version x 100 + minor version (500 for DOS 5.0). Clears.
int16_t GetDosVersion(LowLevelLibrary& lib);

// -1 when a file matches the pattern (wildcards allowed; hidden, system and
// read-only files count, directories do not), else 0. Finding nothing is
// no error.
int16_t FileExists(LowLevelLibrary& lib, std::string pattern);

// Number of files that match the pattern (as for FileExists).
int16_t CountMatchingFiles(LowLevelLibrary& lib, std::string pattern);

// Number of subdirectories that match the pattern, without "." and "..".
int16_t CountSubdirectories(LowLevelLibrary& lib, std::string pattern);

// names[0] is the search pattern; the names of its subdirectories (as counted by
// CountSubdirectories) go into names[1], names[2], ... Files: see
// ReadFileNames. No subdirectory at all gives number 53.
void ReadSubdirectoryNames(LowLevelLibrary& lib, std::vector<std::string>& names);

// names[0] is the search pattern; the names of the files that match it (as counted
// by CountMatchingFiles) go into names[1], names[2], ...
//
// Each name ("NAME.EXT") is padded with blanks to 12 characters and
// written over the first 12 characters of its element, which keeps its
// length. An element shorter than 12 characters gives number 83 and ends
// the reading; so does the end of the array, quietly. The callers count
// first and size the array for the names.
void ReadFileNames(LowLevelLibrary& lib, std::vector<std::string>& names);

// Deletes the file (INT 21h 41h, no wildcards).
void KillFile(LowLevelLibrary& lib, std::string fileName);

// -1 when the last DOS routine failed (DosErrorNumber non-zero), else 0.
int16_t DosCallFailed(const LowLevelLibrary& lib);

}  // namespace toolkit::machine
