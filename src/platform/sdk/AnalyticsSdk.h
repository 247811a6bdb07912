#pragma once
// The analytics SDK stand-in: each event is kept and appended as one JSON object a line (name,
// parameters, time) to the analytics file, so that a person can read it with jq. And its
// push-messaging companion, whose registration token never leaves this process.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/sdk/SdkRuntime.h"

namespace engine {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdaterequired,
  UnavailableOther
};
const char* dependencyStatusName(DependencyStatus s);

struct AnalyticsParameter {
  std::string name;
  std::variant<std::string, int64_t, double> value;
};

struct AnalyticsEvent {
  std::string name;
  std::vector<AnalyticsParameter> parameters;
  double time = 0;  // unscaled seconds of the run
};

class AnalyticsSdk {
 public:
  // The service's predefined names.
  static constexpr const char* kEventLogin = "login";
  static constexpr const char* kEventLevelUp = "level_up";
  static constexpr const char* kEventPostScore = "post_score";
  static constexpr const char* kEventJoinGroup = "join_group";
  static constexpr const char* kParameterLevel = "level";
  static constexpr const char* kParameterScore = "score";
  static constexpr const char* kParameterCharacter = "character";
  static constexpr const char* kParameterGroupId = "group_id";
  static constexpr const char* kUserPropertySignUpMethod = "sign_up_method";
  // Events kept in memory; the file keeps them all.
  static constexpr size_t kMemoryLimit = 100000;

  explicit AnalyticsSdk(SdkRuntime& runtime) : rt_(runtime) {}

  // Empty: events are kept in memory only. The folder is made when the first event is written.
  void setFile(std::string file) { file_ = std::move(file); }
  const std::string& file() const { return file_; }

  void checkAndFixDependencies(std::function<void(DependencyStatus)> done);
  void setCollectionEnabled(bool on) { collecting_ = on; }
  bool collectionEnabled() const { return collecting_; }
  void setUserProperty(const std::string& name, const std::string& value);
  // Kept for the session; never written to the file.
  void setUserId(const std::string& id) { userIdSet_ = !id.empty(); }
  bool hasUserId() const { return userIdSet_; }
  void setSessionTimeout(double seconds) { sessionTimeout_ = seconds; }
  double sessionTimeout() const { return sessionTimeout_; }

  void logEvent(const std::string& name);
  void logEvent(const std::string& name, AnalyticsParameter p);
  void logEvent(const std::string& name, std::vector<AnalyticsParameter> params);

  void appInstanceId(std::function<void(const SdkTask&)> done);
  void resetData();

  const std::vector<AnalyticsEvent>& events() const { return events_; }
  const std::vector<std::pair<std::string, std::string>>& userProperties() const {
    return properties_;
  }
  // One event as the file's line (no newline).
  static std::string jsonLine(const AnalyticsEvent& e);

 private:
  void append(const AnalyticsEvent& e);
  SdkRuntime& rt_;
  std::string file_;
  bool fileFailed_ = false;
  bool collecting_ = true;
  bool userIdSet_ = false;
  double sessionTimeout_ = 1800;
  std::string instanceId_;
  std::vector<AnalyticsEvent> events_;
  std::vector<std::pair<std::string, std::string>> properties_;
};

struct PushNotification {
  std::string title;
  std::string body;
  std::string androidChannelId;  // empty: no platform parameters
};

struct PushMessage {
  bool hasNotification = false;
  PushNotification notification;
  std::string from;
  std::string link;
  std::vector<std::pair<std::string, std::string>> data;
};

class PushMessaging {
 public:
  explicit PushMessaging(SdkRuntime& runtime) : rt_(runtime) {}

  int addMessageHandler(std::function<void(const PushMessage&)> h);
  // The token goes to the handler and nowhere else.
  int addTokenHandler(std::function<void(const std::string& token)> h);
  void removeHandler(int id);
  int handlerCount() const {
    return static_cast<int>(messageHandlers_.size() + tokenHandlers_.size());
  }

  void subscribe(const std::string& topic, std::function<void(const SdkTask&)> done);
  void unsubscribe(const std::string& topic, std::function<void(const SdkTask&)> done);
  void requestPermission(std::function<void(const SdkTask&)> done);
  void getToken(std::function<void(const SdkTask&)> done);
  void deleteToken(std::function<void(const SdkTask&)> done);
  bool tokenRegistrationOnInitEnabled() const { return tokenOnInit_; }
  void setTokenRegistrationOnInitEnabled(bool on) { tokenOnInit_ = on; }

  const std::vector<std::string>& topics() const { return topics_; }
  // A message arriving (tests and scenarios).
  void deliver(const PushMessage& m);

 private:
  void finish(std::function<void(const SdkTask&)> done, SdkTask task);
  const std::string& token();
  SdkRuntime& rt_;
  bool tokenOnInit_ = true;
  std::string token_;
  int nextHandler_ = 1;
  std::vector<std::pair<int, std::function<void(const PushMessage&)>>> messageHandlers_;
  std::vector<std::pair<int, std::function<void(const std::string&)>>> tokenHandlers_;
  std::vector<std::string> topics_;
};

}  // namespace engine
