// foreground_job PROGRAM [ARGUMENT...]: runs PROGRAM as a job of its own on the terminal, as a
// shell with job control runs a command, and ends with its status (128 + the signal that killed
// it). `make demo` runs the reader so: what is typed at the terminal (Ctrl+C, Ctrl+Z, Ctrl+\)
// then reaches the reader alone and not the make above it, so a Ctrl+C that ends the reader is no
// interrupt of make, and make is never left to race the reader's end in its own signal handler.
//
// - PROGRAM gets a process group of its own and the terminal's foreground; when it ends, the
//   foreground comes back to our group.
// - When PROGRAM stops (Ctrl+Z), our own group stops too (make with us), so the shell that
//   started make sees its job stopped and takes the terminal back; once the job is continued in
//   the foreground, PROGRAM gets the terminal again and is continued.
// - SIGHUP, SIGINT and SIGTERM sent to our group (a hang-up, or a kill of the whole make job) are
//   passed on to PROGRAM's group.
// - Without a terminal on standard input, or when our group is not the terminal's foreground
//   (make run in the background), there is no terminal of ours to hand on: PROGRAM simply
//   replaces us.

#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kTerminal = STDIN_FILENO;
constexpr int kPassedOn[] = {SIGHUP, SIGINT, SIGTERM};

// The job's process group and whether it is stopped, for the signal handler.
volatile sig_atomic_t gJob = 0;
volatile sig_atomic_t gJobStopped = 0;

void PassOn(int signo) {
  const int saved = errno;
  const pid_t job = gJob;
  if (job > 0) {
    kill(-job, signo);
    // A stopped job takes the signal only once it runs again.
    if (gJobStopped) kill(-job, SIGCONT);
  }
  errno = saved;
}

// Hands the terminal's foreground from group `from` to group `to`, only while `from` holds it:
// a group in the background never takes the terminal from the shell that holds it.
void HandTerminal(pid_t from, pid_t to) {
  if (tcgetpgrp(kTerminal) != from) return;
  // Our own calls from a group about to lose the foreground must not stop us (SIGTTOU).
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  tcsetpgrp(kTerminal, to);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

int Run(char** argv) {
  const pid_t ourGroup = getpgrp();
  if (isatty(kTerminal) == 0 || tcgetpgrp(kTerminal) != ourGroup) {
    execvp(argv[0], argv);
    std::fprintf(stderr, "foreground_job: cannot run %s: %s\n", argv[0], std::strerror(errno));
    return 127;
  }

  // The signals to pass on wait, blocked, until the job exists to take them.
  sigset_t passed;
  sigset_t previous;
  sigemptyset(&passed);
  for (int signo : kPassedOn) sigaddset(&passed, signo);
  sigprocmask(SIG_BLOCK, &passed, &previous);
  struct sigaction passOn {};
  passOn.sa_handler = PassOn;
  sigemptyset(&passOn.sa_mask);
  for (int signo : kPassedOn) sigaction(signo, &passOn, nullptr);
  // Our own stop below must stop us, whatever we inherited.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTSTP, &standard, nullptr);

  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "foreground_job: cannot start %s: %s\n", argv[0], std::strerror(errno));
    return 127;
  }
  if (child == 0) {
    // Both sides set the group and the foreground, so neither order of running loses them.
    setpgid(0, 0);
    HandTerminal(ourGroup, getpid());
    for (int signo : kPassedOn) sigaction(signo, &standard, nullptr);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    execvp(argv[0], argv);
    std::fprintf(stderr, "foreground_job: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  setpgid(child, child);  // fails harmlessly once the child has done it and run PROGRAM
  HandTerminal(ourGroup, child);
  gJob = child;
  sigprocmask(SIG_SETMASK, &previous, nullptr);

  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "foreground_job: %s\n", std::strerror(errno));
      return 127;
    }
    if (WIFSTOPPED(status)) {
      gJobStopped = 1;
      HandTerminal(child, ourGroup);
      // Stops make and us as the job the shell above knows. In a group no shell watches (an
      // orphaned one) the kernel drops the stop and the job simply goes on.
      kill(0, SIGTSTP);
      // Continued: by fg, with the terminal ours again, or in the background (bg), where the job
      // stops again at its first use of the terminal and so do we.
      HandTerminal(ourGroup, child);
      gJobStopped = 0;
      kill(-child, SIGCONT);
      continue;
    }
    HandTerminal(child, ourGroup);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Usage: foreground_job PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  return Run(argv + 1);
}
