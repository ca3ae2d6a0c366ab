// The table files of the host double, and the reader and writer that tests
// use to prepare and check them. A table named T in folder D lives in the
// file D\T.DAT (the same name the host's own table has, so the seed files
// that Ostrel copies can be tables of this format).
//
// Format: 8-bit text in the ANSI code page, lines ended by LF (a CR before
// the LF is ignored), fields of a line separated by TAB.
//   line 1:  BFTABLE 1
//   line 2:  FIELDS<TAB>name:type<TAB>...   type I (32-bit integer) or S (text)
//   then:    R<TAB>value<TAB>...            one line per record, one value per field,
//                                           in physical (append) order
// Integers are written in decimal. In texts, backslash, TAB, CR and LF are
// written as \\, \t, \r and \n. An empty file (0 bytes) is an empty table
// with the built-in fields of its name (DefaultHostFields).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testing {

enum class HostFieldType { Integer, Text };

struct HostField {
  std::string name;
  HostFieldType type = HostFieldType::Text;
};

// A whole table: its fields and its records, each value as text (integers in
// decimal), records in physical order.
struct HostTableData {
  std::vector<HostField> fields;
  std::vector<std::vector<std::string>> rows;

  // Index of the field called name (letter case ignored), or -1.
  int FieldIndex(const std::string& name) const;
};

// The fields a table gets when its file is empty: PrnExpList (ID:I, IDPrint:I,
// Title:S, Remark:S, IDExport:S, IDPrnTempl:I), PrnExpIt (Section1:I,
// Variable:S, TypeVar:S, Value:S), PRISTUP (Name:S); other names have none.
// tableName is the base name without folder or extension, any letter case.
std::vector<HostField> DefaultHostFields(const std::string& tableName);

// Reads the file at path. tableName chooses the fields of an empty file.
// Returns nothing when the file is missing, unreadable or malformed (a
// record with a different number of values, an unknown type, a bad escape,
// an integer that is not a 32-bit decimal).
std::optional<HostTableData> ReadHostTable(const std::string& path, const std::string& tableName);

// Writes data to path; false when the file cannot be written.
// REQUIRES: every row has one value per field.
bool WriteHostTable(const std::string& path, const HostTableData& data);

// The file of table tableName in folder dir (dir with or without a trailing
// backslash): dir\tableName.DAT.
std::string HostTablePath(const std::string& dir, const std::string& tableName);

// Strict decimal 32-bit integer (optional leading '-' or '+'); nothing on
// any other text.
std::optional<int> ParseHostInteger(const std::string& text);

}  // namespace testing
