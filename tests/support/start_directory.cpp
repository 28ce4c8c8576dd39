#include "support/start_directory.h"

#include <gtest/gtest.h>

namespace newskit::test {

dos::StartDirectory ClaimHere() {
  Result<dos::StartDirectory> claimed = dos::StartDirectory::Claim();
  if (!claimed.Ok()) {
    ADD_FAILURE() << "cannot claim the current directory: " << claimed.Reason();
    return {};
  }
  return std::move(claimed).Value();
}

}  // namespace newskit::test
