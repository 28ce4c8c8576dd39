#include "support/zip_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>

namespace newskit::test {

void WriteZip(const std::filesystem::path& path, const std::vector<ZipMember>& members) {
  archive* zip = archive_write_new();
  archive_write_set_format_zip(zip);
  if (archive_write_open_filename(zip, path.c_str()) != ARCHIVE_OK) {
    archive_write_free(zip);
    throw std::runtime_error("cannot write " + path.string());
  }
  for (const ZipMember& member : members) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, member.name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(member.contents.size()));
    archive_entry_set_mtime(entry, 1766400000, 0);
    archive_write_header(zip, entry);
    archive_write_data(zip, member.contents.data(), member.contents.size());
    archive_entry_free(entry);
  }
  archive_write_close(zip);
  archive_write_free(zip);
}

}  // namespace newskit::test
