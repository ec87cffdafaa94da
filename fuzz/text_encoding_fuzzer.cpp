// Fuzzes encoding detection and the UTF-8 reading and writing of word lists.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "kana/shift_jis.h"
#include "kana/text_encoding.h"
#include "kana/word_validation.h"
#include "wordlist/text_file_writer.h"
#include "wordlist/word_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kototsuna;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> raw = ParseWordList(input);

  const DetectedEncoding detected = DetectEncoding(input);
  FUZZ_CHECK(!detected.byte_order_mark || detected.encoding == TextEncoding::kUtf8);
  if (detected.encoding == TextEncoding::kUtf8 && !detected.byte_order_mark) {
    // Reading as UTF-8 never takes a word away from a Shift-JIS list.
    for (const std::string& line : raw) FUZZ_CHECK(!IsValidWord(line));
  }

  const WordListContents contents = DecodeWordList(input);
  FUZZ_CHECK(contents.format.encoding == detected.encoding);
  FUZZ_CHECK(contents.format.byte_order_mark == detected.byte_order_mark);
  if (detected.encoding == TextEncoding::kShiftJis) {
    // Shift-JIS lists are read exactly as they always were.
    FUZZ_CHECK(contents.items == raw);
    FUZZ_CHECK(contents.unrepresentable.empty());
    FUZZ_CHECK(contents.format.spelling.empty());
    FUZZ_CHECK(JoinLinesCrLf(LinesInFormat(contents.items, contents.format)) == JoinLinesCrLf(raw));
    return 0;
  }

  std::string_view body = input.substr(0, input.find('\0'));
  if (detected.byte_order_mark) body.remove_prefix(kUtf8ByteOrderMark.size());
  const std::vector<std::string> lines = ParseWordList(body);
  FUZZ_CHECK(contents.items.size() == lines.size());
  std::size_t next_problem = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool reported =
        next_problem < contents.unrepresentable.size() && contents.unrepresentable[next_problem].line == i + 1;
    if (reported) ++next_problem;
    // A damaged line is never a word; a clean one is written back as read
    // when nothing needed respelling.
    if (reported) FUZZ_CHECK(!IsValidWord(contents.items[i]));
    const std::string written = ShiftJisLineToUtf8(contents.items[i], contents.format.spelling);
    if (!reported && contents.format.spelling.empty()) FUZZ_CHECK(written == lines[i]);
    // Whatever was written reads back as the same item.
    FUZZ_CHECK(Utf8ToShiftJis(written) == contents.items[i]);
  }
  FUZZ_CHECK(next_problem == contents.unrepresentable.size());

  // A clean list saved as UTF-8, with the line end it was read with, reads
  // back as the same list in the same way.
  if (contents.unrepresentable.empty() && contents.format.spelling.empty() && !contents.items.empty()) {
    const WordListContents again =
        DecodeWordList(JoinLines(LinesInFormat(contents.items, contents.format), contents.format.line_end));
    FUZZ_CHECK(again.items == contents.items);
    FUZZ_CHECK(again.format == contents.format);
    FUZZ_CHECK(again.counts == contents.counts);
  }
  return 0;
}
