#pragma once
// A marker with no fields and no behaviour.
#include "platform/core/Behaviour.h"

class RewardHandler : public engine::Behaviour {};
