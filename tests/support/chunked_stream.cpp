/*
 * Serves text through stdio callbacks that share one heap-allocated Source, whose `at` counts the
 * bytes already handed out.
 */
#include "support/chunked_stream.h"

#include <algorithm>
#include <cerrno>

namespace newskit::test {

std::FILE* InChunks(std::string text, std::size_t chunk, bool failAtEnd) {
  struct Source {
    std::string text;
    std::size_t chunk;
    bool failAtEnd;
    std::size_t at = 0;
  };
  cookie_io_functions_t io{};
  io.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
    auto* source = static_cast<Source*>(cookie);
    // Tested before copying, so the whole text is delivered first and the error comes on the next
    // call; without failAtEnd that call returns 0, which stdio takes as end of file.
    if (source->at == source->text.size() && source->failAtEnd) {
      errno = EIO;
      return -1;
    }
    const std::size_t n = std::min({size, source->chunk, source->text.size() - source->at});
    source->text.copy(buffer, n, source->at);
    source->at += n;
    return static_cast<ssize_t>(n);
  };
  io.close = [](void* cookie) {
    delete static_cast<Source*>(cookie);
    return 0;
  };
  return fopencookie(new Source{std::move(text), chunk, failAtEnd}, "rb", io);
}

}  // namespace newskit::test
