/*
 * Records the game's analytics events and stands in for a push-messaging client. An event passes
 * through logEvent, which appends it to the file as a JSON line and then keeps it in memory.
 * Answers that a real service would send over the network go back through the shared runtime's
 * post, after a latency drawn from it. Most of those posted callbacks capture the object, so it
 * has to outlive them. The instance id and the push token are made on first need and stay the same
 * until they are cleared.
 */
#include "platform/sdk/AnalyticsSdk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/core/Log.h"

namespace engine {

namespace {

void jsonString(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void jsonNumber(std::string& out, double v) {
  if (!std::isfinite(v)) {
    out += "null";  // JSON has no infinities
    return;
  }
  // Seventeen significant digits let a reader recover the exact double, at the price of 0.1
  // appearing as 0.10000000000000001.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  out += buf;
}

// Each byte takes the low eight bits of one draw and gives two digits, high half first: 0xa7
// becomes "a7". A token of 16 bytes is therefore 32 characters long.
std::string hexToken(Random& r, int bytes) {
  static const char* kHex = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < bytes; ++i) {
    const uint32_t b = r.next() & 0xff;
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

}  // namespace

const char* dependencyStatusName(DependencyStatus s) {
  switch (s) {
    case DependencyStatus::Available:
      return "Available";
    case DependencyStatus::UnavailableDisabled:
      return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid:
      return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing:
      return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission:
      return "UnavailablePermission";
    case DependencyStatus::UnavailableUpdating:
      return "UnavailableUpdating";
    case DependencyStatus::UnavailableUpdaterequired:
      return "UnavailableUpdaterequired";
    case DependencyStatus::UnavailableOther:
      return "UnavailableOther";
  }
  return "UnavailableOther";
}

void AnalyticsSdk::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
  const bool slow = rt_.behaviour() == AdsBehaviour::Slow;
  // The latency is drawn now, but the connection is tested when the callback runs, so going
  // offline in between changes the answer.
  rt_.post(rt_.latency(slow ? 1.5f : 0.1f, slow ? 3.f : 0.3f), [this, done = std::move(done)] {
    if (done) done(rt_.online() ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
  });
}

// Overwrites the value of a known name in place, so a name occurs once and the list keeps the
// order in which names were first set.
void AnalyticsSdk::setUserProperty(const std::string& name, const std::string& value) {
  for (auto& p : properties_)
    if (p.first == name) {
      p.second = value;
      return;
    }
  properties_.emplace_back(name, value);
}

void AnalyticsSdk::logEvent(const std::string& name) {
  logEvent(name, std::vector<AnalyticsParameter>{});
}

void AnalyticsSdk::logEvent(const std::string& name, AnalyticsParameter p) {
  std::vector<AnalyticsParameter> params;
  params.push_back(std::move(p));
  logEvent(name, std::move(params));
}

void AnalyticsSdk::logEvent(const std::string& name, std::vector<AnalyticsParameter> params) {
  if (!collecting_) return;
  AnalyticsEvent e{name, std::move(params), rt_.clock()};
  // The file comes first because the next line moves the event away. Once memory holds
  // kMemoryLimit events, later ones reach the file only.
  append(e);
  if (events_.size() < kMemoryLimit) events_.push_back(std::move(e));
}

// Builds the object by hand, in a fixed key order. An event "level_up" with the integer level 5 at
// 12.3456 gives {"name":"level_up","params":{"level":5},"time":12.346}. Integers are printed
// exactly; doubles go through jsonNumber, so a NaN becomes null.
std::string AnalyticsSdk::jsonLine(const AnalyticsEvent& e) {
  std::string out = "{\"name\":";
  jsonString(out, e.name);
  out += ",\"params\":{";
  for (size_t i = 0; i < e.parameters.size(); ++i) {
    if (i) out += ',';
    jsonString(out, e.parameters[i].name);
    out += ':';
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>)
            jsonString(out, v);
          else if constexpr (std::is_same_v<T, int64_t>)
            out += std::to_string(v);
          else
            jsonNumber(out, v);
        },
        e.parameters[i].value);
  }
  out += "},\"time\":";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", e.time);
  out += buf;
  out += '}';
  return out;
}

void AnalyticsSdk::append(const AnalyticsEvent& e) {
  if (file_.empty() || fileFailed_) return;
  // An error in making the folder is not looked at here: opening the file then fails as well, and
  // the check below handles both.
  std::error_code ec;
  const std::filesystem::path path(file_);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (out) out << jsonLine(e) << '\n';
  // Flushing before the test brings out write errors, such as a full disk, that would otherwise
  // stay hidden in the stream's buffer.
  out.flush();
  if (!out) {
    // Once: events go on being kept in memory, the game carries on.
    fileFailed_ = true;
    log::warning("Analytics: cannot write " + file_ + "; events are kept in memory only.");
  }
}

void AnalyticsSdk::appInstanceId(std::function<void(const SdkTask&)> done) {
  // The id is fixed at the first request, even one that ends in a network error, so a later
  // successful request returns that same id.
  if (instanceId_.empty()) instanceId_ = hexToken(rt_.random(), 16);
  rt_.post(rt_.latency(0.05f, 0.2f), [this, done = std::move(done)] {
    SdkTask t;
    if (!rt_.online()) {
      t.status = SdkTask::Status::Faulted;
      t.errors.push_back({-1, "No network connection."});
    } else {
      t.result = instanceId_;
    }
    if (done) done(t);
  });
}

// Logged events, the file and the collection switch are left alone. The next appInstanceId call
// makes a new id.
void AnalyticsSdk::resetData() {
  instanceId_.clear();
  properties_.clear();
  userIdSet_ = false;
}

int PushMessaging::addMessageHandler(std::function<void(const PushMessage&)> h) {
  messageHandlers_.emplace_back(nextHandler_, std::move(h));
  return nextHandler_++;
}

int PushMessaging::addTokenHandler(std::function<void(const std::string&)> h) {
  // Both handler lists draw from one counter, which is why removeHandler can take an id without
  // being told its kind.
  const int id = nextHandler_++;
  tokenHandlers_.emplace_back(id, std::move(h));
  // A registration on start hands the token to whoever listens, once online.
  if (tokenOnInit_ && rt_.online()) {
    // Looks the handler up by id on delivery, so one removed in the meantime is not called.
    rt_.post(rt_.latency(0.1f, 0.4f), [this, id] {
      for (auto& [hid, fn] : tokenHandlers_)
        if (hid == id && fn) fn(token());
    });
  }
  return id;
}

void PushMessaging::removeHandler(int id) {
  std::erase_if(messageHandlers_, [id](const auto& h) { return h.first == id; });
  std::erase_if(tokenHandlers_, [id](const auto& h) { return h.first == id; });
}

const std::string& PushMessaging::token() {
  if (token_.empty()) token_ = hexToken(rt_.random(), 32);
  return token_;
}

// Common end of the push requests. Unlike appInstanceId, it settles the outcome at the time of the
// call, and only the delivery waits. Offline, the result is cleared so that a faulted task carries
// no token.
void PushMessaging::finish(std::function<void(const SdkTask&)> done, SdkTask task) {
  if (!rt_.online()) {
    task.status = SdkTask::Status::Faulted;
    task.result.clear();
    task.errors = {{-1, "No network connection."}};
  }
  rt_.post(rt_.latency(0.1f, 0.4f), [done = std::move(done), task = std::move(task)] {
    if (done) done(task);
  });
}

void PushMessaging::subscribe(const std::string& topic, std::function<void(const SdkTask&)> done) {
  // A topic is listed once; subscribing to it again changes nothing and still completes normally.
  if (rt_.online() && std::find(topics_.begin(), topics_.end(), topic) == topics_.end())
    topics_.push_back(topic);
  finish(std::move(done), {});
}

void PushMessaging::unsubscribe(const std::string& topic,
                                std::function<void(const SdkTask&)> done) {
  if (rt_.online()) std::erase(topics_, topic);
  finish(std::move(done), {});
}

void PushMessaging::requestPermission(std::function<void(const SdkTask&)> done) {
  finish(std::move(done), {});
}

void PushMessaging::getToken(std::function<void(const SdkTask&)> done) {
  SdkTask t;
  t.result = token();
  finish(std::move(done), std::move(t));
}

void PushMessaging::deleteToken(std::function<void(const SdkTask&)> done) {
  token_.clear();
  finish(std::move(done), {});
}

void PushMessaging::deliver(const PushMessage& m) {
  // Works on a copy, so a handler may add or remove handlers while it runs. One removed during the
  // delivery still gets this message, and one added waits for the next.
  auto handlers = messageHandlers_;
  for (auto& [id, fn] : handlers)
    if (fn) fn(m);
}

}  // namespace engine
