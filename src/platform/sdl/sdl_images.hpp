// Image textures loaded once per path with SDL2_image. A file that fails to load is logged
// once and remembered, so callers can draw a placeholder every frame without retrying.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "platform/sdl/sdl_handles.hpp"

namespace ragbrawl {

class ImageCache {
public:
    // Relative paths are looked up under `asset_dir` first, then as given.
    ImageCache(SDL_Renderer* renderer, std::filesystem::path asset_dir);
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // Texture for `path`, or nullptr when it cannot be loaded.
    SDL_Texture* get(const std::string& path);

private:
    SDL_Renderer* renderer_;
    std::filesystem::path asset_dir_;
    std::unordered_map<std::string, sdl::TexturePtr> textures_;  // null entry: failed before
};

}  // namespace ragbrawl
