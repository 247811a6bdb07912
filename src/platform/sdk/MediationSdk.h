#pragma once
// The advert mediation SDK stand-in: every format the game shows, with loads that take time and
// may fail as a real one fails (no fill, network error, timeout), full-screen adverts that run
// their course on screen, banners and MRECs at a screen anchor, and an impression with revenue
// for each advert seen.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/sdk/SdkRuntime.h"

namespace engine {

enum class AdFormat { Interstitial, Rewarded, Banner, MRec, AppOpen };
// The format names the SDK reports in its impression data.
const char* adFormatName(AdFormat f);

// Where a banner or MREC sits, in this order from 0 to 8.
enum class ScreenAnchor {
  TopLeft,
  TopCenter,
  TopRight,
  Centered,
  CenterLeft,
  CenterRight,
  BottomLeft,
  BottomCenter,
  BottomRight
};

struct AdInfo {
  std::string adUnitIdentifier;
  std::string adFormat;
  std::string networkName;
  double revenue = 0;  // US dollars
};

struct AdEvent {
  enum class Kind {
    Loaded,
    LoadFailed,
    Displayed,
    DisplayFailed,
    Clicked,
    Hidden,
    RevenuePaid,
    ReceivedReward,
    Expanded,
    Collapsed
  };
  Kind kind = Kind::Loaded;
  AdFormat format = AdFormat::Interstitial;
  std::string adUnitId;
  AdInfo info;
  SdkError error;  // LoadFailed, DisplayFailed
  std::string rewardLabel;
  int rewardAmount = 0;
};

using AdListener = std::function<void(const AdEvent&)>;

class MediationSdk {
 public:
  // Error codes as the SDK reports them.
  static constexpr int kNoFill = 204;
  static constexpr int kNetworkError = -1009;
  static constexpr int kTimeout = -1001;
  static constexpr int kNotReady = -24;
  static constexpr int kAlreadyShowing = -23;
  static constexpr int kDisplayFailed = -4205;

  // How long a full-screen advert runs, unscaled seconds; a rewarded one pays out at its end.
  static constexpr float kInterstitialLength = 5;
  static constexpr float kAppOpenLength = 4;
  static constexpr float kRewardedLength = 8;
  // Nobody pressing close: the advert closes by itself this long after its end.
  static constexpr float kAutoCloseAfter = 2;
  // A shown banner or MREC reloads (another impression) this often.
  static constexpr float kViewRefresh = 30;

  explicit MediationSdk(SdkRuntime& runtime) : rt_(runtime) {}

  // --- initialisation ---
  void setInitializedHandler(std::function<void()> handler) { onInitialized_ = std::move(handler); }
  void setSdkKey(std::string key) { sdkKey_ = std::move(key); }
  void setUserId(std::string id) { userId_ = std::move(id); }
  bool hasSdkKey() const { return !sdkKey_.empty(); }
  void initialize();
  bool isInitialized() const { return initialized_; }

  // --- events: one listener list per format; every event carries its unit ---
  int addListener(AdFormat format, AdListener listener);
  void removeListener(int id);

  // --- full-screen formats ---
  void load(AdFormat format, const std::string& unit);
  bool isReady(const std::string& unit) const;
  void show(const std::string& unit, const std::string& placement = {},
            const std::string& customData = {});

  // --- banner and MREC ---
  void createView(AdFormat format, const std::string& unit, ScreenAnchor anchor);
  void showView(const std::string& unit);
  void hideView(const std::string& unit);
  void setViewBackground(const std::string& unit, Color color);

  // --- what is on screen (the window draws it, scenarios drive it) ---
  struct FullScreen {
    AdFormat format = AdFormat::Interstitial;
    std::string unit;
    float length = 0;
    float elapsed = 0;
    bool rewardGranted = false;
    bool personalised = false;
  };
  const FullScreen* onScreen() const { return screen_ ? &*screen_ : nullptr; }
  // The close button: early on a rewarded advert, no reward.
  void close();
  // Watched to the end (a rewarded advert pays out), then closed.
  void finish();
  // The next show fails to display, as a real one does now and then.
  void failNextShow() { failNextShow_ = true; }
  // Replaces the run's share of loads that fill (0 to 1); nullopt goes back to the run's.
  void setFillRate(std::optional<float> rate) { fillRate_ = rate; }

  struct View {
    AdFormat format = AdFormat::Banner;
    std::string unit;
    ScreenAnchor anchor = ScreenAnchor::BottomCenter;
    Color background{0, 0, 0, 1};
    bool shown = false;
    bool loaded = false;
    bool loading = false;
    bool impressionDue = false;  // loaded, not yet seen
    float untilRefresh = 0;
  };
  const std::vector<View>& views() const { return views_; }
  const View* view(AdFormat format) const;

  // Loads asked for so far and whether each could carry personalised adverts; the consent
  // service's answer decides that, not the game.
  struct LoadRecord {
    AdFormat format;
    std::string unit;
    double time;  // the runtime's clock
    bool personalised;
  };
  const std::vector<LoadRecord>& loadRecords() const { return loadRecords_; }
  int showCount(AdFormat format) const;
  int impressions() const { return impressions_; }

  // Advances what is on screen; the runtime calls it every frame.
  void step(float unscaledDt);

 private:
  struct Unit {
    std::string id;
    AdFormat format = AdFormat::Interstitial;
    bool loading = false;
    bool ready = false;
    AdInfo info;
  };
  struct Listener {
    int id;
    AdFormat format;
    AdListener fn;
  };
  Unit& unit(const std::string& id, AdFormat format);
  const Unit* findUnit(const std::string& id) const;
  View* findView(const std::string& unit);
  void emit(AdEvent e);
  AdEvent event(AdEvent::Kind kind, AdFormat format, const std::string& unit) const;
  // Decides a load's outcome now and delivers it after its latency.
  void startLoad(AdFormat format, const std::string& unit,
                 std::function<void(bool ok, const SdkError& error)> done);
  AdInfo impression(AdFormat format, const std::string& unit);
  void hide();
  void loadView(View& v);
  bool personalised() const;

  SdkRuntime& rt_;
  std::function<void()> onInitialized_;
  std::string sdkKey_;
  std::string userId_;
  bool initialized_ = false;
  bool initializing_ = false;
  std::vector<Listener> listeners_;
  int nextListener_ = 1;
  std::vector<Unit> units_;
  std::vector<View> views_;
  std::optional<FullScreen> screen_;
  bool failNextShow_ = false;
  std::optional<float> fillRate_;
  std::vector<LoadRecord> loadRecords_;
  int shows_[5] = {};
  int impressions_ = 0;
};

}  // namespace engine
