/*
 * Starts work in another process, by fork or posix_spawn, and turns the way it ends into a
 * ChildEnd. Every starter hands its pid to WaitForChild, which looks about ten times a second
 * until the child ends, is stuck on sanitizer locks or has been idle for the hang limit. A child
 * that did not end by itself is killed with the processes under it and then reaped. ForkedChild
 * splits this in two: the fork happens at construction, and the text sent later through a pipe
 * sets the child going.
 */
#include "tests/support/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

extern char** environ;

namespace vatolbo::test {
namespace {

constexpr int kStacksSeconds = 60;
constexpr int kProcessesShown = 3;

// Half-open: `begin` belongs to the range, `end` does not.
struct CodeRange {
  uintptr_t begin = 0, end = 0;
};

// The executable mappings of the sanitizer's runtime when it is a shared
// library (gcc's); none when it is linked into the program (clang's).
const std::vector<CodeRange>& SanitizerCode() {
  static const std::vector<CodeRange> ranges = [] {
    std::vector<CodeRange> found;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
      if (line.find("r-xp") == std::string::npos ||
          (line.find("/libasan.so") == std::string::npos && line.find("/libtsan.so") == std::string::npos))
        continue;
      CodeRange range;
      // A line starts with its range in hexadecimal: "7f10a000-7f10c000 r-xp ..." gives begin
      // 0x7f10a000 and end 0x7f10c000.
      if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &range.begin, &range.end) == 2) found.push_back(range);
    }
    return found;
  }();
  return ranges;
}

bool InSanitizerCode(uintptr_t pc) {
  for (const CodeRange& range : SanitizerCode())
    if (pc >= range.begin && pc < range.end) return true;
  return false;
}

// Whether every thread of `pid` sleeps in futex(2) called from the
// sanitizer's runtime (its own locks wait so).
bool AllWaitOnSanitizerLocks(int pid) {
  // With no known ranges no address could match, so the threads need not be read.
  if (SanitizerCode().empty()) return false;
  std::error_code error;
  int threads = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream file(task.path() / "syscall");
    std::string line;
    if (!std::getline(file, line)) return false;
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // A thread blocked in a system call shows nine fields: the call's number, six arguments, the
    // stack pointer and the program counter. A running thread shows the single word "running", so
    // the size is tested before words[8] is used.
    if (words.size() != 9 || words[0] != std::to_string(SYS_futex) ||
        !InSanitizerCode(std::stoull(words[8], nullptr, 16)))
      return false;
    ++threads;
  }
  return !error && threads > 0;
}

// The stacks of the threads of `pid` and of the first processes under it,
// read by gdb; empty without it.
std::string StacksOf(int pid) {
  const int fd = ::memfd_create("stacks", MFD_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  // The rewind is needed because the descriptor's offset stands after what was written, and a read
  // from there would return nothing.
  if (WriteTreeStacks(pid, fd, kStacksSeconds, kProcessesShown) && ::lseek(fd, 0, SEEK_SET) == 0) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

// The test for __has_feature is nested because a compiler without it could not parse the inner
// condition. With no sanitizer the answer is true, as there are no such waits to tell apart.
bool SanitizerWaitsRecognised() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return !SanitizerCode().empty();
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return !SanitizerCode().empty();
#else
  return true;
#endif
#else
  return true;
#endif
}

// `ended` comes first because `status` starts at 0, which by itself would read as a normal exit
// with code 0.
bool ChildEnd::ExitedWith(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string ChildEnd::Describe() const {
  if (!started) return "not started";
  // Tested before `ended`, which is false for such a child too; it would otherwise be described as
  // hung for 0 s.
  if (sanitizerLocked) return "waited on a lock of the sanitizer's runtime held at the fork";
  if (!ended)
    return "hung: neither it nor a process under it ran for " + std::to_string(hang.count()) + " s" +
           (stacks.empty() ? "" : "; its threads:\n" + stacks);
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

enum class Look { kRunning, kEnded, kNoChild };

// Waits a tenth of a second, or less when `pid` ends (`pidfd` tells, when
// the system gives one); *status says how it ended.
Look WaitATenth(int pidfd, int pid, int* status) {
  // Without a pidfd the count passed is 0, and poll becomes a plain sleep of 100 ms.
  pollfd child{pidfd, POLLIN, 0};
  ::poll(&child, pidfd >= 0 ? 1 : 0, 100);
  const pid_t done = ::waitpid(pid, status, WNOHANG);
  if (done < 0) return Look::kNoChild;
  return done == pid ? Look::kEnded : Look::kRunning;
}

ChildEnd WaitForChild(int pid, std::chrono::seconds hang) {
  ChildEnd end;
  // A failed fork arrives here as -1. It must go no further, since waitpid and kill take 0 and -1
  // to mean groups of processes.
  if (pid <= 0) return end;
  end.started = true;
  const auto start = std::chrono::steady_clock::now();
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  IdleWatch watch;
  StartIdleWatch(&watch, pid);
  int sanitizerWaits = 0;
  for (int tenth = 1;; ++tenth) {
    const Look look = WaitATenth(pidfd, pid, &end.status);
    end.ended = look == Look::kEnded;
    if (look != Look::kRunning) break;
    // Seen waiting there at several looks: it waits for good.
    if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500)) {
      // Only looks in a row count: yes, yes, no, yes gives 1, 2, 0, 1. A thread that merely passes
      // through such a lock is thus not taken as stuck.
      sanitizerWaits = AllWaitOnSanitizerLocks(pid) ? sanitizerWaits + 1 : 0;
      if (sanitizerWaits == 3) {
        end.sanitizerLocked = true;
        break;
      }
    }
    // Idleness is asked for at every tenth look, about once a second. The stacks are read before
    // the kill, while there are still threads to read.
    if (tenth % 10 == 0 && SecondsIdle(&watch) >= static_cast<double>(hang.count())) {
      end.hang = hang;
      end.stacks = StacksOf(pid);
      break;
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  // The processes under the child go first: once it is dead they get another parent and can no
  // longer be found through it.
  if (!end.ended) {
    // The processes under it as well: they might hold what the caller
    // waits on, such as the end of its output.
    KillProcessesUnder(pid);
    ::kill(pid, SIGKILL);
    // The status of the forced kill is thrown away, so that end.status does not report it as the
    // child's own end.
    int ignored = 0;
    ::waitpid(pid, &ignored, 0);
  }
  return end;
}

ChildEnd RunInChild(const std::function<int()>& body, std::chrono::seconds hang) {
  SanitizerCode();  // read before the fork
  // Taken before the fork so that the child can compare: if the parent died before prctl took
  // effect, no signal would come, but getppid would differ. The child leaves by _exit, which runs
  // none of the exit handlers and flushes none of the buffers copied from the parent.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Ends with its parent, should that be killed first.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    ::_exit(body());
  }
  return WaitForChild(pid, hang);
}

ChildEnd RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // This process's environment, with `environment` in place of what it names.
  std::vector<char*> variables;
  for (const std::string& variable : environment) variables.push_back(const_cast<char*>(variable.c_str()));
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    const bool replaced = std::any_of(environment.begin(), environment.end(), [&](const std::string& given) {
      // The names are compared with their "=", so a given "PATH=/a" replaces "PATH=..." but leaves
      // "PATHEXT=..." alone.
      return text.substr(0, text.find('=') + 1) == given.substr(0, given.find('=') + 1);
    });
    if (!replaced) variables.push_back(*variable);
  }
  variables.push_back(nullptr);
  pid_t pid = -1;
  // args[0] must be a path, as posix_spawn does not search PATH.
  if (::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), variables.data()) != 0) return {};
  return WaitForChild(pid);
}

ForkedChild::ForkedChild(std::function<int(const std::string&)> body) {
  int fds[2];
  if (::pipe(fds) != 0) return;
  SanitizerCode();
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    // Reads until the parent closes its end. The child has closed its own copy of the write end,
    // without which this loop would never see the end. Empty text means that Run was not called,
    // and the body is skipped.
    for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    ::_exit(text.empty() ? 0 : body(text));
  }
  ::close(fds[0]);
  toChild_ = fds[1];
}

ForkedChild::~ForkedChild() {
  // Closing comes before waiting: an unused child is still reading and ends only when the pipe
  // does.
  if (toChild_ >= 0) ::close(toChild_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

ChildEnd ForkedChild::Run(const std::string& text) {
  if (pid_ <= 0 || toChild_ < 0) return {};
  const bool sent = ::write(toChild_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(std::exchange(toChild_, -1));
  // Both members are now -1, so a second Run returns "not started" and the destructor has nothing
  // left to close or wait for.
  ChildEnd end = WaitForChild(std::exchange(pid_, -1));
  // After a failed or partial write the child may have worked on the wrong text, so its end is
  // reported as not started.
  if (!sent) end.started = false;
  return end;
}

}  // namespace vatolbo::test
