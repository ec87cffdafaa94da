// Fuzzes the word list reader: any bytes split into items that survive a
// write and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "wordlist/text_file_writer.h"
#include "wordlist/word_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto items = kototsuna::ParseWordList(bytes);

  std::size_t held = 0;
  for (const auto& item : items) {
    FUZZ_CHECK(item.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
    held += item.size();
  }
  // Items are cut out of the bytes before the first NUL, never invented.
  FUZZ_CHECK(held <= std::min(size, bytes.find('\0')));

  // What the program writes, it reads back as the same list.
  FUZZ_CHECK(kototsuna::ParseWordList(kototsuna::JoinLinesCrLf(items)) == items);
  return 0;
}
