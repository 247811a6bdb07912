/*
 * Walks the consent screen from its filling progress bar to the scene after it, on a simulated ad
 * stack. ConsentRig registers the screen as scene 0 and the next one as scene 1, so "moved on" is
 * read as active scene index 1. The tests press the form's option buttons, answer through the
 * SDK's consent service, then compare the scene, the stored integers and the log. The presses have
 * to come before the request goes out, as it keeps the values it was sent with.
 */
#include "services/ToolKit_Consent_Form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/ConsentScene.h"
#include "platform/core/Transform.h"
#include "progress/ProgressKeys.h"
#include "services/AdStackRig.h"

using namespace engine;

namespace {

struct ConsentRig : AdStackRig {
  // Registration order fixes the indices the tests rely on: Consent is 0, Intro is 1. The
  // references are taken last, because AdManager::Instance is read only once the scene has been
  // loaded.
  explicit ConsentRig(AdsBehaviour b) : AdStackRig(b, 1.f, false) {
    eng.registerScene("Consent", content::buildConsentSplash);
    eng.registerScene("Intro", [](Engine& e) { e.createObject("IntroRoot"); });
    eng.loadSceneNow(0);
    buildStackRefs();
  }
  void buildStackRefs() {
    facade = AdManager::Instance;
    manager = facade->OstrelAdManager.get();
    ids = manager->Ids.get();
  }
  ToolKit_Consent_Form* form() { return ToolKit_Consent_Form::Instance; }
  int stored(std::string_view key) { return ProgressStore::current().getInt(key); }
};

TEST(ConsentFlow, ObtainedStoresBothKeysAndMovesOnAnyOtherWayOutStoresNothing) {
  enum class Answer { None, Consent, DoNotConsent, Dismiss };
  struct Case {
    const char* name;
    AdsBehaviour behaviour;
    int age, geography;
    Answer answer;
    int concent;
    bool movedOn;
    const char* logLine;
  };
  // The concent column is the value expected under both stored keys, and 0 stands for nothing
  // stored. A refusal stores 1 just as a yes does: the keys record that a choice was made, not
  // which.
  const Case cases[] = {
      {"consent given", AdsBehaviour::Fill, 0, 0, Answer::Consent, 1, true,
       "Consent Obtained By The User"},
      {"consent refused is still a choice", AdsBehaviour::Fill, 0, 1, Answer::DoNotConsent, 1, true,
       "Consent Obtained By The User"},
      {"form closed without a choice", AdsBehaviour::Fill, 0, 1, Answer::Dismiss, 0, false,
       "Consent Required By The User"},
      {"outside the area, closed", AdsBehaviour::Fill, 0, 2, Answer::Dismiss, 0, false,
       "Consent NotRequired By The User"},
      {"under age: no form to load", AdsBehaviour::Fill, 1, 0, Answer::None, 0, true,
       "Failed to load consent form with error: unknown error"},
      {"offline: not configured", AdsBehaviour::Offline, 0, 0, Answer::None, 0, true,
       "Consent Form is showing"},
  };
  for (const Case& c : cases) {
    ConsentRig rig(c.behaviour);
    LogCapture logs;
    ASSERT_NE(rig.form(), nullptr) << c.name;
    rig.form()->Age_Consent(c.age);
    rig.form()->Geography_Consent(c.geography);
    ConsentService& consent = rig.sdk().consent();
    // Ends on whichever comes first, a form or the next scene; rows with Answer::None are expected
    // to leave by the second way.
    rig.runUntil([&] { return consent.formShowing() || rig.eng.activeSceneIndex() == 1; }, 15);
    if (c.answer != Answer::None) {
      ASSERT_TRUE(consent.formShowing()) << c.name;
      // A press after the request went out does not change what it asked.
      rig.form()->Age_Consent(1 - c.age);
      ASSERT_NE(consent.lastRequest(), nullptr);
      EXPECT_EQ(consent.lastRequest()->tagForUnderAgeOfConsent, c.age == 1) << c.name;
      EXPECT_EQ(static_cast<int>(consent.lastRequest()->debugGeography), c.geography) << c.name;
      if (c.answer == Answer::Consent) consent.choose(ConsentService::Choice::Consent);
      if (c.answer == Answer::DoNotConsent) consent.choose(ConsentService::Choice::DoNotConsent);
      if (c.answer == Answer::Dismiss) consent.dismiss();
    }
    // Time for a scene change to happen, and equally for a wrong one to show up in the rows that
    // must stay.
    rig.run(2);
    EXPECT_EQ(rig.eng.activeSceneIndex() == 1, c.movedOn) << c.name;
    EXPECT_EQ(rig.stored(progresskeys::kConcent), c.concent) << c.name;
    EXPECT_EQ(rig.stored(progresskeys::kMobileControls), c.concent) << c.name;
    EXPECT_TRUE(logs.contains(c.logLine)) << c.name << ": " << c.logLine;
    // The under-age row skipped the block above, so its request is checked here.
    if (c.age == 1) {
      EXPECT_TRUE(consent.lastRequest()->tagForUnderAgeOfConsent) << c.name;
    }
    if (c.concent) {
      // The next start goes straight past the consent screen.
      rig.eng.loadSceneNow(0);
      EXPECT_EQ(rig.eng.find("ConsentScreen"), nullptr) << c.name;
    }
  }
}

TEST(ConsentFlow, AFailingUpdateIsLoggedAndMovesOnWithNothingStored) {
  ConsentRig rig(AdsBehaviour::Fill);
  ASSERT_TRUE(rig.configured());
  LogCapture logs;
  // The network drops after the stack came up: the latch holds, the service cannot be reached.
  rig.sdk().configure(AdsBehaviour::Offline, 7);
  ASSERT_TRUE(rig.runUntil([&] { return rig.eng.activeSceneIndex() == 1; }, 10));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "Failed to update consent information with error: "));
  EXPECT_EQ(rig.stored(progresskeys::kConcent), 0);
}

TEST(ConsentFlow, ExactlyTheChosenOptionShowsItsTick) {
  ConsentRig rig(AdsBehaviour::Fill);
  ToolKit_Consent_Form& f = *rig.form();
  rig.eng.frame(AdStackRig::kFrame);
  // No pick repeats the one before, so a press has to clear the old tick as well as set its own.
  // The tick is child 1 of the checkbox.
  for (int pick : {2, 0, 1}) {
    f.Geography_Consent(pick);
    for (size_t i = 0; i < f.geographyCheckbox.size(); ++i)
      EXPECT_EQ(f.geographyCheckbox[i]->transform().child(1)->gameObject().activeSelf(),
                static_cast<int>(i) == pick)
          << "pick " << pick << ", option " << i;
    EXPECT_EQ(rig.manager->SelectDebugGeography->value(), pick);
  }
  f.Age_Consent(1);
  EXPECT_FALSE(f.ageConsentCheckbox[0]->transform().child(1)->gameObject().activeSelf());
  EXPECT_TRUE(f.ageConsentCheckbox[1]->transform().child(1)->gameObject().activeSelf());
  EXPECT_EQ(rig.manager->SelectChildUser->value(), 1);
}

TEST(ConsentFlow, ABarAlreadyFullWhenTheScreenStartsDoesNothing) {
  AdStackRig rig(AdsBehaviour::Fill, 1.f, false);
  rig.eng.registerScene("Consent", [](Engine& e) {
    auto& g = e.createObject("Screen");
    auto& bar = g.addComponent<Image>();
    auto& form = g.addComponent<ToolKit_Consent_Form>();
    form.progressBar = &bar;
    form.waitTime = 1;
    // Filled while the scene is being built, before a frame has run; the run of 3 below then
    // outlasts waitTime, so a bar that still counted would have acted.
    bar.setFillAmount(1);
  });
  rig.eng.registerScene("Intro", [](Engine& e) { e.createObject("IntroRoot"); });
  rig.eng.loadSceneNow(0);
  LogCapture logs;
  rig.run(3);
  EXPECT_EQ(rig.eng.activeSceneIndex(), 0);
  EXPECT_FALSE(logs.contains("Consent Form is showing"));
}

}  // namespace
