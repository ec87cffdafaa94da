/*
 * Builds the title from the product name, the path's last component and a change mark; a path
 * ending in '/' leaves nothing after the hyphen.
 */
#include "wordlist/document_state.h"

namespace kototsuna {

std::string TitleFileName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string WindowTitle(std::string_view list_file_name, bool modified) {
  std::string title(kProductName);
  if (!list_file_name.empty()) {
    title += "　- ";
    title += TitleFileName(list_file_name);
  }
  if (modified) title += " *";
  return title;
}

}  // namespace kototsuna
