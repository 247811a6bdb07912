/*
 * Sends analytics events and runs the push-messaging requests that go with them. The start of the
 * component leads through a dependency check to the set-up, which registers the message and token
 * handlers and then raises the flag that screen, level and score events test. Until that flag is
 * up those events are dropped. Push requests finish in callbacks that hold a Ref to the component
 * and do nothing if it has gone, and their outcomes pass through one shared logger. Destruction
 * removes the two handlers again.
 */
#include "services/OstrelAnalytics.h"

#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/sdk/SdkRuntime.h"
#include "services/AdManager.h"

using engine::AnalyticsSdk;

// Looked up on each call and returned as a reference, so callers expect the runtime to exist;
// onDestroy uses findService instead, because it has to cope with its absence.
engine::SdkRuntime& OstrelAnalytics::sdk() const {
  return engine::Engine::current().service<engine::SdkRuntime>();
}

// Fills deviceId before InitializeAnalytics hands it to setUserId.
void OstrelAnalytics::awake() {
  deviceId = engine().service<engine::Application>().deviceUniqueIdentifier();
}

// The network is tested once, here. If no Application service is found the test is skipped and the
// dependency check still runs.
void OstrelAnalytics::start() {
  const auto* app = engine().findService<engine::Application>();
  if (app && !app->reachable()) return;  // analytics stays off for the whole run
  engine::Ref<OstrelAnalytics> self(this);
  sdk().analytics().checkAndFixDependencies([self](engine::DependencyStatus status) {
    OstrelAnalytics* me = self.get();
    if (!me) return;
    // Stored for failures too, so dependencyStatus shows why the set-up did not run.
    me->dependencyStatus = status;
    if (status == engine::DependencyStatus::Available) {
      me->InitializeAnalytics();
    } else {
      engine::log::error(std::string("Could not resolve all analytics dependencies: ") +
                         engine::dependencyStatusName(status));
    }
  });
}

// Handler ids are non-zero only after InitializeAnalytics has run, so a component that stayed
// offline or failed its dependency check removes nothing. Clearing both ids keeps a second call
// from removing them again.
void OstrelAnalytics::onDestroy() {
  if (auto* rt = engine().findService<engine::SdkRuntime>()) {
    if (messageHandler_) rt->push().removeHandler(messageHandler_);
    if (tokenHandler_) rt->push().removeHandler(tokenHandler_);
  }
  messageHandler_ = tokenHandler_ = 0;
}

// Maps method names given as text to members that take no arguments. A new method that is to be
// called by name needs an entry here; the screen, level and score events have none and are called
// directly.
bool OstrelAnalytics::callMethod(std::string_view name) {
  using A = OstrelAnalytics;
  return dispatch(this, name,
                  {{"AnalyticsLogin", &A::AnalyticsLogin},
                   {"AnalyticsProgress", &A::AnalyticsProgress},
                   {"AnalyticsScore", &A::AnalyticsScore},
                   {"AnalyticsGroupJoin", &A::AnalyticsGroupJoin},
                   {"AnalyticsLevelUp", &A::AnalyticsLevelUp},
                   {"ResetAnalyticsData", &A::ResetAnalyticsData},
                   {"Subscribe", &A::Subscribe},
                   {"Unsubscribe", &A::Unsubscribe},
                   {"GetToken", &A::GetToken},
                   {"DeleteToken", &A::DeleteToken},
                   {"ToggleTokenOnInit", &A::ToggleTokenOnInit},
                   {"Toggle_Token_On_Init", &A::Toggle_Token_On_Init}});
}

// Runs once the dependencies are reported available. Collection, user id and session settings come
// first, then the push handlers, and isAnalyticsInitialized last, so no gated event goes out
// before the settings are made.
void OstrelAnalytics::InitializeAnalytics() {
  AnalyticsSdk& a = sdk().analytics();
  DebugLog("Enabling data collection.");
  a.setCollectionEnabled(true);
  DebugLog("Set user properties.");
  a.setUserProperty(AnalyticsSdk::kUserPropertySignUpMethod, "Google");
  a.setUserId(deviceId);
  a.setSessionTimeout(30 * 60);
  analyticsInitialized = true;

  engine::PushMessaging& push = sdk().push();
  engine::Ref<OstrelAnalytics> self(this);
  // The returned ids are kept because onDestroy needs them to take the handlers off again.
  messageHandler_ = push.addMessageHandler([self](const engine::PushMessage& m) {
    if (OstrelAnalytics* me = self.get()) me->OnMessageReceived(m);
  });
  tokenHandler_ = push.addTokenHandler([self](const std::string& t) {
    if (OstrelAnalytics* me = self.get()) me->OnTokenReceived(t);
  });
  // Subscribe and permission requests report later through LogTaskCompletion. The flags below do
  // not wait for them, so a refused permission does not hold back events.
  push.subscribe(topic, [self](const engine::SdkTask& t) {
    if (OstrelAnalytics* me = self.get()) me->LogTaskCompletion(t, "SubscribeAsync");
  });
  DebugLog("Messaging initialized.");
  push.requestPermission([self](const engine::SdkTask& t) {
    if (OstrelAnalytics* me = self.get()) me->LogTaskCompletion(t, "RequestPermissionAsync");
  });
  isAnalyticsInitialized = true;
  // The façade may be absent; then only this object's own flags record that analytics is ready.
  if (AdManager* f = AdManager::Instance) f->analyticsLoaded = true;
}

// The shared gate of the screen events: the name goes out unchanged as the event name, without
// parameters.
void OstrelAnalytics::screen(const char* name) {
  if (!isAnalyticsInitialized) return;  // dropped, not sent later
  sdk().analytics().logEvent(name);
}

// In this and the following screen methods the literal is what gets reported, independent of the
// method name. Changing a literal would split that screen's figures between two event names.
void OstrelAnalytics::Splash_Screen_Event() {
  screen("Splash_Screen");
}
void OstrelAnalytics::Main_Menu_Screen_Event() {
  screen("Main_Menu_Screen");
}
void OstrelAnalytics::Garage_Screen_Event() {
  screen("Garage_Screen");
}
void OstrelAnalytics::Character_Selection_Screen_Event() {
  screen("Caharcter_Selection_Screen");
}
void OstrelAnalytics::Setting_Screen_Event() {
  screen("Setting_Screen");
}
void OstrelAnalytics::Exit_Screen_Event() {
  screen("Exit_Screen");
}
void OstrelAnalytics::Shop_Screen_Event() {
  screen("Shop_Screen");
}
void OstrelAnalytics::LevelSelection_Screen_Event() {
  screen("LevelSelection_Screen");
}
void OstrelAnalytics::GamePaused_Screen_Event() {
  screen("GamePasued_Screen");
}
void OstrelAnalytics::Gameplay_Screen_Event() {
  screen("Gameplay_Screen");
}
void OstrelAnalytics::GameFailed_Screen_Event() {
  screen("GameFailed_Screen");
}
void OstrelAnalytics::GameComplete_Screen_Event() {
  screen("GameComplete_Screen");
}
void OstrelAnalytics::Mode_Screen_Event() {
  screen("Mode_Screen");
}
void OstrelAnalytics::Weather_Screen_Event() {
  screen("Weather_Screen");
}
void OstrelAnalytics::Enviorment_Screen_Event() {
  screen("Enviorment_Screen");
}
void OstrelAnalytics::Difficulity_Screen_Event() {
  screen("Difficulity_Screen");
}
void OstrelAnalytics::Loading_Screen_Event() {
  screen("Loading_Screen");
}

// Behind the same gate as screen(). The cast selects the 64-bit integer form of the parameter, so
// level 7 is sent as the integer 7.
void OstrelAnalytics::LevelNumber_Event(int levelnumber) {
  if (!isAnalyticsInitialized) return;
  sdk().analytics().logEvent(AnalyticsSdk::kEventLevelUp,
                             {AnalyticsSdk::kParameterLevel, static_cast<int64_t>(levelnumber)});
}

void OstrelAnalytics::Score_Event(int score) {
  if (!isAnalyticsInitialized) return;
  sdk().analytics().logEvent(AnalyticsSdk::kEventPostScore,
                             {AnalyticsSdk::kParameterScore, static_cast<int64_t>(score)});
}

// This and the four event methods after it send without testing isAnalyticsInitialized, unlike the
// screen, level and score events. They take no arguments, which lets callMethod reach them, so
// their parameter values are fixed.
void OstrelAnalytics::AnalyticsLogin() {
  DebugLog("Logging a login event.");
  sdk().analytics().logEvent(AnalyticsSdk::kEventLogin);
}

void OstrelAnalytics::AnalyticsProgress() {
  DebugLog("Logging a progress event.");
  sdk().analytics().logEvent("progress", {"percent", 0.4});
}

void OstrelAnalytics::AnalyticsScore() {
  DebugLog("Logging a post-score event.");
  sdk().analytics().logEvent(AnalyticsSdk::kEventPostScore,
                             {AnalyticsSdk::kParameterScore, int64_t{42}});
}

void OstrelAnalytics::AnalyticsGroupJoin() {
  DebugLog("Logging a group join event.");
  sdk().analytics().logEvent(AnalyticsSdk::kEventJoinGroup,
                             {AnalyticsSdk::kParameterGroupId, std::string("spoon_welders")});
}

// Shows one event carrying several parameters of different types: an integer, a string and a
// floating-point number.
void OstrelAnalytics::AnalyticsLevelUp() {
  DebugLog("Logging a level up event.");
  sdk().analytics().logEvent(AnalyticsSdk::kEventLevelUp,
                             {{AnalyticsSdk::kParameterLevel, int64_t{5}},
                              {AnalyticsSdk::kParameterCharacter, std::string("mrspoon")},
                              {"hit_accuracy", 3.14}});
}

void OstrelAnalytics::ResetAnalyticsData() {
  DebugLog("Reset analytics data.");
  sdk().analytics().resetData();
}

void OstrelAnalytics::DebugLog(const std::string& s) {
  engine::log::info(s);
}

// The callback uses no member, so it captures only `done` and still works after this object is
// gone. `done` runs after the logging for all three outcomes, so the caller has to check the
// status itself.
void OstrelAnalytics::DisplayAnalyticsInstanceId(std::function<void(const engine::SdkTask&)> done) {
  sdk().analytics().appInstanceId([done = std::move(done)](const engine::SdkTask& t) {
    switch (t.status) {
      case engine::SdkTask::Status::Canceled:
        engine::log::info("App instance ID fetch was canceled.");
        break;
      case engine::SdkTask::Status::Faulted:
        // A faulted task may carry no error entry, and front() on an empty list would be undefined
        // behaviour.
        engine::log::info("Encounted an error fetching app instance ID " +
                          (t.errors.empty() ? std::string() : t.errors.front().message));
        break;
      case engine::SdkTask::Status::Completed:
        // An install identifier: only its end goes to the log.
        engine::log::info("App instance ID: " + engine::maskIdentifier(t.result));
        break;
    }
    if (done) done(t);
  });
}

// Returns true only for a completed task. A faulted one logs a headline and then one line for each
// error it carries.
bool OstrelAnalytics::LogTaskCompletion(const engine::SdkTask& task, const std::string& operation) {
  switch (task.status) {
    case engine::SdkTask::Status::Canceled:
      DebugLog(operation + " canceled.");
      return false;
    case engine::SdkTask::Status::Faulted:
      DebugLog(operation + " encounted an error.");
      for (const engine::SdkError& e : task.errors) {
        std::string line = e.message;
        // Code 0 counts as no code: code 7 with the message "timeout" logs "Error.7: timeout",
        // code 0 logs just "timeout".
        if (e.code != 0) line = "Error." + std::to_string(e.code) + ": " + line;
        DebugLog(line);
      }
      return false;
    case engine::SdkTask::Status::Completed:
      DebugLog(operation + " completed");
      return true;
  }
  // Reached only if the status holds none of the three listed values; it counts as not completed.
  return false;
}

// Sends the same request as the set-up does, for the current value of `topic`. Unsubscribe also
// reads `topic` when called, so changing it in between would leave the earlier subscription in
// place.
void OstrelAnalytics::Subscribe() {
  engine::Ref<OstrelAnalytics> self(this);
  sdk().push().subscribe(topic, [self](const engine::SdkTask& t) {
    if (OstrelAnalytics* me = self.get()) me->LogTaskCompletion(t, "SubscribeAsync");
  });
}

void OstrelAnalytics::Unsubscribe() {
  engine::Ref<OstrelAnalytics> self(this);
  sdk().push().unsubscribe(topic, [self](const engine::SdkTask& t) {
    if (OstrelAnalytics* me = self.get()) me->LogTaskCompletion(t, "UnsubscribeAsync");
  });
}

void OstrelAnalytics::GetToken() {
  engine::Ref<OstrelAnalytics> self(this);
  sdk().push().getToken([self](const engine::SdkTask& t) {
    // The token itself stays in the process; only the outcome is logged.
    if (OstrelAnalytics* me = self.get()) me->LogTaskCompletion(t, "GetTokenAsync");
  });
}

void OstrelAnalytics::DeleteToken() {
  engine::Ref<OstrelAnalytics> self(this);
  sdk().push().deleteToken([self](const engine::SdkTask& t) {
    if (OstrelAnalytics* me = self.get()) me->LogTaskCompletion(t, "DeleteTokenAsync");
  });
}

// Reads the setting back from the SDK instead of keeping a copy here, so two calls in a row
// restore the first state.
void OstrelAnalytics::ToggleTokenOnInit() {
  engine::PushMessaging& push = sdk().push();
  const bool on = !push.tokenRegistrationOnInitEnabled();
  push.setTokenRegistrationOnInitEnabled(on);
  DebugLog(std::string("Set TokenRegistrationOnInitEnabled to ") + (on ? "True" : "False"));
}

// Logs only the parts a message carries: a data-only message gives no title or body line, and
// empty fields leave no blank entries.
void OstrelAnalytics::OnMessageReceived(const engine::PushMessage& m) {
  DebugLog("Received a new message");
  if (m.hasNotification) {
    DebugLog("title: " + m.notification.title);
    DebugLog("body: " + m.notification.body);
    if (!m.notification.androidChannelId.empty())
      DebugLog("android channel_id: " + m.notification.androidChannelId);
  }
  if (!m.from.empty()) DebugLog("from: " + m.from);
  if (!m.link.empty()) DebugLog("link: " + m.link);
  if (!m.data.empty()) {
    DebugLog("data:");
    for (const auto& [k, v] : m.data) DebugLog("  " + k + ": " + v);
  }
}

// The parameter is unnamed because its value is deliberately unused: the log records the arrival,
// not the token.
void OstrelAnalytics::OnTokenReceived(const std::string&) {
  DebugLog("Received a registration token.");
}
