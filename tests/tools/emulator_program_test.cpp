// The standalone emulator program answers a plain SCPI client.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/socket_client.h"

namespace vatolbo::test {
namespace {

// Runs the emulator as a child process with its standard output on a pipe. The constructor forks
// and starts it, the first line is read from the pipe, and either stop or the destructor
// terminates and reaps it.
class EmulatorProgram {
 public:
  explicit EmulatorProgram(const char* model) {
    const char* build = std::getenv("VATOLBO_BUILD_DIR");
    const std::string program = std::string(build ? build : ".") + "/tools/emulator/vatolbo-emulator";
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(program.c_str(), program.c_str(), "--port", "0", "--model", model, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // The parent's write end is closed by now, so a child that exits early gives end of file
    // instead of a read that blocks for good.
    stdout_ = ::fdopen(out[0], "r");
  }
  ~EmulatorProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, &status_, 0);
    }
    if (stdout_) std::fclose(stdout_);
  }
  std::string first_line() {
    char line[256] = {};
    if (!stdout_ || !std::fgets(line, sizeof line, stdout_)) return {};
    return line;
  }
  int stop() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, &status_, 0);
    // Keeps the destructor from signalling and waiting for a process already reaped.
    pid_ = -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  FILE* stdout_ = nullptr;
  int status_ = 0;
};

TEST(EmulatorProgram, PrintsItsPortAndAnswersUntilTerminated) {
  EmulatorProgram program("TOL6000BO2R");
  const std::string line = program.first_line();
  ASSERT_EQ(line.rfind("listening 127.0.0.1:", 0), 0u) << line;
  const int port = std::atoi(line.c_str() + line.find(':') + 1);
  ASSERT_GT(port, 0);
  SocketClient client(static_cast<uint16_t>(port));
  EXPECT_EQ(client.query("*IDN?"), "Varndel,TOL6000BO2R,SN000001,1.0");
  // Two commands in one message, of which only the query answers.
  EXPECT_EQ(client.query("VOLT 230, (@1);VOLT? (@1)"), "230");
  // A clean exit with 0 is expected, so the program must handle SIGTERM rather than be killed by
  // it.
  const int status = program.stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace vatolbo::test
