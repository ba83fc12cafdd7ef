/*
 * Runs jobs in forked children and gathers the text each one writes into its own pipe. The main
 * loop tops up the running children to the limit, polls their pipes, and collects a child once its
 * pipe closes. After a failure no further job starts, but children already running are normally
 * still read to their end.
 */
#include "app/balance_workers.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace App {
namespace {

// The parent's side of one child: the read end of its pipe, the slot its text goes to, and the
// text received so far.
struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::size_t index = 0;
  std::string text;
};

bool WriteAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    // A pipe may take just part of the text, so the loop goes on from what was written.
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

// Collects a finished child; false when it did not exit cleanly.
bool Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool RunInWorkers(std::size_t count, int jobs, const std::function<std::string(std::size_t index)>& job,
                  const std::function<void(std::size_t index)>& onDone, std::vector<std::string>& texts,
                  std::string& error) {
  texts.assign(count, std::string());
  std::vector<Worker> running;
  std::size_t next = 0;
  bool failed = false;
  while ((next < count && !failed) || !running.empty()) {
    // A job limit below 1 counts as 1, or nothing would ever start.
    while (!failed && next < count && running.size() < static_cast<std::size_t>(jobs < 1 ? 1 : jobs)) {
      int pipeEnds[2];
      if (::pipe(pipeEnds) != 0) {
        error = std::string("could not make a pipe for a duel: ") + std::strerror(errno);
        failed = true;
        break;
      }
      const pid_t pid = ::fork();
      if (pid < 0) {
        error = std::string("could not start a process for a duel: ") + std::strerror(errno);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        failed = true;
        break;
      }
      if (pid == 0) {
        ::close(pipeEnds[0]);
        for (const Worker& other : running) ::close(other.fd);
        const bool sent = WriteAll(pipeEnds[1], job(next));
        // No exit handlers or destructors: they belong to the parent's state, which it keeps.
        ::_exit(sent ? 0 : 1);
      }
      ::close(pipeEnds[1]);
      // The parent's write end is closed by now; while it stayed open, the read below would never
      // report the end of the text.
      running.push_back({pid, pipeEnds[0], next, {}});
      ++next;
    }
    // When the first start fails there is nothing to wait for, and polling no pipes without a
    // timeout would block forever.
    if (running.empty()) break;

    std::vector<pollfd> waits;
    for (const Worker& worker : running) waits.push_back({worker.fd, POLLIN, 0});
    if (::poll(waits.data(), waits.size(), -1) < 0) {
      if (errno == EINTR) continue;
      error = std::string("could not wait for the duels: ") + std::strerror(errno);
      failed = true;
      for (Worker& worker : running) {
        ::kill(worker.pid, SIGKILL);
        ::close(worker.fd);
        Reap(worker.pid);
      }
      running.clear();
      break;
    }
    // Goes backwards because erasing an entry shifts those after it, which are already handled, so
    // waits[i] still belongs to running[i].
    for (std::size_t i = running.size(); i-- > 0;) {
      if (waits[i].revents == 0) continue;
      Worker& worker = running[i];
      char buffer[4096];
      // One read per turn; a longer text stays in the pipe and wakes the next poll. Reading before
      // the child exits matters, as a full pipe blocks its writer.
      const ssize_t n = ::read(worker.fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        worker.text.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      ::close(worker.fd);
      const bool clean = Reap(worker.pid);
      // An empty text counts as a failure even after a clean exit, so a job must return something.
      // The first error message is kept.
      if (!clean || worker.text.empty()) {
        if (!failed) error = "the process of duel " + std::to_string(worker.index + 1) + " ended without its result";
        failed = true;
      } else {
        texts[worker.index] = std::move(worker.text);
        if (onDone) onDone(worker.index);
      }
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return !failed;
}

}  // namespace App
