/*
 * Plays timed clips on scene objects. TimelinePlayer keeps the clock; for each new time,
 * evaluate() asks the clips for their weights and hands each track's inputs to that track's mixer,
 * which poses the bound object or switches it on and off. The mixers are built on the first
 * evaluation. When the clock reaches length(), or on stop() or skip(), finish() ends the run and
 * tells the listeners.
 */
#include "kits/Timeline.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace engine {

// ---------------------------------------------------------------- clips and tracks

float TimelineClip::weightAt(double t) const {
  // The start belongs to the clip and the end does not, so of two clips that touch only the later
  // one counts at the seam.
  if (!(duration > 0) || t < start || t >= end()) return 0;
  double w = 1;
  // A clip starting at 2 with a blendIn of 0.5 weighs 0.2 at 2.1; where the two ramps overlap, the
  // lower one counts.
  if (blendIn > 0 && t < start + blendIn) w = std::min(w, (t - start) / blendIn);
  if (blendOut > 0 && t > end() - blendOut) w = std::min(w, (end() - t) / blendOut);
  return static_cast<float>(std::clamp(w, 0.0, 1.0));
}

float TimelineClip::progressAt(double t) const {
  if (!(duration > 0)) return 1;
  return static_cast<float>(std::clamp((t - start) / duration, 0.0, 1.0));
}

std::unique_ptr<ClipBehaviour> TimelineClip::createBehaviour() const {
  return nullptr;
}

double TimelineTrack::end() const {
  double e = 0;
  for (const auto& c : clips) e = std::max(e, c->end());
  return e;
}

namespace {

float eased(float u, bool smooth) {
  return smooth ? u * u * (3 - 2 * u) : u;
}

class PoseMixer : public TrackMixer {
 public:
  void processFrame(double time, const std::vector<MixerInput>& inputs,
                    GameObject* bound) override {
    if (!bound) return;
    float total = 0;
    Vec3 position;
    Quat rotation;
    for (const MixerInput& in : inputs) {
      const auto* clip = static_cast<const PoseClip*>(in.clip);
      if (in.weight <= 0 || !clip) continue;
      // A running weighted mean: with weights 0.5, 0.25 and 0.25 the second takes a share of 1/3
      // and the third 1/4, which gives each its part of the sum. A lone clip applies in full
      // whatever its weight.
      const float share = in.weight / (total + in.weight);
      position =
          total == 0 ? clip->positionAt(time) : lerp(position, clip->positionAt(time), share);
      rotation = total == 0 ? clip->rotationAt(time)
                            : Quat::slerp(rotation, clip->rotationAt(time), share);
      total += in.weight;
    }
    // Between clips the object keeps its last pose.
    if (total <= 0) return;
    bound->transform().setPosition(position);
    bound->transform().setRotation(rotation);
  }
};

class ActivationMixer : public TrackMixer {
 public:
  void processFrame(double, const std::vector<MixerInput>& inputs, GameObject* bound) override {
    if (!bound) return;
    bool on = false;
    for (const MixerInput& in : inputs) on = on || in.weight > 0;
    if (bound->activeSelf() != on) bound->setActive(on);
  }
};

}  // namespace

Vec3 PoseClip::positionAt(double t) const {
  return lerp(fromPosition, toPosition, eased(progressAt(t), smooth));
}

Quat PoseClip::rotationAt(double t) const {
  return Quat::slerp(Quat::euler(fromEuler), Quat::euler(toEuler), eased(progressAt(t), smooth));
}

std::unique_ptr<TrackMixer> PoseTrack::createMixer(int) const {
  return std::make_unique<PoseMixer>();
}

std::unique_ptr<TrackMixer> ActivationTrack::createMixer(int) const {
  return std::make_unique<ActivationMixer>();
}

// ---------------------------------------------------------------- player

TimelinePlayer::TimelinePlayer(const TimelinePlayer& o)
    : Behaviour(o),
      playOnEnable(o.playOnEnable),
      duration(o.duration),
      stopped(o.stopped),
      tracks_(o.tracks_),
      bindings_(o.bindings_) {}

void TimelinePlayer::setBinding(int track, GameObject* b) {
  if (track >= 0 && track < trackCount()) bindings_[track] = b;
}

GameObject* TimelinePlayer::binding(int track) const {
  return track >= 0 && track < trackCount() ? bindings_[track].get() : nullptr;
}

// A duration of 0 or more wins, even if it cuts clips off; a negative one means the end of the
// last clip.
double TimelinePlayer::length() const {
  if (duration >= 0) return duration;
  double e = 0;
  for (const auto& t : tracks_) e = std::max(e, t->end());
  return e;
}

void TimelinePlayer::build() {
  graph_.items.clear();
  graph_.items.reserve(tracks_.size());
  for (const auto& track : tracks_) {
    Item item;
    item.mixer = track->createMixer(static_cast<int>(track->clips.size()));
    for (const auto& clip : track->clips) {
      item.behaviours.push_back(clip->createBehaviour());
      // The input keeps bare pointers, so the clip and the item's behaviour must outlive it; the
      // behaviour may be null.
      item.inputs.push_back({0, clip.get(), item.behaviours.back().get()});
    }
    graph_.items.push_back(std::move(item));
  }
}

void TimelinePlayer::evaluate() {
  if (graph_.items.size() != tracks_.size()) build();
  for (size_t i = 0; i < tracks_.size(); ++i) {
    Item& item = graph_.items[i];
    if (!item.mixer) continue;
    for (MixerInput& in : item.inputs) in.weight = in.clip->weightAt(time_);
    item.mixer->processFrame(time_, item.inputs, bindings_[i].get());
  }
}

void TimelinePlayer::play() {
  time_ = 0;
  playing_ = true;
  evaluate();
}

void TimelinePlayer::finish() {
  // Cleared before the event, so a listener that calls play() starts a run that stays on.
  playing_ = false;
  // A listener may hide this object or load a scene: take the event first.
  Event<> s = stopped;
  // Only a run that got to its end reports it; stop() halfway gives just the event.
  if (time_ >= length()) reachedEnd();
  s.invoke();
}

void TimelinePlayer::stop() {
  if (playing_) finish();
}

void TimelinePlayer::skip() {
  if (!playing_) return;
  // The end frame itself lies past every clip: apply the frame just before it.
  time_ = std::max(0.0, length() - 1e-6);
  evaluate();
  // Put at the true end so that finish() calls reachedEnd().
  time_ = length();
  finish();
}

// Works playing or not and does not finish the run itself; a playing one set to the end finishes
// in the next update().
void TimelinePlayer::setTime(double t) {
  time_ = std::clamp(t, 0.0, std::max(0.0, length()));
  evaluate();
}

void TimelinePlayer::onEnable() {
  if (playOnEnable) play();
}

void TimelinePlayer::onDisable() {
  // Hidden, it is not playing any more; no event, as nothing finished.
  playing_ = false;
}

void TimelinePlayer::update() {
  if (!playing_) return;
  time_ += time::deltaTime();
  const double end = length();
  if (time_ >= end) {
    // With a length of 5 this evaluates at 4.999999: at 5 a clip ending there weighs 0, and its
    // last pose would be missed.
    time_ = std::max(0.0, end - 1e-6);
    evaluate();
    time_ = end;
    finish();
    return;
  }
  evaluate();
}

bool TimelinePlayer::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"play", &TimelinePlayer::play},
                   {"stop", &TimelinePlayer::stop},
                   {"skip", &TimelinePlayer::skip}});
}

}  // namespace engine
