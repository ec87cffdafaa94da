// The core's texts and file names, UTF-8 in std::string, as Qt strings.
#pragma once

#include <QString>
#include <string_view>

namespace kototsuna {

inline QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace kototsuna
