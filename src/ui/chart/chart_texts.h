// Every text of the chart's window: its title, the charts' titles, the
// axes and the series as the legend names them.
#pragma once

namespace kototsuna {

inline constexpr char kChartWindowTitle[] = "連鎖数のグラフ";
// The menu item of 検索結果 that opens the window.
inline constexpr char kChartActionCaption[] = "連鎖数のグラフ(&G)";

// Before any search.
inline constexpr char kNoRunChartTitle[] = "検索すると、長さごとのしりとりの数がここに表示されます";

// The exhaustive search (検索実行).
inline constexpr char kChainsChartTitle[] = "長さごとのしりとりの数";
inline constexpr char kLengthAxisTitle[] = "語数";
inline constexpr char kChainsAxisTitle[] = "通り数（対数目盛）";
inline constexpr char kForecastRangeName[] = "予測の幅";
inline constexpr char kForecastName[] = "予測";
inline constexpr char kCountedName[] = "数えた通り数";
// %1: the length of the longest chains.
inline constexpr char kLongestFoundName[] = "最長%1語";
inline constexpr char kLongestForecastName[] = "最長%1語（予測）";

// The unbounded search (F6).
inline constexpr char kUnboundedChartTitle[] = "最長しりとり（上限なし）の経過";
inline constexpr char kSecondsAxisTitle[] = "経過秒数";
inline constexpr char kWordsAxisTitle[] = "語数";
inline constexpr char kBestLengthName[] = "見つかった最長";
inline constexpr char kProvenBoundName[] = "証明された上限";

}  // namespace kototsuna
