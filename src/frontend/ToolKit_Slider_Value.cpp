#include "frontend/ToolKit_Slider_Value.h"

#include <charconv>
#include <string>

#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace frontend {

std::string sliderValueText(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace frontend

void ToolKit_Slider_Value::start() {
  engine::Slider* s = toolKit_Slider_Value_Slider.get();
  if (!s) return;
  // Both read first: setting the slider stores through its value-changed event, which would
  // otherwise overwrite the sound level with the music level before it is read.
  const ProgressStore& store = ProgressStore::current();
  const float music = store.getFloat(progresskeys::kMusic);
  const float sound = store.getFloat(progresskeys::kSound);
  if (isMusic) s->setValue(music);
  if (isSound) s->setValue(sound);
  // The label shows the value from the start, also when setting it changed nothing.
  if (engine::Text* t = toolKit_Slider_Value_Text.get())
    t->text = frontend::sliderValueText(s->value());
}

bool ToolKit_Slider_Value::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"ToolKit_Slider_Value_Change_Value",
                    &ToolKit_Slider_Value::ToolKit_Slider_Value_Change_Value}});
}

void ToolKit_Slider_Value::ToolKit_Slider_Value_Change_Value() {
  engine::Slider* s = toolKit_Slider_Value_Slider.get();
  if (!s) return;
  const float v = s->value();
  ProgressStore& store = ProgressStore::current();
  if (isMusic) store.setFloat(progresskeys::kMusic, v);
  if (isSound) store.setFloat(progresskeys::kSound, v);
  if (engine::Text* t = toolKit_Slider_Value_Text.get()) t->text = frontend::sliderValueText(v);
}
