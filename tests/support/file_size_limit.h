#pragma once
// Running a piece of a test under a file-size limit, as `ulimit -f` sets one.

#include <sys/resource.h>

#include <functional>

#include "base/result.h"

namespace newskit::test {

// Runs `write` with the file size limited to `limit` bytes and SIGXFSZ ignored, so that a write
// past it fails with EFBIG; both are restored after.
Result<> UnderFileSizeLimit(rlim_t limit, const std::function<Result<>()>& write);

}  // namespace newskit::test
