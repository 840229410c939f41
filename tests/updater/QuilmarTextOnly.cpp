// A version library with only one of the two entry points Updater needs.
extern "C" __attribute__((visibility("default"))) const char* GetVersionPChar()
{
    return "9.9.9";
}
