/*
 * Schedules the destruction of its own object when start() runs.
 */
#include "combat/RemoveAfter.h"

#include "platform/core/Engine.h"

void RemoveAfter::start() {
  engine().destroy(gameObject(), seconds);
}
