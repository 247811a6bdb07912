// libdbus, which SDL's input layers reach once a display is named, keeps an allocation until the
// process ends; the sanitizer build would call that a leak of ours. Only libdbus is excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
