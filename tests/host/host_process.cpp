/*
 * Starts a program as a child process in a chosen folder, waits for it to end and returns its
 * status with everything it printed. Both output streams go to files rather than pipes, so a
 * talkative child cannot block on a full pipe while the parent waits; they are read and deleted
 * once the child has been reaped. With an interrupt condition or a timeout the wait becomes a
 * polling loop that can send signals; otherwise it simply blocks.
 */
#include "host_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vst2host::testing {
namespace {

std::string slurp(const std::string& path) {
  // A file that cannot be opened yields an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The child's environment: ours, with the sanitizer options extended.
std::vector<std::string> childEnvironment(const std::string& extraSanitizerOptions) {
  std::vector<std::string> entries;
  std::string sanitizerOptions;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // The search is limited to position 0, so this tests for a prefix; 13 is its length. The entry
    // is held back so that the merged variable appears just once.
    if (text.rfind("ASAN_OPTIONS=", 0) == 0) {
      sanitizerOptions = text.substr(13);
    } else {
      entries.push_back(text);
    }
  }
  if (!extraSanitizerOptions.empty()) {
    sanitizerOptions += (sanitizerOptions.empty() ? "" : ":") + extraSanitizerOptions;
  }
  if (!sanitizerOptions.empty()) entries.push_back("ASAN_OPTIONS=" + sanitizerOptions);
  return entries;
}

}  // namespace

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& folder, const RunOptions& options) {
  const std::function<bool()>& interruptWhen = options.interruptWhen;
  // Kept outside the folder, so that they never count as something the program left.
  const std::string outPath = folder + ".stdout";
  const std::string errPath = folder + ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 29))
  // File actions run in the order they were added, so relative output paths are opened from the
  // parent's folder before the child changes to its own.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
#else
#error "posix_spawn_file_actions_addchdir_np is needed"
#endif
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> environment = childEnvironment(options.extraSanitizerOptions);
  std::vector<char*> envp;
  // These pointers borrow from `environment`, which must stay unchanged until posix_spawn returns.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);

  int status = 0;
  ProgramRun run;
  if (interruptWhen || options.timeoutSeconds > 0) {
    const auto start = std::chrono::steady_clock::now();
    // The signal goes out after 60 seconds even if the condition never becomes true.
    const auto interruptDeadline = start + std::chrono::seconds(60);
    const auto killDeadline = start + std::chrono::seconds(options.timeoutSeconds);
    bool sent = false;
    auto lastSent = start;
    // Zero means still running. Until waitpid reaps the child its process ID cannot be reused, so
    // the kills below reach no other process.
    while (waitpid(child, &status, WNOHANG) == 0) {
      const auto now = std::chrono::steady_clock::now();
      if (interruptWhen && !sent && (interruptWhen() || now > interruptDeadline)) {
        kill(child, options.interruptSignal);
        sent = true;
        lastSent = now;
      } else if (sent && options.resendEveryMilliseconds > 0 &&
                 now - lastSent > std::chrono::milliseconds(options.resendEveryMilliseconds)) {
        kill(child, options.interruptSignal);
        lastSent = now;
      }
      // The loop goes on after SIGKILL because the child must still be reaped.
      if (options.timeoutSeconds > 0 && now > killDeadline && !run.timedOut) {
        kill(child, SIGKILL);
        run.timedOut = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  } else {
    waitpid(child, &status, 0);
  }
  run.signalled = WIFSIGNALED(status);
  // A child ended by SIGKILL, signal 9, gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  unlink(outPath.c_str());
  unlink(errPath.c_str());
  return run;
}

}  // namespace vst2host::testing
