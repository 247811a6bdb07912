/*
 * Keeps a running total that is read from the progress store at start and written back after each
 * addition or subtraction. Both changes work from the cached total, so start() has to run before
 * them.
 */
#include "frontend/Toolkit_Score.h"

#include <algorithm>
#include <limits>

#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

Toolkit_Score* Toolkit_Score::Instance = nullptr;

namespace {

// A total that stops at the 32-bit limits instead of wrapping; below zero is allowed.
int saturated(long long v) {
  // The sum arrives as 64-bit, so a total of 2147483000 plus 1000 becomes 2147483647 rather than a
  // negative number.
  return static_cast<int>(
      std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void Toolkit_Score::awake() {
  Instance = this;
}

void Toolkit_Score::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

void Toolkit_Score::start() {
  toolKit_Total_Score = ProgressStore::current().getInt(progresskeys::kTotalScore);
}

void Toolkit_Score::Toolkit_Score_Add_Score(int Score) {
  currentScore = saturated(static_cast<long long>(toolKit_Total_Score) + Score);
  ProgressStore& store = ProgressStore::current();
  store.setInt(progresskeys::kTotalScore, currentScore);
  // Reading the value back keeps the cached total equal to what the store holds.
  toolKit_Total_Score = store.getInt(progresskeys::kTotalScore);
}

void Toolkit_Score::Toolkit_Score_Sub_Score(int Score) {
  currentScore = saturated(static_cast<long long>(toolKit_Total_Score) - Score);
  ProgressStore& store = ProgressStore::current();
  store.setInt(progresskeys::kTotalScore, currentScore);
  toolKit_Total_Score = store.getInt(progresskeys::kTotalScore);
}
