/*
 * Opens the game window with its renderer, shows draw lists in it and reports its geometry in
 * pixels. A presented list is painted, swapped to the screen and then kept, so that a screenshot
 * can paint it again. Sizes and the fullscreen state are asked of SDL on demand, so a resize needs
 * no bookkeeping here.
 */
#include "platform/sdl/sdl_window.hpp"

#include <SDL_image.h>

#include <algorithm>

namespace ragbrawl {

// A throw part way releases what was already made, as the members own their SDL objects. The
// painter holds the raw renderer pointer, so it is created last and, being declared after the
// renderer, destroyed first.
SdlWindow::SdlWindow(const WindowOptions& options) : video_(SDL_INIT_VIDEO | SDL_INIT_EVENTS) {
    if (!video_.ok()) throw SdlError("cannot start SDL video (is there a display?)");
    // Hints are read when the window and renderer are made.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The lower bounds match the minimum size set below, so a request for 0 by 0 opens at 320 by
    // 180.
    const int w = std::clamp(options.width, 320, 16384), h = std::clamp(options.height, 180, 16384);
    window_.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags));
    if (!window_) throw SdlError("cannot create the game window");
    SDL_SetWindowMinimumSize(window_.get(), 320, 180);

    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!renderer_) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "no accelerated renderer (%s); using software", SDL_GetError());
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!renderer_) throw SdlError("cannot create a renderer for the game window");
    painter_ = std::make_unique<DrawListPainter>(renderer_.get(), options.asset_dir);
}

int SdlWindow::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    return w;
}

int SdlWindow::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    return h;
}

void SdlWindow::present(const DrawList& list) {
    painter_->paint(list, width(), height());
    SDL_RenderPresent(renderer_.get());
    last_ = list;  // copy-assignment reuses the vectors' storage frame to frame
    presented_ = true;
}

bool SdlWindow::save_png(const std::string& path, std::string& error) {
    if (!presented_) {
        error = "cannot write " + path + ": no frame has been presented yet";
        return false;
    }
    const int w = width(), h = height();
    // Painted at the current size, so after a resize the picture has the new dimensions, not those
    // of the frame last shown. The pixels must be read before any present, which leaves the back
    // buffer undefined.
    painter_->paint(last_, w, h);
    // The same pixel format as the read below, so the rows land in the surface as they are, spaced
    // by its pitch.
    sdl::SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!shot) {
        error = std::string("cannot allocate a screenshot surface: ") + SDL_GetError();
        return false;
    }
    if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
        error = std::string("cannot read the window's pixels: ") + SDL_GetError();
        return false;
    }
    if (IMG_SavePNG(shot.get(), path.c_str()) != 0) {
        error = "cannot write PNG " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

// A refusal is only logged and the window stays as it was. Since fullscreen() reads the window's
// flags, a later toggle starts from the real state.
void SdlWindow::set_fullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot switch fullscreen %s: %s", on ? "on" : "off", SDL_GetError());
}

// This SDL flag includes the plain fullscreen bit, so the test holds for either kind of
// fullscreen.
bool SdlWindow::fullscreen() const { return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

PointerSpace SdlWindow::pointer_space() const {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &pw, &ph);
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    PointerSpace s;
    s.pixel_width = static_cast<float>(pw);
    s.pixel_height = static_cast<float>(ph);
    // A window 1280 points wide with 2560 pixels gives 2 pixels per point. With a zero size the
    // division is skipped and the scales keep their defaults.
    if (ww > 0 && wh > 0) {
        s.pixels_per_point_x = static_cast<float>(pw) / ww;
        s.pixels_per_point_y = static_cast<float>(ph) / wh;
    }
    return s;
}

ScreenMetrics SdlWindow::screen() const {
    const PointerSpace space = pointer_space();
    ScreenMetrics s;
    s.width = static_cast<int>(space.pixel_width);
    s.height = static_cast<int>(space.pixel_height);
    // One ratio stands for both axes and comes from the horizontal scale, with 1 when that is not
    // positive.
    s.pixel_ratio = space.pixels_per_point_x > 0 ? space.pixels_per_point_x : 1.0f;
    // Top and bottom use the vertical scale, left and right the horizontal: a top inset of 44
    // points at scale 2 becomes 88 pixels.
    s.insets = {insets_points_.top * space.pixels_per_point_y, insets_points_.right * space.pixels_per_point_x,
                insets_points_.bottom * space.pixels_per_point_y, insets_points_.left * space.pixels_per_point_x};
    return s;
}

std::string SdlWindow::renderer_name() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_.get(), &info) != 0 || !info.name) return "unknown";
    return info.name;
}

}  // namespace ragbrawl
