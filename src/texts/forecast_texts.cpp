// Counts, sizes and spans in words, and the forecast's lines made of them.
#include "texts/forecast_texts.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "texts/search_texts.h"

namespace kototsuna {
namespace {

// Turns a forecast's raw doubles into short rounded wording without keeping any state. The
// formatters for counts, bytes and spans pick a unit by size, and the sentence builders further
// down join their results with fixed text. Units change where rounding would otherwise print a
// full next unit, so a cut-off sits half a printed step below the round number.
std::string Printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// `value` with two significant digits ("1.2", "23", "230", "9900"), or
// nothing when it rounds to 10000 or more and belongs to the next unit.
std::optional<std::string> TwoDigits(double value) {
  // From 9.95 on, one decimal could print "10.0", three digits, so such values take the rounding
  // below.
  if (value < 9.95) {
    std::string text = Printed("%.1f", value);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
    return text;
  }
  // The place of the second digit: 234 has log10 2.37, so the step is 10 and the result 230.
  const double step = std::pow(10.0, std::floor(std::log10(value)) - 1);
  const double rounded = std::round(value / step) * step;
  if (rounded >= 9999.5) return std::nullopt;
  return Printed("%.0f", rounded);
}

// "3.1×10^21" for a value of 10 or more.
std::string PowerOfTen(double value) {
  int exponent = static_cast<int>(std::floor(std::log10(value)));
  double mantissa = std::round(value / std::pow(10.0, exponent) * 10) / 10;
  // Rounding can lift the mantissa to 10: 9.96e19 gives 10.0 at exponent 19, which becomes
  // 1.0×10^20.
  if (mantissa >= 10) {
    mantissa /= 10;
    ++exponent;
  }
  return Printed("%.1f", mantissa) + "×10^" + std::to_string(exponent);
}

}  // namespace

std::string CountText(double count) {
  // Written as a negation so that NaN reads "0" as well as zero and negative counts.
  if (!(count > 0)) return "0";
  if (count < 9999.5) return Printed("%.0f", count);
  static constexpr struct {
    double size;
    const char* name;
  } kUnits[] = {{1e4, "万"}, {1e8, "億"}, {1e12, "兆"}, {1e16, "京"}};
  // The first unit that keeps the number below 10000 wins: 1.5e9 is 150000万, which is refused,
  // then 15億. Counts too large even for 京 fall through to a power of ten.
  for (const auto& unit : kUnits) {
    if (const std::optional<std::string> text = TwoDigits(count / unit.size)) return *text + unit.name;
  }
  return PowerOfTen(count);
}

std::string BytesText(double bytes) {
  if (!(bytes > 0)) return "0 B";
  if (bytes < 1023.5) return Printed("%.0f", bytes) + " B";
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = bytes;
  for (const char* unit : kUnits) {
    value /= 1024;
    // The test is on the unrounded value: 1048200 bytes are 1023.6 KB, which would print as 1024,
    // so they go on to read "1.0 MB".
    if (value < 1023.5) return Printed(value < 9.95 ? "%.1f" : "%.0f", value) + " " + unit;
  }
  return PowerOfTen(bytes) + " B";
}

std::string BudgetText(std::size_t bytes) {
  static constexpr std::pair<std::size_t, const char*> kUnits[] = {
      {std::size_t{1} << 30, " GB"}, {std::size_t{1} << 20, " MB"}, {std::size_t{1} << 10, " KB"}};
  for (const auto& [unit, name] : kUnits) {
    // Only an exact multiple takes a unit, so no digits are lost: 1.5 GB reads "1536 MB". The size
    // test keeps 0 from reading "0 GB".
    if (bytes >= unit && bytes % unit == 0) return std::to_string(bytes / unit) + name;
  }
  return BytesText(static_cast<double>(bytes));
}

std::string DurationText(double seconds) {
  if (!(seconds >= 1)) return "1秒未満";
  if (seconds < 59.5) return Printed("%.0f", seconds) + "秒";
  // 3570 is 59.5 minutes and, below, 84600 is 23.5 hours, so neither "60分" nor "24時間" is printed.
  if (seconds < 3570) return Printed("%.0f", seconds / 60) + "分";
  if (seconds < 84600) return Printed("%.0f", seconds / 3600) + "時間";
  const double days = seconds / 86400;
  if (days < 364.5) return Printed("%.0f", days) + "日";
  return CountText(days / 365.25) + "年";
}

namespace {

// "約40秒", or "1秒未満" without 約.
std::string AboutDuration(double seconds) { return (seconds >= 1 ? "約" : "") + DurationText(seconds); }

// "1通り" counted, "約15億～40億通り" estimated with a range, "約15億" when
// the range's ends read alike or it has none.
std::string LongestCount(const SearchForecast& forecast) {
  // `reach` indexes the chain counts and both range ends, so all three need an entry there unless
  // the forecast is exact.
  const std::size_t reach = static_cast<std::size_t>(forecast.reach);
  const std::string central = CountText(forecast.word_chains[reach]);
  if (forecast.exact) return central;
  const std::string low = CountText(forecast.word_chains_low[reach]);
  const std::string high = CountText(forecast.word_chains_high[reach]);
  if (!(forecast.word_chains_low[reach] > 0) || low == high) return "約" + central;
  return "約" + low + "～" + high;
}

}  // namespace

// A reach of 0 returns before any chain count is read.
std::string ForecastText(const SearchForecast& forecast) {
  const std::string label = forecast.without_beginning ? "予測（最初の語の条件を外した場合）: " : "予測: ";
  if (forecast.reach == 0) return label + "しりとりになる組み合わせはありません";
  return label + "最長" + std::to_string(forecast.reach) + "連続、" + LongestCount(forecast) + "通り、メモリ約" +
         BytesText(forecast.memory_bytes) + "、" + AboutDuration(forecast.seconds);
}

// Unlike ForecastText, this has no wording for a reach of 0. A budget of 0 gives a ratio of 0
// instead of a division by zero; 6 GB against 2 GB reads "3倍".
std::string ForecastQuestionText(const SearchForecast& forecast) {
  const double budget = static_cast<double>(forecast.budget_bytes);
  std::string text = "この検索は、予測では最長" + std::to_string(forecast.reach) + "連続の組合せが" +
                     LongestCount(forecast) + "通りになり、メモリ約" + BytesText(forecast.memory_bytes) + "（上限" +
                     BytesText(budget) + "の約" + CountText(budget > 0 ? forecast.memory_bytes / budget : 0) +
                     "倍）が必要で、時間は" + AboutDuration(forecast.seconds) + "かかります。\n";
  text += "メモリが上限に達すると、検索はその時点で中断されます。\n\n";
  text +=
      "最長のしりとりを調べるだけなら、検索結果メニューの「最長しりとり（上限なし）」（F6）が、"
      "長さの上限なしですぐに見つけます。\n\n";
  text += "それでも検索を実行しますか？";
  return text;
}

// Both sizes go through BytesText, so use and limit are rounded alike.
std::string GrowthProgressText(std::chrono::nanoseconds elapsed, std::size_t bytes_in_use, std::size_t budget) {
  return "経過 " + FormatElapsed(elapsed) + "　メモリ " + BytesText(static_cast<double>(bytes_in_use)) + "／上限 " +
         BytesText(static_cast<double>(budget));
}

// The factor is printed without decimals, so the sentence is exact only while it is a whole
// number.
std::string ForecastRefusalText(const SearchForecast& forecast) {
  return "the forecast needs about " + BytesText(forecast.memory_bytes) + ", more than " +
         Printed("%.0f", kForecastConsentFactor) + " times the memory budget of " +
         BytesText(static_cast<double>(forecast.budget_bytes)) +
         "; the search was not started (--force starts it anyway, --unbounded finds a longest chain of any "
         "length)";
}

}  // namespace kototsuna
