#pragma once
// Sets up the offline service stand-ins for a run: how adverts behave (--ads, else
// SHIFTBOT_ADS, else fill) and where the analytics events are written.
#include <cstdint>
#include <optional>
#include <string>

#include "app/StorePath.h"
#include "platform/sdk/SdkRuntime.h"

namespace app {

// nullopt, with a message that quotes the value, when it is not one of the four.
std::optional<engine::AdsBehaviour> resolveAdsBehaviour(
    const std::string& option, std::string& error,
    const StorePath::Env& env = StorePath::systemEnv);

// Beside the store when one is named (--store or SHIFTBOT_STORE), else
// $XDG_STATE_HOME/shiftbot/analytics.jsonl, else ~/.local/state/shiftbot/analytics.jsonl;
// nullopt when there is no place (events are then kept in memory only).
std::optional<std::string> analyticsPath(const std::optional<std::string>& storeOption,
                                         const StorePath::Env& env = StorePath::systemEnv);

void installSdk(engine::Engine& e, engine::AdsBehaviour behaviour, uint64_t seed,
                const std::optional<std::string>& analyticsFile);

}  // namespace app
