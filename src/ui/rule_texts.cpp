// The end rules' texts.
#include "ui/rule_texts.h"

#include <QStringList>

#include "kana/shift_jis.h"

namespace kototsuna {
namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

QString Rule(const char* name) { return QStringLiteral("ルール「%1」").arg(Text(name)); }

// A character as it can stand between 「」: a control character, which would
// show as nothing or break the line, by its code instead.
QString Character(std::string_view sjis) {
  // The cast matters where char is signed: a one-byte half-width katakana such as 0xB1 would
  // compare as negative and pass for a control character.
  if (sjis.size() == 1 && (static_cast<unsigned char>(sjis[0]) < 0x20 || sjis[0] == 0x7F)) {
    const int code = static_cast<unsigned char>(sjis[0]);
    // Only the digits are upper-cased and padded, so a tab gives "0x09" and DEL gives "0x7F".
    return QStringLiteral("0x") + QString::number(code, 16).toUpper().rightJustified(2, QChar('0'));
  }
  return QString::fromStdString(ShiftJisToUtf8(sjis));
}

// The marks that the words a long vowel rule would change end in.
QString Marks(const RuleEffects& effects) {
  // Zero is tested first, so two zero counts give 「ー」 rather than passing the equality below. With
  // 5 words affected, 0 wave dashes give 「ー」, 5 give 「～」, and 2 name both marks.
  if (effects.long_vowel_wave_dash == 0) return QStringLiteral("「ー」");
  if (effects.long_vowel_wave_dash == effects.long_vowel) return QStringLiteral("「～」");
  return QStringLiteral("「ー」か「～」");
}

QString MarkEnding(const RuleEffects& effects) { return Marks(effects) + QStringLiteral("で終わる"); }

}  // namespace

// Builds the reason from the fault first, then adds the rules that would let the word in. A word
// without a fault gives an empty string, whatever allowed_by holds.
QString RefusalText(const WordCheck& check) {
  QString text;
  switch (check.fault) {
    case WordFault::kNone:
      return {};
    case WordFault::kBadCharacter:
      text = QStringLiteral("「%1」は使えない文字です").arg(Character(check.character));
      break;
    case WordFault::kTooShort:
      text = QStringLiteral("文字数不足です（%1文字以上）").arg(kMinWordUnits);
      break;
    case WordFault::kBadFirst:
      text = QStringLiteral("「%1」で始まる語は登録できません").arg(Character(check.character));
      break;
    case WordFault::kBadLast:
      text = QStringLiteral("「%1」で終わる語は登録できません").arg(Character(check.character));
      break;
  }
  // When both rules are needed their names are joined by "と" inside one pair of brackets; with
  // neither flag set the reason stands alone.
  QStringList rules;
  if (check.allowed_by.katakana) rules << Rule(kKatakanaRuleName);
  if (check.allowed_by.long_vowel) rules << Rule(kLongVowelRuleName);
  if (!rules.isEmpty()) text += QStringLiteral("（%1で使えます）").arg(rules.join(QStringLiteral("と")));
  return text;
}

// Only the word count is unconditional; each later sentence appears when its own count is above
// zero.
QString ReadSummaryText(const WordListContents& contents, const EndRules& rules) {
  const ItemCounts& counts = contents.counts;
  QString summary = QStringLiteral("%1語を読み込みました。").arg(counts.words);
  // The total is the sum of the three counts in the brackets: 3 empty, 1 invalid and 2 duplicate
  // lines read as 6.
  if (const std::size_t not_words = counts.empty + counts.invalid + counts.duplicate; not_words > 0) {
    summary += QStringLiteral("単語でない行が%1行あります（空行%2、使えない文字%3、重複%4）。")
                   .arg(not_words)
                   .arg(counts.empty)
                   .arg(counts.invalid)
                   .arg(counts.duplicate);
  }
  if (rules.skip_n && counts.ends_in_n > 0) {
    summary +=
        QStringLiteral("「ん」で終わる%1語は検索に使いません（%2）。").arg(counts.ends_in_n).arg(Rule(kSkipNRuleName));
  }
  const RuleEffects& effects = contents.effects;
  // Each part is a phrase without its verb. They are joined by "、" and closed by a single "あります。",
  // so a new part must also end where that verb can follow.
  QStringList parts;
  if (effects.katakana > 0) {
    parts << QStringLiteral("最初か最後がカタカナの語が%1語（%2がオフ）")
                 .arg(effects.katakana)
                 .arg(Rule(kKatakanaRuleName));
  }
  if (effects.long_vowel > 0) {
    parts << QStringLiteral("%1語が%2語（%3がオフ）")
                 .arg(MarkEnding(effects))
                 .arg(effects.long_vowel)
                 .arg(Rule(kLongVowelRuleName));
  }
  if (effects.skip_n > 0) {
    parts << QStringLiteral("「ん」で終わる語が%1語（%2がオフ）").arg(effects.skip_n).arg(Rule(kSkipNRuleName));
  }
  if (!parts.isEmpty()) summary += parts.join(QStringLiteral("、")) + QStringLiteral("あります。");
  return summary + QString::fromStdString(ConversionNotice(contents.unrepresentable));
}

// Gives an empty string when no count is above zero, which the window leaves out of its status
// line. "。" goes only between parts, since the caller joins further notes behind it.
QString SearchRulesNote(const RuleEffects& effects) {
  QStringList parts;
  if (effects.katakana > 0) {
    parts << QStringLiteral("最初か最後がカタカナの%1語はカタカナをひらがなと区別して検索しました（%2がオフ）")
                 .arg(effects.katakana)
                 .arg(Rule(kKatakanaRuleName));
  }
  if (effects.long_vowel > 0) {
    // Only when no word begins with a mark is it known that nothing could
    // follow them.
    const QString what = effects.length_mark_head ? QStringLiteral("は%1を語尾として検索しました").arg(Marks(effects))
                                                  : QStringLiteral("は次の語につながりませんでした");
    // The text for %3 has had its own %1 filled already, so these arg calls find only this
    // template's markers. Four words in "ー", with a word beginning with a mark, read
    // 「ー」で終わる4語は「ー」を語尾として検索しました.
    parts << QStringLiteral("%1%2語%3（%4がオフ）")
                 .arg(MarkEnding(effects))
                 .arg(effects.long_vowel)
                 .arg(what)
                 .arg(Rule(kLongVowelRuleName));
  }
  if (effects.skip_n > 0) {
    parts << QStringLiteral("「ん」で終わる%1語も検索に含めました（%2がオフ）")
                 .arg(effects.skip_n)
                 .arg(Rule(kSkipNRuleName));
  }
  return parts.join(QStringLiteral("。"));
}

}  // namespace kototsuna
