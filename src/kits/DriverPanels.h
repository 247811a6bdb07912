#pragma once
// The driving control panels of whoever plays, as the owner of the scene's vehicles sees them
// when the player gets in or out. The player publishes itself here, so the vehicle side need not
// know the player.
namespace engine {

class DriverPanels {
 public:
  // The panels of the running scene, or null when there is none.
  static DriverPanels* current() { return current_; }

  // In a vehicle: the driving panel and the public-vehicle panel on, the own-vehicle panel off.
  virtual void driverGotIn() = 0;
  // Back on foot: all three driving panels off.
  virtual void driverGotOut() = 0;

 protected:
  ~DriverPanels() = default;
  static void publish(DriverPanels* p) { current_ = p; }
  static void withdraw(DriverPanels* p) {
    if (current_ == p) current_ = nullptr;
  }

 private:
  static inline DriverPanels* current_ = nullptr;
};

}  // namespace engine
