/*
 * Test doubles for the setup logic. TFakeEnvironment works on the real file system after turning
 * "\" into "/". It records registrations, messages, questions and the progress box's state in
 * public fields that tests inspect. TFakeHostTable forwards each operation to testing::HostTable,
 * converting fw::Variant values to HostValue and back. Before forwarding, it checks switches that
 * either raise an error for every operation or make Open, SetIndex or Post return 1.
 */
#include "setup/fake_setup_world.h"

#include <algorithm>
#include <filesystem>

#include "framework/core/exceptions.h"
#include "setupkit/file_copy.h"
#include "setupkit/posix_copy_file_system.h"

namespace setup::test {
namespace {

// Null and empty both become monostate and texts stay texts. Every other kind is stored as the
// integer AsInteger gives, so a Boolean or real key loses its kind.
testing::HostValue ToHost(const fw::Variant& v) {
  if (v.IsNull() || v.IsEmpty()) return std::monostate{};
  if (v.IsString()) return v.AsString();
  return v.AsInteger();
}

// A monostate comes back as Null, never Empty, so an empty value that was written reads back as
// Null.
fw::Variant FromHost(const testing::HostValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v)) return fw::Variant(*i);
  if (const auto* s = std::get_if<std::string>(&v)) return fw::Variant(*s);
  return fw::Variant::Null();
}

}  // namespace

// For example, "C:\Money\data.ini" becomes "C:/Money/data.ini".
std::string NativePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string WinPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

bool TFakeEnvironment::DirectoryExists(const std::string& path) {
  // The error_code overload makes a missing or unreadable path give false instead of raising.
  std::error_code ec;
  return std::filesystem::is_directory(NativePath(path), ec);
}

bool TFakeEnvironment::FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(NativePath(path), ec);
}

std::unique_ptr<fw::TIniFile> TFakeEnvironment::OpenIni(const std::string& path) {
  return std::make_unique<fw::TIniFile>(NativePath(path));
}

void TFakeEnvironment::RegisterServer(const std::string& library) {
  // The call raises EOSError with code 5 when it is switched to fail or when the library file is
  // missing; in both cases nothing is added to registered.
  if (registerFails || !FileExists(library)) throw fw::EOSError("Registration refused", 5);
  registered.push_back(library);
}

void TFakeEnvironment::CopyFileKeepingDate(const std::string& source, const std::string& dest) {
  setupkit::TPosixCopyFileSystem fs;
  setupkit::CopyFileWith(fs, source, dest, false, nullptr);
}

void TFakeEnvironment::ShowMessage(TSetupMessageKind kind, const std::string& text) {
  messages.push_back({kind, text});
}

bool TFakeEnvironment::Confirm(const std::string& text) {
  questions.push_back(text);
  return answer;
}

void TFakeEnvironment::ShowWorking(bool show, const std::string& text) {
  // The callback runs before the state changes, so it still sees the previous visibility.
  if (onProcessMessages) onProcessMessages();
  workingVisible = show;
  // Hiding keeps the last workingText and does not count toward workingShown.
  if (show) {
    workingText = text;
    ++workingShown;
  }
}

void TFakeHostTable::MaybeFail(const char* operation) const {
  if (failing) throw fw::EOSError(std::string("Injected failure in ") + operation, 0x80004005);
}

std::int32_t TFakeHostTable::Open(const std::string& path) {
  MaybeFail("Open");
  // A refused Open still counts in opens, but an injected failure does not, because MaybeFail
  // raises first.
  ++opens;
  if (openRefused) return 1;
  return table_.Open(NativePath(path));
}

void TFakeHostTable::Close() {
  MaybeFail("Close");
  ++closes;
  table_.Close();
}

std::int32_t TFakeHostTable::RecordCount() {
  MaybeFail("RecordCount");
  return table_.RecordCount();
}

void TFakeHostTable::Last() {
  MaybeFail("Last");
  table_.Last();
}

std::int32_t TFakeHostTable::Next() {
  MaybeFail("Next");
  return table_.Next();
}

std::int32_t TFakeHostTable::Post() {
  MaybeFail("Post");
  // A refused Post returns 1 without posting anything to the engine.
  if (postRefused) return 1;
  return table_.Post();
}

void TFakeHostTable::SetValue(const std::string& field, const fw::Variant& value) {
  MaybeFail("Value.put");
  table_.SetValue(field, ToHost(value));
}

fw::Variant TFakeHostTable::Value(const std::string& field) {
  MaybeFail("Value.get");
  return FromHost(table_.Value(field));
}

std::int32_t TFakeHostTable::Seek(const fw::Variant& key) {
  MaybeFail("Seek");
  // A single-key seek goes to the same engine lookup as a one-element key list, without the miss
  // switch.
  return table_.Seek({ToHost(key)});
}

std::int32_t TFakeHostTable::SeekKeys(const std::vector<fw::Variant>& keys) {
  MaybeFail("SeekKeys");
  std::vector<testing::HostValue> hostKeys;
  for (const fw::Variant& k : keys) hostKeys.push_back(ToHost(k));
  // The miss switch is passed only for lookups with more than one key.
  return table_.Seek(hostKeys, seekMisses && hostKeys.size() > 1);
}

void TFakeHostTable::Append() {
  MaybeFail("Append");
  table_.Append();
}

std::int32_t TFakeHostTable::SetIndex(const std::string& name) {
  MaybeFail("SetIndex");
  if (setIndexRefused) return 1;
  return table_.SetIndex(name);
}

}  // namespace setup::test
