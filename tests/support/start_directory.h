#pragma once
// The start directory of a run, for tests that run the shell or the packet screens.

#include <filesystem>

#include "dos/start_directory.h"

namespace newskit::test {

// Claims the current directory as a run's start directory; the test fails when it cannot.
dos::StartDirectory ClaimHere();

// Claims the directory as a run's start directory without leaving it current.
dos::StartDirectory ClaimIn(const std::filesystem::path& directory);

}  // namespace newskit::test
