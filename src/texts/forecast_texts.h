// The texts a search's forecast is shown in (UTF-8): the status bar's line,
// the window's question, the memory figures while growth works.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "engine/search_forecast.h"

namespace kototsuna {

// A count the way a Japanese reader takes it in at a glance: "9999",
// "1.2万", "230億", "5兆", and beyond 京 as a power of ten, "3.1×10^21".
// Two significant digits at most from 万 on; rounded, never negative.
std::string CountText(double count);

// Bytes in units of 1024: "512 B", "1.2 KB", "340 MB", "2.0 GB", up to EB,
// then as a power of ten of bytes ("1.2×10^22 B").
std::string BytesText(double bytes);

// A memory budget: a whole number of the largest unit that divides it
// ("1 KB", "64 MB", "2 GB"), as it was most likely given; else BytesText.
std::string BudgetText(std::size_t bytes);

// A span in the largest unit it fills: "1秒未満", "40秒", "3分", "2時間",
// "5日", "3年", "1.2億年".
std::string DurationText(double seconds);

// The status bar's one line, "予測: 最長24連続、約7800万～12億通り、メモリ約1.2 GB、約40秒",
// the count as the range it is put in when estimated; "予測: 最長4連続、1通り、…"
// without 約 when it was counted exactly, and
// "予測: しりとりになる組み合わせはありません" when no word can follow another.
// A forecast made without the conditions a chain's beginning decides
// (SearchForecast::without_beginning) says so: "予測（最初の語の条件を外した場合）: …".
std::string ForecastText(const SearchForecast& forecast);

// The window's Yes/No question before a run whose forecast is far beyond
// its budget: the forecast in plain words, what happens at the budget, the
// unbounded search as the way to the longest chain, and whether to start.
// Lines are separated by LF.
std::string ForecastQuestionText(const SearchForecast& forecast);

// The status bar while growth works: "経過 0:00:05　メモリ 123 MB／上限 2.0 GB".
std::string GrowthProgressText(std::chrono::nanoseconds elapsed, std::size_t bytes_in_use, std::size_t budget);

// The command-line tool's refusal, in the language of its failures: "the
// forecast needs about 1.2 TB, more than 100 times the memory budget of
// 2.0 GB; …".
std::string ForecastRefusalText(const SearchForecast& forecast);

}  // namespace kototsuna
