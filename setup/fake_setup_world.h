// Test support for the setup's logic in the native build: an environment
// over a scratch folder and host tables over the host double's engine.
// Paths are Windows paths whose "\" stands for "/", so that the logic's own
// path texts reach the real file system.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "setup/host_table_access.h"
#include "setup/setup_environment.h"
#include "testing/host/host_table.h"

namespace setup::test {

// The native path of a Windows-style path ("\" becomes "/").
std::string NativePath(std::string path);
// The Windows-style path of a native one ("/" becomes "\").
std::string WinPath(std::string path);

class TFakeEnvironment : public TSetupEnvironment {
 public:
  struct Message {
    TSetupMessageKind kind;
    std::string text;
  };

  bool DirectoryExists(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  std::string ProgramFilesDir() override { return programFilesDir; }
  std::unique_ptr<fw::TIniFile> OpenIni(const std::string& path) override;
  void RegisterServer(const std::string& library) override;
  void CopyFileKeepingDate(const std::string& source, const std::string& dest) override;
  void ShowMessage(TSetupMessageKind kind, const std::string& text) override;
  bool Confirm(const std::string& text) override;
  void ShowWorking(bool show, const std::string& text) override;
  void Terminate() override { terminated = true; }

  std::string programFilesDir;          // Windows-style
  bool registerFails = false;           // RegisterServer raises
  std::vector<std::string> registered;  // libraries registered
  std::vector<Message> messages;
  std::vector<std::string> questions;   // texts Confirm was asked
  bool answer = false;                  // what Confirm answers
  bool workingVisible = false;
  std::string workingText;
  int workingShown = 0;                 // times shown
  bool terminated = false;
  // Runs inside every ShowWorking, where the real one processes messages.
  std::function<void()> onProcessMessages;
};

class TFakeFolderField : public TFolderField {
 public:
  std::string Text() const override { return text; }
  void SetText(const std::string& t) override { text = t; }
  std::string text;
};

// A host table component over the double's engine, with switchable faults.
class TFakeHostTable : public THostTableAccess {
 public:
  std::int32_t Open(const std::string& path) override;
  void Close() override;
  std::int32_t RecordCount() override;
  void Last() override;
  std::int32_t Next() override;
  std::int32_t Post() override;
  void SetValue(const std::string& field, const fw::Variant& value) override;
  fw::Variant Value(const std::string& field) override;
  std::int32_t Seek(const fw::Variant& key) override;
  std::int32_t SeekKeys(const std::vector<fw::Variant>& keys) override;
  void Append() override;
  std::int32_t SetIndex(const std::string& name) override;

  bool IsOpen() const { return table_.IsOpen(); }

  bool openRefused = false;      // Open returns 1
  bool setIndexRefused = false;  // SetIndex returns 1
  bool postRefused = false;      // Post returns 1
  bool seekMisses = false;       // SeekKeys reports not found on the first key's first record
  bool failing = false;          // every operation raises, as a COM error would
  int opens = 0;
  int closes = 0;

 private:
  void MaybeFail(const char* operation) const;
  testing::HostTable table_;
};

}  // namespace setup::test
