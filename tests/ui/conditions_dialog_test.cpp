// The real 条件… dialog, driven from inside its own event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "support/find_widget.h"
#include "ui/dialogs.h"

namespace kototsuna::testing {
namespace {

// The dialog's check: か and さ are kana, an empty field is no condition.
QString Refusal(const QString& kana) {
  // The conditional binds looser than ||, so the three tests together choose the result. An empty
  // string means the kana is accepted; "a" gives "refused a", the text the test later expects in
  // the dialog's KanaRefusal label.
  return kana.isEmpty() || kana == "か" || kana == "さ" ? QString() : QStringLiteral("refused ") + kana;
}

// One way of leaving the dialog. `answer` is compared only when `answered` is true, so the Cancel
// row leaves it empty.
struct DialogCase {
  const char* name;
  const char* first;  // typed into the fields, UTF-8
  const char* last;
  const char* button;  // "ok", "cancel" or "clear"
  bool answered;
  ConditionsAnswer answer;
};

class ConditionsDialogTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(ConditionsDialogTest, AnswersWhatTheUserDid) {
  const DialogCase& c = GetParam();
  ConditionsDialogSettings settings;
  settings.first_kana = QStringLiteral("さ");
  settings.conditions_text = QStringLiteral("最初: すずめ");
  settings.kana_refusal = Refusal;
  QString shown_list;
  QString refusal_for_bad;
  // Starts at the value the test rejects: if the posted steps never ran, the EXPECT_FALSE below
  // would fail instead of passing unnoticed.
  bool ok_enabled_for_bad = true;
  // Posted now, run by the dialog's own loop once it is up.
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    // A failed ASSERT returns from this lambda only; the test body goes on after it.
    ASSERT_NE(dialog, nullptr);
    auto* first = FindWidget<QLineEdit>(*dialog, "FirstKana");
    auto* last = FindWidget<QLineEdit>(*dialog, "LastKana");
    auto* buttons = FindWidget<QDialogButtonBox>(*dialog, "ConditionsButtons");
    EXPECT_EQ(first->text(), "さ");
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
      if (label->text() == settings.conditions_text) shown_list = label->text();
    }
    // A kana the check refuses holds OK back and says why.
    last->setText(QStringLiteral("a"));
    // Both readings are taken before the fields get the case's own text, and kept outside the
    // lambda because the checks come after the dialog has closed.
    ok_enabled_for_bad = buttons->button(QDialogButtonBox::Ok)->isEnabled();
    refusal_for_bad = FindWidget<QLabel>(*dialog, "KanaRefusal")->text();
    first->setText(QString::fromUtf8(c.first));
    last->setText(QString::fromUtf8(c.last));
    const std::string button = c.button;
    if (button == "ok") {
      EXPECT_TRUE(buttons->button(QDialogButtonBox::Ok)->isEnabled());
      QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    } else if (button == "clear") {
      QTest::mouseClick(FindWidget<QPushButton>(*dialog, "ClearAllConditions"), Qt::LeftButton);
    } else {
      QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }
  });
  QtDialogs dialogs;
  // Blocks until one of the clicks above closes the dialog, so the locals the lambda holds by
  // reference are still alive when it runs.
  const std::optional<ConditionsAnswer> answer = dialogs.EditConditions(nullptr, settings);
  EXPECT_EQ(shown_list, settings.conditions_text);
  EXPECT_FALSE(ok_enabled_for_bad);
  EXPECT_EQ(refusal_for_bad, "refused a");
  ASSERT_EQ(answer.has_value(), c.answered);
  // A cancelled dialog has no answer to compare; reading through the empty optional would be
  // undefined.
  if (!answer) return;
  EXPECT_EQ(answer->first_kana, c.answer.first_kana);
  EXPECT_EQ(answer->last_kana, c.answer.last_kana);
  EXPECT_EQ(answer->clear_all, c.answer.clear_all);
}

// ClearAll leaves the refused "a" in the last field on purpose: clearing must still answer, with
// both kana empty and clear_all true, while OK is held back.
INSTANTIATE_TEST_SUITE_P(Buttons, ConditionsDialogTest,
                         ::testing::Values(DialogCase{"Ok", "か", "", "ok", true, {"か", "", false}},
                                           DialogCase{"OkWithBoth", "さ", "か", "ok", true, {"さ", "か", false}},
                                           DialogCase{"ClearAll", "か", "a", "clear", true, {"", "", true}},
                                           DialogCase{"Cancel", "か", "", "cancel", false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna::testing
