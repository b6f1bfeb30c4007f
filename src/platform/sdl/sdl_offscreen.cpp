/*
 * Paints draw lists into a memory surface through a software renderer bound to it, and writes that
 * surface out as a PNG. The constructor builds surface, renderer and painter in that order, as
 * each needs the one before; save_png reports an error until present has run once.
 */
#include "platform/sdl/sdl_offscreen.hpp"

#include <SDL_image.h>

#include <stdexcept>
#include <utility>

namespace ragbrawl {

namespace {
constexpr int kMaxSide = 16384;
}

OffscreenVideo::OffscreenVideo(int width, int height, std::filesystem::path asset_dir)
    : width_(width), height_(height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        throw std::invalid_argument("offscreen video size " + std::to_string(width) + "x" + std::to_string(height) +
                                    " is outside 1..16384");
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface_) throw SdlError("cannot create the offscreen surface");
    renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    if (!renderer_) throw SdlError("cannot create the offscreen software renderer");
    painter_ = std::make_unique<DrawListPainter>(renderer_.get(), std::move(asset_dir));
}

void OffscreenVideo::present(const DrawList& list) {
    painter_->paint(list, width_, height_);
    // SDL may still hold queued drawing commands; presenting runs them, so the surface has the
    // whole frame before it is read or saved.
    SDL_RenderPresent(renderer_.get());
    presented_ = true;
}

bool OffscreenVideo::save_png(const std::string& path, std::string& error) {
    if (!presented_) {
        error = "cannot write " + path + ": no frame has been presented yet";
        return false;
    }
    if (IMG_SavePNG(surface_.get(), path.c_str()) != 0) {
        error = "cannot write PNG " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace ragbrawl
