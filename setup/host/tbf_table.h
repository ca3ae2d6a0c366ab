// TBFTable: Ostrel's handle on one table of the host program Money S3. The
// host gives its tables through a COM class of its library mon2kdbe.dll; this
// component connects to that class and calls its operations late-bound by
// name through IDispatch (each name is looked up once per connection), so no
// guess about the host's exact parameter declarations can corrupt a call.
//
// Texts go to the host as BSTR variants, integers as VT_I4 variants. Every
// failing HRESULT raises EOleSysError carrying the system's text, or the
// description the host supplied with DISP_E_EXCEPTION.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <map>
#include <string>

#include "setup/host/ole_types.h"

namespace setup {

// The host's table class and its interface (derived from IDispatch).
extern const CLSID CLASS_BFTable;  // {86BCE057-6381-4224-A0BD-25E115FBAD94}
extern const IID IID_IBFTable;     // {7E84DC18-FC16-4C15-A0B0-E5A1B4DC4BA4}

// How Connect finds the host's object.
enum TConnectKind {
  ckRunningOrNew,     // a running object of the class if there is one, else a new one
  ckNewInstance,      // always a new object
  ckRunningInstance,  // only a running object; none running is an error
};

// Result codes of the host's operations that Ostrel relies on.
constexpr std::int32_t kHostOk = 0;           // Open, Post, SetIndex succeeded
constexpr std::int32_t kHostNoNext = 1;       // Next: no further record
constexpr std::int32_t kHostSeekFound = 7;    // Seek, SeekKeys: key found

class TBFTable {
 public:
  // A component for the host's class, or for classId (tests use an
  // unregistered one). Nothing is connected yet.
  explicit TBFTable(const CLSID& classId = CLASS_BFTable);
  // Releases the host's object. REQUIRES: the thread's COM apartment is
  // still initialised (destroy every TBFTable before it ends).
  ~TBFTable();
  TBFTable(const TBFTable&) = delete;
  TBFTable& operator=(const TBFTable&) = delete;

  // Published properties. AutoConnect: connect in Loaded rather than on
  // first use (default false). ConnectKind: default ckRunningOrNew.
  // Tag: free integer for the owner (Ostrel marks an open host table with 1).
  bool AutoConnect() const noexcept { return autoConnect_; }
  void SetAutoConnect(bool value) noexcept { autoConnect_ = value; }
  TConnectKind ConnectKind() const noexcept { return connectKind_; }
  void SetConnectKind(TConnectKind value) noexcept { connectKind_ = value; }
  int Tag() const noexcept { return tag_; }
  void SetTag(int value) noexcept { tag_ = value; }

  // Called by the owner once its properties are set: connects when
  // AutoConnect is true.
  void Loaded();

  // Connects by ConnectKind unless connected. Raises EOleSysError when the
  // class is not registered, no object is running (ckRunningInstance), or
  // the object lacks the host's interface.
  void Connect();
  // Releases the host's object and the cached names; harmless when not
  // connected. The next operation connects again.
  void Disconnect() noexcept;
  bool Connected() const noexcept { return static_cast<bool>(intf_); }

  // The host's operations. Each connects first when needed and raises
  // EOleSysError when a call fails; the integer is the host's result code.

  // Opens the table at path (full path without extension); 0 = opened.
  std::int32_t Open(const OleVariant& path);
  // Closes the open table.
  void Close();
  // Number of records in the table.
  std::int32_t RecordCount();
  // Moves to the last record of the current index.
  void Last();
  // Moves to the next record; kHostNoNext when there is none.
  std::int32_t Next();
  // Saves the current record; 0 = saved, the cursor stays on it.
  std::int32_t Post();
  // Sets field name of the current record to value.
  void SetValue(const std::string& name, const OleVariant& value);
  // The field name of the current record as the host returns it.
  OleVariant Value(const std::string& name);
  // Finds key in the current index; kHostSeekFound when found.
  std::int32_t Seek(const OleVariant& key);
  // Finds the keys (one VT_VARIANT element per index segment) in the current
  // index; the array is passed by reference. kHostSeekFound when found.
  std::int32_t SeekKeys(SafeArray& keys);
  // Starts a new empty current record.
  void Append();
  // Makes index name current; 0 = set.
  std::int32_t SetIndex(const std::string& name);

 private:
  // Looks name up once per connection.
  DISPID DispId(const char* name);
  // Invokes name with args given in call order (left to right); for a
  // property put the last argument is the value put.
  OleVariant Invoke(const char* name, WORD flags, std::initializer_list<const VARIANT*> args);
  std::int32_t InvokeInt(const char* name, std::initializer_list<const VARIANT*> args);

  CLSID classId_;
  bool autoConnect_ = false;
  TConnectKind connectKind_ = ckRunningOrNew;
  int tag_ = 0;
  ComPtr<IDispatch> intf_;              // the host's IBFTable, used through IDispatch
  std::map<std::string, DISPID> ids_;   // names looked up on intf_
};

}  // namespace setup
