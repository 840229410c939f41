// The resource library needs one source of its own; the resources themselves
// are generated into it by the build.
namespace brimfall_resources {
int anchor = 0;
}
