/*
 * Serves clients from a poll loop on one thread: it accepts them, cuts their input into messages,
 * executes each message on one shared instrument and queues the reply on its connection. Other
 * threads reach the instrument, the faults and the log under one mutex. What they want done to
 * sockets is posted to a queue and the loop is woken through a pipe, so the connections themselves
 * need no lock. At the end of a round the loop publishes its counts and signals the condition
 * variable that the wait calls sleep on.
 */
#include "tools/emulator/emulator.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <list>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "tools/emulator/connection.h"

namespace vatolbo::emulator {

namespace {
[[noreturn]] void throw_errno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void set_non_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Takes off one line feed and then one carriage return, in that order, so "VOLT?\r\n" and
// "VOLT?\n" both give "VOLT?". The result is a view into the caller's bytes.
std::string_view without_terminator(std::string_view message) {
  if (message.ends_with('\n')) message.remove_suffix(1);
  if (message.ends_with('\r')) message.remove_suffix(1);
  return message;
}

enum class ControlAction { CloseAll, ResetAll, ResumeAll };

struct ArmedFault {
  FaultRule rule;
  std::string key;  // empty: every message
};
}  // namespace

struct Emulator::Impl {
  // Members are built in declaration order, so options is filled before the instrument reads it;
  // opts has been moved from by then.
  explicit Impl(EmulatorOptions opts) : options(std::move(opts)), instrument(options.instrument) {}

  EmulatorOptions options;
  std::string host;
  uint16_t port = 0;
  int listen_fd = -1;
  int wake_read = -1;
  int wake_write = -1;
  std::thread thread;
  std::atomic<bool> running{false};

  mutable std::mutex mutex;  // guards everything below
  mutable std::condition_variable changed;
  Instrument instrument;
  std::vector<ArmedFault> faults;
  std::vector<ReceivedMessage> received;
  std::vector<ControlAction> controls;
  // Copy of the connection count for other threads, refreshed at the end of a round, so it lags
  // behind the list.
  std::size_t open = 0;
  std::size_t accepted = 0;
  std::size_t sending = 0;  // connections with queued output

  // A Connection can be neither copied nor moved, so the container has to build it in place and
  // never relocate it.
  std::list<Connection> connections;  // server thread only
  int next_id = 1;

  // Makes the pipe readable, which ends the poll. The result can be ignored: if the pipe is full,
  // bytes are already waiting and the poll returns anyway.
  void wake() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_write, &byte, 1);
  }
  // The action is queued before the wake. The other way round, the loop could wake, find nothing
  // and sleep again with the action still pending.
  void post(ControlAction action) {
    {
      std::lock_guard lock(mutex);
      controls.push_back(action);
    }
    wake();
  }

  void run();
  int poll_timeout(Clock::time_point now) const;
  void accept_clients();
  void run_controls();
  void serve(Connection& connection, Clock::time_point now);
  ReplyPlan process(int connection, const MessageFramer::Message& message);
};

// Milliseconds the poll may sleep: until the earliest timer of the connections, but at most 1000,
// and 0 if that moment has come.
int Emulator::Impl::poll_timeout(Clock::time_point now) const {
  std::optional<Clock::time_point> next;
  for (const Connection& c : connections)
    if (const auto t = c.next_timer(now); t && (!next || *t < *next)) next = t;
  if (!next) return 1000;
  if (*next <= now) return 0;
  // Rounded up: 2.3 ms becomes 3. Rounding down would turn the last 0.3 ms into 0 and make the
  // loop spin until the timer is due.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
  return static_cast<int>(std::min<long long>(ms, 1000));
}

// Takes every waiting client. The loop ends when accept4 fails, which it does on an empty queue
// only because the listening socket is non-blocking.
void Emulator::Impl::accept_clients() {
  for (;;) {
    const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // Turns off the joining of small writes, so short pieces sent apart are not held back until
    // earlier ones are acknowledged.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    connections.emplace_back(fd, next_id++, options.max_message_bytes);
    std::lock_guard lock(mutex);
    ++accepted;
  }
}

void Emulator::Impl::run_controls() {
  std::vector<ControlAction> actions;
  {
    // Swapping the queue out keeps the lock short; the actions then run without it, in the order
    // they were posted.
    std::lock_guard lock(mutex);
    actions.swap(controls);
  }
  for (const ControlAction action : actions)
    for (Connection& c : connections) {
      if (action == ControlAction::CloseAll) c.close_gracefully(Clock::now());
      if (action == ControlAction::ResetAll) c.reset();
      if (action == ControlAction::ResumeAll) c.resume_reading();
    }
}

// Logs and executes one message, then lets the armed faults reshape the plan of its reply. All of
// it happens under one lock, so a thread that sees the message in the log also finds sending
// raised and cannot take the emulator for quiet before the reply is queued.
ReplyPlan Emulator::Impl::process(int connection, const MessageFramer::Message& message) {
  ReplyPlan plan;
  {
    std::lock_guard lock(mutex);
    received.push_back(ReceivedMessage{connection, message.bytes});
    ++sending;  // not quiet until this round has sent what the message asks for
    Instrument::Outcome outcome;
    // An oversized message is never executed, so it yields no command keys and only faults with an
    // empty key can match it.
    if (message.oversized) instrument.reject_oversized_message();
    else outcome = instrument.execute(without_terminator(message.bytes));
    if (outcome.has_reply) plan.bytes = outcome.reply + '\n';
    for (ArmedFault& armed : faults) {
      // Zero means used up, and such a rule stays in the list until clear_faults. A positive count
      // goes down with each match; a negative one is left alone and so never runs out.
      if (armed.rule.times == 0) continue;
      const bool matches = armed.key.empty() ||
                           std::find(outcome.keys.begin(), outcome.keys.end(), armed.key) !=
                               outcome.keys.end();
      if (!matches) continue;
      // Matching rules stack on the same plan, so their order counts: raw_reply of "5\n" followed
      // by no_terminator sends "5", while the reverse order sends "5\n".
      apply_fault(armed.rule, plan);
      if (armed.rule.times > 0) --armed.rule.times;
    }
  }
  changed.notify_all();
  // Called without the lock, because the mutex is not recursive and the callback may want the
  // emulator's own calls. The reply is not queued until it returns, and a slow callback holds up
  // every client.
  if (options.on_message) options.on_message(connection, message.bytes);
  return plan;
}

// The state is tested again before each message, since the plan just scheduled can change it.
// Messages left over stay in the framer, and as this runs every round, they are taken up once
// reading resumes.
void Emulator::Impl::serve(Connection& connection, Clock::time_point now) {
  while (!connection.dead() && !connection.closing() && connection.reading(now)) {
    const auto message = connection.framer().next();
    if (!message) break;
    connection.schedule(process(connection.id(), *message), now);
  }
}

void Emulator::Impl::run() {
  std::vector<pollfd> fds;
  while (running.load()) {
    Clock::time_point now = Clock::now();
    fds.clear();
    fds.push_back({wake_read, POLLIN, 0});
    fds.push_back({listen_fd, POLLIN, 0});
    // From index 2 on, the entries follow the order of the list; the loop after the poll relies on
    // this to pair them again. A closing connection is still polled for input, which has to be
    // drained.
    for (Connection& c : connections) {
      short events = 0;
      if (c.closing() || c.reading(now)) events |= POLLIN;
      if (c.wants_write(now)) events |= POLLOUT;
      fds.push_back({c.fd(), events, 0});
    }
    // An interrupted poll is no failure: the round goes on with every revents still 0.
    if (::poll(fds.data(), fds.size(), poll_timeout(now)) < 0 && errno != EINTR) break;
    now = Clock::now();
    if (fds[0].revents & POLLIN) {
      char drain[64];
      // The pipe is emptied before the controls are taken, so an action posted later leaves a
      // fresh byte and wakes the next poll.
      while (::read(wake_read, drain, sizeof drain) > 0) {
      }
    }
    run_controls();
    if (fds[1].revents & POLLIN) accept_clients();
    std::size_t index = 2;
    for (Connection& c : connections) {
      if (index >= fds.size()) break;  // accepted during this round
      const short revents = fds[index++].revents;
      // A control may have ended the connection since the poll. Its index has been consumed
      // already, so the following ones stay aligned.
      if (c.dead()) continue;
      if (revents & (POLLIN | POLLHUP | POLLERR)) c.receive();
      serve(c, now);
      if (!c.dead()) c.flush(Clock::now());
      c.finish_closing(Clock::now());
    }
    // Removal waits until the loop is over, because erasing earlier would shift the pairing with
    // fds.
    connections.remove_if([](const Connection& c) { return c.dead(); });
    {
      std::lock_guard lock(mutex);
      open = connections.size();
      // The recount replaces the increments made by process. A connection whose reply is merely
      // delayed still has output and keeps the emulator from being quiet.
      sending = static_cast<std::size_t>(
          std::count_if(connections.begin(), connections.end(), [](const Connection& c) { return c.has_output(); }));
    }
    changed.notify_all();
  }
  connections.clear();
}

Emulator::Emulator(EmulatorOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// Destroying a std::thread that is still joinable terminates the program, so the server has to be
// joined before impl_ goes.
Emulator::~Emulator() { stop(); }

// Also throws std::logic_error when already running and std::invalid_argument when host is not a
// numeric IPv4 address. Nothing is stored in impl_ until the socket and the pipe exist.
uint16_t Emulator::start(const std::string& host, uint16_t port) {
  if (impl_->running.load()) throw std::logic_error("emulator already started");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
    throw std::invalid_argument("not an IPv4 address: " + host);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw_errno("socket");
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 64) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "bind/listen " + host);
  }
  // With port 0 the system picks the port, so the real one is read back from the socket.
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  set_non_blocking(fd);
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    ::close(fd);
    throw_errno("pipe");
  }
  impl_->listen_fd = fd;
  impl_->wake_read = pipe_fds[0];
  impl_->wake_write = pipe_fds[1];
  impl_->host = host;
  impl_->port = ntohs(address.sin_port);
  // Set before the thread starts, because run tests it first and would return at once.
  impl_->running = true;
  impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
  return impl_->port;
}

void Emulator::stop() {
  // The exchange lets one caller alone do the shutdown; a second call, or one before start,
  // returns here.
  if (!impl_->running.exchange(false)) return;
  impl_->wake();
  // The thread polls these descriptors, so they are closed only after it has ended.
  impl_->thread.join();
  for (int* fd : {&impl_->listen_fd, &impl_->wake_read, &impl_->wake_write}) {
    ::close(*fd);
    *fd = -1;
  }
  std::lock_guard lock(impl_->mutex);
  impl_->open = 0;
}

uint16_t Emulator::port() const { return impl_->port; }

std::string Emulator::resource_name() const {
  return "TCPIP0::" + impl_->host + "::" + std::to_string(impl_->port) + "::SOCKET";
}

void Emulator::add_command(const CommandDef& def) {
  std::lock_guard lock(impl_->mutex);
  impl_->instrument.add_command(def);
}

void Emulator::set_canned(std::string_view header, std::string_view parameter, int channel,
                          Value value) {
  std::lock_guard lock(impl_->mutex);
  impl_->instrument.set_canned(header, parameter, channel, std::move(value));
}

void Emulator::set_setting(std::string_view header, int channel, std::string value) {
  std::lock_guard lock(impl_->mutex);
  impl_->instrument.set_setting(header, channel, Value{std::move(value), false});
}

std::optional<std::string> Emulator::setting(std::string_view header, int channel) {
  std::lock_guard lock(impl_->mutex);
  const auto value = impl_->instrument.setting(header, channel);
  if (!value) return std::nullopt;
  return value->bytes;
}

void Emulator::set_event_status(uint8_t bits) {
  std::lock_guard lock(impl_->mutex);
  impl_->instrument.set_event_status(bits);
}

uint8_t Emulator::event_status() {
  std::lock_guard lock(impl_->mutex);
  return impl_->instrument.event_status();
}

void Emulator::push_error(int code, std::string_view text) {
  std::lock_guard lock(impl_->mutex);
  impl_->instrument.push_error(code, text);
}

std::vector<std::string> Emulator::errors() {
  std::lock_guard lock(impl_->mutex);
  return impl_->instrument.errors();
}

int Emulator::trigger_count() {
  std::lock_guard lock(impl_->mutex);
  return impl_->instrument.trigger_count();
}

void Emulator::add_fault(FaultRule rule) {
  std::lock_guard lock(impl_->mutex);
  // The key is made before the next line moves the rule away. An empty command gives an empty key,
  // which matches every message.
  std::string key = rule.command.empty() ? std::string() : impl_->instrument.command_key(rule.command);
  impl_->faults.push_back(ArmedFault{std::move(rule), std::move(key)});
}

void Emulator::clear_faults() {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.clear();
}

std::vector<ReceivedMessage> Emulator::received() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->received;
}

std::vector<std::string> Emulator::received_commands() const {
  std::vector<std::string> commands;
  // Works on the copy returned by received, which takes the lock itself; locking here as well
  // would deadlock.
  for (const ReceivedMessage& message : received())
    commands.emplace_back(without_terminator(message.bytes));
  return commands;
}

void Emulator::clear_received() {
  std::lock_guard lock(impl_->mutex);
  impl_->received.clear();
}

// Counts the whole log since the last clear_received, not just what arrives during the call.
bool Emulator::wait_for_received(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->received.size() >= count; });
}

// Also true before anything has arrived, so a caller expecting a reply should first wait for the
// message to be received.
bool Emulator::wait_for_quiet(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->sending == 0; });
}

// These three return before the server thread has acted; wait_for_open_connections can tell when a
// close has taken effect.
void Emulator::close_connections() { impl_->post(ControlAction::CloseAll); }
void Emulator::reset_connections() { impl_->post(ControlAction::ResetAll); }
void Emulator::resume_reading() { impl_->post(ControlAction::ResumeAll); }

std::size_t Emulator::open_connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->open;
}

std::size_t Emulator::accepted_connections() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepted;
}

bool Emulator::wait_for_open_connections(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->open == count; });
}

}  // namespace vatolbo::emulator
