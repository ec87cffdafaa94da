// The window title for each document state.
#include <gtest/gtest.h>

#include "wordlist/document_state.h"

namespace kototsuna {
namespace {

// Checks the title built from a list's file name and its changed flag, one table row per state.
// Each row carries both inputs and the exact title expected, and the test body only compares them,
// so a new state needs just a new row.
struct TitleCase {
  const char* name;
  // An empty string stands for a list without a file. From a path, only the part after the last
  // slash reaches the title: "/home/user/words.txt" gives "words.txt".
  const char* list_file_name;
  bool modified;
  const char* title;
};

class WindowTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(WindowTitleTest, ShowsNameAndMark) {
  EXPECT_EQ(WindowTitle(GetParam().list_file_name, GetParam().modified), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    States, WindowTitleTest,
    ::testing::Values(TitleCase{"NoFileClean", "", false, "コトツナ"},
                      TitleCase{"NoFileMarked", "", true, "コトツナ *"},
                      TitleCase{"FileClean", "/home/user/words.txt", false, "コトツナ　- words.txt"},
                      TitleCase{"FileMarked", "/home/user/words.txt", true, "コトツナ　- words.txt *"},
                      TitleCase{"RelativeName", "words.txt", false, "コトツナ　- words.txt"},
                      TitleCase{"JapaneseFolderAndName", "/tmp/単語/しりとり.txt", true, "コトツナ　- しりとり.txt *"},
                      // A backslash is an ordinary character in a name here.
                      TitleCase{"BackslashIsNotASeparator", "/tmp/a\\b.txt", false, "コトツナ　- a\\b.txt"},
                      TitleCase{"NoExtension", "/tmp/list", false, "コトツナ　- list"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kototsuna
