#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace TestSupport {

// An X server of our own for a test that draws (Xvfb with Mesa's software driver), so window
// tests run the same on a desktop, a build machine and a container. Display() is empty, with
// Error() saying why, when none could be started; the test must fail then, not skip.
class VirtualDisplay {
public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) {
      _error = "could not make a pipe for Xvfb";
      return;
    }
    _pid = fork();
    if (_pid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) {
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
      }
      // Without -noreset the server resets when its last client leaves, and a test that closes
      // one window and opens the next can meet it mid-reset and find no display.
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (_pid < 0) {
      close(fds[0]);
      _error = "could not start Xvfb";
      return;
    }
    // Xvfb writes the display number it took once it is ready for clients.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    while (poll(&ready, 1, 15000) > 0) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) {
      _error = "no virtual display could be made: is Xvfb installed (scripts/bootstrap installs xvfb, xauth and "
               "libgl1-mesa-dri)?";
      Stop();
      return;
    }
    _display = ":" + number;
  }
  ~VirtualDisplay() { Stop(); }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& Display() const { return _display; }
  const std::string& Error() const { return _error; }

private:
  void Stop() {
    if (_pid > 0) {
      kill(_pid, SIGTERM);
      waitpid(_pid, nullptr, 0);
      _pid = -1;
    }
  }

  pid_t _pid = -1;
  std::string _display;
  std::string _error;
};

}  // namespace TestSupport
