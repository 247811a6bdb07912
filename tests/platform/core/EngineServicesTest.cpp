#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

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

namespace {
struct Part : engine::Behaviour {};
struct Freed : engine::EngineSystem {
  explicit Freed(engine::Engine&) {}
  std::vector<engine::Component*> heard;
  void componentDestroyed(engine::Component& c) override { heard.push_back(&c); }
};
}  // namespace

// A destroyed object's components are told of, each once, its children's too; its transform,
// which goes only with it, is not.
TEST(EngineServicesTest, ServicesHearOfADestroyedObjectsComponentsButNotItsTransform) {
  engine::Engine eng;
  Freed& freed = eng.service<Freed>();
  engine::GameObject& obj = eng.createObject("obj");
  engine::GameObject& child = eng.createObject("child", &obj.transform());
  engine::Component* parts[] = {&obj.addComponent<Part>(), &obj.addComponent<Part>(),
                                &child.addComponent<Part>()};
  engine::Component& single = child.addComponent<Part>();
  eng.destroy(single);
  eng.frame(0);
  ASSERT_EQ(freed.heard, std::vector<engine::Component*>{&single});
  freed.heard.clear();
  eng.destroy(obj);
  eng.frame(0);
  std::vector<engine::Component*> heard = freed.heard;
  std::vector<engine::Component*> want(std::begin(parts), std::end(parts));
  std::sort(heard.begin(), heard.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(heard, want);
}
