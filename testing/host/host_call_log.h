// The call log of the host double (mon2kdbe.dll) and its test-side reader.
//
// The double appends one line per call to the file named by the environment
// variable MON2KDBE_LOG (nothing is logged when it is unset or empty). Lines
// are 8-bit ANSI text ended by LF; fields are separated by TAB:
//
//   route <TAB> operation <TAB> result <TAB> types [<TAB> value]...
//
// route      I  a call through IDispatch::Invoke
//            V  a call through the IBFTable vtable
//            N  a name lookup (IDispatch::GetIDsOfNames); operation is the
//               name asked for, result the DISPID given
//            R  DllRegisterServer, U  DllUnregisterServer (operation = the
//               module's path)
// operation  Open, Close, RecordCount, Last, Next, Post, Value.get,
//            Value.put, Seek, SeekKeys, Append, SetIndex
// result     the integer result in decimal; "-" for Close, Append,
//            Value.put and Value.get (whose value is not logged); "E:" and 8 hex digits for a failing HRESULT
// types      the VARTYPE of each argument in call order (first argument
//            first; for Value.put the field name, then the value), each as 4
//            upper-case hex digits, separated by blanks; an array argument
//            is followed by [lowerBound:count:t1/t2/...] with the VARTYPE of
//            each element (of the VARIANT inside each element for VT_VARIANT
//            arrays). A vtable call logs its declared parameter types: 0008
//            for a BSTR, 600C for SeekKeys's SAFEARRAY**.
// value      each argument as text (integers in decimal, arrays as
//            {e1|e2|...}), escaped as in the table files (\\ \t \r \n).
#pragma once

#include <string>
#include <vector>

namespace testing {

struct HostCallLogEntry {
  char route = '?';
  std::string operation;
  std::string result;
  std::vector<std::string> types;   // one per argument, e.g. "0008", "600C[0:2:0008/0008]"
  std::vector<std::string> values;  // unescaped
};

// One log line (without the LF) for the given parts.
std::string FormatHostCallLogLine(const HostCallLogEntry& entry);

// Parses one line; a line with fewer than four fields gives route '?'.
HostCallLogEntry ParseHostCallLogLine(const std::string& line);

// Every entry of the log file at path (none when it is missing).
std::vector<HostCallLogEntry> ReadHostCallLog(const std::string& path);

}  // namespace testing
