// Fuzzes word validation, under the end rules too, and sound folding on
// arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "kana/shift_jis.h"
#include "kana/sound_folding.h"
#include "kana/word_validation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view word(reinterpret_cast<const char*>(data), size);

  const std::string folded = kototsuna::FoldKana(word);
  FUZZ_CHECK(folded.size() == word.size());
  FUZZ_CHECK(kototsuna::FoldKana(folded) == folded);

  if (kototsuna::IsValidWord(word)) {
    FUZZ_CHECK(word.size() >= 4 && word.size() % 2 == 0);
    // Folding a valid word never leaves the alphabet's rules behind: the
    // folded form is a valid word too.
    FUZZ_CHECK(kototsuna::IsValidWord(folded));
    // A valid word is plain hiragana: it shows without replacement
    // characters and comes back from its display as the same bytes.
    const std::string shown = kototsuna::ShiftJisToUtf8(word);
    FUZZ_CHECK(shown.find("\xEF\xBF\xBD") == std::string::npos);
    FUZZ_CHECK(kototsuna::Utf8ToShiftJis(shown) == word);
  }

  // Under the end rules: with none a word passes exactly as before; a rule
  // only ever lets more words in; the rules a refusal names do let it in;
  // and whatever passes is kana text.
  FUZZ_CHECK(kototsuna::CheckWord(word, {}).ok() == kototsuna::IsValidWord(word));
  for (const bool katakana : {false, true}) {
    for (const bool long_vowel : {false, true}) {
      const kototsuna::EndRules rules{.katakana = katakana, .long_vowel = long_vowel};
      const kototsuna::WordCheck check = kototsuna::CheckWord(word, rules);
      if (check.ok()) {
        FUZZ_CHECK(kototsuna::IsKanaText(word));
        FUZZ_CHECK(kototsuna::CheckWord(word, {.katakana = true, .long_vowel = true}).ok());
      } else if (check.allowed_by.any()) {
        const kototsuna::EndRules more{.katakana = katakana || check.allowed_by.katakana,
                                       .long_vowel = long_vowel || check.allowed_by.long_vowel};
        FUZZ_CHECK(kototsuna::CheckWord(word, more).ok());
      }
    }
  }
  return 0;
}
