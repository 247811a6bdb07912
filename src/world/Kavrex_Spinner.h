#pragma once
// The spin of Toolkit_Rotate under the name some scenes use.
#include "world/Toolkit_Rotate.h"

class Kavrex_Spinner : public LocalSpin {};
