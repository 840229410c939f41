#pragma once
// The screen's layout read from the X server through RandR, and a change of
// one CRTC with the screen's size around it. The game reaches RandR through
// the library its window system already loaded; the restore helper links it.
// Either way the calls go through one table.
#include "platform/screen/ScreenLayout.h"

#include <optional>
#include <xcb/randr.h>
#include <xcb/xcb.h>

namespace platform::screen {

#define BRIMFALL_RANDR_CALLS(X)                                                                                    \
    X(xcb_randr_query_version)                                                                                     \
    X(xcb_randr_query_version_reply)                                                                               \
    X(xcb_randr_get_screen_resources_current)                                                                      \
    X(xcb_randr_get_screen_resources_current_reply)                                                                \
    X(xcb_randr_get_screen_resources_current_crtcs)                                                                \
    X(xcb_randr_get_screen_resources_current_crtcs_length)                                                         \
    X(xcb_randr_get_screen_resources_current_outputs)                                                              \
    X(xcb_randr_get_screen_resources_current_outputs_length)                                                       \
    X(xcb_randr_get_screen_resources_current_modes)                                                                \
    X(xcb_randr_get_screen_resources_current_modes_length)                                                         \
    X(xcb_randr_get_output_primary)                                                                                \
    X(xcb_randr_get_output_primary_reply)                                                                          \
    X(xcb_randr_get_output_info)                                                                                   \
    X(xcb_randr_get_output_info_reply)                                                                             \
    X(xcb_randr_get_output_info_modes)                                                                             \
    X(xcb_randr_get_output_info_modes_length)                                                                      \
    X(xcb_randr_get_output_info_name)                                                                              \
    X(xcb_randr_get_output_info_name_length)                                                                       \
    X(xcb_randr_get_crtc_info)                                                                                     \
    X(xcb_randr_get_crtc_info_reply)                                                                               \
    X(xcb_randr_get_crtc_info_outputs)                                                                             \
    X(xcb_randr_get_crtc_info_outputs_length)                                                                      \
    X(xcb_randr_get_screen_size_range)                                                                             \
    X(xcb_randr_get_screen_size_range_reply)                                                                       \
    X(xcb_randr_set_screen_size_checked)                                                                           \
    X(xcb_randr_set_crtc_config)                                                                                   \
    X(xcb_randr_set_crtc_config_reply)

struct RandrApi {
#define BRIMFALL_RANDR_FIELD(name) decltype(&::name) name = nullptr;
    BRIMFALL_RANDR_CALLS(BRIMFALL_RANDR_FIELD)
#undef BRIMFALL_RANDR_FIELD
    xcb_extension_t* extension = nullptr;

    bool complete() const;
};

// The table filled from a program that links libxcb-randr (RandrLinked.cpp).
RandrApi linkedRandrApi();

// One screen of one connection to the X server.
class RandrScreen {
public:
    RandrScreen(xcb_connection_t* connection, const RandrApi& api, int screenNumber);

    // The server has RandR 1.3 or later (primary output, current resources).
    bool available() const { return available_; }
    int rootDepth() const;
    int rootHeight() const;
    // The layout now; none without RandR or when a request fails.
    std::optional<Layout> read();
    // Puts the setting in force on the layout read just before: grows the
    // screen first where the picture needs it, shrinks it after. A step that
    // fails takes back the steps before it; false then.
    bool change(const Layout& now, const Setting& target);

private:
    bool setScreenSize(int width, int height, int mmWidth, int mmHeight);
    bool setCrtc(const Setting& setting);

    xcb_connection_t* connection_;
    RandrApi api_;
    xcb_screen_t* screen_ = nullptr;
    bool available_ = false;
};

// Holds the server for this connection alone while it lives, so no other
// client changes the screen between a look and a change.
class ServerGrab {
public:
    explicit ServerGrab(xcb_connection_t* connection);
    ~ServerGrab();
    ServerGrab(const ServerGrab&) = delete;
    ServerGrab& operator=(const ServerGrab&) = delete;

private:
    xcb_connection_t* connection_;
};

} // namespace platform::screen
