#include "ui/toolkit/byte_list_model.h"

#include <QByteArray>
#include <string_view>

#include "kana/shift_jis.h"

namespace kototsuna {
namespace {

// Bytes of an item that the list shows; the rest is held, not drawn.
constexpr std::size_t kShownBytes = 1024;

}  // namespace

ByteListModel::ByteListModel(QObject* parent) : QAbstractListModel(parent) {}

int ByteListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ByteListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::string& item = Item(index.row());
  switch (role) {
    case Qt::DisplayRole:
      // A line of megabytes (a file that is no word list) would take the
      // list seconds to lay out at every paint; its start is all that fits.
      if (item.size() > kShownBytes) {
        return QString::fromStdString(ShiftJisToUtf8(std::string_view(item).substr(0, kShownBytes))) +
               QChar(0x2026);
      }
      return QString::fromStdString(ShiftJisToUtf8(item));
    case kBytesRole:
      return QByteArray(item.data(), static_cast<qsizetype>(item.size()));
    default:
      return {};
  }
}

void ByteListModel::Append(std::string item) {
  // Room first: running out of memory here leaves the model as it was,
  // whereas once the views are told of the new row it must come.
  if (items_.size() == items_.capacity()) items_.reserve(items_.size() * 2 + 1);
  const int row = rowCount();
  beginInsertRows({}, row, row);
  items_.push_back(std::move(item));
  endInsertRows();
}

void ByteListModel::Remove(int row) {
  beginRemoveRows({}, row, row);
  items_.erase(items_.begin() + row);
  endRemoveRows();
}

void ByteListModel::Replace(std::vector<std::string> items) {
  beginResetModel();
  items_ = std::move(items);
  endResetModel();
}

}  // namespace kototsuna
