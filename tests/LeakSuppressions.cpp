// fontconfig keeps its configuration until FcFini, which a program that
// shares fontconfig with its toolkit must never call: not a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
