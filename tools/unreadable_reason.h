// Why a word list file could not be read, for both modes of the tool.
#pragma once

#include <string>

#include "wordlist/word_list_file.h"

namespace kototsuna {

// One line after "kototsuna-search: ": the file and the cause in a few
// words ("no such file", "it is a folder", a permission error, "not enough
// memory to hold it", "a read error", UTF-16). The file system is asked again for
// the details that `failure` does not carry (which permission, …).
std::string UnreadableReason(const std::string& path, ReadFailure failure);

// One line after "kototsuna-search: " on a file that was read but not all
// of it, or that does not look like text; empty when `notes` say nothing.
// The search goes on with what was read: the user may have meant it.
std::string ReadWarning(const std::string& path, const ReadNotes& notes);

}  // namespace kototsuna
