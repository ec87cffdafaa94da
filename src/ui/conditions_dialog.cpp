// The 条件… dialog on Qt's own widgets: the first and last kana, the
// conditions in force, and a button that clears them all.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs.h"

namespace kototsuna {

// Builds the dialog on the stack, with its widgets as children that go when it does, and blocks in
// exec() until the user answers. The answer is read from the fields afterwards; nothing is applied
// here, so the caller has to carry it out.
std::optional<ConditionsAnswer> QtDialogs::EditConditions(QWidget* owner, const ConditionsDialogSettings& settings) {
  // Named as the window's controls are, for tests to find.
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("ConditionsDialog"));
  dialog.setWindowTitle(QStringLiteral("条件"));
  auto* first = new QLineEdit(settings.first_kana, &dialog);
  auto* last = new QLineEdit(settings.last_kana, &dialog);
  first->setObjectName(QStringLiteral("FirstKana"));
  last->setObjectName(QStringLiteral("LastKana"));
  // The limit also cuts the text the fields were opened with, not just what is typed later.
  for (QLineEdit* edit : {first, last}) edit->setMaxLength(1);
  auto* refusal = new QLabel(&dialog);
  refusal->setObjectName(QStringLiteral("KanaRefusal"));
  auto* in_force = new QLabel(settings.conditions_text, &dialog);
  in_force->setWordWrap(true);
  in_force->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->setObjectName(QStringLiteral("ConditionsButtons"));
  QPushButton* clear_all = buttons->addButton(QStringLiteral("条件をすべて外す"), QDialogButtonBox::ResetRole);
  clear_all->setObjectName(QStringLiteral("ClearAllConditions"));

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("最初の字"), first);
  form->addRow(QStringLiteral("最後の字"), last);
  auto* column = new QVBoxLayout(&dialog);
  column->addLayout(form);
  column->addWidget(refusal);
  column->addWidget(new QLabel(QStringLiteral("いまの条件"), &dialog));
  column->addWidget(in_force);
  column->addWidget(buttons);

  // OK waits for kana the search can take, and the line says why not.
  const auto check = [&] {
    QString reason;
    for (QLineEdit* edit : {first, last}) {
      if (reason.isEmpty() && settings.kana_refusal) reason = settings.kana_refusal(edit->text());
    }
    refusal->setText(reason);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(reason.isEmpty());
  };
  QObject::connect(first, &QLineEdit::textChanged, &dialog, check);
  QObject::connect(last, &QLineEdit::textChanged, &dialog, check);
  // The opening texts were set before the connections, so no signal has checked them; this call
  // brings the line and OK into step with them.
  check();

  bool cleared = false;
  // A ResetRole button sends neither accepted nor rejected, so it closes the dialog itself. It
  // calls accept() directly and therefore works even while a refused kana has OK disabled.
  QObject::connect(clear_all, &QPushButton::clicked, &dialog, [&] {
    cleared = true;
    dialog.accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Cancel, Esc and closing the window all end here, and whatever was typed is dropped.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  ConditionsAnswer answer;
  answer.clear_all = cleared;
  // After a clear the kana stay empty in the answer, even if the fields still hold text.
  if (!cleared) {
    answer.first_kana = first->text();
    answer.last_kana = last->text();
  }
  return answer;
}

}  // namespace kototsuna
