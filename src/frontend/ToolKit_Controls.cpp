/*
 * Marks the stored control scheme when the menu starts and moves the mark when another is picked.
 * Both paths share one marking method, which stores nothing itself, so opening the menu leaves the
 * saved choice as it was.
 */
#include "frontend/ToolKit_Controls.h"

#include "frontend/ToolKit_Quality.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

void ToolKit_Controls::start() {
  ToolKit_Quality_Settings_Menu_Quality_Check(
      ProgressStore::current().getInt(progresskeys::kControls));
}

void ToolKit_Controls::ToolKit_Quality_Settings_Menu_Quality_Check(int qualityID) {
  frontend::markOption(ToolKit_Controls_Settings_Menu_Quality, qualityID);
}

void ToolKit_Controls::ToolKit_Quality_Settings_Menu_Quality_Set_Btn(int id) {
  ProgressStore::current().setInt(progresskeys::kControls, id);
  ToolKit_Quality_Settings_Menu_Quality_Check(id);
}
