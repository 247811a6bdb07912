/*
 * Chooses how adverts behave and where analytics events are written, then applies both to the
 * engine's SDK service. The two resolvers take a command-line option first and fall back to
 * environment variables, read through the env function passed in. Their results are meant for
 * installSdk, which changes the engine and logs the setup.
 */
#include "app/SdkSetup.h"

#include <filesystem>

#include "platform/app/Application.h"
#include "platform/core/Log.h"
#include "platform/sdk/AnalyticsSdk.h"

namespace app {

namespace {

constexpr const char* kAnalyticsFile = "analytics.jsonl";

// A variable that is set but empty counts as unset, so callers may use front() on the result.
std::optional<std::string> nonEmpty(const StorePath::Env& env, const char* name) {
  auto v = env(name);
  if (v && v->empty()) return std::nullopt;
  return v;
}

}  // namespace

std::optional<engine::AdsBehaviour> resolveAdsBehaviour(const std::string& option,
                                                        std::string& error,
                                                        const StorePath::Env& env) {
  std::string from = "--ads";
  std::string value = option;
  if (value.empty()) {
    auto v = nonEmpty(env, "SHIFTBOT_ADS");
    if (!v) return engine::AdsBehaviour::Fill;
    from = "SHIFTBOT_ADS";
    value = *v;
  }
  if (auto b = engine::parseAdsBehaviour(value)) return b;
  // The message names the option or the variable, whichever supplied the bad value; error is not
  // touched on success.
  error = from + ": '" + value + "' is not one of fill, nofill, offline, slow";
  return std::nullopt;
}

std::optional<std::string> analyticsPath(const std::optional<std::string>& storeOption,
                                         const StorePath::Env& env) {
  std::optional<std::string> store =
      storeOption && !storeOption->empty() ? storeOption : nonEmpty(env, "SHIFTBOT_STORE");
  if (store) {
    // Events go beside the store: "saves/a.json" gives "saves/analytics.jsonl", and a bare
    // "a.json" gives "analytics.jsonl" in the working directory.
    const std::filesystem::path dir = std::filesystem::path(*store).parent_path();
    return (dir / kAnalyticsFile).string();
  }
  // A relative XDG_STATE_HOME is ignored and HOME is tried next.
  if (auto state = nonEmpty(env, "XDG_STATE_HOME"); state && state->front() == '/')
    return *state + "/shiftbot/" + kAnalyticsFile;
  if (auto home = nonEmpty(env, "HOME")) return *home + "/.local/state/shiftbot/" + kAnalyticsFile;
  // With no place found, events stay in memory.
  return std::nullopt;
}

void installSdk(engine::Engine& e, engine::AdsBehaviour behaviour, uint64_t seed,
                const std::optional<std::string>& analyticsFile) {
  auto& sdk = e.service<engine::SdkRuntime>();
  sdk.configure(behaviour, seed);
  if (analyticsFile) sdk.analytics().setFile(*analyticsFile);
  if (behaviour == engine::AdsBehaviour::Offline)
    e.service<engine::Application>().setInternetReachability(
        engine::NetworkReachability::NotReachable);
  // The file's place is left out, so that seeded runs on different stores log alike.
  engine::log::info(std::string("Adverts: stand-in services, ") +
                    engine::adsBehaviourName(behaviour) + "; analytics events " +
                    (analyticsFile ? "go to analytics.jsonl." : "are kept in memory only."));
}

}  // namespace app
