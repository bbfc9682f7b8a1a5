/*
 * Starts a helper program with pipes as its standard input and output and learns its port from the
 * first line it prints. If any step fails the port stays 0, which started() reports. finish()
 * resets each member it releases, so the destructor can call it again.
 */
#include "tests/ivic/chaos_peer_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

ChaosPeerProcess::ChaosPeerProcess(uint64_t seed, int permille, int timeoutMs) {
  const char* build = std::getenv("VATOLBO_BUILD_DIR");
  const std::string program =
      std::string(build != nullptr ? build : ".") + "/tools/chaos_peer/vatolbo-chaos-peer";
  std::vector<std::string> args = {program,
                                   "--seed",
                                   std::to_string(seed),
                                   "--permille",
                                   std::to_string(permille),
                                   "--timeout-ms",
                                   std::to_string(timeoutMs)};
  // These pointers lead into the strings of args, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  int in[2], out[2];
  // Close-on-exec keeps the parent's write end out of the child, which would otherwise hold its
  // own input open; the dup2 copies lose the flag.
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  input_ = in[1];
  output_ = ::fdopen(out[0], "r");
  char line[128] = {};
  if (pid_ > 0 && output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr &&
      std::sscanf(line, "listening 127.0.0.1:%d", &port_) != 1)
    port_ = 0;
}

ChaosPeerProcess::~ChaosPeerProcess() {
  // After finish() pid_ is -1, so a reaped process id is never signalled.
  if (pid_ > 0) ::kill(pid_, SIGTERM);
  finish();
}

std::string ChaosPeerProcess::resource() const {
  return "TCPIP0::127.0.0.1::" + std::to_string(port_) + "::SOCKET";
}

std::string ChaosPeerProcess::finish() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  std::string last;
  char line[1024];
  while (output_ != nullptr && std::fgets(line, sizeof line, output_) != nullptr) last = line;
  if (output_ != nullptr) std::fclose(output_);
  output_ = nullptr;
  // Waiting only after the output is drained keeps a child blocked on a full pipe from hanging
  // both.
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  if (!last.empty() && last.back() == '\n') last.pop_back();
  return last;
}
