// List models over Shift-JIS byte strings that decode them only to show them.
#pragma once

#include <QAbstractListModel>
#include <string>
#include <vector>

#include "wordlist/word_list_document.h"

namespace kototsuna {

// What a list row shows of an item held as Shift-JIS bytes: its decoding,
// made when the row is drawn (ShiftJisListModel::kBytesRole gives the bytes
// themselves). Nothing shown is ever written back.
QVariant ShiftJisItemData(const std::string& item, int role);

// Lines held by the model itself (the debug panel's word table).
class ShiftJisListModel : public QAbstractListModel {
 public:
  static constexpr int kBytesRole = Qt::UserRole + 1;

  explicit ShiftJisListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  const std::vector<std::string>& lines() const { return lines_; }
  void setLines(std::vector<std::string> lines);

 private:
  std::vector<std::string> lines_;
};

// The word list document's items, kept in step with the document through
// its observer.
class WordListModel : public QAbstractListModel, private WordListDocument::Observer {
 public:
  WordListModel(WordListDocument& document, QObject* parent);
  ~WordListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  void AboutToInsert(std::size_t row) override;
  void Inserted() override { endInsertRows(); }
  void AboutToRemove(std::size_t row) override;
  void Removed() override { endRemoveRows(); }
  void AboutToReplace() override { beginResetModel(); }
  void Replaced() override { endResetModel(); }
  void MarksChanged() override;

  WordListDocument& document_;
};

}  // namespace kototsuna
