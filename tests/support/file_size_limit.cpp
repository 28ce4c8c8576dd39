/*
 * Brackets a callback between lowering and restoring two process-wide settings.
 */
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <csignal>

namespace newskit::test {

Result<> UnderFileSizeLimit(rlim_t limit, const std::function<Result<>()>& write) {
  rlimit saved{};
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  // Comes before the limit drops, because the default action of SIGXFSZ ends the process.
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit tight = saved;
  // Only the soft limit moves, so raising it again needs no privilege.
  tight.rlim_cur = limit;
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  Result<> outcome = write();
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  return outcome;
}

}  // namespace newskit::test
