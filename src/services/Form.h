#pragma once
// A marker with no fields and no behaviour.
#include "platform/core/Behaviour.h"

class Form : public engine::Behaviour {};
