// The engine itself and its frame loop; objects, lifecycle, the scheduler and scenes each have
// a file of their own beside this one.
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}  // namespace

Engine::Engine() : input_(std::make_unique<Input>()) {
  assert(!g_current && "one engine at a time");
  g_current = this;
  // A level keeps some three thousand objects, a few hundred at the root; a pool that makes one
  // more copy in a long fight should not move the lot.
  objects_.reserve(8192);
  roots_.reserve(1024);
  // Room for a busy frame's worth (a building coming down, a wave of effects ending), so a fight
  // that outdoes its last busiest frame does not go to the heap for it.
  destroyQueue_.reserve(256);
  componentDestroyQueue_.reserve(256);
  flushObjects_.reserve(256);
  timedDestroys_.reserve(256);
  routineStorage_.reserve(64);
  routines_.reserve(64);
  freeRoutines_.reserve(64);
  spareNames_.reserve(kSpareNames);
  for (auto& list : lists_) list.reserve(2048);
  startQueue_.reserve(256);
  walk_.reserve(1024);
}

Engine::~Engine() {
  while (!roots_.empty()) destroyNow(roots_.back()->gameObject());
  for (size_t i = 0; i < routines_.size(); ++i) freeRoutine(routines_[i]);
  routines_.clear();
  systems_.clear();
  while (!services_.empty()) {
    servicesStamp_ = nextServicesStamp();  // a dying service may look up the others
    services_.pop_back();
  }
  g_current = nullptr;
}

std::uint64_t Engine::nextServicesStamp() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

Engine& Engine::current() {
  assert(g_current && "no engine");
  return *g_current;
}
bool Engine::hasCurrent() { return g_current != nullptr; }

// ---------------------------------------------------------------- the loop

void Engine::addSystem(EngineSystem* s) { systems_.push_back(s); }
void Engine::removeSystem(EngineSystem* s) {
  std::erase(systems_, s);
  removeFrameSteps(*s);
}

void Engine::addFrameStep(FramePhase phase, int order, EngineSystem& system, FrameStepFn fn) {
  const FrameStep step{order, stepSeq_++, &system, fn};
  if (runningPhase_ >= 0) {
    pendingSteps_.emplace_back(phase, step);
    return;
  }
  auto& list = steps_[static_cast<int>(phase)];
  auto at = std::upper_bound(list.begin(), list.end(), step, [](const FrameStep& a, const FrameStep& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  list.insert(at, step);
}

void Engine::removeFrameSteps(const EngineSystem& system) {
  // Cleared rather than erased: a phase that is running keeps its indices.
  for (auto& list : steps_)
    for (FrameStep& s : list)
      if (s.system == &system) s.system = nullptr;
  std::erase_if(pendingSteps_, [&](const auto& p) { return p.second.system == &system; });
}

void Engine::runPhase(FramePhase phase, float dt) {
  auto& list = steps_[static_cast<int>(phase)];
  runningPhase_ = static_cast<int>(phase);
  for (size_t i = 0; i < list.size(); ++i)
    if (EngineSystem* s = list[i].system) list[i].fn(*s, dt);
  runningPhase_ = -1;
  std::erase_if(list, [](const FrameStep& s) { return s.system == nullptr; });
  if (!pendingSteps_.empty()) {
    auto pending = std::move(pendingSteps_);
    pendingSteps_.clear();
    for (auto& [p, step] : pending) addFrameStep(p, step.order, *step.system, step.fn);
  }
}

void Engine::frame(float dt) {
  ++time_.frameCount;
  time_.unscaledDeltaTime = dt;
  time_.unscaledTime += dt;
  // Past the step bound the game clock advances only as far as the steps reach, so that game
  // time and physics time never drift apart.
  constexpr double kStep = Time::kFixedDeltaTime;
  float scaled = dt * time_.timeScale;
  double advance = scaled;
  bool capped = false;
  if (maxFixedStepsPerFrame > 0 &&
      fixedAccumulator_ + advance + 1e-7 >= (maxFixedStepsPerFrame + 1) * kStep) {
    capped = true;
    advance = maxFixedStepsPerFrame * kStep - fixedAccumulator_;
    scaled = static_cast<float>(advance);
  }
  time_.deltaTime = scaled;
  time_.time += advance;

  // 1. scene switch
  if (pending_.index >= 0) {
    bool go = true;
    if (pending_.framesLeft > 0) {
      --pending_.framesLeft;
      if (pending_.op)
        pending_.op->progress = 1.f - static_cast<float>(pending_.framesLeft) /
                                          static_cast<float>(std::max(1, pending_.frames));
      go = pending_.framesLeft <= 0;
    }
    if (go) {
      PendingLoad p = pending_;
      pending_ = PendingLoad{};
      switchScene(p.index);
      if (p.op) {
        p.op->progress = 1;
        p.op->isDone = true;
      }
    }
  }
  for (auto& td : timedDestroys_) {
    if (GameObject* g = td.target.get(); g && time_.time + 1e-9 >= td.due) {
      destroy(*g);
      td.target.reset();
    }
  }
  std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return !t.target; });

  // 2. start
  runStarts();

  // 3. fixed steps, every one owed
  if (capped)
    fixedAccumulator_ = maxFixedStepsPerFrame * kStep;  // exactly the bound, no rounding left
  else
    fixedAccumulator_ += scaled;
  while (fixedAccumulator_ + 1e-7 >= Time::kFixedDeltaTime) {
    fixedAccumulator_ -= Time::kFixedDeltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = Time::kFixedDeltaTime;
    time_.fixedTime += Time::kFixedDeltaTime;
    ++time_.fixedStepCount;
    runHook(kFixedList, &Behaviour::fixedUpdate);
    runPhase(FramePhase::FixedStep, Time::kFixedDeltaTime);
    time_.inFixedStep = false;
    time_.deltaTime = scaled;
  }

  // 4. input
  input_->beginFrame();

  // 5. update
  runHook(kUpdateList, &Behaviour::update);
  runRoutines(WaitKind::Seconds);
  runInvokes();
  runPhase(FramePhase::Update, scaled);
  runPhase(FramePhase::Tweens, scaled);
  runHook(kLateList, &Behaviour::lateUpdate);
  runPhase(FramePhase::LateUpdate, scaled);
  runPhase(FramePhase::Audio, dt);

  // 6. render, end of frame
  runPhase(FramePhase::Render, dt);
  runRoutines(WaitKind::EndOfFrame);
  flushDestroys();
  compactLists();
}

}  // namespace engine
