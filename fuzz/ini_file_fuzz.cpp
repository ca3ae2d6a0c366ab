// Fuzz target for the INI file as the programs read it: any file bytes give
// each typed value or its default without a fault, and every number the
// readers accept survives being written back and read again.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "framework/core/exceptions.h"
#include "framework/core/format_settings.h"
#include "framework/core/ini_file.h"
#include "framework/core/number_text.h"

namespace {

const std::string& FilePath() {
  static const std::string path = "/tmp/ini_file_fuzz." + std::to_string(getpid()) + ".ini";
  return path;
}

void CheckNumbers(const std::string& text) {
  const fw::TFormatSettings& fs = fw::FixedFormatSettings();
  std::int32_t i32 = 0;
  if (fw::TryStrToInt(text, i32)) {
    std::int32_t back = 0;
    if (!fw::TryStrToInt(fw::IntToStr(i32), back) || back != i32) std::abort();
  }
  std::int64_t i64 = 0;
  if (fw::TryStrToInt64(text, i64)) {
    std::int64_t back = 0;
    if (!fw::TryStrToInt64(fw::IntToStr(i64), back) || back != i64) std::abort();
  }
  fw::TCurrency money;
  if (fw::TryStrToCurr(text, money, fs)) {
    fw::TCurrency back;
    if (!fw::TryStrToCurr(fw::CurrToStr(money, fs), back, fs) || !(back == money)) std::abort();
  }
  double real = 0;
  // Fifteen digits may round the largest reals past the range: those are
  // left out of the round trip.
  if (fw::TryStrToFloat(text, real, fs) && std::isfinite(real) && std::fabs(real) < 1e307) {
    double back = 0;
    if (!fw::TryStrToFloat(fw::FloatToStr(real, fs), back, fs)) std::abort();
    if (back != real && std::fabs(back - real) > 1e-14 * std::fabs(real)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fw::TIniFile ini(FilePath());
  const std::string text = ini.ReadString("MAIN", "ClientType", "\"-1\"");
  (void)ini.ReadInteger("MAIN", "ClientType", -1);
  (void)ini.ReadBool("Clients", "Outlook", true);
  CheckNumbers(text);
  try {
    ini.WriteInteger("MAIN", "ClientType", 7);
  } catch (const fw::Exception&) {
    std::abort();  // the file was just written: it stays writable
  }
  if (ini.ReadInteger("main", "CLIENTTYPE", -1) != 7) std::abort();
  return 0;
}
