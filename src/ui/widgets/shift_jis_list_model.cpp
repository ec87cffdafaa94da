// Showing Shift-JIS items in list views.
#include "ui/widgets/shift_jis_list_model.h"

#include <QByteArray>
#include <string_view>

#include "kana/shift_jis.h"
#include "ui/condition_texts.h"

namespace kototsuna {
namespace {

// Bytes of an item that the list shows; the rest is held, not drawn.
constexpr std::size_t kShownBytes = 1024;

}  // namespace

QVariant ShiftJisItemData(const std::string& item, int role) {
  switch (role) {
    case Qt::DisplayRole:
      // A line of megabytes (a file that is no word list) would take the
      // list seconds to lay out at every paint; its start is all that fits.
      if (item.size() > kShownBytes) {
        return QString::fromStdString(ShiftJisToUtf8(std::string_view(item).substr(0, kShownBytes))) + QChar(0x2026);
      }
      return QString::fromStdString(ShiftJisToUtf8(item));
    case ShiftJisListModel::kBytesRole:
      return QByteArray(item.data(), static_cast<qsizetype>(item.size()));
    default:
      return {};
  }
}

int ShiftJisListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant ShiftJisListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  return ShiftJisItemData(lines_[static_cast<std::size_t>(index.row())], role);
}

void ShiftJisListModel::setLines(std::vector<std::string> lines) {
  beginResetModel();
  lines_ = std::move(lines);
  endResetModel();
}

WordListModel::WordListModel(WordListDocument& document, QObject* parent)
    : QAbstractListModel(parent), document_(document) {
  document_.SetObserver(this);
}

WordListModel::~WordListModel() { document_.SetObserver(nullptr); }

int WordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(document_.size());
}

QVariant WordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto row = static_cast<std::size_t>(index.row());
  QVariant data = ShiftJisItemData(document_.item(row), role);
  // The marks are shown, never held: the item and its file stay the word.
  if (role == Qt::DisplayRole) return MarkedWordText(data.toString(), document_.MarksOf(row));
  return data;
}

void WordListModel::MarksChanged() {
  if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::DisplayRole});
}

void WordListModel::AboutToInsert(std::size_t row) {
  beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
}

void WordListModel::AboutToRemove(std::size_t row) {
  beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
}

}  // namespace kototsuna
