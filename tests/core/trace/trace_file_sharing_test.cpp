// One writing session per trace file: a session naming a file that another
// session writes (by its name, a symbolic link or a hard link; in this
// process or another) is refused and changes nothing of it; the file is
// free again once its writer lets it go, whatever becomes of the process.
// A new file appears with its empty trace already in it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/trace/trace_writer.h"
#include "tests/core/trace/stalled_writes.h"
#include "tests/core/trace/trace_files.h"
#include "tests/core/trace/xml_check.h"
#include "tests/support/child_process.h"

namespace {

using namespace std::chrono_literals;
using trace_test::ParseXml;
using trace_test::ReadFile;
using trace_test::TempFolder;
using vatolbo::test::RunInChild;

const HRESULT kSharingViolation = HRESULT_FROM_WIN32(32);

// A writer tracing to `name` (".xml" added), started at construction.
struct Session {
  explicit Session(const std::string& name) {
    writer.SetTrace(true);
    writer.SetTraceName(name);
    started = writer.Start("VarndelTolbo");
  }
  void Record(const std::string& method) {
    writer.StartElement("Method", true);
    writer.WriteAttribute("Name", method);
    writer.EndElement(true);
    writer.Commit();
  }
  CTraceWriter writer;
  HRESULT started;
};

// The records of a whole trace, in order; a failure when it is not whole.
::testing::AssertionResult HoldsRecords(const std::string& text, const std::vector<std::string>& names) {
  const auto parsed = ParseXml(text);
  if (!parsed.wellFormed) return ::testing::AssertionFailure() << parsed.error << ": " << text;
  std::vector<std::string> found;
  for (const auto* method : parsed.root.ChildrenNamed("Method")) found.push_back(method->Attribute("Name"));
  if (found != names) return ::testing::AssertionFailure() << "other records: " << text;
  return ::testing::AssertionSuccess();
}

// What a file is, to the byte and the nanosecond.
struct Snapshot {
  std::string text;
  struct stat st {};
  explicit Snapshot(const std::string& path) : text(ReadFile(path)) {
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
  }
  bool operator==(const Snapshot& other) const {
    return text == other.text && st.st_size == other.st.st_size && st.st_ino == other.st.st_ino &&
           st.st_mtim.tv_sec == other.st.st_mtim.tv_sec && st.st_mtim.tv_nsec == other.st.st_mtim.tv_nsec &&
           st.st_mode == other.st.st_mode;
  }
};

// Another name for the folder's "trace.xml": the name itself or a link.
struct OtherName {
  const char* what;
  std::function<std::string(const TempFolder&)> make;  // the name, without ".xml"
};

const OtherName kOtherNames[] = {
    {"the same name", [](const TempFolder& f) { return f.File("trace"); }},
    {"a symbolic link",
     [](const TempFolder& f) {
       EXPECT_EQ(::symlink("trace.xml", f.File("soft.xml").c_str()), 0);
       return f.File("soft");
     }},
    {"a hard link",
     [](const TempFolder& f) {
       EXPECT_EQ(::link(f.File("trace.xml").c_str(), f.File("hard.xml").c_str()), 0);
       return f.File("hard");
     }},
};

TEST(OneWritingSession, ASecondSessionOnTheFileIsRefusedAndChangesNothing) {
  for (const OtherName& other : kOtherNames) {
    for (const bool inAnotherProcess : {false, true}) {
      SCOPED_TRACE(std::string(other.what) +
                   (inAnotherProcess ? ", from another process" : ", in this process"));
      TempFolder folder;
      const std::string file = folder.File("trace.xml");
      Session first(folder.File("trace"));
      ASSERT_EQ(first.started, S_OK);
      first.Record("first-1");
      const std::string name = other.make(folder);
      const Snapshot before(file);  // a reader is never refused

      const std::string expected = "The trace file '" + name + ".xml' is being written by another session.";
      const auto second = [&] {
        Session refused(name);
        if (refused.started != kSharingViolation) return 2;
        if (refused.writer.GetStartProblem() != expected) return 3;
        refused.Record("second");  // nothing to write into
        return refused.writer.IsRecording() ? 4 : 0;
      };
      if (inAnotherProcess) {
        const auto end = RunInChild(second);
        EXPECT_TRUE(end.ExitedWith(0)) << end.Describe() << " (2: not refused; 3: other text; 4: recording)";
      } else {
        EXPECT_EQ(second(), 0) << "2: not refused; 3: other text; 4: recording";
      }
      EXPECT_TRUE(Snapshot(file) == before) << ReadFile(file);

      first.Record("first-2");
      first.writer.Stop();
      EXPECT_TRUE(HoldsRecords(ReadFile(file), {"first-1", "first-2"}));
    }
  }
}

// A child that holds `name` until it is killed: started, it says so on a
// pipe, then waits.
pid_t ChildHolding(const std::string& name) {
  int ready[2];
  EXPECT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    Session holder(name);
    const char said = holder.started == S_OK ? 'y' : 'n';
    (void)!::write(ready[1], &said, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char said = 0;
  EXPECT_EQ(::read(ready[0], &said, 1), 1);
  EXPECT_EQ(said, 'y');
  ::close(ready[0]);
  return pid;
}

void Kill(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

TEST(OneWritingSession, TheFileIsFreeAgainOnceItsWriterLetsItGo) {
  struct Case {
    const char* what;
    // Holds the folder's "trace" and lets it go; `check` runs while held.
    std::function<void(const TempFolder&, const std::function<void()>& check)> holdThenLetGo;
  };
  const Case cases[] = {
      {"its session closes",
       [](const TempFolder& f, const std::function<void()>& check) {
         Session first(f.File("trace"));
         check();
         first.writer.Stop();
       }},
      {"its session starts a file of its own past the size limit",
       [](const TempFolder& f, const std::function<void()>& check) {
         Session first(f.File("trace"));
         check();
         first.writer.SetTraceSizeMax(0);
         first.writer.SetTraceSaveInterval(0);
         first.Record("past the limit");
         first.writer.CheckSaveInterval();
         ASSERT_EQ(first.writer.GetState(), TraceState::SizeLimitReached);
         check();  // kept open past the limit
         first.writer.SetTraceName(f.File("next"));
         ASSERT_EQ(first.writer.Start("VarndelTolbo"), S_OK);
       }},
      {"its process is killed",
       [](const TempFolder& f, const std::function<void()>& check) {
         const pid_t holder = ChildHolding(f.File("trace"));
         check();
         Kill(holder);
       }},
      {"its session closes while a child forked before lives on",
       [](const TempFolder& f, const std::function<void()>& check) {
         Session first(f.File("trace"));
         const pid_t child = ::fork();
         if (child == 0)
           for (;;) ::pause();
         check();
         first.writer.Stop();
         // The child is alive still, with the descriptors of the fork.
         Session again(f.File("trace"));
         EXPECT_EQ(again.started, S_OK);
         Kill(child);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    c.holdThenLetGo(folder, [&] { EXPECT_EQ(Session(folder.File("trace")).started, kSharingViolation); });
    Session next(folder.File("trace"));
    ASSERT_EQ(next.started, S_OK);
    next.Record("next");
    next.writer.Stop();
    EXPECT_TRUE(HoldsRecords(ReadFile(folder.File("trace.xml")), {"next"}));
  }
}

// A pipe children block on: they live until its writing end closes, which
// the test process holds.
class Lifeline {
 public:
  Lifeline() { EXPECT_EQ(::pipe2(ends_, O_CLOEXEC), 0); }
  ~Lifeline() {
    End();
    ::close(ends_[0]);
  }
  Lifeline(const Lifeline&) = delete;
  Lifeline& operator=(const Lifeline&) = delete;
  void End() {
    if (ends_[1] >= 0) ::close(ends_[1]);
    ends_[1] = -1;
  }
  // In a child: closes its copy of the writing end, then waits for the end.
  [[noreturn]] void LiveOn() const {
    char none;
    ::syscall(SYS_close, ends_[1]);
    ::syscall(SYS_read, ends_[0], &none, 1);
    ::syscall(SYS_exit_group, 0);
    __builtin_unreachable();
  }

 private:
  int ends_[2] = {-1, -1};
};

// How a child that keeps the descriptors of the fork comes to be: by fork(),
// which runs the library's fork step in it (at once, or when the child is
// first scheduled), or by the bare system call, which runs no fork handler:
// a child still short of its fork step, for as long as it lives.
enum class ChildKind { kForked, kShortOfItsForkStep };

pid_t ForkLivingOn(ChildKind kind, const Lifeline& line) {
  const pid_t pid = kind == ChildKind::kForked ? ::fork()
                                               : static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
  if (pid == 0) line.LiveOn();
  EXPECT_GT(pid, 0);
  return pid;
}

struct ChildCase {
  ChildKind kind;
  const char* what;
};
const ChildCase kChildCases[] = {
    {ChildKind::kForked, "a child forked before lives on"},
    {ChildKind::kShortOfItsForkStep, "a child forked before has not run its fork step"},
};

bool EndedWithZero(pid_t process) {
  int status = 0;
  return ::waitpid(process, &status, 0) == process && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// However the session lets the file go, the file is free for another
// session at that moment, though a child forked before still holds a copy
// of its descriptor, at any stage of its start.
TEST(OneWritingSession, TheFileIsFreeTheMomentItsSessionLetsGoWhateverChildrenForkedBefore) {
  struct Case {
    const char* what;
    // Holds the folder's "trace", forks a child living on `line`, lets the
    // file go; false when it could not.
    std::function<bool(const TempFolder&, ChildKind, const Lifeline& line)> letGo;
    // Rounds with a child by fork(), whose fork step races the test (one
    // that exits runs the leak check: fewer). A child short of its fork
    // step is refused every time without the release: a few rounds.
    int forkedRounds = 100;
  };
  const Case cases[] = {
      {"its session closes",
       [](const TempFolder& f, ChildKind kind, const Lifeline& line) {
         Session first(f.File("trace"));
         ForkLivingOn(kind, line);
         first.writer.Stop();
         return first.started == S_OK;
       }},
      {"its session starts a file of its own past the size limit",
       [](const TempFolder& f, ChildKind kind, const Lifeline& line) {
         Session first(f.File("trace"));
         ForkLivingOn(kind, line);
         first.writer.SetTraceSizeMax(0);
         first.writer.SetTraceSaveInterval(0);
         first.Record("past the limit");
         first.writer.CheckSaveInterval();
         first.writer.SetTraceName(f.File("next"));
         return first.started == S_OK && first.writer.Start("VarndelTolbo") == S_OK;
       }},
      {"its process exits",
       [](const TempFolder& f, ChildKind kind, const Lifeline& line) {
         const pid_t process = ::fork();
         if (process == 0) {
           Session first(f.File("trace"));
           ForkLivingOn(kind, line);
           std::exit(first.started == S_OK ? 0 : 1);  // the exit handler lets the file go
         }
         return EndedWithZero(process);
       },
       20},
      {"its start fails after it took the file's lock",
       [](const TempFolder& f, ChildKind kind, const Lifeline& line) {
         // The file is there: it is written over in place, and its first
         // write is held until the child is forked, then fails past the
         // file size limit.
         { Session(f.File("trace")).writer.Stop(); }
         const pid_t process = ::fork();
         if (process == 0) {
           const rlimit oneByte{1, RLIM_INFINITY};
           ::setrlimit(RLIMIT_FSIZE, &oneByte);
           HRESULT started = S_OK;
           std::thread starting([&] {
             trace_test::HoldWritesOfThisThread();
             started = Session(f.File("trace")).started;
           });
           while (!trace_test::AWriteIsStalled()) std::this_thread::sleep_for(1ms);
           ForkLivingOn(kind, line);
           trace_test::LetHeldWritesGo();
           starting.join();
           std::_Exit(FAILED(started) ? 0 : 1);
         }
         return EndedWithZero(process);
       },
       50},
  };
  for (const Case& c : cases) {
    for (const ChildCase& child : kChildCases) {
      SCOPED_TRACE(std::string(c.what) + " while " + child.what);
      const int rounds = child.kind == ChildKind::kForked ? c.forkedRounds : 3;
      int refused = 0;
      for (int round = 0; round < rounds; ++round) {
        TempFolder folder;
        Lifeline line;
        ASSERT_TRUE(c.letGo(folder, child.kind, line)) << "round " << round;
        // Every child forked above still lives: the line has not ended.
        Session next(folder.File("trace"));
        if (next.started != S_OK) ++refused;
        if (next.started != S_OK) continue;
        next.Record("next");
        next.writer.Stop();
        EXPECT_TRUE(HoldsRecords(ReadFile(folder.File("trace.xml")), {"next"}));
        line.End();
        while (::waitpid(-1, nullptr, 0) > 0) {
        }
      }
      EXPECT_EQ(refused, 0) << "of " << rounds << " rounds";
    }
  }
}

int SharedRecordLock(int fd, int command) {
  struct flock shared {};
  shared.l_type = F_RDLCK;
  shared.l_whence = SEEK_SET;
  return ::fcntl(fd, command, &shared);
}

// A reader's lock on the file: a POSIX record lock (fcntl, lockf) meets the
// writer's lock, which refuses the session and says by whom; a lock of
// flock's never meets it.
TEST(OneWritingSession, AReadersLockMeetsTheWritersLockOnlyWhenItIsARecordLock) {
  struct Reader {
    const char* what;
    int (*lock)(int fd);  // 0 when taken
    bool meetsTheWriter;  // a session starting is refused, a writing one refuses it
    bool namesItsProcess;
  };
  const Reader readers[] = {
      {"a POSIX record lock (fcntl F_SETLK, lockf)", [](int fd) { return SharedRecordLock(fd, F_SETLK); }, true,
       true},
      {"a record lock of its open file (F_OFD_SETLK)", [](int fd) { return SharedRecordLock(fd, F_OFD_SETLK); },
       true, false},
      {"a shared flock", [](int fd) { return ::flock(fd, LOCK_SH | LOCK_NB); }, false, false},
  };
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.what);
    TempFolder folder;
    const std::string file = folder.File("trace.xml");
    { Session(folder.File("trace")).writer.Stop(); }

    // Held by the reader first: a session starting on the file. (Taken
    // after the snapshot: closing any descriptor of the file lets go the
    // process's POSIX locks on it.)
    {
      const Snapshot before(file);
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(reader.lock(fd), 0);
      Session session(folder.File("trace"));
      if (reader.meetsTheWriter) {
        EXPECT_EQ(session.started, kSharingViolation);
        const std::string by = reader.namesItsProcess ? " (process " + std::to_string(::getpid()) + ")" : "";
        EXPECT_EQ(session.writer.GetStartProblem(), "The trace file '" + file + "' is locked by another program" + by + ".");
      } else {
        EXPECT_EQ(session.started, S_OK);
      }
      ::close(fd);
      if (reader.meetsTheWriter) {
        EXPECT_TRUE(Snapshot(file) == before) << ReadFile(file);
      }
    }
    // Held by a session first: the reader asking for its lock.
    {
      Session session(folder.File("trace"));
      ASSERT_EQ(session.started, S_OK);
      const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      if (reader.meetsTheWriter) {
        EXPECT_EQ(reader.lock(fd), -1);
        EXPECT_TRUE(errno == EAGAIN || errno == EACCES) << std::strerror(errno);
      } else {
        EXPECT_EQ(reader.lock(fd), 0);
      }
      session.writer.Stop();
      EXPECT_EQ(reader.lock(fd), 0) << "free once the session closed";
      ::close(fd);
    }
  }
}

// A child whose trace file's first write stalls, killed while it stalls:
// the file it was making never appears, not even empty. Without the kill
// the file appears whole.
TEST(NewTraceFile, AppearsWithItsEmptyTraceInIt) {
  for (const bool defaultName : {false, true}) {
    SCOPED_TRACE(defaultName ? "a default name" : "a name given");
    TempFolder folder;
    const trace_test::CurrentFolderScope inFolder(folder.Path());
    const auto traced = [&] {
      CTraceWriter writer;
      writer.SetTrace(true);
      if (!defaultName) writer.SetTraceName(folder.File("given"));
      return writer.Start("VarndelTolbo") == S_OK ? 0 : 1;
    };
    const auto files = [&] {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
      return names;
    };

    int stalled[2];
    ASSERT_EQ(::pipe(stalled), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::thread([&] {
        while (!trace_test::AWriteIsStalled()) std::this_thread::sleep_for(1ms);
        (void)!::write(stalled[1], "s", 1);
      }).detach();
      trace_test::StallWritesOfThisThread(60s);
      std::_Exit(traced());
    }
    char said = 0;
    EXPECT_EQ(::read(stalled[0], &said, 1), 1);
    ::close(stalled[0]);
    ::close(stalled[1]);
    EXPECT_TRUE(files().empty()) << files()[0] << " is there while its first write stalls";
    Kill(pid);
    EXPECT_TRUE(files().empty()) << files()[0] << " is left by the killed process";

    const auto end = RunInChild(traced);
    ASSERT_TRUE(end.ExitedWith(0)) << end.Describe();
    ASSERT_EQ(files().size(), 1u);
    EXPECT_TRUE(HoldsRecords(ReadFile(folder.File(files()[0])), {}));
  }
}

}  // namespace
