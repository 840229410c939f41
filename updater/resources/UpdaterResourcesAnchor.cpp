// Updater's resource library needs one source of its own; the animation and
// the icon are generated into it by the build.
namespace brimfall_updater_resources {
int anchor = 0;
}
