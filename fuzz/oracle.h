#pragma once
// What the fuzz targets share in checking: a property that fails aborts, which libFuzzer reports
// as a crash with the input; and a mark for the code that states the rules again.

#include <cstdlib>

// The rules the targets check against are no code under test: the fuzzer gains nothing from their
// branches, and tracing their comparisons byte by byte would take most of its time.
#define NEWSKIT_FUZZ_ORACLE __attribute__((no_sanitize("coverage")))

namespace newskit::fuzz {

inline void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace newskit::fuzz
