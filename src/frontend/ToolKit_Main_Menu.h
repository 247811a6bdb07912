/*
 * Declares a menu whose state is only its screen references and link addresses; the player's
 * choices go to the progress store instead. Buttons without an argument can be reached by name
 * through callMethod, while the pickers take the chosen id directly. The handlers share two
 * private helpers, one to change screens and one to open a link.
 */
#pragma once
// A template menu's screen flow: each button hides one whole screen and shows the next, storing
// the choice made on the way; the link buttons open their address in the browser.
#include <string>
#include <string_view>

#include "platform/core/Behaviour.h"
#include "platform/core/Object.h"

class ToolKit_Main_Menu : public engine::Behaviour {
 public:
  // The three addresses are read when their button is pressed, so a change at run time takes
  // effect at the next press.
  std::string toolKit_Main_Menu_Privacy_Policy_URL;
  std::string toolKit_Main_Menu_More_Games_URL;
  std::string toolKit_Main_Menu_Rate_Us_URL;
  // Screens are held by reference and looked up at each use; one that is missing is skipped.
  engine::Ref<engine::GameObject> toolKit_Main_Menu_Main_Menu_Screen;
  engine::Ref<engine::GameObject> toolKit_Main_Menu_Settings_Menu_Screen;
  engine::Ref<engine::GameObject> toolKit_Main_Menu_Exit_Menu_Screen;
  engine::Ref<engine::GameObject> toolKit_Main_Menu_Mode_Menu_Screen;
  engine::Ref<engine::GameObject> toolKit_Main_Menu_Weather_Menu_Screen;
  engine::Ref<engine::GameObject> toolKit_Main_Menu_Enviorment_Menu_Screen;
  engine::Ref<engine::GameObject> toolKit_Main_Menu_Difficulity_Menu_Screen;
  engine::Ref<engine::GameObject> toolKit_Main_Menu_Garge_Menu_Screen;
  engine::Ref<engine::GameObject> toolKit_Main_Menu_Levels_Menu_Screen;    // not used
  engine::Ref<engine::GameObject> toolKit_Main_Menu_Store_Menu_Screen;     // not used
  engine::Ref<engine::GameObject> toolKit_Main_Menu_CoinShop_Menu_Screen;  // not used
  engine::Ref<engine::GameObject> toolKit_Main_Menu_Loading_Menu_Screen;   // not used

  bool callMethod(std::string_view name) override;

  void ToolKit_Main_Menu_Play_Btn();
  void ToolKit_Main_Menu_Settings_Btn();
  void ToolKit_Main_Menu_Settings_Back_Btn();
  void ToolKit_Main_Menu_Exit_Btn();
  void ToolKit_Main_Menu_Exit_Back_Btn();
  void ToolKit_Main_Menu_Exit_Yes_Btn();
  // The handlers with an id store it before they change the screen; their back partners only
  // change the screen.
  void ToolKit_Main_Menu_Mode_Btn(int id);
  void ToolKit_Main_Menu_Mode_Back_Btn();
  void ToolKit_Main_Menu_Weather_Btn(int id);
  void ToolKit_Main_Menu_Weather_Back_Btn();
  void ToolKit_Main_Menu_Enviorment_Btn(int id);
  void ToolKit_Main_Menu_Enviorment_Back_Btn();
  void ToolKit_Main_Menu_Difficulity_Btn(int id);
  void ToolKit_Main_Menu_Difficulity_Back_Btn();
  void ToolKit_Main_Menu_Rate_Us_Btn();
  void ToolKit_Main_Menu_More_Games_Btn();
  void ToolKit_Main_Menu_Privacy_Policy_Btn();

 private:
  // Static because it works only on the two references passed in.
  static void swap(engine::Ref<engine::GameObject>& hide, engine::Ref<engine::GameObject>& show);
  void open(const std::string& url);
};
