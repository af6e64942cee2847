#include "interrupt_flag.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace vst2host {
namespace {

volatile std::sig_atomic_t requestedSignal = 0;

// The temporary file's name, copied before `haveTemporary` is set, so that a
// handler reads either no name or a whole one.
char temporaryPath[4096];
volatile std::sig_atomic_t haveTemporary = 0;

struct sigaction previousActions[NSIG];

// Signals whose default ends the process and that ask it to stop from
// outside: a closed terminal, Ctrl-C and Ctrl-\, kill, a closed pipe, timers,
// resource limits, the user signals.
constexpr int kStopSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
    SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Signals of the process's own faults (often a plug-in's): nothing can go
// on after them, so they end it at once.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

void removeTemporary() {
  if (haveTemporary != 0) unlink(temporaryPath);
}

// Async-signal-safe: only unlink, sigaction, sigprocmask, raise and _exit.
[[noreturn]] void dieOf(int signalNumber) {
  removeTemporary();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signalNumber, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

extern "C" void onStopSignal(int signalNumber) {
  const int savedErrno = errno;
  // Asked twice: whatever the first request waits for is not coming.
  if (requestedSignal != 0) dieOf(signalNumber);
  requestedSignal = signalNumber;
  errno = savedErrno;
}

extern "C" void onFault(int signalNumber, siginfo_t* info, void*) {
  removeTemporary();
  // Whoever handled it before (the default, or a sanitizer's report) now
  // takes it over.
  sigaction(signalNumber, &previousActions[signalNumber], nullptr);
  // A fault the hardware raised recurs when the handler returns, now with
  // the previous action and the original context; one that was sent is
  // sent again.
  if (info == nullptr || info->si_code <= 0) raise(signalNumber);
}

bool ignoredAlready(int signalNumber) {
  struct sigaction current {};
  return sigaction(signalNumber, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
         current.sa_handler == SIG_IGN;
}

void install(int signalNumber, struct sigaction& action) {
  if (ignoredAlready(signalNumber)) return;
  sigaction(signalNumber, &action, &previousActions[signalNumber]);
}

}  // namespace

void catchInterrupts() {
  struct sigaction stop {};
  stop.sa_handler = onStopSignal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = 0;  // no SA_RESTART: a blocked call returns EINTR and the caller sees the request
  for (const int signalNumber : kStopSignals) install(signalNumber, stop);
#ifdef SIGRTMIN
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) install(signalNumber, stop);
#endif

  struct sigaction fault {};
  fault.sa_sigaction = onFault;
  sigemptyset(&fault.sa_mask);
  fault.sa_flags = SA_SIGINFO;
  for (const int signalNumber : kFaultSignals) install(signalNumber, fault);
}

bool interrupted() { return requestedSignal != 0; }

int interruptSignal() { return requestedSignal; }

void endByInterruptSignal() {
  std::fflush(stdout);
  const int signalNumber = requestedSignal;
  if (signalNumber == 0) _exit(1);
  dieOf(signalNumber);
}

void TemporaryFileGuard::watch(const std::string& path) {
  haveTemporary = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t length = path.size() < sizeof temporaryPath - 1 ? path.size() : sizeof temporaryPath - 1;
  std::memcpy(temporaryPath, path.data(), length);
  temporaryPath[length] = '\0';
  std::atomic_signal_fence(std::memory_order_seq_cst);
  haveTemporary = length == path.size() ? 1 : 0;
}

TemporaryFileGuard::~TemporaryFileGuard() {
  haveTemporary = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace vst2host
