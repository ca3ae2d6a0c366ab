// The setup's rules that need neither the dialog nor the host: the run
// decision, the host's common folder, the print-identifier list, the
// placeholder of the ExecProc texts, the seed files and the variables
// written per print-export record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/ini_file.h"

namespace setup {

// Whether the integration step runs: [MAIN] LASTSELECT (integer, default 1)
// selects n, and [MAIN] RUNPRNEXP<n> (boolean read as an integer, default
// true) decides. A missing file or key gives the defaults.
bool ReadRunDecision(const fw::TIniFile& setupIni);

// The path of fileName in the host's common folder "CIGLER SOFTWARE\Common
// Files" under programFilesDir (a backslash put between when missing).
// Empty when programFilesDir is empty: without a Program Files folder there
// is no common folder to look in, and the root of whatever drive is current
// must never stand in for it.
std::string HostCommonFilePath(const std::string& programFilesDir, const std::string& fileName);

// The print identifiers of an IDPrint<N> text: without ";" the whole text is
// one integer; with ";" each piece followed by a ";" is one, and text after
// the last ";" is ignored ("12;34" gives 12). Raises fw::EConvertError for a
// piece that is no decimal 32-bit integer (leading blanks and a sign
// allowed): an empty piece too, as in "12;;", and "$FF" or "0x10".
std::vector<std::int32_t> SplitIDPrintText(const std::string& text);

// text with every occurrence of "%QX_EXEFILEPATH%", in any letter case (the
// locale's rules), replaced by exePath; the replacement is not scanned again.
std::string ReplaceExePathPlaceholder(const std::string& text, const std::string& exePath);

// The seed files shipped beside Ostrel, in the order they are copied.
extern const std::array<const char*, 9> kSeedFiles;

// One variable of a print-export record in PrnExpIt.
struct TPrnExpVariable {
  const char* Variable;  // its name
  const char* TypeVar;   // "B" or "S"
  const char* Field;     // the mtSetup field that gives its value text
};
// The seven variables, in the order they are written.
extern const std::array<TPrnExpVariable, 7> kPrnExpVariables;

}  // namespace setup
