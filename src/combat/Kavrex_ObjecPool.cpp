/*
 * Defines the shared pointer, which is null until an awake runs.
 */
#include "combat/Kavrex_ObjecPool.h"

Kavrex_ObjecPool* Kavrex_ObjecPool::instance = nullptr;
