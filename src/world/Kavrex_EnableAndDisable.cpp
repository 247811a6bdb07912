/*
 * Both hooks go through one helper that invokes the bound list and turns what it throws into a log
 * line, so a failing call does not reach the code that activated the object.
 */
#include "world/Kavrex_EnableAndDisable.h"

#include <exception>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace {

void run(const engine::Event<>& calls, const engine::GameObject& g, const char* which) {
  try {
    calls.invoke();
  } catch (const std::exception& e) {
    engine::log::error("Kavrex_EnableAndDisable on " + g.name + ": a " + which +
                       " call failed: " + e.what());
  } catch (...) {
    // Covers thrown values not derived from std::exception, which carry no message to log.
    engine::log::error("Kavrex_EnableAndDisable on " + g.name + ": a " + which + " call failed");
  }
}

}  // namespace

void Kavrex_EnableAndDisable::shown() {
  run(onEnable, gameObject(), "onEnable");
}

void Kavrex_EnableAndDisable::hidden() {
  run(Ondisable, gameObject(), "Ondisable");
}
