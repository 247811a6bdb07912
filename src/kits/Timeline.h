#pragma once
// The timeline player that cutscenes are sequenced with. A timeline is a list of tracks; each
// track is bound to a scene object and holds clips with a start, a duration and blend-in and
// blend-out times. While it plays, every frame each track's mixer is handed one input per clip,
// in clip order, with the clip's weight at the play head (0 outside the clip, ramping linearly
// over its blends) and the clip's runtime part, and the object bound to the track.
//
// New track kinds derive from TimelineTrack (and TimelineClip, ClipBehaviour, TrackMixer);
// PoseTrack and ActivationTrack are the stock ones.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {

class GameObject;

// A clip's part while the timeline plays, made once per player from the clip.
class ClipBehaviour {
 public:
  virtual ~ClipBehaviour() = default;
};

class TimelineClip {
 public:
  virtual ~TimelineClip() = default;
  double start = 0;
  double duration = 1;
  double blendIn = 0;
  double blendOut = 0;

  double end() const { return start + duration; }
  // 0 outside [start, end); rises over blendIn and falls over blendOut, 1 between.
  float weightAt(double t) const;
  // Where the head is inside the clip, 0 at its start and 1 at its end (clamped).
  float progressAt(double t) const;
  virtual std::unique_ptr<ClipBehaviour> createBehaviour() const;
};

struct MixerInput {
  float weight = 0;
  const TimelineClip* clip = nullptr;
  ClipBehaviour* behaviour = nullptr;  // may be null for clips without a runtime part
};

class TrackMixer {
 public:
  virtual ~TrackMixer() = default;
  // Every frame while the timeline plays. `bound` is null when the binding is missing.
  virtual void processFrame(double time, const std::vector<MixerInput>& inputs,
                            GameObject* bound) = 0;
};

class TimelineTrack {
 public:
  virtual ~TimelineTrack() = default;
  std::vector<std::unique_ptr<TimelineClip>> clips;

  template <class C = TimelineClip>
  C& addClip(double start, double duration, double blendIn = 0, double blendOut = 0) {
    auto c = std::make_unique<C>();
    c->start = start;
    c->duration = duration;
    c->blendIn = blendIn;
    c->blendOut = blendOut;
    C& ref = *c;
    clips.push_back(std::move(c));
    return ref;
  }
  double end() const;
  virtual std::unique_ptr<TrackMixer> createMixer(int inputCount) const = 0;
};

// Poses the bound object: each clip moves it from one pose to another over its length, eased
// in and out; overlapping clips blend by their weights (a cross-fade between two moves).
class PoseClip : public TimelineClip {
 public:
  Vec3 fromPosition, toPosition;
  Vec3 fromEuler, toEuler;
  bool smooth = true;  // ease in and out rather than a constant speed
  Vec3 positionAt(double t) const;
  Quat rotationAt(double t) const;
};

class PoseTrack : public TimelineTrack {
 public:
  std::unique_ptr<TrackMixer> createMixer(int inputCount) const override;
};

// Shows the bound object while any clip is under the head, hides it otherwise.
class ActivationTrack : public TimelineTrack {
 public:
  std::unique_ptr<TrackMixer> createMixer(int inputCount) const override;
};

class TimelinePlayer : public Behaviour {
 public:
  TimelinePlayer() = default;
  // A copy shares the authored tracks, binds to the copies of the bound objects and builds
  // its own runtime parts when it first plays.
  TimelinePlayer(const TimelinePlayer& o);

  bool playOnEnable = true;
  // Length in seconds; below 0 the end of the last clip.
  double duration = -1;
  // Raised once when the head reaches the end, and when stopped or skipped while playing.
  Event<> stopped;

  // Adds a track bound to `binding` (may be null); the track is authored through the result.
  template <class T>
  T& addTrack(GameObject* binding) {
    auto t = std::make_shared<T>();
    T& ref = *t;
    tracks_.push_back(std::move(t));
    bindings_.emplace_back(binding);
    graph_.items.clear();
    return ref;
  }
  int trackCount() const { return static_cast<int>(tracks_.size()); }
  void setBinding(int track, GameObject* binding);
  GameObject* binding(int track) const;

  void play();  // from the start
  void stop();  // where it is; raises `stopped` when it was playing
  void skip();  // to the end: the last frame is applied, then it stops
  // Moves the head without playing (a paused preview); applies that frame.
  void setTime(double t);
  bool playing() const { return playing_; }
  double time() const { return time_; }
  double length() const;

  void onEnable() override;
  void onDisable() override;
  void update() override;
  bool callMethod(std::string_view name) override;

 protected:
  // For kinds of player that act when the head reaches the end (before `stopped` is raised).
  virtual void reachedEnd() {}

 private:
  struct Item {
    std::unique_ptr<TrackMixer> mixer;
    std::vector<std::unique_ptr<ClipBehaviour>> behaviours;
    std::vector<MixerInput> inputs;
  };
  // Runtime parts, never copied.
  struct Graph {
    Graph() = default;
    Graph(const Graph&) {}
    Graph& operator=(const Graph&) = delete;
    std::vector<Item> items;
  };
  void build();
  void evaluate();
  void finish();

  std::vector<std::shared_ptr<const TimelineTrack>> tracks_;
  std::vector<Ref<GameObject>> bindings_;
  Graph graph_;
  double time_ = 0;
  bool playing_ = false;
};

}  // namespace engine
