#pragma once
// A stdio stream over a text held in memory, for tests of the text reader.

#include <cstdio>
#include <string>

namespace newskit::test {

// Hands out the text `chunk` bytes per read, so that a reader's buffer ends where the test wants
// it to; at the end of the text it reports the end of the file, or fails with EIO as a disk would.
// Closing the stream frees it.
std::FILE* InChunks(std::string text, std::size_t chunk, bool failAtEnd = false);

}  // namespace newskit::test
