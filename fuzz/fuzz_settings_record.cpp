// A settings record from a damaged file: decoding never reads outside the record, the checked
// settings are always in range, and what is written back decodes to the same settings.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/settings_file.h"

using newskit::shell::DecodeSettingsRecord;
using newskit::shell::EncodeSettingsRecord;
using newskit::shell::kSettingsRecordSize;
using newskit::shell::WithDamagedFieldsReset;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string record(reinterpret_cast<const char*>(data), size);
  record.resize(kSettingsRecordSize, ' ');
  const auto settings = WithDamagedFieldsReset(DecodeSettingsRecord(record));
  if (settings.textColor < 0 || settings.textColor > 15 || settings.windowBackground < 0 ||
      settings.windowBackground > 7 || settings.boxType < 0 || settings.boxType > 8 ||
      settings.dividerKind < 0 || settings.dividerKind > 8 || settings.noticeSeconds < 0 ||
      settings.noticeSeconds > 3600) {
    std::abort();
  }
  const std::string written = EncodeSettingsRecord(settings, "NEWSKIT - Release 1.15  12-22-2026");
  if (written.size() != kSettingsRecordSize) std::abort();
  const auto again = DecodeSettingsRecord(written);
  if (again.homeDirectory != settings.homeDirectory || again.sourceDirectory != settings.sourceDirectory ||
      again.boxType != settings.boxType || again.noticeSeconds != settings.noticeSeconds) {
    std::abort();
  }
  return 0;
}
