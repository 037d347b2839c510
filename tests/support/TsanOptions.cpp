// Linked into the ThreadSanitizer test programs: their options (suppressions, halt on the first
// report) also when a program is started by hand. TSAN_OPTIONS in the environment adds to them.
extern "C" const char* __tsan_default_options() {
    return VIRELM_TSAN_OPTIONS;
}
