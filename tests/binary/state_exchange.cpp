#include "state_exchange.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#include <process.h>
#define KELDARRO_PROCESS_ID _getpid
#else
#include <unistd.h>
#define KELDARRO_PROCESS_ID getpid
#endif

namespace keldarro::testing {

bool leaveState(const std::string& dir, const std::string& name, const std::vector<unsigned char>& bytes) {
  const std::filesystem::path whole = std::filesystem::path(dir) / name;
  const std::filesystem::path partial =
      std::filesystem::path(dir) / (name + ".partial-" + std::to_string(KELDARRO_PROCESS_ID()));
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) return false;
  }
  // Windows refuses to replace a file that another process has open (a
  // test of another build reading it): that reader is done in moments.
  std::error_code error;
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::filesystem::rename(partial, whole, error);
    if (!error) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::filesystem::remove(partial, error);
  return false;
}

}  // namespace keldarro::testing
