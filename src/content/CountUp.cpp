/*
 * Counts a shown text up to the number in a source text; the source is read again each frame, so a
 * target that changes midway is followed.
 */
#include "content/CountUp.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Engine.h"

namespace content {

namespace {

// The whole text must be a number: "250" gives 250, while "250 pts" and "-5" give 0.
long long parsed(const std::string& s) {
  long long v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc{} && p == s.data() + s.size() ? std::max(v, 0LL) : 0;
}

}  // namespace

long long CountUp::valueAt(long long target, float elapsed, float seconds) {
  if (!(seconds > 0) || elapsed >= seconds) return target;
  const double t = std::clamp(static_cast<double>(elapsed) / seconds, 0.0, 1.0);
  // Fast first, then slowing: halfway to 100, t is 0.5 and the result is 75.
  const double eased = 1 - (1 - t) * (1 - t);
  return std::min(target, static_cast<long long>(std::floor(static_cast<double>(target) * eased)));
}

void CountUp::onEnable() {
  elapsed_ = 0;
  if (engine::Text* t = shown.get()) t->text = prefix + "0";
}

void CountUp::update() {
  engine::Text* t = shown.get();
  const engine::Text* s = source.get();
  if (!t || !s) return;
  elapsed_ += engine().time().unscaledDeltaTime;
  t->text = prefix + std::to_string(valueAt(parsed(s->text), elapsed_, seconds));
}

}  // namespace content
