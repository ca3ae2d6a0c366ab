// The Windows side of the setup's logic: values crossing to the host's
// component and back, and the self-registration of a library.
#include <windows.h>

#include <gtest/gtest.h>

#include "framework/core/exceptions.h"
#include "setup/bf_table_access.h"
#include "setup/setup_environment_win.h"
#include "testing/wine_path.h"

namespace setup {
namespace {

TEST(OleVariantConversion, KeepsKindAndValueBothWays) {
  struct Case {
    OleVariant ole;
    std::uint16_t varType;
    VARTYPE back;
  };
  const Case cases[] = {
      {OleVariant(42), fw::varInteger, VT_I4},
      {OleVariant(-7), fw::varInteger, VT_I4},
      {OleVariant("Objednávka"), fw::varString, VT_BSTR},
      {OleVariant(), fw::varEmpty, VT_EMPTY},
      {OleVariant::Null(), fw::varNull, VT_NULL},
  };
  for (const Case& c : cases) {
    const fw::Variant v = FromOleVariant(c.ole);
    EXPECT_EQ(v.VarType(), c.varType);
    const OleVariant back = ToOleVariant(v);
    EXPECT_EQ(back.Type(), c.back);
    if (c.back == VT_I4 || c.back == VT_BSTR) {
      EXPECT_EQ(back.AsString(), c.ole.AsString());
    }
  }
  EXPECT_EQ(FromOleVariant(OleVariant("Objednávka")).AsString(), "Objednávka");

  // Kinds a host may return that Ostrel never sends.
  OleVariant small;
  V_VT(small.Get()) = VT_I2;
  V_I2(small.Get()) = 12;
  EXPECT_EQ(FromOleVariant(small), fw::Variant(12));
  OleVariant real;
  V_VT(real.Get()) = VT_R8;
  V_R8(real.Get()) = 41.0;
  EXPECT_EQ((FromOleVariant(real) + fw::Variant(1)).AsInteger(), 42);
  EXPECT_EQ(ToOleVariant(fw::Variant(2.5)).Type(), VT_R8);
}

TEST(RegisterComServer, RaisesWhenTheLibraryCannotRegister) {
  EXPECT_THROW(RegisterComServer("C:\\no such folder\\mon2kdbe.dll"), fw::EOSError);
  // A library without the export.
  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  EXPECT_THROW(RegisterComServer(std::string(system) + "\\version.dll"), fw::EOSError);
  // The host double refusing to register.
  SetEnvironmentVariableA("MON2KDBE_FAULTS", "register");
  EXPECT_THROW(RegisterComServer(testing::WinePath(MON2KDBE_DLL)), EOleSysError);
  SetEnvironmentVariableA("MON2KDBE_FAULTS", nullptr);
}

}  // namespace
}  // namespace setup
