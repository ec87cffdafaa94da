// Texts of the conditions on the chain.
#include "ui/condition_texts.h"

#include <QStringList>
#include <vector>

#include "conditions/chain_conditions.h"
#include "kana/shift_jis.h"
#include "ui/utf8.h"

namespace kototsuna {
namespace {

struct MarkName {
  WordMark mark;
  const char* name;
};

// MarkedWordText and ConditionsListText name the marks in this table's order, whatever order they
// were set in. ConditionsLine spells its own labels, so a change of wording or order here has to
// be repeated there.
constexpr MarkName kMarkNames[] = {
    {WordMark::kFirst, "最初"},
    {WordMark::kLast, "最後"},
    {WordMark::kExcluded, "使わない"},
    {WordMark::kRequired, "必ず使う"},
};

// Words a line of the dialog names before it counts the rest.
constexpr std::size_t kNamedWords = 10;

QString Word(const WordListDocument& document, std::size_t row) { return Utf8(ShiftJisToUtf8(document.item(row))); }

QString Kana(const std::string& kana) { return Utf8(ShiftJisToUtf8(kana)); }

}  // namespace

QString MarkedWordText(const QString& word, MarkSet marks) {
  if (marks.empty()) return word;
  QStringList names;
  // Walking the table rather than the set keeps the order fixed: a word marked required and then
  // first still reads 最初・必ず使う.
  for (const MarkName& entry : kMarkNames) {
    if (marks.has(entry.mark)) names << QString::fromUtf8(entry.name);
  }
  return word + QStringLiteral("　［") + names.join(QChar(0x30FB)) + QStringLiteral("］");
}

QString ConditionsLine(const WordListDocument& document) {
  const ChainConditions conditions = document.Conditions();
  if (conditions.empty()) return {};
  QStringList parts;
  // The single words and kana are named, while excluded and required words are only counted, which
  // keeps the line short however many are marked.
  if (conditions.first_item) parts << QStringLiteral("最初 ") + Word(document, *conditions.first_item);
  if (conditions.first_kana) parts << QStringLiteral("最初の字 ") + Kana(*conditions.first_kana);
  if (conditions.last_item) parts << QStringLiteral("最後 ") + Word(document, *conditions.last_item);
  if (conditions.last_kana) parts << QStringLiteral("最後の字 ") + Kana(*conditions.last_kana);
  if (!conditions.excluded.empty()) parts << QStringLiteral("使わない %1語").arg(conditions.excluded.size());
  if (!conditions.required.empty()) parts << QStringLiteral("必ず使う %1語").arg(conditions.required.size());
  return QStringLiteral("条件: ") + parts.join(QStringLiteral("、"));
}

QString ConditionsListText(const WordListDocument& document) {
  QStringList lines;
  for (const MarkName& entry : kMarkNames) {
    const std::vector<std::size_t> rows = document.RowsMarked(entry.mark);
    if (rows.empty()) continue;
    QStringList words;
    // Stops at the end of the rows or after kNamedWords, whichever comes first; the rest is only
    // counted below.
    for (std::size_t i = 0; i < rows.size() && i < kNamedWords; ++i) words << Word(document, rows[i]);
    QString line = QString::fromUtf8(entry.name) + QStringLiteral(": ") + words.join(QStringLiteral("、"));
    // 13 marked rows give ten names and " ほか3語"; exactly ten give no tail. The number is filled
    // into the tail before it is appended, so a "%1" inside a word stays untouched.
    if (rows.size() > kNamedWords) line += QStringLiteral(" ほか%1語").arg(rows.size() - kNamedWords);
    lines << line;
  }
  if (document.first_kana()) lines << QStringLiteral("最初の字: ") + Kana(*document.first_kana());
  if (document.last_kana()) lines << QStringLiteral("最後の字: ") + Kana(*document.last_kana());
  return lines.isEmpty() ? QStringLiteral("条件はありません") : lines.join(QChar('\n'));
}

QString KanaConditionRefusal(const QString& kana, const EndRules& rules) {
  const std::optional<std::string> unit = KanaCondition(kana);
  // An empty field yields no unit and so no refusal; testing that first also keeps *unit from
  // being read when there is none. Otherwise `rules` decide through ConditionUnit, so the same
  // kana may pass under one set of rules and not another.
  if (!unit || ConditionUnit(*unit, rules)) return {};
  return QStringLiteral("「%1」は一字のかなではありません").arg(kana);
}

std::optional<std::string> KanaCondition(const QString& kana) {
  if (kana.isEmpty()) return std::nullopt;
  return Utf8ToShiftJis(kana.toStdString());
}

}  // namespace kototsuna
