/*
 * Turns input callbacks into script lines, placed in time by two counters: frame_, where the
 * session stands, and written_, how far the script has got. Keys, clicks and pointers go straight
 * to emit, which first closes the gap between the counters with a frames line. Axis changes are
 * held in axes_ until atFrame or finish flushes them. open comes first, then start, whose header
 * lines must lead the script, and finish comes last.
 */
#include "app/Recorder.h"

#include <charconv>
#include <optional>

#include "app/StoreDump.h"
#include "content/GameplayChecks.h"
#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"
#include "progress/ProgressStore.h"

namespace app {

std::string Recorder::number(float v) {
  // The shortest text that reads back to the same float fits easily, so 0.1f becomes 0.1.
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc{} ? std::string(buf, p) : "0";
}

std::string Recorder::word(std::string_view w) {
  bool plain = !w.empty();
  for (char c : w)
    if (c == ' ' || c == '\t' || c == '"' || c == '#' || c == '\\') plain = false;
  if (plain) return std::string(w);
  std::string q = "\"";
  for (char c : w) {
    // tokenize undoes this escaping inside quotes: a"b is written as "a\"b" and read back as a"b.
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

bool Recorder::open(const std::string& path, std::string& error) {
  out_.open(path, std::ios::binary | std::ios::trunc);
  if (!out_) {
    error = "cannot write the recording '" + path + "'";
    return false;
  }
  return true;
}

void Recorder::start(uint64_t seed, const std::string& scene) {
  emit("# A recorded session; replay it with: shiftbot --headless --script THIS_FILE --store S");
  emit("seed " + std::to_string(seed));
  emit("scene " + word(scene));
  // The store as it was, so the replay starts where the session did.
  for (const engine::KeyValueEntry& e : ProgressStore::current().entries()) {
    const bool isInt = e.value.type == engine::ValueType::Int;
    emit("store " + word(e.key) + (isInt ? " int " : " float ") +
         (isInt ? std::to_string(e.value.intValue) : number(e.value.floatValue)));
  }
}

void Recorder::emit(const std::string& line) {
  if (!out_) return;
  // With frame_ 12 and written_ 10 this writes "frames 2", so the line below lands before frame
  // 12.
  if (frame_ > written_) out_ << "frames " << (frame_ - written_) << "\n";
  written_ = frame_;
  out_ << line << "\n";
  // Flushed line by line, so that a crash loses none of the lines already emitted.
  out_.flush();
}

Recorder::Axis& Recorder::axisNamed(std::string_view name) {
  for (Axis& a : axes_)
    if (a.name == name) return a;
  // Growing the vector can move its elements, so a returned reference is good only until the next
  // call.
  axes_.push_back(Axis{std::string(name)});
  return axes_.back();
}

void Recorder::flushFrame() {
  for (Axis& a : axes_) {
    // The input layer reads a level plus this frame's additions; the script sets the sum.
    const float value = a.level + a.delta;
    a.delta = 0;
    // Level 0.5 with delta 0.25 writes 0.75; the next flush sees 0.5 and writes the drop back.
    // Unchanged values cost no line.
    if (value == a.written) continue;
    a.written = value;
    emit("axis " + word(a.name) + " " + number(value));
  }
}

void Recorder::atFrame(long long framesRun) {
  if (framesRun <= frame_) return;
  // Flushed before frame_ moves on, so the axis lines land ahead of the frame that used them.
  flushFrame();
  ++frame_;
  // A one-frame addition drops back to the level on the frame after it.
  if (framesRun > frame_) flushFrame();
  frame_ = framesRun;
}

void Recorder::scriptLine(std::string_view text) {
  size_t b = text.find_first_not_of(" \t");
  size_t e = text.find_last_not_of(" \t");
  emit(b == std::string_view::npos ? std::string() : std::string(text.substr(b, e - b + 1)));
}

// The replayed line runs these frames itself, so written_ skips them; otherwise the next emit
// would add them again as a frames line. A line written at frame 10 that runs 2 leaves both
// counters at 12.
void Recorder::scriptFramesRan(long long frames) {
  written_ += frames;
  if (frame_ < written_) frame_ = written_;
}

void Recorder::click(const std::string& path) {
  emit("click " + word(path));
}

void Recorder::key(int code, bool held) {
  emit(std::string("key ") + (held ? "down " : "up ") + std::to_string(code));
}

void Recorder::axis(std::string_view name, float value) {
  axisNamed(name).level = value;
}

void Recorder::axisDelta(std::string_view name, float delta) {
  axisNamed(name).delta += delta;
}

void Recorder::pointer(Pointer phase, int id, engine::Vec2 screenPx) {
  const char* what = phase == Pointer::Down ? "down" : phase == Pointer::Move ? "move" : "up";
  const engine::Vec2 at = ui_ ? ui_->toCanvas(screenPx) : screenPx;
  emit(std::string("pointer ") + what + " " + std::to_string(id) + " " + number(at.x) + " " +
       number(at.y));
}

void Recorder::pointersCancelled() {
  emit("pointer cancel");
}

void Recorder::finish(long long framesRun, engine::Engine&) {
  if (!out_) return;
  atFrame(framesRun);
  // Catches axis changes that came in after the last frame.
  flushFrame();
  // The frames still owed go before the expectations, which hold only once the replay has run them
  // all.
  if (frame_ > written_) out_ << "frames " << (frame_ - written_) << "\n";
  written_ = frame_;
  out_ << "# where the session ended\n";
  if (const std::optional<int> score = content::levelScore())
    out_ << "expect score " << *score << "\n";
  for (const engine::KeyValueEntry& e : ProgressStore::current().entries())
    out_ << "expect store " << word(e.key) << " "
         << (e.value.type == engine::ValueType::Int ? std::to_string(e.value.intValue)
                                                    : number(e.value.floatValue))
         << "\n";
  out_.flush();
}

}  // namespace app
