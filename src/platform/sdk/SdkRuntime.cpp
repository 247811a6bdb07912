#include "platform/sdk/SdkRuntime.h"

#include <algorithm>

#include "platform/sdk/AdNetworkSdk.h"
#include "platform/sdk/AnalyticsSdk.h"
#include "platform/sdk/MediationSdk.h"

namespace engine {

namespace {
// After the game's own Update systems, so that a completion sees this frame's state.
constexpr int kSdkStepOrder = 50;
}  // namespace

std::optional<AdsBehaviour> parseAdsBehaviour(std::string_view text) {
  if (text == "fill") return AdsBehaviour::Fill;
  if (text == "nofill") return AdsBehaviour::NoFill;
  if (text == "offline") return AdsBehaviour::Offline;
  if (text == "slow") return AdsBehaviour::Slow;
  return std::nullopt;
}

const char* adsBehaviourName(AdsBehaviour b) {
  switch (b) {
    case AdsBehaviour::Fill:
      return "fill";
    case AdsBehaviour::NoFill:
      return "nofill";
    case AdsBehaviour::Offline:
      return "offline";
    case AdsBehaviour::Slow:
      return "slow";
  }
  return "fill";
}

std::string maskIdentifier(std::string_view id) {
  constexpr size_t kShown = 4;
  if (id.size() <= kShown * 2) return std::string(id.empty() ? 0 : 4, '*');
  return "****" + std::string(id.substr(id.size() - kShown));
}

SdkRuntime::SdkRuntime(Engine& e)
    : engine_(e),
      mediation_(std::make_unique<MediationSdk>(*this)),
      adNetwork_(std::make_unique<AdNetworkSdk>(*this)),
      consent_(std::make_unique<ConsentService>(*this)),
      analytics_(std::make_unique<AnalyticsSdk>(*this)),
      push_(std::make_unique<PushMessaging>(*this)) {
  e.addFrameStep(FramePhase::Update, kSdkStepOrder, *this, [](EngineSystem& s, float) {
    auto& rt = static_cast<SdkRuntime&>(s);
    rt.step(rt.engine_.time().unscaledDeltaTime);
  });
}

SdkRuntime::~SdkRuntime() = default;

void SdkRuntime::configure(AdsBehaviour behaviour, uint64_t seed) {
  behaviour_ = behaviour;
  // Apart from the game's own stream, so adverts never shift what the game draws.
  random_.setSeed(seed ^ 0xad5ad5ad5ad5ad5ull);
}

void SdkRuntime::post(float delay, std::function<void()> fn) {
  pending_.push_back({clock_ + std::max(0.f, delay), nextOrder_++, std::move(fn)});
}

void SdkRuntime::step(float unscaledDt) {
  clock_ += std::max(0.f, unscaledDt);
  mediation_->step(unscaledDt);
  // Take what is due out first: a completion may post more, which waits for a later frame.
  // No allocation on a frame with nothing due.
  if (pending_.empty()) return;
  size_t kept = 0;
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (pending_[i].due > clock_) {
      if (kept != i) pending_[kept] = std::move(pending_[i]);
      ++kept;
    } else {
      due_.push_back(std::move(pending_[i]));
    }
  }
  pending_.resize(kept);
  if (due_.empty()) return;
  std::sort(due_.begin(), due_.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  std::vector<Pending> run;
  run.swap(due_);
  for (Pending& p : run) p.fn();
}

}  // namespace engine
