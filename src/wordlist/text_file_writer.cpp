#include "wordlist/text_file_writer.h"

#include <QSaveFile>
#include <QString>

namespace kototsuna {

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const auto& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

bool WriteTextFile(const std::string& path, const std::vector<std::string>& lines) {
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const std::string bytes = JoinLinesCrLf(lines);
  const qint64 size = static_cast<qint64>(bytes.size());
  // Small writes stay in Qt's buffer; flushing here is what reports a full
  // disk, which commit() would let pass and replace the file with nothing.
  if (file.write(bytes.data(), size) != size || !file.flush()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace kototsuna
