// A full drive for native tests: while the object lives, this process may
// not make any file larger than the given size, and a write past it fails
// with "file too large" as a write to a full drive fails, after writing what
// still fits. No mount and no special rights are needed.
#pragma once

#if !defined(_WIN32)

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace fw::test {

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(std::uint64_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    // Without this the process would be killed by SIGXFSZ instead of seeing
    // the write fail.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace fw::test

#endif
