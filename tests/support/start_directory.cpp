/*
 * Wraps claiming a start directory so that failure is recorded in the test.
 */
#include "support/start_directory.h"

#include <gtest/gtest.h>

namespace newskit::test {

dos::StartDirectory ClaimHere() {
  Result<dos::StartDirectory> claimed = dos::StartDirectory::Claim();
  if (!claimed.Ok()) {
    // A non-fatal failure: the test runs on with a default-constructed StartDirectory.
    ADD_FAILURE() << "cannot claim the current directory: " << claimed.Reason();
    return {};
  }
  return std::move(claimed).Value();
}

dos::StartDirectory ClaimIn(const std::filesystem::path& directory) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  // ClaimHere works on the current directory, hence the switch around it.
  dos::StartDirectory claimed = ClaimHere();
  std::filesystem::current_path(previous);
  return claimed;
}

}  // namespace newskit::test
