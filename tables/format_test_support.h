// A table with one field of each stored type the formats carry, and a
// comparison of two tables' contents, for the format tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "framework/core/file_stream.h"
#include "framework/core/streams.h"
#include "framework/data/field_factory.h"
#include "framework/data/numeric_fields.h"
#include "tables/mem_table.h"
#include "tables/shared_storage.h"
#include "testing/temp_path.h"

namespace tables::testing {

struct TypeColumn {
  const char* name;
  fw::TFieldType type;
  int size;
};

inline const std::vector<TypeColumn>& AllTypeColumns() {
  static const std::vector<TypeColumn> columns = {
      {"Str", fw::ftString, 20},   {"Small", fw::ftSmallint, 0}, {"Int", fw::ftInteger, 0},
      {"Wrd", fw::ftWord, 0},      {"Bool", fw::ftBoolean, 0},   {"Flt", fw::ftFloat, 0},
      {"Cur", fw::ftCurrency, 0},  {"Dt", fw::ftDate, 0},        {"Tm", fw::ftTime, 0},
      {"DTm", fw::ftDateTime, 0},  {"Byt", fw::ftBytes, 4},      {"VBy", fw::ftVarBytes, 10},
      {"Blb", fw::ftBlob, 0},      {"Mem", fw::ftMemo, 0},       {"Fix", fw::ftFixedChar, 5},
      {"Big", fw::ftLargeint, 0},  {"Auto", fw::ftAutoInc, 0},
  };
  return columns;
}

inline void DeclareAllTypes(TorvMemTable& t) {
  for (const TypeColumn& c : AllTypeColumns()) {
    std::unique_ptr<fw::TField> f = fw::CreateFieldForType(c.type);
    if (!f) f = fw::CreateMoreFieldForType(c.type);
    ASSERT_TRUE(f) << c.name;
    f->SetFieldName(c.name);
    if (c.size > 0) f->SetSize(c.size);
    t.AddField(std::move(f));
  }
}

// Row 1 holds values that test the codecs' edges, row 2 nulls, row 3 plain values.
inline void FillAllTypes(TorvMemTable& t) {
  t.Append();
  t.FieldByName("Str").SetAsString("a\"b,c%d");
  t.FieldByName("Small").SetAsInteger(-32768);
  t.FieldByName("Int").SetAsInteger(2147483647);
  t.FieldByName("Wrd").SetAsInteger(65535);
  t.FieldByName("Bool").SetAsBoolean(true);
  t.FieldByName("Flt").SetAsFloat(0.1);
  t.FieldByName("Cur").SetAsFloat(1234.5678);
  t.FieldByName("Dt").SetAsDateTime(45000);
  t.FieldByName("Tm").SetAsDateTime(0.5);
  t.FieldByName("DTm").SetAsDateTime(45000.25);
  t.FieldByName("Byt").SetAsString(std::string("\x00\x81\xFF,", 4));
  t.FieldByName("VBy").SetAsString(std::string("\x90\x00\"", 3));
  t.FieldByName("Blb").SetAsString(std::string("\x00\x01\x81\x83\x88\x90\x98\xFF\r\n", 10));
  t.FieldByName("Mem").SetAsString("50 % \r\nčřž\x00x");
  t.FieldByName("Fix").SetAsString("ab");
  t.FieldByName("Big").SetAsLargeInt(9007199254740993LL);
  t.Post();
  t.Append();
  t.Post();
  t.Append();
  t.FieldByName("Str").SetAsString("");
  t.FieldByName("Int").SetAsInteger(-5);
  t.FieldByName("Bool").SetAsBoolean(false);
  t.FieldByName("Tm").SetAsDateTime(0);
  t.FieldByName("Mem").SetAsString("");
  t.Post();
}

// A fixture with a folder of the test's own, made empty before the test and
// removed after it. A random part keeps two runs of the same test at once
// (two checkouts on one machine) out of each other's files.
class TestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = ::testing::ProcessTempPath("tf_" + std::string(test->test_suite_name()) + "_" + std::string(test->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

// Every field of every record, as text with nulls marked.
inline std::vector<std::string> Dump(TorvMemTable& t) {
  std::vector<std::string> rows;
  for (t.First(); !t.Eof(); t.Next()) {
    std::string row;
    for (int i = 0; i < t.FieldCount(); ++i) {
      fw::TField& f = t.Fields(i);
      row += f.FieldName() + "=" + (f.IsNull() ? std::string("<null>") : f.AsString()) + "|";
    }
    rows.push_back(row);
  }
  return rows;
}

// The value as the exact thing the field stores: an amount for BCD, the
// bytes of a text, blob or byte value, the native bytes (a float's bits)
// for everything else.
inline std::string ExactValue(fw::TField& f) {
  if (f.IsNull()) return "<null>";
  if (f.DataType() == fw::ftBCD) return std::to_string(dynamic_cast<fw::TBCDField&>(f).AsBcdCurrency().Value);
  auto hex = [](const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
      text += digits[bytes[i] >> 4];
      text += digits[bytes[i] & 15];
    }
    return text;
  };
  const fw::TFieldType type = f.DataType();
  if (IsBlobFieldType(type) || type == fw::ftString || type == fw::ftFixedChar || type == fw::ftBytes ||
      type == fw::ftVarBytes) {
    const std::string value = f.AsString();
    return "x" + hex(reinterpret_cast<const unsigned char*>(value.data()), value.size());
  }
  std::vector<unsigned char> bytes(static_cast<std::size_t>(f.DataSize()));
  f.GetData(bytes.data());
  return hex(bytes.data(), bytes.size()) + " (" + f.AsString() + ")";
}

// The bytes of a file, and a file made with the given bytes.
inline std::string Content(const std::string& file) {
  fw::TFileStream f(file, fw::fmOpenRead);
  std::string bytes(static_cast<std::size_t>(f.Size()), '\0');
  f.ReadBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  return bytes;
}

inline void SetContent(const std::string& file, const std::string& bytes) {
  fw::TFileStream f(file, fw::fmCreate);
  f.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

inline std::string StreamText(fw::TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

inline void SetStreamText(fw::TMemoryStream& s, const std::string& text) {
  s.Clear();
  if (!text.empty()) s.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
  s.SetPosition(0);
}

}  // namespace tables::testing
