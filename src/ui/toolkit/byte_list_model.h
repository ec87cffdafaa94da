// A list model over Shift-JIS byte strings that decodes them only to show them.
#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

namespace kototsuna {

// Holds the items as their bytes; the display role is their decoding, made
// when a row is drawn. kBytesRole gives the bytes themselves as a
// QByteArray. Nothing shown is ever written back.
class ByteListModel : public QAbstractListModel {
 public:
  static constexpr int kBytesRole = Qt::UserRole + 1;

  explicit ByteListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const std::vector<std::string>& Items() const { return items_; }
  const std::string& Item(int row) const { return items_[static_cast<std::size_t>(row)]; }
  void Append(std::string item);
  void Remove(int row);
  void Replace(std::vector<std::string> items);

 private:
  std::vector<std::string> items_;
};

}  // namespace kototsuna
