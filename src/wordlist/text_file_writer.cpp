// Writing text files whole or not at all, in blocks.
#include "wordlist/text_file_writer.h"

#include <QSaveFile>
#include <QString>

namespace kototsuna {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

bool WriteAll(QSaveFile& file, const std::string& bytes) {
  const qint64 size = static_cast<qint64>(bytes.size());
  return file.write(bytes.data(), size) == size;
}

}  // namespace

std::string_view LineEndBytes(LineEnd line_end) {
  switch (line_end) {
    case LineEnd::kCrLf:
      break;
    case LineEnd::kLf:
      return "\n";
    case LineEnd::kCr:
      return "\r";
  }
  return "\r\n";
}

std::string JoinLines(const std::vector<std::string>& lines, LineEnd line_end) {
  const std::string_view end = LineEndBytes(line_end);
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + end.size();
  std::string bytes;
  bytes.reserve(size);
  for (const auto& line : lines) {
    bytes += line;
    bytes += end;
  }
  return bytes;
}

WriteFailure WriteTextFile(const std::string& path, const LineProducer& produce, LineEnd line_end) {
  const std::string_view end = LineEndBytes(line_end);
  QSaveFile file(QString::fromStdString(path));
  // A folder the user may not write in holds no temporary file, yet the file
  // itself may be writable: Qt then writes it in place (only on EACCES; a
  // full disk still fails before the old file is touched).
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) return WriteFailure::kCannotCreate;
  std::string block;
  block.reserve(kBlockBytes + 4096);
  bool write_failed = false;
  const bool produced = produce([&](std::string_view line) {
    block += line;
    block += end;
    if (block.size() < kBlockBytes) return true;
    write_failed = !WriteAll(file, block);
    block.clear();
    return !write_failed;
  });
  // Small writes stay in Qt's buffer; flushing here is what reports a full
  // disk, which commit() would let pass and replace the file with nothing.
  if (!write_failed && produced) write_failed = !WriteAll(file, block) || !file.flush();
  if (write_failed || !produced) {
    file.cancelWriting();
    return write_failed ? WriteFailure::kWriteFailed : WriteFailure::kCancelled;
  }
  return file.commit() ? WriteFailure::kNone : WriteFailure::kWriteFailed;
}

WriteFailure WriteTextFile(const std::string& path, const std::vector<std::string>& lines, LineEnd line_end) {
  return WriteTextFile(
      path,
      [&lines](const LineSink& put) {
        for (const std::string& line : lines) {
          if (!put(line)) return false;
        }
        return true;
      },
      line_end);
}

}  // namespace kototsuna
