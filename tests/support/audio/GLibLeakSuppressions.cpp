// GLib, GIO and GStreamer keep some allocations for the life of the process (type
// registrations, thread pools, the bus connection, plugin caches); the sanitizer build's
// suppressions (tests/lsan-suppressions.txt) name their libraries. Full stacks are needed
// for those names to show, which is what this option gives the test programs that use them.
extern "C" const char* __lsan_default_options() {
    return "fast_unwind_on_malloc=0";
}
