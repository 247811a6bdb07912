#pragma once
// The advert, consent and analytics stack: built once a run, in the first scene that needs it,
// and kept across scene loads. Also the "NoVideo" popup template and the gameplay scene's
// advert and screen-event hooks.
#include "platform/core/Engine.h"

class AdManager;
class ToolKit_Consent_Form;

namespace content {

// The live façade, or a fresh stack when there is none. `consentScreen`, when given, is the
// consent screen the mediation manager drives.
AdManager& ensureAdStack(engine::Engine& e, ToolKit_Consent_Form* consentScreen = nullptr);

// The no-video popup: a panel with a message and a close button.
engine::GameObject& buildNoVideoPopup(engine::Engine& e);

}  // namespace content
