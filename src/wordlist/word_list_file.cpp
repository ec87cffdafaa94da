// Reading word list files and writing their lines back in the file's own encoding.
#include "wordlist/word_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

#include "kana/word_validation.h"
#include "wordlist/text_file_writer.h"

namespace kototsuna {
namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Closes the descriptor on every way out of the read.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// How far past the first NUL a read looks, to tell what it left unread.
constexpr std::size_t kLookPastNul = std::size_t{1} << 16;

struct BytesUpToNul {
  std::string text;                      // before the first NUL
  std::optional<std::string> after_nul;  // up to kLookPastNul bytes after it
  bool more_after = false;               // the file goes on beyond those
};

// ::read, again after a signal; -1 on an error.
ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Reads the file's bytes up to its first NUL, which ends a word list, and a
// bounded look past it, so a huge or sparse file full of zero bytes costs no
// memory. Returns nothing when a read fails.
std::optional<BytesUpToNul> ReadUpToNul(int fd) {
  BytesUpToNul read;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ReadSome(fd, buffer, sizeof buffer);
    if (got == 0) return read;
    if (got < 0) return std::nullopt;
    const auto size = static_cast<std::size_t>(got);
    const void* nul = std::memchr(buffer, '\0', size);
    if (nul == nullptr) {
      read.text.append(buffer, size);
      continue;
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(nul) - buffer);
    read.text.append(buffer, at);
    std::string after(buffer + at + 1, size - at - 1);
    while (after.size() < kLookPastNul) {
      const ssize_t more = ReadSome(fd, buffer, std::min(sizeof buffer, kLookPastNul - after.size()));
      if (more < 0) return std::nullopt;
      if (more == 0) break;
      after.append(buffer, static_cast<std::size_t>(more));
    }
    if (after.size() >= kLookPastNul) {
      const ssize_t more = ReadSome(fd, buffer, 1);
      if (more < 0) return std::nullopt;
      read.more_after = more > 0;
    }
    read.after_nul = std::move(after);
    return read;
  }
}

bool IsStrayControl(unsigned char c) {
  return (c < 0x20 && c != '\0' && c != '\t' && c != '\n' && c != '\r') || c == 0x7F;
}

bool StartsWithUtf16Mark(std::string_view bytes) {
  return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

}  // namespace

std::size_t CountWordListLines(std::string_view bytes) {
  const std::size_t end = std::min(bytes.find('\0'), bytes.size());
  const char* const data = bytes.data();
  std::size_t line_count = 0;
  for (std::size_t pos = 0; pos < end;) {
    while (pos < end && !IsLineEnd(data[pos])) ++pos;
    ++line_count;
    if (pos < end && data[pos] == '\r') ++pos;
    if (pos < end && data[pos] == '\n') ++pos;
  }
  return line_count;
}

std::vector<std::string> ParseWordList(std::string_view bytes) {
  const std::size_t end = std::min(bytes.find('\0'), bytes.size());
  const char* const data = bytes.data();

  // The lines counted first, so the items are allocated once: a list of
  // millions of short lines would otherwise spend its time reallocating.
  std::vector<std::string> items;
  items.reserve(CountWordListLines(bytes));
  for (std::size_t pos = 0; pos < end;) {
    const std::size_t start = pos;
    while (pos < end && !IsLineEnd(data[pos])) ++pos;
    items.emplace_back(data + start, pos - start);
    if (pos < end && data[pos] == '\r') ++pos;
    if (pos < end && data[pos] == '\n') ++pos;
  }
  return items;
}

namespace {

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// `bytes` end before the first NUL.
WordListContents Decode(std::string_view bytes, bool count, const EndRules& rules, ReadNotes notes) {
  WordListContents contents;
  contents.notes = notes;
  const DetectedEncoding detected = DetectEncoding(bytes);
  contents.format.encoding = detected.encoding;
  contents.format.byte_order_mark = detected.byte_order_mark;
  if (detected.byte_order_mark) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  contents.format.line_end = FirstLineEnd(bytes);
  contents.items = ParseWordList(bytes);
  if (detected.encoding == TextEncoding::kUtf8) {
    for (std::size_t i = 0; i < contents.items.size(); ++i) {
      std::string& item = contents.items[i];
      if (IsAscii(item)) continue;
      Utf8LineConversion converted = Utf8LineToShiftJis(item, contents.format.spelling);
      item = std::move(converted.bytes);
      if (converted.problem != Utf8LineProblem::kNone) contents.unrepresentable.push_back({i + 1, converted.problem});
    }
  }
  if (count) {
    contents.counts = CountItems(contents.items, rules);
    contents.effects = CountRuleEffects(contents.items, rules);
  }
  return contents;
}

WordListRead Read(const std::string& path, bool count, const EndRules& rules, std::size_t most_items) {
  WordListRead read;
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) {
    read.failure = ReadFailure::kCannotOpen;
    return read;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    read.failure = ReadFailure::kReadError;
    return read;
  }
  if (S_ISDIR(info.st_mode)) {
    read.failure = ReadFailure::kIsFolder;
    return read;
  }
  if (!S_ISREG(info.st_mode)) {
    read.failure = ReadFailure::kNotRegularFile;
    return read;
  }
  try {
    const std::optional<BytesUpToNul> bytes = ReadUpToNul(fd.get());
    if (!bytes) {
      read.failure = ReadFailure::kReadError;
      return read;
    }
    if (StartsWithUtf16Mark(bytes->text)) {
      read.failure = ReadFailure::kUtf16;
      return read;
    }
    // Each item costs several times its bytes once split and converted; a
    // list that will be refused anyway is refused while only its bytes are
    // held.
    if (most_items != kAnyNumberOfItems && CountWordListLines(bytes->text) > most_items) {
      read.failure = ReadFailure::kTooManyItems;
      return read;
    }
    const ReadNotes notes = NotesOn(bytes->text, bytes->after_nul, bytes->more_after);
    read.contents = Decode(bytes->text, count, rules, notes);
  } catch (const std::bad_alloc&) {
    // A file too large for this machine's memory cannot be opened; the
    // caller keeps its list, as for any other unreadable file.
    read = WordListRead{ReadFailure::kTooLarge, {}};
  } catch (const std::length_error&) {
    read = WordListRead{ReadFailure::kTooLarge, {}};
  }
  return read;
}

}  // namespace

ItemCounts CountItems(const std::vector<std::string>& items, const EndRules& rules) {
  ItemCounts counts;
  // Hashes sorted rather than a set of strings: a list of millions of words
  // would need several times its own size for a set's nodes.
  std::vector<std::pair<std::size_t, std::size_t>> valid;  // hash, index
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].empty()) {
      ++counts.empty;
    } else if (!IsKanaText(items[i])) {
      ++counts.invalid;
    } else {
      valid.emplace_back(std::hash<std::string>{}(items[i]), i);
    }
  }
  std::sort(valid.begin(), valid.end());
  std::vector<std::string_view> same_hash;
  std::size_t distinct = 0;
  for (std::size_t start = 0; start < valid.size();) {
    std::size_t end = start + 1;
    while (end < valid.size() && valid[end].first == valid[start].first) ++end;
    same_hash.clear();
    for (std::size_t k = start; k < end; ++k) same_hash.emplace_back(items[valid[k].second]);
    if (same_hash.size() > 1) {
      std::sort(same_hash.begin(), same_hash.end());
      same_hash.erase(std::unique(same_hash.begin(), same_hash.end()), same_hash.end());
    }
    distinct += same_hash.size();
    for (const std::string_view word : same_hash) {
      switch (EndsOf(word, rules).use) {
        case EndUse::kLinks:
          ++counts.words;
          break;
        case EndUse::kEndsInN:
          ++counts.ends_in_n;
          break;
        case EndUse::kTooShort:
        case EndUse::kNoTail:
          ++counts.invalid;
          break;
      }
    }
    start = end;
  }
  counts.duplicate = valid.size() - distinct;
  return counts;
}

LineEnd FirstLineEnd(std::string_view bytes) {
  const std::size_t end = std::min(bytes.find('\0'), bytes.size());
  const std::size_t pos = bytes.substr(0, end).find_first_of("\r\n");
  if (pos == std::string_view::npos) return LineEnd::kCrLf;
  if (bytes[pos] == '\n') return LineEnd::kLf;
  return pos + 1 < end && bytes[pos + 1] == '\n' ? LineEnd::kCrLf : LineEnd::kCr;
}

ReadNotes NotesOn(std::string_view text, std::optional<std::string_view> after_nul, bool more_after) {
  ReadNotes notes;
  // NULs at the very end are padding: they hold nothing, and say nothing
  // about what the file is.
  std::string_view after;
  if (after_nul) {
    after = *after_nul;
    const std::size_t last = after.find_last_not_of('\0');
    after = after.substr(0, last == std::string_view::npos ? 0 : last + 1);
    if (!after.empty() || more_after) notes.stopped_at_nul = text.size();
  }
  if (StartsWithUtf16Mark(text)) {
    notes.not_text = NotText::kUtf16;
    return notes;
  }
  // Every NUL is at or after the first one, at text.size(). The padding
  // counts here: UTF-16 text ends in a NUL, and padding of two NULs or more
  // has NULs on both sides of the pair.
  const std::string_view whole_after = after_nul.value_or(std::string_view());
  std::size_t sides[2] = {0, 0};  // NULs at even and odd offsets
  if (after_nul) ++sides[text.size() % 2];
  for (std::size_t i = 0; i < whole_after.size(); ++i) {
    if (whole_after[i] == '\0') ++sides[(text.size() + 1 + i) % 2];
  }
  const std::size_t all_nuls = sides[0] + sides[1];
  const std::size_t judged = text.size() + (after_nul ? 1 + whole_after.size() : 0);
  // Beyond the padding, a NUL besides the first is no text.
  const bool more_nuls = after.find('\0') != std::string_view::npos;
  // Text in UTF-16 has a NUL in every character of ASCII (line ends at the
  // least), always at the same side of the pair.
  if (all_nuls >= 2 && (sides[0] == 0 || sides[1] == 0) && all_nuls * 32 >= judged) {
    notes.not_text = NotText::kUtf16;
  } else if (more_nuls) {
    notes.not_text = NotText::kNulBytes;
  } else if (std::any_of(text.begin(), text.end(),
                         [](char c) { return IsStrayControl(static_cast<unsigned char>(c)); }) ||
             std::any_of(after.begin(), after.end(),
                         [](char c) { return IsStrayControl(static_cast<unsigned char>(c)); })) {
    notes.not_text = NotText::kControlCharacters;
  }
  return notes;
}

WordListContents DecodeWordList(std::string_view bytes, const EndRules& rules) {
  const std::size_t nul = bytes.find('\0');
  const std::string_view text = bytes.substr(0, nul);
  std::optional<std::string_view> after_nul;
  if (nul != std::string_view::npos) after_nul = bytes.substr(nul + 1);
  return Decode(text, true, rules, NotesOn(text, after_nul, false));
}

std::string_view ReadFailureMessage(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::kNone:
      return {};
    case ReadFailure::kCannotOpen:
      return "ファイルが見つからないか、読む権限がありません。";
    case ReadFailure::kIsFolder:
      return "フォルダーは単語リストとして開けません。";
    case ReadFailure::kNotRegularFile:
      return "通常のファイルではないため単語リストとして開けません。";
    case ReadFailure::kTooLarge:
      return "ファイルが大きすぎてメモリーに読み込めません。";
    case ReadFailure::kReadError:
      return "ファイルの読み込み中にエラーが起きました。";
    case ReadFailure::kUtf16:
      return "UTF-16のファイルは読み込めません。UTF-8かShift-JISで保存し直してください。";
    case ReadFailure::kTooManyItems:
      return "単語が多すぎるため読み込みませんでした。";
  }
  return {};
}

WordListRead ReadWordList(const std::string& path, const EndRules& rules, std::size_t most_items) {
  return Read(path, true, rules, most_items);
}

std::optional<std::vector<std::string>> ReadWordListFile(const std::string& path) {
  WordListRead read = Read(path, false, EndRules{}, kAnyNumberOfItems);
  if (!read.ok()) return std::nullopt;
  return std::move(read.contents.items);
}

std::vector<std::string> LinesInFormat(const std::vector<std::string>& items, const WordListFormat& format) {
  if (format.encoding == TextEncoding::kShiftJis) return items;
  std::vector<std::string> lines;
  lines.reserve(items.size());
  for (const std::string& item : items) lines.push_back(ShiftJisLineToUtf8(item, format.spelling));
  if (format.byte_order_mark && !lines.empty()) lines.front().insert(0, kUtf8ByteOrderMark);
  return lines;
}

bool WriteWordListFile(const std::string& path, const std::vector<std::string>& items, const WordListFormat& format) {
  if (format.encoding == TextEncoding::kShiftJis)
    return WriteTextFile(path, items, format.line_end) == WriteFailure::kNone;
  return WriteTextFile(path, LinesInFormat(items, format), format.line_end) == WriteFailure::kNone;
}

std::string ConversionNotice(const std::vector<UnrepresentableLine>& unrepresentable) {
  if (unrepresentable.empty()) return {};
  const bool malformed = std::any_of(unrepresentable.begin(), unrepresentable.end(),
                                     [](const auto& u) { return u.problem == Utf8LineProblem::kMalformed; });
  const bool unmappable = std::any_of(unrepresentable.begin(), unrepresentable.end(),
                                      [](const auto& u) { return u.problem == Utf8LineProblem::kNotInShiftJis; });
  std::string what = malformed && unmappable ? "Shift-JISにない文字かUTF-8として読めないバイト"
                     : malformed             ? "UTF-8として読めないバイト"
                                             : "Shift-JISにない文字";
  constexpr std::size_t kNamed = 5;
  std::string lines;
  for (std::size_t i = 0; i < unrepresentable.size() && i < kNamed; ++i) {
    if (i > 0) lines += ", ";
    lines += std::to_string(unrepresentable[i].line);
  }
  if (unrepresentable.size() > kNamed) lines += ", …";
  return std::to_string(unrepresentable.size()) + "行に" + what + "があり、「?」として読み込みました（" + lines +
         "行目）。";
}

std::string ReadNotice(const ReadNotes& notes) {
  std::string notice;
  switch (notes.not_text) {
    case NotText::kNo:
      break;
    case NotText::kNulBytes:
      notice = "テキストファイルではないようです（NULバイトがあります）。";
      break;
    case NotText::kUtf16:
      notice = "テキストファイルではないようです（UTF-16で書かれているようです）。";
      break;
    case NotText::kControlCharacters:
      notice = "テキストファイルではないようです（制御文字があります）。";
      break;
  }
  if (notes.stopped_at_nul) {
    notice += std::to_string(*notes.stopped_at_nul + 1) +
              "バイト目のNULバイトで読み込みを止めました。それより後ろは読み込んでいません。";
  }
  return notice;
}

}  // namespace kototsuna
