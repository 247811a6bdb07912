#pragma once
// The spin of Toolkit_Rotate under the name the interface scenes use.
#include "world/Toolkit_Rotate.h"

class Kavrex_sPINNERUIROTATOR : public LocalSpin {};
