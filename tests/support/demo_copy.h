#pragma once
// A run's directory made from the demo: its operator documents and its packet, nothing a former
// run may have left there (a settings or a save file).

#include <filesystem>

namespace newskit::test {

// Copies the *.DOC and *.ZIP files of `demo` into `directory`.
void CopyDemoDocumentsAndPackets(const std::filesystem::path& demo,
                                 const std::filesystem::path& directory);

}  // namespace newskit::test
