/*
 * Reads the RandR layout of one X screen and changes one CRTC, with every RandR call going through
 * the table it is given. The constructor finds the screen, checks that the table is complete, that
 * the extension is present and that the server speaks 1.3 or later. Only then do read and change
 * work. read gathers screen size, size limits, the primary output, modes, outputs and CRTCs into a
 * Layout, or gives nothing. change takes a Layout from read and orders screen-size and CRTC
 * requests so the picture always fits, undoing earlier steps when a later one fails. ServerGrab
 * brackets a read and a change.
 */
#include "platform/screen/RandrScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace platform::screen {
namespace {

// XCB replies are allocated with malloc and freed by the caller. Each Reply frees its reply when
// it goes out of scope, so every early return in read and setCrtc releases what it got.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// Refresh rate is the dot clock over the pixels per frame. Double scan doubles the lines and
// interlace halves them. For example, 148500000 / (2200 × 1125) = 60. An interlaced mode with
// clock 74250000, htotal 2200 and vtotal 1125 counts 562.5 lines and also gives 60.
int frequency(const xcb_randr_mode_info_t& m)
{
    double lines = m.vtotal;
    if (m.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN)
        lines *= 2;
    if (m.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE)
        lines /= 2;
    // A mode with no horizontal total or no lines reports 0 instead of dividing by zero.
    if (m.htotal == 0 || lines == 0)
        return 0;
    return int(std::lround(double(m.dot_clock) / (double(m.htotal) * lines)));
}

} // namespace

bool RandrApi::complete() const
{
#define BRIMFALL_RANDR_SET(name) &&name != nullptr
    // Expands to a chain of && over the extension and every entry of the call list. A table
    // missing any single function is incomplete, which leaves the screen unavailable.
    return extension != nullptr BRIMFALL_RANDR_CALLS(BRIMFALL_RANDR_SET);
#undef BRIMFALL_RANDR_SET
}

RandrScreen::RandrScreen(xcb_connection_t* connection, const RandrApi& api, int screenNumber)
    : connection_(connection), api_(api)
{
    if (!connection_ || xcb_connection_has_error(connection_))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // Walks every root. A screen number past the last root leaves screen_ null, and the screen
    // stays unavailable.
    for (int n = 0; it.rem > 0; xcb_screen_next(&it), ++n)
        if (n == screenNumber)
            screen_ = it.data;
    if (!screen_ || !api_.complete())
        return;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection_, api_.extension);
    if (!ext || !ext->present)
        return;
    // Asks for version 1.3. The reply names what the server supports, and a failed request leaves
    // the screen unavailable.
    Reply<xcb_randr_query_version_reply_t> version(
        api_.xcb_randr_query_version_reply(connection_, api_.xcb_randr_query_version(connection_, 1, 3), nullptr));
    available_ = version && (version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 3));
}

// Both sizes report 0 when the screen number matched no root.
int RandrScreen::rootDepth() const { return screen_ ? screen_->root_depth : 0; }

int RandrScreen::rootHeight() const { return screen_ ? screen_->height_in_pixels : 0; }

std::optional<Layout> RandrScreen::read()
{
    if (!available_)
        return std::nullopt;
    // All four requests go out before any reply is awaited, so they share one round trip.
    const xcb_window_t root = screen_->root;
    auto resourcesCookie = api_.xcb_randr_get_screen_resources_current(connection_, root);
    auto primaryCookie = api_.xcb_randr_get_output_primary(connection_, root);
    auto rangeCookie = api_.xcb_randr_get_screen_size_range(connection_, root);
    auto geometryCookie = xcb_get_geometry(connection_, root);
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(
        api_.xcb_randr_get_screen_resources_current_reply(connection_, resourcesCookie, nullptr));
    Reply<xcb_randr_get_output_primary_reply_t> primary(
        api_.xcb_randr_get_output_primary_reply(connection_, primaryCookie, nullptr));
    Reply<xcb_randr_get_screen_size_range_reply_t> range(
        api_.xcb_randr_get_screen_size_range_reply(connection_, rangeCookie, nullptr));
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(connection_, geometryCookie, nullptr));
    // One failed reply voids the whole layout rather than giving a partial one. The same holds for
    // every output and CRTC below.
    if (!resources || !primary || !range || !geometry)
        return std::nullopt;

    Layout layout;
    layout.screenWidth = geometry->width;
    layout.screenHeight = geometry->height;
    // The server tells the screen's millimetres only when the connection
    // opens; a size change keeps its dots per millimetre.
    layout.mmWidth = millimetres(layout.screenWidth, screen_->width_in_pixels, screen_->width_in_millimeters);
    layout.mmHeight = millimetres(layout.screenHeight, screen_->height_in_pixels, screen_->height_in_millimeters);
    layout.minWidth = range->min_width;
    layout.minHeight = range->min_height;
    layout.maxWidth = range->max_width;
    layout.maxHeight = range->max_height;
    layout.primary = primary->output;

    const xcb_randr_mode_info_t* modes = api_.xcb_randr_get_screen_resources_current_modes(resources.get());
    const int modeCount = api_.xcb_randr_get_screen_resources_current_modes_length(resources.get());
    for (int i = 0; i < modeCount; ++i)
        layout.modes.push_back({modes[i].id, modes[i].width, modes[i].height, frequency(modes[i])});

    const xcb_timestamp_t config = resources->config_timestamp;
    const xcb_randr_output_t* outputs = api_.xcb_randr_get_screen_resources_current_outputs(resources.get());
    const int outputCount = api_.xcb_randr_get_screen_resources_current_outputs_length(resources.get());
    for (int i = 0; i < outputCount; ++i) {
        // Each output costs its own round trip. The request carries the resources' configuration
        // time stamp.
        Reply<xcb_randr_get_output_info_reply_t> info(api_.xcb_randr_get_output_info_reply(
            connection_, api_.xcb_randr_get_output_info(connection_, outputs[i], config), nullptr));
        if (!info)
            return std::nullopt;
        Output output;
        output.id = outputs[i];
        const uint8_t* name = api_.xcb_randr_get_output_info_name(info.get());
        // The name in the reply is not null-terminated, so its length comes from the separate
        // length call.
        output.name.assign(reinterpret_cast<const char*>(name), size_t(api_.xcb_randr_get_output_info_name_length(info.get())));
        output.connected = info->connection == XCB_RANDR_CONNECTION_CONNECTED;
        output.crtc = info->crtc;
        const xcb_randr_mode_t* listed = api_.xcb_randr_get_output_info_modes(info.get());
        output.modes.assign(listed, listed + api_.xcb_randr_get_output_info_modes_length(info.get()));
        layout.outputs.push_back(std::move(output));
    }

    const xcb_randr_crtc_t* crtcs = api_.xcb_randr_get_screen_resources_current_crtcs(resources.get());
    const int crtcCount = api_.xcb_randr_get_screen_resources_current_crtcs_length(resources.get());
    for (int i = 0; i < crtcCount; ++i) {
        Reply<xcb_randr_get_crtc_info_reply_t> info(api_.xcb_randr_get_crtc_info_reply(
            connection_, api_.xcb_randr_get_crtc_info(connection_, crtcs[i], config), nullptr));
        if (!info)
            return std::nullopt;
        Crtc crtc;
        crtc.id = crtcs[i];
        crtc.x = info->x;
        crtc.y = info->y;
        crtc.width = info->width;
        crtc.height = info->height;
        crtc.mode = info->mode;
        crtc.rotation = info->rotation;
        const xcb_randr_output_t* shown = api_.xcb_randr_get_crtc_info_outputs(info.get());
        crtc.outputs.assign(shown, shown + api_.xcb_randr_get_crtc_info_outputs_length(info.get()));
        layout.crtcs.push_back(std::move(crtc));
    }
    return layout;
}

bool RandrScreen::setScreenSize(int width, int height, int mmWidth, int mmHeight)
{
    // Width and height are sent as 16-bit values and the millimetres as 32-bit ones. The checked
    // request waits for the server's answer, so false means the server refused the size.
    xcb_generic_error_t* error = xcb_request_check(
        connection_, api_.xcb_randr_set_screen_size_checked(connection_, screen_->root, uint16_t(width),
                                                            uint16_t(height), uint32_t(mmWidth), uint32_t(mmHeight)));
    std::free(error);
    return error == nullptr;
}

bool RandrScreen::setCrtc(const Setting& s)
{
    // The configuration's time stamp of this very moment: the change is
    // refused when the outputs changed since the layout was read.
    Reply<xcb_randr_get_screen_resources_current_reply_t> resources(api_.xcb_randr_get_screen_resources_current_reply(
        connection_, api_.xcb_randr_get_screen_resources_current(connection_, screen_->root), nullptr));
    if (!resources)
        return false;
    Reply<xcb_randr_set_crtc_config_reply_t> reply(api_.xcb_randr_set_crtc_config_reply(
        connection_,
        api_.xcb_randr_set_crtc_config(connection_, s.crtc, XCB_CURRENT_TIME, resources->config_timestamp, int16_t(s.x),
                                       int16_t(s.y), s.mode, s.rotation, uint32_t(s.outputs.size()), s.outputs.data()),
        nullptr));
    // Any status other than success, including a refusal for a stale time stamp, counts as
    // failure.
    return reply && reply->status == XCB_RANDR_SET_CONFIG_SUCCESS;
}

bool RandrScreen::change(const Layout& now, const Setting& target)
{
    const Crtc* crtc = now.crtc(target.crtc);
    if (!available_ || !crtc)
        return false;
    // The CRTC's setting as it stands, kept so the CRTC step can be undone if the final shrink
    // fails.
    Setting before{crtc->id,         crtc->mode,       crtc->x,          crtc->y,         crtc->rotation,
                   crtc->outputs,    now.screenWidth,  now.screenHeight, now.mmWidth,     now.mmHeight};
    // The screen holds the old picture and the new one while the CRTC changes.
    const int wideWidth = std::max(now.screenWidth, target.screenWidth);
    // The interim screen is the larger of the old and new size in each direction. Going from
    // 1920x1080 to 1600x1200 gives 1920x1200: it grows because the height rises, and it shrinks
    // afterwards because the width must still drop to 1600. Going from 1280x1024 to 1920x1080 only
    // grows, so the interim size is the target itself.
    const int wideHeight = std::max(now.screenHeight, target.screenHeight);
    const bool grow = wideWidth != now.screenWidth || wideHeight != now.screenHeight;
    const bool shrink = wideWidth != target.screenWidth || wideHeight != target.screenHeight;
    // While a shrink still follows, the interim size keeps the current dots per millimetre. Only a
    // final size takes the target's millimetres.
    if (grow && !setScreenSize(wideWidth, wideHeight,
                               shrink ? millimetres(wideWidth, now.screenWidth, now.mmWidth) : target.mmWidth,
                               shrink ? millimetres(wideHeight, now.screenHeight, now.mmHeight) : target.mmHeight))
        return false;
    // A refused CRTC change undoes the growth, so the screen is left as read.
    if (!setCrtc(target)) {
        if (grow)
            setScreenSize(now.screenWidth, now.screenHeight, now.mmWidth, now.mmHeight);
        return false;
    }
    // When the last step fails, both earlier steps are undone in reverse order.
    if (shrink && !setScreenSize(target.screenWidth, target.screenHeight, target.mmWidth, target.mmHeight)) {
        setCrtc(before);
        setScreenSize(now.screenWidth, now.screenHeight, now.mmWidth, now.mmHeight);
        return false;
    }
    return true;
}

ServerGrab::ServerGrab(xcb_connection_t* connection) : connection_(connection)
{
    // The grab is only queued here. It goes out with the next request that waits on a reply, such
    // as those in read.
    xcb_grab_server(connection_);
}

ServerGrab::~ServerGrab()
{
    xcb_ungrab_server(connection_);
    // Let go at once: the grab must not outlast the change.
    xcb_flush(connection_);
}

} // namespace platform::screen
