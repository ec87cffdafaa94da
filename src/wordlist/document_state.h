// The word list's document state as the window title shows it.
#pragma once

#include <string>
#include <string_view>

namespace kototsuna {

// The product name: the application title and the bare window title.
inline constexpr std::string_view kProductName = "コトツナ";

// The last component of a path by this platform's separator ('/'), the
// extension included: "/home/a/words.txt" gives "words.txt".
std::string TitleFileName(std::string_view path);

// The window title for a list file (a UTF-8 path, empty when the list has
// none) and the unsaved-changes flag:
//
//   ""                   clean  "コトツナ"
//   ""                   marked "コトツナ *"
//   "/home/a/words.txt"  clean  "コトツナ　- words.txt"
//   "/home/a/words.txt"  marked "コトツナ　- words.txt *"
//
// A full-width space, a hyphen and a space stand before the file name; the
// mark is a space and an asterisk.
std::string WindowTitle(std::string_view list_file_name, bool modified);

}  // namespace kototsuna
