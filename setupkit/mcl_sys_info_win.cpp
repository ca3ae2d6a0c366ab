/*
 * Gathers machine facts and the Windows edition once into a file-local record, which SystemInfo
 * hands out read-only. GatherSystemInfo sets the kernel product version before it classifies the
 * edition, because DetectWindowsEdition reads that field from the same record. The edition facts
 * pass the R2 metric, native architecture and product type as callbacks, so these system calls run
 * only when the classifier needs them.
 */
#include "setupkit/mcl_sys_info_win.h"

#include "mailbridge/mcl_file_utils.h"

namespace setupkit {

namespace {
// The single record is shared by all callers and written only by GatherSystemInfo.
TSystemInfoValues values;

// A library loaded for one call and released after it.
class Library {
 public:
  // Holds the module for the lifetime of one object; Proc returns null when the library did not
  // load.
  explicit Library(const char* name) : module_(LoadLibraryA(name)) {}
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  FARPROC Proc(const char* name) const { return module_ == nullptr ? nullptr : GetProcAddress(module_, name); }

 private:
  HMODULE module_;
};

// The product type of the extended version record; 0 when it cannot be read.
uint8_t ProductType() {
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof ex;  // 156 bytes
  // GetVersionExA can reject the extended record's size, in which case the product type reads as
  // 0.
  if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex))) return 0;
  return ex.wProductType;
}
}  // namespace

const TSystemInfoValues& SystemInfo() { return values; }

bool ReadNativeSystemInfo(SYSTEM_INFO& info) {
  using NativeInfoProc = void(WINAPI*)(SYSTEM_INFO*);
  Library kernel("kernel32.dll");
  // The function is looked up at run time, and a system without it takes the GetSystemInfo
  // fallback.
  auto native = reinterpret_cast<NativeInfoProc>(reinterpret_cast<void*>(kernel.Proc("GetNativeSystemInfo")));
  if (native != nullptr) {
    native(&info);
    return true;
  }
  GetSystemInfo(&info);
  return false;
}

TWindowsEdition DetectWindowsEdition() {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (!GetVersionExA(&v)) return kEditionUnknown;
  TWindowsVersionFacts facts;
  facts.PlatformId = v.dwPlatformId;
  facts.MajorVersion = v.dwMajorVersion;
  facts.MinorVersion = v.dwMinorVersion;
  facts.ServicePack = v.szCSDVersion;
  // This is the value GatherSystemInfo stored; if it has not run yet, the value is 0 and ME is not
  // picked by kernel version.
  facts.KernelProductVersion = values.KernelProductVersion;
  facts.ServerR2Metric = [] { return static_cast<uint32_t>(GetSystemMetrics(SM_SERVERR2)); };
  facts.NativeProcessorArchitecture = [] {
    SYSTEM_INFO info{};
    ReadNativeSystemInfo(info);
    return static_cast<uint16_t>(info.wProcessorArchitecture);
  };
  facts.ProductType = ProductType;
  return setupkit::DetectWindowsEdition(facts);
}

void GatherSystemInfo() {
  SYSTEM_INFO info{};
  // Plain GetSystemInfo is used here, so these counts are the ones the process sees, not the
  // native ones.
  GetSystemInfo(&info);
  values.CpuCount = info.dwNumberOfProcessors;
  values.AllocationGranularity = info.dwAllocationGranularity;
  values.MemoryPageSize = info.dwPageSize;

  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  values.RunsOnNT = GetVersionExA(&v) && v.dwPlatformId == VER_PLATFORM_WIN32_NT;

  // The reset makes a repeated run on NT leave 0, not a stale value.
  values.KernelProductVersion = 0;
  const std::string kernel = mailbridge::ReadModuleFileName(GetModuleHandleA("kernel32.dll"));
  VS_FIXEDFILEINFO fixed{};
  // The kernel version is read only on the Windows 95 family, which is the only platform whose
  // classification uses it.
  if (!values.RunsOnNT && mailbridge::ReadFixedVersionInfo(kernel, fixed))
    values.KernelProductVersion = fixed.dwProductVersionMS;

  // The edition must be classified after KernelProductVersion is set, because the classifier reads
  // it from this record.
  values.Edition = DetectWindowsEdition();
  values.EditionFlags = EditionFlagsOf(values.Edition);
}

}  // namespace setupkit
