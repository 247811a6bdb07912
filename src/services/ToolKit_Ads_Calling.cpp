/*
 * A method name arriving at callMethod() is matched against a table of four, and the matching
 * member passes the call on to the live AdManager under the same name.
 */
#include "services/ToolKit_Ads_Calling.h"

#include "services/AdManager.h"

namespace {

// The instance is looked up anew on each call, so nothing here holds a pointer to a manager that
// has gone.
template <class F>
void onFacade(F&& f) {
  if (AdManager* a = AdManager::Instance) f(*a);
}

}  // namespace

bool ToolKit_Ads_Calling::callMethod(std::string_view name) {
  using T = ToolKit_Ads_Calling;
  return dispatch(this, name,
                  {{"Applovin_Show_Banner_Ad", &T::Applovin_Show_Banner_Ad},
                   {"Applovin_Show_MREC_Ad", &T::Applovin_Show_MREC_Ad},
                   {"Applovin_Hide_MREC_Ad", &T::Applovin_Hide_MREC_Ad},
                   {"Applovin_Show_AppOpen_Ad", &T::Applovin_Show_AppOpen_Ad}});
}

void ToolKit_Ads_Calling::Applovin_Show_Banner_Ad() {
  onFacade([](AdManager& a) { a.Applovin_Show_Banner_Ad(); });
}
void ToolKit_Ads_Calling::Applovin_Show_MREC_Ad() {
  onFacade([](AdManager& a) { a.Applovin_Show_MREC_Ad(); });
}
void ToolKit_Ads_Calling::Applovin_Hide_MREC_Ad() {
  onFacade([](AdManager& a) { a.Applovin_Hide_MREC_Ad(); });
}
void ToolKit_Ads_Calling::Applovin_Show_AppOpen_Ad() {
  onFacade([](AdManager& a) { a.Applovin_Show_AppOpen_Ad(); });
}
