// Any bytes as a find buffer, of any length (a buffer cut short reads as zeros past its end): the
// name is the name field up to its NUL, cut or padded with blanks to 12 characters; the date and
// the time are 10 characters, spelled from the packed fields as printf spells them; the
// attributes are the attribute byte, and their letters show exactly its bits; the size is the
// four little-endian bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dos/biosutil.h"
#include "dos/dir_listing.h"

#include "oracle.h"

using namespace newskit::dos;
using newskit::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view buffer(reinterpret_cast<const char*>(data), size);
  const auto byte = [&](std::size_t at) -> unsigned { return at < size ? data[at] : 0u; };
  const DirEntry entry = DecodeDirEntry(buffer);

  std::string name;
  for (std::size_t at = kFindNameAt; at < kFindBufferSize && at < size && data[at] != 0; ++at) {
    name += static_cast<char>(data[at]);
  }
  name = (name + std::string(12, ' ')).substr(0, 12);
  Require(entry.name == name);

  const unsigned time = byte(kFindTimeAt) + 256 * byte(kFindTimeAt + 1);
  const unsigned hours = time / 2048;  // 0 to 31: a damaged entry may hold more than 23
  // On the 12-hour clock: 0 and 12 (and 24) are 12; from 13 on, 12 less (a damaged 25 is 13).
  const unsigned clockHours = hours % 12 == 0 ? 12 : hours < 12 ? hours : hours - 12;
  char expected[32];
  std::snprintf(expected, sizeof expected, "%2u:%02u:%02u%s", clockHours, time / 32 % 64,
                time % 32 * 2, hours < 12 ? "am" : "pm");
  Require(entry.time.size() == 10 && entry.time == expected);

  const unsigned date = byte(kFindDateAt) + 256 * byte(kFindDateAt + 1);
  std::snprintf(expected, sizeof expected, "%2u-%02u-%u", date / 32 % 16, date % 32,
                1980 + date / 512);
  Require(entry.date.size() == 10 && entry.date == expected);

  Require(entry.attributes == static_cast<int>(byte(kFindAttributeAt)));
  const std::string letters = AttributeLetters(entry.attributes);
  Require(letters.size() == 6);
  for (std::size_t i = 0; i < letters.size(); ++i) {  // the bits from 01h up to 20h
    Require(letters[i] == ((entry.attributes >> i & 1) != 0 ? "RHSVDA"[i] : '_'));
  }
  std::uint32_t size32 = 0;
  for (std::size_t i = 4; i-- > 0;) size32 = size32 * 256 + byte(kFindSizeAt + i);
  Require(static_cast<std::uint32_t>(entry.size) == size32);
  return 0;
}
