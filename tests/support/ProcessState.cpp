// Puts back what lives for the whole process after every test, so that a test passes or fails
// the same whether it runs alone (as ctest runs it) or after others in one process; and fails a
// test that leaves an engine alive, which would be the next test's "one engine at a time".
#include <gtest/gtest.h>

#include "combat/Kavrex_SimplePool.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "progress/ProgressStore.h"

namespace {

class ProcessState : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override {
    EXPECT_FALSE(engine::Engine::hasCurrent()) << "the test left an engine alive";
    ProgressStore::install(nullptr);
    Kavrex_SimplePool::pools.reset();
    engine::log::setQuiet(false);
  }
};

const bool installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessState);
  return true;
}();

}  // namespace
