// GLib, GIO and GStreamer keep some allocations for the life of the process (type
// registrations, thread pools, the bus connection, plugin caches); the leak checker of
// sanitizer builds is told so. Added to the sources of each test program that uses them.
// Full stacks are needed for the library names to show.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\n"
           "leak:libgstreamer-1.0.so\nleak:libgstbase-1.0.so\nleak:libgstaudio-1.0.so\n"
           "leak:libgstpbutils-1.0.so\nleak:libsoup\nleak:/gstreamer-1.0/\n";
}
extern "C" const char* __lsan_default_options() {
    return "fast_unwind_on_malloc=0";
}
