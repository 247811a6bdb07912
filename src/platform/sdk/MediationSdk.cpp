/*
 * Simulates advert loading and display and reports each outcome as an event. Full-screen adverts
 * go from load to a ready unit, to show, to the single screen slot; banners and MRECs are views
 * that load on creation and reload while shown. Both paths share startLoad, which draws the
 * outcome, and the units, whose info is copied into events. Events and load results are posted to
 * the runtime, so callers hear of them after their call has returned. initialize has to complete
 * before a load can fill, and step has to run for rewards, automatic closing, view impressions and
 * refreshes to happen.
 */
#include "platform/sdk/MediationSdk.h"

#include <algorithm>
#include <iterator>

#include "platform/sdk/AdNetworkSdk.h"

namespace engine {

namespace {

constexpr const char* kNetworks[] = {"Stand-in Exchange", "Offline Bidder", "House Network"};

// The Lo and Hi pairs bound the latency draws. Fill and timeout are shares of one roll, so their
// sum should not pass 1; what remains is no fill.
struct Tuning {
  float initLo, initHi;
  float loadLo, loadHi;
  float fill;     // share of loads that fill
  float timeout;  // share of loads that time out (slow networks)
};

Tuning tuning(AdsBehaviour b) {
  switch (b) {
    case AdsBehaviour::Slow:
      return {2, 4, 3, 8, 0.6f, 0.25f};
    case AdsBehaviour::NoFill:
      return {0.3f, 0.6f, 0.4f, 1.2f, 0, 0};
    case AdsBehaviour::Offline:
      return {0.3f, 0.6f, 0.1f, 0.3f, 0, 0};
    case AdsBehaviour::Fill:
      break;
  }
  return {0.3f, 0.6f, 0.4f, 1.2f, 0.9f, 0};
}

}  // namespace

const char* adFormatName(AdFormat f) {
  switch (f) {
    case AdFormat::Interstitial:
      return "INTER";
    case AdFormat::Rewarded:
      return "REWARDED";
    case AdFormat::Banner:
      return "BANNER";
    case AdFormat::MRec:
      return "MREC";
    case AdFormat::AppOpen:
      return "APPOPEN";
  }
  return "INTER";
}

// Calls made while a start is pending, or after it, do nothing. Both flags change before the
// handler runs, so the handler can load adverts straight away.
void MediationSdk::initialize() {
  if (initialized_ || initializing_) return;
  initializing_ = true;
  const Tuning t = tuning(rt_.behaviour());
  rt_.post(rt_.latency(t.initLo, t.initHi), [this] {
    initializing_ = false;
    initialized_ = true;
    if (onInitialized_) onInitialized_();
  });
}

int MediationSdk::addListener(AdFormat format, AdListener listener) {
  listeners_.push_back({nextListener_, format, std::move(listener)});
  return nextListener_++;
}

void MediationSdk::removeListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

AdEvent MediationSdk::event(AdEvent::Kind kind, AdFormat format, const std::string& unit) const {
  AdEvent e;
  e.kind = kind;
  e.format = format;
  e.adUnitId = unit;
  // Info is copied at this moment, so an event already queued keeps its figures when the unit
  // loads again. A unit that has never filled has blank info, and the lines below supply its id
  // and format name.
  if (const Unit* u = findUnit(unit)) e.info = u->info;
  if (e.info.adUnitIdentifier.empty()) e.info.adUnitIdentifier = unit;
  if (e.info.adFormat.empty()) e.info.adFormat = adFormatName(format);
  return e;
}

void MediationSdk::emit(AdEvent e) {
  // Delivered on the main thread in a later frame, to the listeners of that moment.
  rt_.post(0, [this, e = std::move(e)] {
    // The functions are copied out first so that a listener can add or remove listeners without
    // disturbing this loop.
    std::vector<AdListener> fns;
    for (const Listener& l : listeners_)
      if (l.format == e.format) fns.push_back(l.fn);
    for (auto& f : fns) f(e);
  });
}

// Finds or creates. The format counts only on creation; a known id keeps its first one. Creating a
// unit can move the others in memory, so don't hold the reference across a later call with a new
// id.
MediationSdk::Unit& MediationSdk::unit(const std::string& id, AdFormat format) {
  for (Unit& u : units_)
    if (u.id == id) return u;
  Unit u;
  u.id = id;
  u.format = format;
  units_.push_back(std::move(u));
  return units_.back();
}

const MediationSdk::Unit* MediationSdk::findUnit(const std::string& id) const {
  for (const Unit& u : units_)
    if (u.id == id) return &u;
  return nullptr;
}

MediationSdk::View* MediationSdk::findView(const std::string& unit) {
  for (View& v : views_)
    if (v.unit == unit) return &v;
  return nullptr;
}

const MediationSdk::View* MediationSdk::view(AdFormat format) const {
  for (const View& v : views_)
    if (v.format == format) return &v;
  return nullptr;
}

bool MediationSdk::personalised() const {
  return rt_.consent().personalisedAllowed();
}

AdInfo MediationSdk::impression(AdFormat format, const std::string& unit) {
  AdInfo info;
  info.adUnitIdentifier = unit;
  info.adFormat = adFormatName(format);
  info.networkName = kNetworks[rt_.random().range(0, static_cast<int>(std::size(kNetworks)))];
  float lo = 0.005f, hi = 0.03f;
  if (format == AdFormat::Banner || format == AdFormat::MRec) lo = 0.0002f, hi = 0.002f;
  if (format == AdFormat::Rewarded) lo = 0.01f, hi = 0.05f;
  info.revenue = rt_.random().range(lo, hi);
  return info;
}

void MediationSdk::startLoad(AdFormat format, const std::string& unit,
                             std::function<void(bool, const SdkError&)> done) {
  // Recorded before the outcome is known, so failed loads are listed too, with the consent as it
  // stood when the load began.
  loadRecords_.push_back({format, unit, rt_.clock(), personalised()});
  Tuning t = tuning(rt_.behaviour());
  // A set fill rate also turns timeouts off, leaving only fill or no fill while online and
  // initialised.
  if (fillRate_) {
    t.fill = std::clamp(*fillRate_, 0.f, 1.f);
    t.timeout = 0;
  }
  float delay = rt_.latency(t.loadLo, t.loadHi);
  SdkError error;
  bool ok = false;
  if (!rt_.online() || !initialized_) {
    error = {kNetworkError, "No network connection."};
  } else {
    // One roll picks among three outcomes. With Slow's shares, 0.25 timeout and 0.6 fill, a roll
    // of 0.2 times out, 0.5 fills (below 0.85) and 0.9 is a no fill.
    const float roll = rt_.random().value();
    if (roll < t.timeout) {
      // A timeout waits a fixed 10 in place of the drawn latency.
      delay = 10;
      error = {kTimeout, "The request timed out."};
    } else if (roll < t.timeout + t.fill) {
      ok = true;
    } else {
      error = {kNoFill, "No fill."};
    }
  }
  rt_.post(delay, [done = std::move(done), ok, error] { done(ok, error); });
}

void MediationSdk::load(AdFormat format, const std::string& id) {
  Unit& u = unit(id, format);
  if (u.loading || u.ready) return;  // one advert a unit, as the SDK keeps it
  u.loading = true;
  startLoad(format, id, [this, format, id](bool ok, const SdkError& error) {
    // Looked up again by id, since units added during the wait may have moved the one found above.
    Unit& un = unit(id, format);
    un.loading = false;
    if (!ok) {
      AdEvent e = event(AdEvent::Kind::LoadFailed, format, id);
      e.error = error;
      emit(std::move(e));
      return;
    }
    un.ready = true;
    // Has to come before the Loaded event, which copies the unit's info. The same network and
    // revenue are reported again when the advert is shown.
    un.info = impression(format, id);
    emit(event(AdEvent::Kind::Loaded, format, id));
  });
}

bool MediationSdk::isReady(const std::string& id) const {
  const Unit* u = findUnit(id);
  return u && u->ready;
}

void MediationSdk::show(const std::string& id, const std::string&, const std::string&) {
  const Unit* found = findUnit(id);
  // An unknown unit has no format, so its failure goes to the interstitial listeners.
  const AdFormat format = found ? found->format : AdFormat::Interstitial;
  auto fail = [&](int code, const char* message) {
    AdEvent e = event(AdEvent::Kind::DisplayFailed, format, id);
    e.error = {code, message};
    emit(std::move(e));
  };
  // Tested before readiness and without touching the unit: an advert refused because another is
  // showing stays ready for a later call.
  if (screen_) return fail(kAlreadyShowing, "Another advert is already showing.");
  if (!found || !found->ready) return fail(kNotReady, "No advert is ready for this unit.");
  Unit& u = unit(id, format);
  // The advert is used up here, even if the display then fails. Nothing reloads it; the game has
  // to call load again.
  u.ready = false;
  if (failNextShow_) {
    failNextShow_ = false;
    return fail(kDisplayFailed, "The advert failed to display.");
  }
  FullScreen s;
  s.format = format;
  s.unit = id;
  s.length = format == AdFormat::Rewarded  ? kRewardedLength
             : format == AdFormat::AppOpen ? kAppOpenLength
                                           : kInterstitialLength;
  s.personalised = personalised();
  screen_ = s;
  ++shows_[static_cast<int>(format)];
  ++impressions_;
  emit(event(AdEvent::Kind::Displayed, format, id));
  emit(event(AdEvent::Kind::RevenuePaid, format, id));
}

int MediationSdk::showCount(AdFormat format) const {
  // Indexed by the enum's value, so a new AdFormat needs a larger shows_ array.
  return shows_[static_cast<int>(format)];
}

void MediationSdk::hide() {
  if (!screen_) return;
  // Built before the reset, because it reads the format and unit from the slot being cleared.
  AdEvent e = event(AdEvent::Kind::Hidden, screen_->format, screen_->unit);
  screen_.reset();
  emit(std::move(e));
}

void MediationSdk::close() {
  hide();
}

void MediationSdk::finish() {
  if (!screen_) return;
  // The rewardGranted flag is shared with step, so an advert that has already paid at its full
  // length does not pay again here. The reward is queued ahead of Hidden.
  if (screen_->format == AdFormat::Rewarded && !screen_->rewardGranted) {
    screen_->rewardGranted = true;
    AdEvent e = event(AdEvent::Kind::ReceivedReward, screen_->format, screen_->unit);
    e.rewardLabel = "coins";
    e.rewardAmount = 1;
    emit(std::move(e));
  }
  hide();
}

// A second call for the same unit moves the existing view and asks for a new load, unless one is
// still running. A new view stays hidden until showView.
void MediationSdk::createView(AdFormat format, const std::string& id, ScreenAnchor anchor) {
  View* v = findView(id);
  if (!v) {
    views_.push_back({});
    v = &views_.back();
    v->unit = id;
  }
  v->format = format;
  v->anchor = anchor;
  unit(id, format);
  loadView(*v);
}

void MediationSdk::loadView(View& v) {
  if (v.loading) return;
  v.loading = true;
  const AdFormat format = v.format;
  const std::string id = v.unit;
  startLoad(format, id, [this, format, id](bool ok, const SdkError& error) {
    View* view = findView(id);
    if (!view) return;
    view->loading = false;
    // Restarts the countdown after a failure too, so a failed view tries again after another
    // kViewRefresh of shown time. A view that had loaded before stays marked as loaded.
    view->untilRefresh = kViewRefresh;
    if (!ok) {
      AdEvent e = event(AdEvent::Kind::LoadFailed, format, id);
      e.error = error;
      emit(std::move(e));
      return;
    }
    view->loaded = true;
    view->impressionDue = true;
    unit(id, format).info = impression(format, id);
    emit(event(AdEvent::Kind::Loaded, format, id));
  });
}

void MediationSdk::showView(const std::string& id) {
  if (View* v = findView(id)) v->shown = true;
}

void MediationSdk::hideView(const std::string& id) {
  if (View* v = findView(id)) v->shown = false;
}

void MediationSdk::setViewBackground(const std::string& id, Color color) {
  if (View* v = findView(id)) v->background = color;
}

void MediationSdk::step(float dt) {
  if (screen_) {
    screen_->elapsed += dt;
    if (screen_->format == AdFormat::Rewarded && !screen_->rewardGranted &&
        screen_->elapsed >= screen_->length) {
      // Pays once, when the full length is reached, with the advert still on screen. A rewarded
      // advert pays at 8 seconds and closes by itself at 10; closing it at 6 gives nothing.
      screen_->rewardGranted = true;
      AdEvent e = event(AdEvent::Kind::ReceivedReward, screen_->format, screen_->unit);
      e.rewardLabel = "coins";
      e.rewardAmount = 1;
      emit(std::move(e));
    }
    if (screen_->elapsed >= screen_->length + kAutoCloseAfter) hide();
  }
  for (View& v : views_) {
    // Hidden views stand still: their refresh countdown stops, and an impression that is due waits
    // for the first step in which the view is shown.
    if (!v.shown) continue;
    if (v.loaded && v.impressionDue) {
      v.impressionDue = false;
      ++impressions_;
      emit(event(AdEvent::Kind::RevenuePaid, v.format, v.unit));
    }
    v.untilRefresh -= dt;
    // During a load the countdown may run below zero; the loading test prevents a second request,
    // and the load's result sets the countdown afresh.
    if (v.untilRefresh <= 0 && !v.loading) loadView(v);
  }
}

}  // namespace engine
