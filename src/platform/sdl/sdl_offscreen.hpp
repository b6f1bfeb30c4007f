// Offscreen video target: paints draw lists into a memory surface with SDL's software
// renderer. Needs no window, no display and no SDL video subsystem.
#pragma once

#include <filesystem>
#include <string>

#include "platform/device/backend.hpp"
#include "platform/sdl/sdl_handles.hpp"
#include "platform/sdl/sdl_renderer.hpp"

namespace ragbrawl {

class OffscreenVideo : public VideoBackend {
public:
    // Throws std::invalid_argument for a size outside 1..16384, SdlError when SDL refuses.
    // Relative image paths are looked up under `asset_dir` first.
    explicit OffscreenVideo(int width = 1280, int height = 720, std::filesystem::path asset_dir = {});

    int width() const override { return width_; }
    int height() const override { return height_; }
    void present(const DrawList& list) override;
    bool save_png(const std::string& path, std::string& error) override;

    // The painted frame (ARGB8888), for callers that inspect pixels directly.
    SDL_Surface* surface() const { return surface_.get(); }
    DrawListPainter& painter() { return *painter_; }

private:
    int width_, height_;
    bool presented_ = false;
    sdl::SurfacePtr surface_;
    sdl::RendererPtr renderer_;
    std::unique_ptr<DrawListPainter> painter_;
};

}  // namespace ragbrawl
