// Opens the terminal console, runs the program and maps its end to the exit status.

#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <string>

#include "shell/newskit.h"
#include "base/program_end.h"
#include "ui/console/terminal_console.h"

namespace {

constexpr const char* kUsage =
    "Usage: newskit [--help | --version]\n"
    "\n"
    "A full-screen reader for daily news packets (USAT*.ZIP archives).\n"
    "Start it in the directory that holds the packets; it keeps its settings in\n"
    "NKIT.CFG there and unpacks the chosen packet into the directory USAT$$$ below it.\n"
    "Keys: arrows, PgUp, PgDn, Home, End, Enter, Esc and Space.\n";

constexpr int kInternalErrorStatus = 70;

newskit::shell::Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("newskit %s\n", NEWSKIT_VERSION);
      return 0;
    }
    std::fprintf(stderr, "newskit: unknown option '%s'\n%s", argv[1], kUsage);
    return 2;
  }

  newskit::Result<newskit::dos::StartDirectory> start = newskit::shell::ClaimStartDirectory();
  if (!start.Ok()) {
    std::fprintf(stderr, "newskit: %s\n", start.Reason().c_str());
    return 1;
  }
  std::string error;
  std::unique_ptr<newskit::ui::TerminalConsole> console = newskit::ui::TerminalConsole::Open(error);
  if (!console) {
    std::fprintf(stderr, "newskit: %s\n", error.c_str());
    return 1;
  }
  try {
    newskit::shell::RunNewskit(*console, Today(), std::move(start).Value());
  } catch (const newskit::ProgramEnd& end) {
    console.reset();
    if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
    return end.exitStatus;
  } catch (const std::exception& failure) {
    // Nothing else should end the run; if something does, the terminal still comes back.
    console.reset();
    std::fprintf(stderr, "newskit: internal error: %s\n", failure.what());
    return kInternalErrorStatus;
  }
  return 0;
}
