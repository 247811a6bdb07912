#pragma once
// The application as the device sees it: frame pacing, screen sleep, graphics quality presets,
// memory size, links, quitting, network reachability and the install's device identifier.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

struct QualityPreset {
  std::string name;
  float shadowDistance = 0;  // 0: no shadows
  int antiAliasing = 0;      // samples
  int textureLimit = 0;      // mip levels dropped (0 full size)
  float renderScale = 1;
  int particleBudget = 0;
};

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class Application : public EngineSystem {
 public:
  // Screen sleep settings.
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSleepSetting = -2;
  static constexpr size_t kMaxUrlLength = 2048;

  // Starts a program with an argument list (argv[0] is the program). True when it started.
  using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

  explicit Application(Engine& e);

  // --- frame pacing (read by the window client) ---
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps > 0 ? fps : -1; }  // -1: platform
  int vSyncCount() const { return vSyncCount_; }
  void setVSyncCount(int n);  // 0 off, 1..4 sync intervals per frame

  // --- screen sleep: seconds, kNeverSleep or kSystemSleepSetting ---
  int sleepTimeout() const { return sleepTimeout_; }
  void setSleepTimeout(int t) { sleepTimeout_ = t; }
  bool screenMaySleep() const { return sleepTimeout_ != kNeverSleep; }

  // --- graphics quality ---
  const std::vector<QualityPreset>& qualityPresets() const { return presets_; }
  std::vector<std::string> qualityNames() const;
  int qualityLevel() const { return quality_; }
  const QualityPreset& quality() const { return presets_[quality_]; }
  // Unknown levels are refused with a warning and change nothing.
  bool setQualityLevel(int level, bool applyExpensiveChanges = true);
  bool lastQualityChangeWasExpensive() const { return lastExpensive_; }

  // --- memory ---
  // Installed memory in MB (MemTotal of /proc/meminfo); 0 when unknown.
  int systemMemoryMB() const;
  void overrideSystemMemoryMB(std::optional<int> mb) { memoryOverride_ = mb; }
  void setMemInfoPath(std::filesystem::path p) { memInfoPath_ = std::move(p); }
  // MemTotal of a meminfo text in MB; -1 when it has none.
  static int parseMemTotalMB(std::string_view meminfo);

  // --- links ---
  // Opens an http or https address in the system browser. Anything else is refused with a
  // warning and starts nothing. Returns true when the browser was started.
  bool openUrl(std::string_view url);
  // Why an address would be refused; empty when it is acceptable.
  static std::string urlProblem(std::string_view url);
  // Replaces the way programs are started (tests, headless runs). Null restores the default.
  void setLauncher(Launcher l);
  // The default launcher: starts the program found on PATH with exactly these arguments (no
  // shell) and reaps it in the background. False, with a warning, when it cannot start.
  static bool startProcess(const std::vector<std::string>& argv);
  // Addresses handed to the launcher so far.
  const std::vector<std::string>& openedUrls() const { return opened_; }

  // --- quitting ---
  void quit();

  // --- network ---
  NetworkReachability internetReachability() const { return reachability_; }
  void setInternetReachability(NetworkReachability r) { reachability_ = r; }
  bool reachable() const { return reachability_ != NetworkReachability::NotReachable; }

  // --- device identifier ---
  // The folder of the saved progress; the identifier file ("device-id") lives there.
  void setDataDirectory(std::filesystem::path dir);
  const std::filesystem::path& dataDirectory() const { return dataDir_; }
  // 32 lowercase hex digits, random, made once per install and kept in the data directory.
  // Without a usable directory it lasts for this run only (a warning says so).
  const std::string& deviceUniqueIdentifier();
  static bool validDeviceId(std::string_view id);

 private:
  std::string loadOrCreateDeviceId();

  Engine& engine_;
  int targetFrameRate_ = -1;
  int vSyncCount_ = 1;
  int sleepTimeout_ = kSystemSleepSetting;
  std::vector<QualityPreset> presets_;
  int quality_;
  bool lastExpensive_ = false;
  std::optional<int> memoryOverride_;
  std::filesystem::path memInfoPath_ = "/proc/meminfo";
  Launcher launcher_;
  std::vector<std::string> opened_;
  NetworkReachability reachability_ = NetworkReachability::ViaLocalAreaNetwork;
  std::filesystem::path dataDir_;
  std::string deviceId_;
};

}  // namespace engine
