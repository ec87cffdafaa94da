// Wording of a run's failures.
#include "texts/failure_texts.h"

#include <new>

#include "engine/memory_budget.h"
#include "texts/forecast_texts.h"
#include "texts/solver_texts.h"

namespace kototsuna {

// Rethrows a stored exception and lets the handler that catches it pick the Japanese sentence,
// with the kind of search deciding how an exceeded budget is worded.
std::string BudgetExceededText(std::size_t budget) {
  return "検索に必要なメモリが上限の" + BudgetText(budget) + "を超えたため、検索を続けられませんでした";
}

std::string FailureText(const std::exception_ptr& failure, FailedSearch search) {
  try {
    // `failure` must hold an exception, since rethrowing a null pointer is undefined.
    std::rethrow_exception(failure);
  } catch (const MemoryBudgetExceeded& error) {
    if (search == FailedSearch::kUnbounded) return SolverBudgetTooSmallText(error.budget_bytes()) + "。";
    return "組み合わせが多すぎて検索に使えるメモリの上限を超えたため、検索を中断しました。";
  } catch (const std::bad_alloc&) {
    return "メモリが足りなくなったため、検索を中断しました。";
  } catch (...) {
    return "検索中に思いがけないエラーが起きたため、検索を中断しました。";
  }
}

}  // namespace kototsuna
