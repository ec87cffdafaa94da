// The window's two font families by their designed names, and their stand-ins.
#pragma once

#include <QFont>

namespace kototsuna {

inline constexpr char kPGothicName[] = "ＭＳ Ｐゴシック";  // proportional
inline constexpr char kGothicName[] = "ＭＳ ゴシック";     // fixed pitch

// Maps the two designed family names onto the IPA fonts, which have the same
// metrics class and cover the same characters. Call once before any widget
// asks for one of the names.
void RegisterFontSubstitutions();

// A font of `family` whose character height is `pixels` (12 pixels is
// 9 points at 96 dots per inch).
QFont PixelFont(const char* family, int pixels, bool bold = false);

}  // namespace kototsuna
