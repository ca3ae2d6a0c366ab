// Vamblo's own reading of its raw command line. The C run-time's argv rules
// (backslash escapes, "" inside quotes) differ from the rules the host's
// print-export templates were written for, so the line is split here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mailer {

// Splits a raw command line into arguments, the program name first.
// Arguments are separated by runs of characters with codes 1 to 32 outside
// double quotes. Double quotes toggle a quoted stretch, which may hold
// blanks, and are dropped; a backslash is an ordinary character. A pair of
// double quotes at the start of an argument is skipped, so an empty quoted
// argument is no argument. The split stops at the first NUL or at an
// argument that comes out empty (a lone quote at the end).
std::vector<std::string> SplitCommandLine(std::string_view raw);
// The same rules over the line as the system received it, before any
// conversion to the ANSI code page could turn a character into "?".
std::vector<std::u16string> SplitCommandLine(std::u16string_view raw);

// The text the parameter grammar reads: each argument after the program name
// followed by one blank; empty when there is none.
// REQUIRES: args as SplitCommandLine returns them (program name first).
std::string JoinArguments(const std::vector<std::string>& args);
std::u16string JoinArguments(const std::vector<std::u16string>& args);

}  // namespace mailer
