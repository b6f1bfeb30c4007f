// Desktop/phone window: resizable, landscape, high-DPI aware; vsync off (pace with
// pace_frame). width()/height() are drawable pixels, which differ from window points on
// high-DPI screens.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/device/backend.hpp"
#include "platform/sdl/frame_pacer.hpp"
#include "platform/sdl/pointer_space.hpp"
#include "platform/sdl/sdl_handles.hpp"
#include "platform/sdl/sdl_renderer.hpp"

namespace ragbrawl {

struct WindowOptions {
    std::string title = "Ragbrawl";
    int width = 1280, height = 720;   // window points
    bool fullscreen = false;          // desktop fullscreen
    std::filesystem::path asset_dir;  // where relative image paths are looked up
};

class SdlWindow : public VideoBackend {
public:
    // Throws SdlError when there is no display or SDL refuses to make the window/renderer.
    explicit SdlWindow(const WindowOptions& options = {});

    int width() const override;
    int height() const override;
    void present(const DrawList& list) override;
    // Paints the last presented draw list again and reads it back (the presented buffer
    // itself is gone after a swap).
    bool save_png(const std::string& path, std::string& error) override;

    // After the renderer lost its textures: what the painter keeps drawn is painted again.
    void invalidate_caches() { painter_->invalidate_caches(); }

    void set_fullscreen(bool on);
    void toggle_fullscreen() { set_fullscreen(!fullscreen()); }
    bool fullscreen() const;

    // Mapping of this window's event coordinates to drawable pixels.
    PointerSpace pointer_space() const;
    // The drawable pixels with their pixel ratio (pixels per window point, the page's device
    // pixel ratio in a browser) and the safe-area insets in pixels.
    ScreenMetrics screen() const;
    // The edges the screen's owner keeps clear (a phone's notch), in window points.
    void set_safe_insets(const ScreenInsets& points) { insets_points_ = points; }

    // Sleeps to `target_fps`; returns real seconds since the previous call.
    double pace_frame(double target_fps) { return pacer_.pace(target_fps); }

    SDL_Window* native() const { return window_.get(); }
    SDL_Renderer* renderer() const { return renderer_.get(); }
    // Name of the SDL render driver in use ("opengl", "software", ...).
    std::string renderer_name() const;

private:
    sdl::Subsystem video_;
    sdl::WindowPtr window_;
    sdl::RendererPtr renderer_;
    std::unique_ptr<DrawListPainter> painter_;
    FramePacer pacer_;
    DrawList last_;
    bool presented_ = false;
    ScreenInsets insets_points_;
};

}  // namespace ragbrawl
