#pragma once
// The runtime: owns the scene objects, runs the frame loop and the clocks, loads scenes.
//
// One frame:
//  1. a pending scene load switches scenes;
//  2. start for behaviours that have not started;
//  3. fixed steps of 0.02 s from scaled time: fixedUpdate hooks, then the FixedStep phase
//     (physics and trigger events);
//  4. input for this frame;
//  5. update, due timed sequences, delayed calls, the Update phase; the Tweens phase
//     (animators, tweens); lateUpdate, the LateUpdate phase; the Audio phase (the mix);
//  6. the Render phase, end-of-frame waits, deferred destroys.
// Engine systems run in those phases through the frame pipeline: each registers its steps with
// a phase and an order, so a frame runs them the same way whatever order they were made in.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"

namespace engine {

class Input;

// Engine services (physics, tweens, audio, the renderer...): they run in the frame through
// the pipeline's steps and hear of freed components and loaded scenes here.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // A component is about to be freed (its destroy hooks have run). Not told of transforms: one
  // goes only with its object, whose other components are told of.
  virtual void componentDestroyed(Component&) {}
  // The scene has been switched and the new one built.
  virtual void sceneLoaded() {}
};

// The places in a frame where engine systems run, in frame order.
enum class FramePhase : uint8_t { FixedStep, Update, Tweens, LateUpdate, Audio, Render };
inline constexpr int kFramePhaseCount = 6;

// The order of the engine's own systems inside their phases; lower runs first.
namespace step_order {
inline constexpr int kPhysics = 0;    // FixedStep
inline constexpr int kAnimators = 0;  // Tweens: poses first, so a tween can follow a limb
inline constexpr int kTweens = 10;    // Tweens
inline constexpr int kMixer = 0;      // Audio
inline constexpr int kRenderer = 0;   // Render
}  // namespace step_order

// One step of the pipeline. `dt` is the fixed step in FixedStep, the scaled frame time in
// Update, Tweens and LateUpdate, and the unscaled frame time in Audio and Render.
using FrameStepFn = void (*)(EngineSystem& system, float dt);

struct AsyncOperation {
  float progress = 0;  // 0..1
  bool isDone = false;
  bool cancelled = false;  // done because a load of another scene replaced it
};

using SceneBuilder = std::function<void(Engine&)>;

struct Time {
  static constexpr float kFixedDeltaTime = 0.02f;
  float deltaTime = 0;          // scaled frame time; kFixedDeltaTime inside a fixed step
  float unscaledDeltaTime = 0;
  double time = 0;              // scaled seconds since start
  double unscaledTime = 0;
  double fixedTime = 0;
  float timeScale = 1;
  long long frameCount = 0;
  long long fixedStepCount = 0;
  bool inFixedStep = false;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine game code runs in. There is one at a time.
  static Engine& current();
  static bool hasCurrent();

  // --- objects ---
  GameObject& createObject(std::string name, Transform* parent = nullptr);
  // Deep copy of an object and its children at a pose, components included; references inside
  // the copied subtree point into the copy.
  GameObject& instantiate(const GameObject& original, Vec3 position, Quat rotation,
                          Transform* parent = nullptr);
  GameObject& instantiate(const GameObject& original, Transform* parent = nullptr);
  // Deferred to the end of the frame (or after `delay` seconds of scaled time). The object goes
  // with its subtree as it stood when the teardown began, plus anything the teardown hooks put
  // under a dying object; a dying object is never activated again.
  void destroy(GameObject& obj, float delay = 0);
  void destroy(Component& c);
  // No object is on its way out (none waits for the frame's teardown, none is being torn down):
  // then no object's destroyPending() is set, and a walk up the hierarchy to find one can be
  // left out.
  bool noObjectGoingAway() const {
    return destroyQueue_.empty() && !flushingDestroys_ && tearingDown_ == 0;
  }
  void dontDestroyOnLoad(GameObject& obj);

  // Object by path from the root ("a/b/c"); inactive objects included.
  GameObject* find(std::string_view path) const;
  const std::vector<Transform*>& roots() const { return roots_; }
  int rootIndex(const GameObject& obj) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (auto& o : objects_) {
      if (o->destroyPending_ || (!includeInactive && !o->activeInHierarchy())) continue;
      if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    forEachObjectOfType<T>([&](T& t) { out.push_back(&t); }, includeInactive);
    return out;
  }
  // Calls f(T&) for every component of type T, without allocating.
  template <class T, class F>
  void forEachObjectOfType(F&& f, bool includeInactive = false) const {
    for (size_t i = 0; i < objects_.size(); ++i) {
      GameObject& o = *objects_[i];
      if (o.destroyPending_ || (!includeInactive && !o.activeInHierarchy())) continue;
      for (auto& c : o.components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending_) f(*t);
    }
  }
  size_t objectCount() const { return objects_.size(); }
  // Calls f(GameObject&) for the live objects at positions [from, to) of the object list, for
  // walks spread over several frames. Removal moves the last object into the gap, so a walk
  // that spans frames may miss an object or meet one twice.
  template <class F>
  void forEachObjectInRange(size_t from, size_t to, F&& f, bool includeInactive = false) const {
    to = std::min(to, objects_.size());
    for (size_t i = from; i < to; ++i) {
      GameObject& o = *objects_[i];
      if (o.destroyPending_ || (!includeInactive && !o.activeInHierarchy())) continue;
      f(o);
    }
  }

  // --- scenes ---
  int registerScene(std::string name, SceneBuilder builder);
  int sceneCount() const { return static_cast<int>(scenes_.size()); }
  int sceneIndex(std::string_view name) const;  // -1 when unknown
  const std::string& sceneName(int index) const;
  // Switch at the start of the next frame. Unknown scenes are logged and ignored.
  // One load is under way at a time. A request for the scene already being loaded, sync or
  // async, joins that load: it goes on unchanged and reports done to every request when it
  // switches (an async request gets the same operation). A request for another scene replaces
  // it: the earlier operation reports done at once with `cancelled` set.
  void loadScene(std::string_view name);
  void loadScene(int index);
  // Progresses over `asyncLoadFrames` frames, then switches.
  std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> loadSceneAsync(int index);
  int activeSceneIndex() const { return activeScene_; }
  const std::string& activeSceneName() const;
  // Builds a scene at once (tests, and the first scene of a run).
  void loadSceneNow(int index);
  int asyncLoadFrames = 20;
  // Every fixed step owed runs. Beyond this many in one frame (a long stall) the frame's scaled
  // time is cut to what the steps cover: the game clock slows and stays in step with physics,
  // instead of physics dropping steps. 100 steps is 2 s of game time, so even one frame per
  // second at normal speed loses nothing. 0: no bound.
  int maxFixedStepsPerFrame = 100;

  // --- the loop ---
  void frame(float unscaledDeltaTime);
  const Time& time() const { return time_; }
  float timeScale() const { return time_.timeScale; }
  void setTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
  float listenerVolume() const { return listenerVolume_; }
  void setListenerVolume(float v) { listenerVolume_ = v; }
  Random& random() { return random_; }
  Input& input() { return *input_; }

  void addSystem(EngineSystem* s);
  // Also withdraws the system's frame steps.
  void removeSystem(EngineSystem* s);
  // Runs `fn` on `system` in `phase` each frame, after the steps of lower order (and, at equal
  // order, after those added before it). Adding during a frame takes effect from the next phase
  // that starts.
  void addFrameStep(FramePhase phase, int order, EngineSystem& system, FrameStepFn fn);
  void removeFrameSteps(const EngineSystem& system);
  // The engine's instance of a service (physics, tweens, audio...), made on first use with
  // `T(Engine&)` and hooked into the frame. Services outlive every scene object.
  template <class T>
  T& service() {
    if (T* t = findService<T>()) return *t;
    auto p = std::make_unique<T>(*this);
    T& ref = *p;
    services_.push_back(std::move(p));
    servicesStamp_ = nextServicesStamp();
    addSystem(&ref);
    return ref;
  }
  // Asked for many times a frame (cameras, the draw registry): the answer is kept per type
  // until the services of any engine change.
  template <class T>
  T* findService() const {
    struct Seen {
      std::uint64_t stamp = 0;
      T* found = nullptr;
    };
    thread_local Seen seen;
    if (seen.stamp != servicesStamp_) {
      T* found = nullptr;
      for (auto& s : services_)
        if ((found = dynamic_cast<T*>(s.get()))) break;
      seen = {servicesStamp_, found};
    }
    return seen.found;
  }

  // Quit was asked for (the application service sets it; the runner stops).
  bool quitRequested = false;

  // --- for the object model ---
  void hierarchyChanged(GameObject& obj, bool wasActiveInHierarchy);
  void setActive(GameObject& obj, bool active);
  void setBehaviourEnabled(Behaviour& b, bool on);
  void attached(Component& c);
  CoroutineId startCoroutine(Behaviour& owner, Co co);
  void stopCoroutine(Behaviour& owner, CoroutineId id);
  void stopCoroutines(Behaviour& owner);
  void addInvoke(Behaviour& owner, std::string_view method, float delay, float rate);
  void cancelInvokes(const Behaviour& owner, std::string_view method, bool all);
  bool isInvoking(const Behaviour& owner, std::string_view method) const;
  void resumeRoutine(Routine* r);
  void suspend(Routine* r, std::coroutine_handle<> h, WaitKind kind, double seconds,
               std::function<bool()> until);
  bool building() const { return building_; }
  void forgetBehaviour(Behaviour& b);

 private:
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  struct PendingLoad {
    int index = -1;
    std::shared_ptr<AsyncOperation> op;  // set once any request for it was async
    int framesLeft = 0;                  // 0: a plain load, switches next frame
    int frames = 0;
  };
  struct Invoke {
    Ref<Behaviour> owner;
    std::string method;
    double due;
    float rate;  // <= 0: once
    bool cancelled = false;
  };
  struct TimedDestroy {
    Ref<GameObject> target;
    double due;
  };

  enum class Walk { Activate, Deactivate, Wake };
  void gather(GameObject& obj, Walk walk);
  void wakeGathered(size_t begin, size_t end);
  void activateTree(GameObject& obj);
  void wakeTree(GameObject& obj);
  void wakeBehaviour(Behaviour& b);
  void deactivateTree(GameObject& obj);
  void enableBehaviour(Behaviour& b);
  void disableBehaviour(Behaviour& b);
  void addToLists(Behaviour& b);
  void removeFromLists(Behaviour& b);
  void runStarts();
  void runHook(int list, void (Behaviour::*hook)());
  void runRoutines(WaitKind phase);
  void runInvokes();
  void flushDestroys();
  void destroyNow(GameObject& obj);
  void destroyComponentNow(Component& c);
  void compactList(int k);
  void compactLists();
  void switchScene(int index);
  void cloneTree(const GameObject& src, Transform* parent, detail::CloneContext& ctx);
  void freeRoutine(Routine* r);
  void linkRoutine(Behaviour& owner, Routine* r);
  void unlinkRoutine(Routine* r);
  void endRoutineFrame(Routine* r);
  void cancelPendingOp();
  // By index: a hook may make a service on first use, which adds to the list.
  template <class F>
  void forEachSystem(F&& f) {
    for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
  }

  std::vector<std::unique_ptr<EngineSystem>> services_;
  // Unique across engines and changes, never 0: what findService's answers are kept against.
  static std::uint64_t nextServicesStamp();
  std::uint64_t servicesStamp_ = nextServicesStamp();
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  static constexpr int kFixedList = 0, kUpdateList = 1, kLateList = 2;
  std::vector<Behaviour*> lists_[3];
  size_t holes_[3] = {0, 0, 0};
  int walking_ = -1;  // the list runHook is walking
  std::vector<Behaviour*> startQueue_;
  // Objects of the subtree being walked, so that hooks may re-parent them mid-walk; a stack
  // shared by nested walks.
  std::vector<GameObject*> walk_;
  std::vector<Routine*> routines_;
  std::vector<Routine*> freeRoutines_;
  std::vector<std::unique_ptr<Routine>> routineStorage_;
  uint32_t nextRoutineId_ = 1;
  int routinePhase_ = 0;
  // Suspensions till the end of the frame since the last end-of-frame walk, and sequences marked
  // dead since the last sweep (both may count one twice; 0 means there is none).
  size_t endOfFrameWaits_ = 0;
  size_t deadRoutines_ = 0;
  std::vector<Invoke> invokes_;
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;
  std::vector<Ref<GameObject>> flushObjects_;
  std::vector<Ref<Component>> flushComponents_;
  bool flushingDestroys_ = false;
  int tearingDown_ = 0;  // destroyNow calls under way
  struct FrameStep {
    int order;
    long long seq;  // ties keep the order of adding
    EngineSystem* system;
    FrameStepFn fn;
  };
  void runPhase(FramePhase phase, float dt);
  std::vector<FrameStep> steps_[kFramePhaseCount];
  std::vector<std::pair<FramePhase, FrameStep>> pendingSteps_;  // added while a phase runs
  int runningPhase_ = -1;
  long long stepSeq_ = 0;
  std::vector<EngineSystem*> systems_;
  std::vector<SceneEntry> scenes_;
  PendingLoad pending_;
  int activeScene_ = -1;
  int sceneHandle_ = 0;
  bool building_ = false;
  int cloning_ = 0;
  // Name buffers, made when a scene loads and kept from destroyed objects, for copies whose
  // names outgrow a string's own room: a pool that makes one more copy of a long-named
  // template mid-fight then takes nothing from the heap for its name.
  static constexpr size_t kSpareNames = 128, kSpareNameRoom = 31;
  std::vector<std::string> spareNames_;
  std::string nameFor(std::string_view base, std::string_view suffix);
  // Where instantiate keeps its bookkeeping: freed blocks are handed out again.
  std::pmr::unsynchronized_pool_resource cloneMemory_{
      std::pmr::pool_options{0, std::size_t{1} << 20}};
  Time time_;
  double fixedAccumulator_ = 0;
  float listenerVolume_ = 1;
  Random random_;
  std::unique_ptr<Input> input_;
};

// Clock shortcuts for game code.
namespace time {
inline float deltaTime() { return Engine::current().time().deltaTime; }
inline float fixedDeltaTime() { return Time::kFixedDeltaTime; }
inline float unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime; }
inline double now() { return Engine::current().time().time; }
inline float timeScale() { return Engine::current().timeScale(); }
inline void setTimeScale(float s) { Engine::current().setTimeScale(s); }
}  // namespace time

}  // namespace engine
