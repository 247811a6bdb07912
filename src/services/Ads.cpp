/*
 * Lets scene buttons show and hide the banner and MREC adverts by method name, handing each press
 * to the live façade.
 */
#include "services/Ads.h"

#include "services/AdManager.h"

namespace {

template <class F>
void onFacade(F&& f) {
  // The pointer is read afresh on each press, so a replaced façade is picked up and a missing one
  // makes the press do nothing.
  if (AdManager* a = AdManager::Instance) f(*a);
}

}  // namespace

bool Ads::callMethod(std::string_view name) {
  return dispatch(this, name,
                  {{"ShowBannerAd", &Ads::ShowBannerAd},
                   {"HieBannerAd", &Ads::HieBannerAd},
                   {"ShowMRECAd", &Ads::ShowMRECAd},
                   {"HideMRECAd", &Ads::HideMRECAd}});
}

void Ads::ShowBannerAd() {
  onFacade([](AdManager& a) { a.Applovin_Show_Banner_Ad(); });
}
void Ads::HieBannerAd() {
  onFacade([](AdManager& a) { a.Applovin_Hide_Banner_Ad(); });
}
void Ads::ShowMRECAd() {
  onFacade([](AdManager& a) { a.Applovin_Show_MREC_Ad(); });
}
void Ads::HideMRECAd() {
  onFacade([](AdManager& a) { a.Applovin_Hide_MREC_Ad(); });
}
