#pragma once
// Offline stand-ins for the outside services the game talks to: the advert mediation SDK, the
// second advert SDK with its consent service, and the analytics SDK with its push-messaging
// companion. They behave like the real ones (initialisation that takes time, loads with latency,
// fill rate and error codes, full-screen adverts that run their course) and never leave the
// machine. Every completion is delivered on the main thread, in the Update phase of a frame,
// on the engine's unscaled clock: a paused game (time scale 0) still sees its adverts end, and a
// headless run with a seed repeats exactly.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"

namespace engine {

class MediationSdk;
class AdNetworkSdk;
class ConsentService;
class AnalyticsSdk;
class PushMessaging;

// How the stand-ins behave for a run (SHIFTBOT_ADS / --ads).
enum class AdsBehaviour { Fill, NoFill, Offline, Slow };
std::optional<AdsBehaviour> parseAdsBehaviour(std::string_view text);
const char* adsBehaviourName(AdsBehaviour b);

struct SdkError {
  int code = 0;
  std::string message;
};

// The end of a pending request, as the services report it.
struct SdkTask {
  enum class Status { Canceled, Faulted, Completed };
  Status status = Status::Completed;
  std::vector<SdkError> errors;  // Faulted only
  std::string result;            // what a completed request returns, if anything
};

// Only the end of an identifier, so that a log line or a file never holds one whole.
std::string maskIdentifier(std::string_view id);

class SdkRuntime : public EngineSystem {
 public:
  explicit SdkRuntime(Engine& e);
  ~SdkRuntime() override;

  void configure(AdsBehaviour behaviour, uint64_t seed);
  AdsBehaviour behaviour() const { return behaviour_; }
  // The network as the services see it; offline runs have none.
  bool online() const { return behaviour_ != AdsBehaviour::Offline; }

  MediationSdk& mediation() { return *mediation_; }
  AdNetworkSdk& adNetwork() { return *adNetwork_; }
  ConsentService& consent() { return *consent_; }
  AnalyticsSdk& analytics() { return *analytics_; }
  PushMessaging& push() { return *push_; }

  // Runs `fn` on the main thread once `delay` unscaled seconds have passed (at the earliest in
  // the next frame). Posts due in the same frame run in the order they were made.
  void post(float delay, std::function<void()> fn);
  // Unscaled seconds this runtime has run.
  double clock() const { return clock_; }
  // The services' own random source, seeded from the run's seed, so that adverts never change
  // what the game itself draws.
  Random& random() { return random_; }
  // A latency in [lo, hi] seconds.
  float latency(float lo, float hi) { return random_.range(lo, hi); }

  // Drops every pending delivery (tests that tear a scene down mid-request).
  void cancelAll() { pending_.clear(); }
  size_t pendingCount() const { return pending_.size(); }

  // Advances the clock and runs what is due; the engine calls it every frame.
  void step(float unscaledDt);

 private:
  struct Pending {
    double due;
    uint64_t order;
    std::function<void()> fn;
  };
  Engine& engine_;
  AdsBehaviour behaviour_ = AdsBehaviour::Fill;
  Random random_;
  double clock_ = 0;
  uint64_t nextOrder_ = 0;
  std::vector<Pending> pending_;
  std::vector<Pending> due_;
  std::unique_ptr<MediationSdk> mediation_;
  std::unique_ptr<AdNetworkSdk> adNetwork_;
  std::unique_ptr<ConsentService> consent_;
  std::unique_ptr<AnalyticsSdk> analytics_;
  std::unique_ptr<PushMessaging> push_;
};

}  // namespace engine
