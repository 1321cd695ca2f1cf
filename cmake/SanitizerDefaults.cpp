// The sanitizers' settings for every test program of the sanitizer build, built into
// the program so that they hold however it is started (CTest, by hand, a debugger).
extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// The font configuration cache that Qt's text drawing fills lives as long as the
// process; it is the system library's, not ours.
const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

}
