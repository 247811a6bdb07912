/*
 * Lays out the intro as one timeline that drives the camera, the subtitles and the title card
 * together. The timeline sits on a hidden cutscene object that the splash component shows, and its
 * end asks the splash to load the next scene. Skipping and the rewarded loading view lead to that
 * same call. The callbacks hold Refs and test them, because they run long after the building is
 * done.
 */
#include "content/IntroScene.h"

#include "content/SceneBuilder.h"
#include "content/TimedCutscene.h"
#include "content/gameplay/GameplayBuild.h"
#include "frontend/Kavrex_SubtitleTrack.h"
#include "frontend/ToolKit_Privacy_Policy.h"
#include "frontend/Toolkit_Splash.h"
#include "kits/Timeline.h"
#include "platform/app/Application.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace content {

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;

constexpr float kLoadSeconds = 1.5f;
constexpr const char* kPrivacyPolicyUrl = "https://shiftbot.example.org/privacy";

struct Shot {
  double start, duration;
  Vec3 fromPosition, fromEuler, toPosition, toEuler;
};
// The flight: high over the south-west corner, down toward the square, then low along the
// ring road. Each shot cross-fades into the next over its last half second.
constexpr double kBlend = 0.5;
// Each start is the end of the shot before less kBlend: 0 + 4 - 0.5 = 3.5, then 3.5 + 3.5 - 0.5 =
// 6.5. Each shot also begins at the pose where the one before ends, so the flight has no jump.
// Change an end pose or a time together with its neighbour.
const Shot kShots[] = {
    {0, 4.0, {-100, 55, -100}, {26, 45, 0}, {-45, 32, -45}, {24, 45, 0}},
    {3.5, 3.5, {-45, 32, -45}, {24, 45, 0}, {28, 16, -52}, {14, -30, 0}},
    {6.5, 3.5, {28, 16, -52}, {14, -30, 0}, {46, 7, 8}, {6, -100, 0}},
};
struct Line {
  const char* text;
  double start, duration;
};
// The first line runs to 3.5 and so overlaps the second by 0.2 s; the second ends at 6.6, just as
// the third begins. The last is over at 9.8, inside kLength.
const Line kLines[] = {
    {"Sector Nine. The city never sleeps.", 0.3, 3.2},
    {"The soldiers came first. Then the chasers.", 3.3, 3.3},
    {"One robot. Four forms. Take the city back.", 6.6, 3.2},
};
// Matches the end of the last shot, 6.5 + 3.5. If a shot is lengthened, this has to grow with it
// or the flight is cut short.
constexpr double kLength = 10;

void buildPrivacyPanel(SceneBuilder& b, GameObject& canvas) {
  GameObject& panel = b.panel("PrivacyPolicy", canvas, {30, 70, 560, 200});
  auto& policy = panel.addComponent<ToolKit_Privacy_Policy>();
  Ref<ToolKit_Privacy_Policy> ref(policy);
  b.text("Title", panel, {50, 80, 520, 40}, "Privacy policy", 28);
  b.text("Body", panel, {50, 124, 520, 60},
         "Your progress stays on this machine. Read the policy, then accept it to hide this.", 20)
      .align = engine::TextAlign::Left;
  // The button's callback keeps the engine and not the builder, which is a local of
  // buildIntroScene and gone by the time anyone clicks.
  engine::Engine& e = b.engine();
  b.button("Read", panel, {50, 198, 160, 56}, "READ",
           [&e] { e.service<engine::Application>().openUrl(kPrivacyPolicyUrl); });
  b.button("Decline", panel, {230, 198, 160, 56}, "DECLINE", [ref] {
    if (ToolKit_Privacy_Policy* p = ref.get()) p->ToolKit_Splash_Privay_Policy_Decline_Btn();
  });
  b.button("Accept", panel, {410, 198, 160, 56}, "ACCEPT", [ref] {
    if (ToolKit_Privacy_Policy* p = ref.get()) p->ToolKit_Splash_Privay_Policy_Accept_Btn();
  });
}

}  // namespace

void buildIntroScene(engine::Engine& e) {
  SceneBuilder b(e);
  b.object("Sun", nullptr, {}, {50, -30, 0}).addComponent<engine::Light>();
  GameObject& environment = b.object("Environment");
  // buildCity asks for this reference; nothing in the intro reads it afterwards.
  Ref<GameObject> buildings;
  gameplay::buildCity(b, environment, buildings);
  gameplay::buildTraffic(b, environment);

  // Placed at the first shot's opening pose, so the view is already right before the timeline
  // starts to move the camera.
  GameObject& camera =
      b.object("IntroCamera", nullptr, kShots[0].fromPosition, kShots[0].fromEuler);
  camera.tag = "MainCamera";
  camera.addComponent<engine::Camera>();

  GameObject& root = b.object("Intro");
  auto& splash = root.addComponent<Toolkit_Splash>();
  Ref<Toolkit_Splash> splashRef(splash);
  splash.splash_Wait_Timer = kLoadSeconds;

  GameObject& canvas = b.object("Canvas");
  // Shown by the intro when its scene starts, and so played from there.
  GameObject& cut = b.hidden("CutScene", &canvas);
  // Letterbox bars: the flight reads as a film, and the lines stand on dark ground.
  b.image("BarTop", cut, {0, 0, 1280, 56}, {0, 0, 0, 0.9f}).raycastTarget = false;
  // Neither bar takes pointer hits. The skip button, from y 30 to 86, reaches into the top bar,
  // which ends at 56.
  b.image("BarBottom", cut, {0, 610, 1280, 110}, {0, 0, 0, 0.9f}).raycastTarget = false;
  engine::Text& subtitle = b.text("Subtitle", cut, {140, 632, 1000, 60}, "", 34);
  // Starts fully transparent, as the first line is not due until 0.3 s.
  subtitle.color = {1, 1, 1, 0};
  GameObject& titleCard = b.hidden("Title", &cut);
  b.text("Name", titleCard, {240, 250, 800, 120}, "SHIFTBOT", 96);

  // The player sits on the cutscene object itself, so showing that object is what brings the
  // flight to life.
  auto& timeline = cut.addComponent<engine::TimelinePlayer>();
  Ref<engine::TimelinePlayer> timelineRef(timeline);
  timeline.duration = kLength;
  auto& flight = timeline.addTrack<engine::PoseTrack>(&camera);
  for (const Shot& s : kShots) {
    auto& clip = flight.addClip<engine::PoseClip>(s.start, s.duration, 0, kBlend);
    clip.fromPosition = s.fromPosition;
    clip.fromEuler = s.fromEuler;
    clip.toPosition = s.toPosition;
    clip.toEuler = s.toEuler;
  }
  auto& lines = timeline.addTrack<Kavrex_SubtitleTrack>(&subtitle.gameObject());
  for (const Line& l : kLines) lines.addLine(l.text, l.start, l.duration, 0.4, 0.4);
  // Comes up at 8.4 and lasts to 10, the end of the timeline, so the title is still there when the
  // flight stops.
  timeline.addTrack<engine::ActivationTrack>(&titleCard).addClip(8.4, 1.6);
  timeline.stopped.addListener([splashRef] {
    if (Toolkit_Splash* s = splashRef.get()) s->Loadscene();
  });
  splash.cutScene = &cut;

  // From the second viewing on: skipping jumps the flight to its end, which loads as the end
  // does.
  engine::Button& skip = b.button("Skip", canvas, {1080, 30, 170, 56}, "SKIP", [timelineRef] {
    if (engine::TimelinePlayer* t = timelineRef.get()) t->skip();
  });
  skip.gameObject().setActive(false);
  splash.skipBtn3x = &skip.gameObject();
  // The rewarded skip: nothing shows it unless a scene variant does.
  engine::Button& adSkip = b.button("SkipAd", canvas, {860, 30, 200, 56}, "SKIP (AD)", [splashRef] {
    if (Toolkit_Splash* s = splashRef.get()) s->reward();
  });
  adSkip.gameObject().setActive(false);
  splash.skipBtn5x = &adSkip.gameObject();
  // Shown by the rewarded skip: a plain loading view that goes on at once.
  GameObject& loading = b.hidden("Loading", &canvas);
  b.panel("Background", loading, {0, 0, 1280, 720}, {0.05f, 0.08f, 0.14f, 1});
  b.text("Text", loading, {340, 320, 600, 80}, "LOADING", 48);
  auto& goOn = loading.addComponent<TimedCutscene>();
  goOn.duration = 0;
  // Stays up once its time is over, so that the flight does not come back into sight while the
  // next scene loads.
  goOn.hideWhenDone = false;
  goOn.onFinished.addListener([splashRef] {
    if (Toolkit_Splash* s = splashRef.get()) s->Loadscene();
  });
  splash.loading = &loading;

  // A child of the canvas and not of the cutscene, so it does not depend on the cutscene being
  // shown. It lies along the lowest 10 units of the 720 high canvas and starts empty; the splash
  // gets it as its progress bar.
  engine::Image& bar = b.image("LoadingBar", canvas, {0, 710, 1280, 10}, {0.3f, 0.7f, 1, 1});
  bar.fillMethod = engine::Image::FillMethod::Horizontal;
  bar.setFillAmount(0);
  splash.progressBar = &bar;

  buildPrivacyPanel(b, canvas);
}

}  // namespace content
