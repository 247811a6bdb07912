/*
 * Moves a menu from screen to screen, storing one choice at each step of the way to a game. The
 * forward path runs main, mode, weather, environment, difficulty, garage; each picker writes its
 * id to the progress store and then swaps screens. The back buttons retrace the path one screen at
 * a time and leave the stored choices alone. No current screen is remembered: each handler names
 * the one it hides, so it must be wired to a button on that screen.
 */
#include "frontend/ToolKit_Main_Menu.h"

#include "platform/app/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "progress/ProgressKeys.h"
#include "progress/ProgressStore.h"

// Each side is handled on its own: if the screen to show is not set, the old one is still hidden,
// and the other way round.
void ToolKit_Main_Menu::swap(engine::Ref<engine::GameObject>& hide,
                             engine::Ref<engine::GameObject>& show) {
  if (engine::GameObject* h = hide.get()) h->setActive(false);
  if (engine::GameObject* s = show.get()) s->setActive(true);
}

// Only through the application's checked opener: http and https, no shell.
void ToolKit_Main_Menu::open(const std::string& url) {
  engine().service<engine::Application>().openUrl(url);
}

bool ToolKit_Main_Menu::callMethod(std::string_view name) {
  using M = ToolKit_Main_Menu;
  // The table takes handlers without arguments. The four pickers that need an id are not in it, so
  // a call by name does not reach them; a new button without an argument needs an entry here.
  return dispatch(
      this, name,
      {{"ToolKit_Main_Menu_Play_Btn", &M::ToolKit_Main_Menu_Play_Btn},
       {"ToolKit_Main_Menu_Settings_Btn", &M::ToolKit_Main_Menu_Settings_Btn},
       {"ToolKit_Main_Menu_Settings_Back_Btn", &M::ToolKit_Main_Menu_Settings_Back_Btn},
       {"ToolKit_Main_Menu_Exit_Btn", &M::ToolKit_Main_Menu_Exit_Btn},
       {"ToolKit_Main_Menu_Exit_Back_Btn", &M::ToolKit_Main_Menu_Exit_Back_Btn},
       {"ToolKit_Main_Menu_Exit_Yes_Btn", &M::ToolKit_Main_Menu_Exit_Yes_Btn},
       {"ToolKit_Main_Menu_Mode_Back_Btn", &M::ToolKit_Main_Menu_Mode_Back_Btn},
       {"ToolKit_Main_Menu_Weather_Back_Btn", &M::ToolKit_Main_Menu_Weather_Back_Btn},
       {"ToolKit_Main_Menu_Enviorment_Back_Btn", &M::ToolKit_Main_Menu_Enviorment_Back_Btn},
       {"ToolKit_Main_Menu_Difficulity_Back_Btn", &M::ToolKit_Main_Menu_Difficulity_Back_Btn},
       {"ToolKit_Main_Menu_Rate_Us_Btn", &M::ToolKit_Main_Menu_Rate_Us_Btn},
       {"ToolKit_Main_Menu_More_Games_Btn", &M::ToolKit_Main_Menu_More_Games_Btn},
       {"ToolKit_Main_Menu_Privacy_Policy_Btn", &M::ToolKit_Main_Menu_Privacy_Policy_Btn}});
}

void ToolKit_Main_Menu::ToolKit_Main_Menu_Play_Btn() {
  swap(toolKit_Main_Menu_Main_Menu_Screen, toolKit_Main_Menu_Mode_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Settings_Btn() {
  swap(toolKit_Main_Menu_Main_Menu_Screen, toolKit_Main_Menu_Settings_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Settings_Back_Btn() {
  swap(toolKit_Main_Menu_Settings_Menu_Screen, toolKit_Main_Menu_Main_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Exit_Btn() {
  swap(toolKit_Main_Menu_Main_Menu_Screen, toolKit_Main_Menu_Exit_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Exit_Back_Btn() {
  swap(toolKit_Main_Menu_Exit_Menu_Screen, toolKit_Main_Menu_Main_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Exit_Yes_Btn() {
  engine().service<engine::Application>().quit();
}
// The id is stored as given, with no range check, so it must be a value that the readers of this
// key understand. The other three pickers work the same way with their own keys.
void ToolKit_Main_Menu::ToolKit_Main_Menu_Mode_Btn(int id) {
  ProgressStore::current().setInt(progresskeys::kMode, id);
  swap(toolKit_Main_Menu_Mode_Menu_Screen, toolKit_Main_Menu_Weather_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Mode_Back_Btn() {
  swap(toolKit_Main_Menu_Mode_Menu_Screen, toolKit_Main_Menu_Main_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Weather_Btn(int id) {
  ProgressStore::current().setInt(progresskeys::kWeather, id);
  swap(toolKit_Main_Menu_Weather_Menu_Screen, toolKit_Main_Menu_Enviorment_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Weather_Back_Btn() {
  swap(toolKit_Main_Menu_Weather_Menu_Screen, toolKit_Main_Menu_Mode_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Enviorment_Btn(int id) {
  ProgressStore::current().setInt(progresskeys::kEnviorment, id);
  swap(toolKit_Main_Menu_Enviorment_Menu_Screen, toolKit_Main_Menu_Difficulity_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Enviorment_Back_Btn() {
  swap(toolKit_Main_Menu_Enviorment_Menu_Screen, toolKit_Main_Menu_Weather_Menu_Screen);
}
// Last choice of the chain; after it the garage screen is up, with all four ids stored.
void ToolKit_Main_Menu::ToolKit_Main_Menu_Difficulity_Btn(int id) {
  ProgressStore::current().setInt(progresskeys::kDifficulity, id);
  swap(toolKit_Main_Menu_Difficulity_Menu_Screen, toolKit_Main_Menu_Garge_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Difficulity_Back_Btn() {
  swap(toolKit_Main_Menu_Difficulity_Menu_Screen, toolKit_Main_Menu_Enviorment_Menu_Screen);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Rate_Us_Btn() {
  open(toolKit_Main_Menu_Rate_Us_URL);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_More_Games_Btn() {
  open(toolKit_Main_Menu_More_Games_URL);
}
void ToolKit_Main_Menu::ToolKit_Main_Menu_Privacy_Policy_Btn() {
  open(toolKit_Main_Menu_Privacy_Policy_URL);
}
