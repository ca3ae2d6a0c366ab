/*
 * Implements the setup's rules that need neither the dialog nor the host: reading the run decision
 * from the setup INI, building a path in the host's common folder, splitting print-identifier
 * lists and replacing the executable-path placeholder. It also defines the seed-file and
 * print-export-variable tables. The functions share no state, and the tables are constant.
 */
#include "setup/setup_rules.h"

#include "framework/core/char_tables.h"
#include "framework/core/number_text.h"
#include "mailbridge/mcl_file_utils.h"

namespace setup {

bool ReadRunDecision(const fw::TIniFile& setupIni) {
  // LASTSELECT chooses which RUNPRNEXP<n> key decides. With LASTSELECT=3 the key read is
  // RUNPRNEXP3, and if that key is missing the result is true.
  const std::int32_t n = setupIni.ReadInteger("MAIN", "LASTSELECT", 1);
  return setupIni.ReadBool("MAIN", "RUNPRNEXP" + fw::IntToStr(n), true);
}

std::string HostCommonFilePath(const std::string& programFilesDir, const std::string& fileName) {
  if (programFilesDir.empty()) return std::string();
  return mailbridge::EnsureTrailingBackslash(programFilesDir) + "CIGLER SOFTWARE\\Common Files\\" + fileName;
}

std::vector<std::int32_t> SplitIDPrintText(const std::string& text) {
  std::vector<std::int32_t> ids;
  // Without any ';' the whole text is one number, so "12" gives {12}. The loop below would give
  // nothing for such text.
  if (text.find(';') == std::string::npos) {
    ids.push_back(fw::StrToIntDecimal(text));
    return ids;
  }
  std::string::size_type start = 0;
  // Only pieces closed by a ';' are converted. For "12;34" the loop stops after 12, because no ';'
  // follows 34.
  for (std::string::size_type p = text.find(';'); p != std::string::npos; p = text.find(';', start)) {
    ids.push_back(fw::StrToIntDecimal(std::string_view(text).substr(start, p - start)));
    start = p + 1;
  }
  return ids;
}

std::string ReplaceExePathPlaceholder(const std::string& text, const std::string& exePath) {
  static const std::string kPlaceholder = "%QX_EXEFILEPATH%";
  // Single-byte code page: upper-casing keeps every position.
  const std::string upper = fw::AnsiUpperCase(text);
  std::string result;
  std::string::size_type from = 0;
  // Positions are found in the upper-cased copy, but pieces are copied from the original text, so
  // the surrounding text keeps its case. For example, "%qx_exefilepath%\a" with "D:" gives "D:\a".
  for (std::string::size_type p = upper.find(kPlaceholder); p != std::string::npos;
       p = upper.find(kPlaceholder, from)) {
    result.append(text, from, p - from).append(exePath);
    // Scanning resumes after the placeholder, so the inserted exePath is never searched for
    // another placeholder.
    from = p + kPlaceholder.size();
  }
  return result.append(text, from, std::string::npos);
}

const std::array<const char*, 9> kSeedFiles = {
    "PrnExpList.DAT", "PrnExpList.DIA", "PrnExpList.DIX", "PrnExpList.MDI", "PrnExpList.MDT",
    "PrnExpList.MIX", "PrnExpIt.DAT",   "PrnExpIt.DIA",   "PrnExpIt.DIX",
};

const std::array<TPrnExpVariable, 7> kPrnExpVariables = {{
    {"SendToMail", "B", "SendToMail"},
    {"ExportFileName", "S", "ExpFName"},
    {"ExecProc", "S", "ExecProc"},
    {"OutlookTemplateFile", "S", "OutlookTF"},
    {"TEMPMailExportFile", "S", "TMailExpF"},
    {"MailShowForm", "B", "MailShowF"},
    {"CSVVarAsNum", "B", "CSVVAsNum"},
}};

}  // namespace setup
