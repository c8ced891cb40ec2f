// Sanitizer defaults for the test programs that start the page engine (Chromium inside
// libQt6WebEngineCore), linked into those programs only. Being part of the program, they hold
// for scripts/test.sh, ctest and a direct run alike; ASAN_OPTIONS still wins flag by flag, and
// the suppressions of LSAN_OPTIONS come on top.
//
// new_delete_type_mismatch=0: the engine frees objects with a size other than the one they were
// made with (a 24-byte sized delete of an 88-byte object with Qt 6.4.2 on Debian 12), allocation
// and release both inside libQt6WebEngineCore. ASan cannot suppress that check per library, so
// it is off in these programs alone; in our own code -Wnon-virtual-dtor and
// -Wdelete-non-virtual-dtor catch its usual cause at compile time, and every other suite still
// runs the check.
//
// leak:libQt6WebEngineCore.so: the engine keeps process-wide objects until exit. The line
// matches a leak when any frame of its allocation stack lies in the engine; our own leaks
// outside calls from the engine stay reported.
//
// fast_unwind_on_malloc=0: part of what the engine allocates comes through libudev and
// libfontconfig, which keep no frame pointers; the fast unwinder stops inside them and loses the
// engine frames, so those leaks would otherwise need whole-library suppressions of libudev and
// libfontconfig, which the rest of Qt uses as well.
#define VQX_SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used))

VQX_SANITIZER_HOOK const char* __asan_default_options() {
    return "new_delete_type_mismatch=0:fast_unwind_on_malloc=0";
}

VQX_SANITIZER_HOOK const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\n";
}
