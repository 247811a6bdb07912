#include <gtest/gtest.h>

#include <optional>

#include "platform/core/Engine.h"

namespace {

struct Counter : engine::EngineSystem {
  explicit Counter(engine::Engine&) {}
  int value = 0;
};

// Looks another service up while it is torn down with its engine.
struct Lookout : engine::EngineSystem {
  explicit Lookout(engine::Engine& e) : engine(e) {}
  ~Lookout() override { sawCounter = engine.findService<Counter>() != nullptr; }
  engine::Engine& engine;
  static inline bool sawCounter = true;
};

TEST(EngineServicesTest, AnswersFollowTheEngineAndItsServices) {
  // The same storage for both engines: an answer kept for the first must not reach the second.
  std::optional<engine::Engine> e;
  e.emplace();
  EXPECT_EQ(e->findService<Counter>(), nullptr);
  Counter& first = e->service<Counter>();
  EXPECT_EQ(e->findService<Counter>(), &first);
  EXPECT_EQ(&e->service<Counter>(), &first);
  e.reset();

  e.emplace();
  EXPECT_EQ(e->findService<Counter>(), nullptr);
  Counter& second = e->service<Counter>();
  second.value = 7;
  ASSERT_NE(e->findService<Counter>(), nullptr);
  EXPECT_EQ(e->findService<Counter>()->value, 7);
  e.reset();
}

TEST(EngineServicesTest, AServiceTornDownAfterAnotherNoLongerFindsIt) {
  Lookout::sawCounter = true;
  {
    engine::Engine e;
    e.service<Lookout>();
    e.service<Counter>();  // made last, so freed first
    EXPECT_NE(e.findService<Counter>(), nullptr);
  }
  EXPECT_FALSE(Lookout::sawCounter);
}

}  // namespace
