/*
 * Applies a graphics-quality level and marks its option entry. Start uses the stored level; the
 * button stores the new one first, and both then go through the same check method.
 */
#include "frontend/ToolKit_Quality.h"

#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

namespace frontend {

void markOption(const std::vector<engine::Ref<engine::GameObject>>& entries, int chosen) {
  // Missing entries and entries without a child are skipped but keep their index, so later marks
  // do not shift. The index is cast to int so that a negative choice matches nothing: with three
  // entries, 2 marks the last and -1 marks none.
  for (size_t i = 0; i < entries.size(); ++i) {
    engine::GameObject* e = entries[i].get();
    if (!e || e->transform().childCount() < 1) continue;
    e->transform().child(0)->gameObject().setActive(static_cast<int>(i) == chosen);
  }
}

}  // namespace frontend

void ToolKit_Quality::start() {
  ToolKit_Quality_Settings_Menu_Quality_Check(
      ProgressStore::current().getInt(progresskeys::kQuality));
}

void ToolKit_Quality::ToolKit_Quality_Settings_Menu_Quality_Check(int qualityID) {
  // A level the engine does not have is refused there with a warning; no entry is marked.
  engine().service<engine::Application>().setQualityLevel(qualityID, true);
  frontend::markOption(toolKit_Quality_Settings_Menu_Quality, qualityID);
}

void ToolKit_Quality::ToolKit_Quality_Settings_Menu_Quality_Set_Btn(int id) {
  ProgressStore::current().setInt(progresskeys::kQuality, id);
  ToolKit_Quality_Settings_Menu_Quality_Check(id);
}
