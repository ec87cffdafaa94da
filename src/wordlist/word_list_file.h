// Reading word list files: Shift-JIS or UTF-8 text, one word per line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kana/rule_effects.h"
#include "kana/text_encoding.h"
#include "kana/word_ends.h"
#include "wordlist/text_file_writer.h"

namespace kototsuna {

// Splits file bytes into list items. A line ends at CR, LF or CR LF; a last
// line without a line end is still an item, and the line end after the last
// line adds nothing; every empty line is an empty item (so LF then CR yields
// an empty item between them). Reading stops at the first NUL byte. Nothing
// is trimmed, validated or converted.
//
//   "りす\r\nすずめ"  -> {"りす", "すずめ"}
//   "a\n\rb"          -> {"a", "", "b"}
//   "ab\0cd"          -> {"ab"}
std::vector<std::string> ParseWordList(std::string_view bytes);

// The number of items ParseWordList makes of `bytes`, without making them.
std::size_t CountWordListLines(std::string_view bytes);

// How a list file was written, kept with the list so that saving writes it
// back the same way.
struct WordListFormat {
  TextEncoding encoding = TextEncoding::kShiftJis;
  bool byte_order_mark = false;  // only ever with kUtf8
  Utf8Spelling spelling;         // only ever filled with kUtf8
  // The file's first line end; CR LF for a new list or a file without one.
  LineEnd line_end = LineEnd::kCrLf;

  bool operator==(const WordListFormat&) const = default;
};

// A line of a UTF-8 file that did not convert cleanly. Its item is still in
// the list, in the form the conversion describes ("?" for what it could not
// take), so the list keeps one item per line of the file and the line can be
// found and fixed; it is never a valid word.
struct UnrepresentableLine {
  std::size_t line = 0;  // 1 for the file's first line
  Utf8LineProblem problem = Utf8LineProblem::kNone;

  bool operator==(const UnrepresentableLine&) const = default;
};

// What a list holds, counted as the search will use it under `rules`. Each
// item counts once: an empty item is empty; a non-empty item that is no kana
// text (IsKanaText: hiragana, katakana, ー and ～ alone, katakana whichever
// rules are on, since the search chains them as their own kana) is invalid;
// kana text with the same bytes as earlier kana text is a duplicate. Of the
// distinct kana texts, those that skip_n leaves out are `ends_in_n`, those
// that link to nothing otherwise (marks alone under long_vowel) are invalid,
// and `words` counts the rest: the words the search links.
struct ItemCounts {
  std::size_t words = 0;
  std::size_t empty = 0;
  std::size_t invalid = 0;
  std::size_t duplicate = 0;
  std::size_t ends_in_n = 0;

  bool operator==(const ItemCounts&) const = default;
};

ItemCounts CountItems(const std::vector<std::string>& items, const EndRules& rules);

// The line end a file's bytes start with: the first CR, LF or CR LF. CR LF
// when there is none, as for a new list.
LineEnd FirstLineEnd(std::string_view bytes);

// Why a file that was read does not look like a word list. Reading goes on
// regardless (the user may have meant it), but saving over such a file
// would replace whatever it held with a few garbage lines.
enum class NotText {
  kNo,
  kNulBytes,           // NUL bytes beyond the one that ended the read
  kUtf16,              // NUL bytes every other byte: UTF-16 without a byte-order mark
  kControlCharacters,  // control characters other than CR, LF and TAB
};

// What a read saw besides the lines it kept. A list is saved over its file
// without a question only when this says nothing.
struct ReadNotes {
  // The offset of the first NUL byte when bytes other than NUL follow it
  // (or the file goes on beyond what was looked at): those were not read.
  // A NUL with nothing or only NULs behind it loses nothing.
  std::optional<std::uint64_t> stopped_at_nul;
  NotText not_text = NotText::kNo;

  bool any() const { return stopped_at_nul.has_value() || not_text != NotText::kNo; }
  bool operator==(const ReadNotes&) const = default;
};

// Judges a file from the bytes before its first NUL (`text`, all of them
// or a long enough start) and, when there was a NUL, the bytes after it up
// to some limit (`after_nul`, the NUL itself not included); `more_after`
// says the file goes on beyond those.
ReadNotes NotesOn(std::string_view text, std::optional<std::string_view> after_nul, bool more_after);

struct WordListContents {
  std::vector<std::string> items;  // Shift-JIS, one per line of the file
  WordListFormat format;
  std::vector<UnrepresentableLine> unrepresentable;  // in line order
  ItemCounts counts;
  // What the rules that were off when it was read would change about it.
  RuleEffects effects;
  ReadNotes notes;
};

// Reads file bytes as DetectEncoding decides. Shift-JIS bytes are split by
// ParseWordList and nothing else, exactly as before UTF-8 was read. UTF-8
// bytes lose their byte-order mark, are split the same way, and each line is
// converted; a line that cannot be held exactly is listed in
// `unrepresentable`. The line end is the first one. The counts are made
// under `rules`; the notes judge all of `bytes`, NULs included.
WordListContents DecodeWordList(std::string_view bytes, const EndRules& rules = {});

enum class ReadFailure {
  kNone,
  kCannotOpen,  // missing, no permission, …
  kIsFolder,
  kNotRegularFile,  // a device, a pipe, a socket
  kTooLarge,        // more than this machine's memory holds
  kReadError,       // the read itself failed (an I/O error)
  kUtf16,           // starts with a UTF-16 byte-order mark (FF FE or FE FF)
  kTooManyItems,    // more lines than the reader's caller takes
};

// One Japanese sentence that says why a file could not be read (UTF-8);
// empty for kNone.
std::string_view ReadFailureMessage(ReadFailure failure);

struct WordListRead {
  ReadFailure failure = ReadFailure::kNone;
  WordListContents contents;  // empty unless ok()

  bool ok() const { return failure == ReadFailure::kNone; }
};

// Reads the regular file at `path` (a UTF-8 path) up to its first NUL and
// decodes it with DecodeWordList, counting under `rules`. A UTF-16 file with
// a byte-order mark is refused (kUtf16): read as Shift-JIS it would be
// garbage, and a save could not write it back as it was.
//
// The notes look at up to 64 KiB past the NUL, so that a huge file of
// zeros costs no more than a short one.
//
// A file of more than `most_items` lines is refused (kTooManyItems) before
// its lines are split, holding no more than its bytes.
inline constexpr std::size_t kAnyNumberOfItems = ~std::size_t{0};
WordListRead ReadWordList(const std::string& path, const EndRules& rules = {},
                          std::size_t most_items = kAnyNumberOfItems);

// ReadWordList's items alone (without the counts), or nothing when the file
// cannot be read, so that the caller can leave its list untouched.
std::optional<std::vector<std::string>> ReadWordListFile(const std::string& path);

// The lines to write for `items` so that the file is in `format`: the items
// themselves for Shift-JIS; for UTF-8 each item in the list's spelling, with
// the byte-order mark before the first line if the file had one (an empty
// list is an empty file, which reads back as the same empty list).
//
// Written with the format's line end after every line (WriteTextFile), a
// UTF-8 file that was read without a problem line and had that line end after
// every line comes back byte for byte, unless it spelled one Shift-JIS character two ways (both "〜" and
// "～", or "¥" and "\"): then every one is written the first alternate way it
// used, and the items themselves are the same either way.
std::vector<std::string> LinesInFormat(const std::vector<std::string>& items, const WordListFormat& format);

// Saves `items` at `path` in `format`, its line end included, through WriteTextFile (the old file
// stays whole if the write fails). Returns false when it could not be written.
bool WriteWordListFile(const std::string& path, const std::vector<std::string>& items, const WordListFormat& format);

// A one-line Japanese notice about the lines that did not convert, naming
// the first few line numbers (UTF-8); empty when every line converted.
std::string ConversionNotice(const std::vector<UnrepresentableLine>& unrepresentable);

// One or two Japanese sentences on what `notes` say (UTF-8): where the read
// stopped, why the file does not look like text. Empty when they say nothing.
std::string ReadNotice(const ReadNotes& notes);

}  // namespace kototsuna
