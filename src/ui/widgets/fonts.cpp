/*
 * Makes fonts sized in pixels from a UTF-8 family name, and names the substitutes Qt takes when a
 * designed family is not installed.
 */
#include "ui/widgets/fonts.h"

#include <QString>

namespace kototsuna {

void RegisterFontSubstitutions() {
  QFont::insertSubstitution(QString::fromUtf8(kPGothicName), QStringLiteral("IPAPGothic"));
  QFont::insertSubstitution(QString::fromUtf8(kGothicName), QStringLiteral("IPAGothic"));
}

QFont PixelFont(const char* family, int pixels, bool bold) {
  QFont font(QString::fromUtf8(family));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace kototsuna
