/*
 * Loads an image on the first request for its path and answers later requests from textures_. The
 * key is the path exactly as the caller wrote it, so two spellings of one file are loaded
 * separately.
 */
#include "platform/sdl/sdl_images.hpp"

#include <SDL_image.h>

#include <system_error>

namespace ragbrawl {

ImageCache::ImageCache(SDL_Renderer* renderer, std::filesystem::path asset_dir)
    : renderer_(renderer), asset_dir_(std::move(asset_dir)) {}

SDL_Texture* ImageCache::get(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second.get();

    std::filesystem::path file(path);
    std::error_code ec;
    // The error_code overload reports a failed check instead of throwing; the path is then tried
    // as given.
    if (file.is_relative() && !asset_dir_.empty() && std::filesystem::exists(asset_dir_ / file, ec))
        file = asset_dir_ / file;
    sdl::TexturePtr tex;
    if (path.empty()) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "sprite has an empty image path; drawing a placeholder");
    } else if (sdl::SurfacePtr surface{IMG_Load(file.c_str())}; !surface) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot load image \"%s\" (from %s): %s; drawing a placeholder",
                    path.c_str(), file.c_str(), IMG_GetError());
    } else {
        tex.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
        if (!tex) {
            SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "cannot make a texture of \"%s\": %s; drawing a placeholder",
                        file.c_str(), SDL_GetError());
        } else {
            SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeLinear);
        }
    }
    // `tex` is still null after a failure above, and storing it is what stops the next call from
    // trying again.
    return textures_.emplace(path, std::move(tex)).first->second.get();
}

}  // namespace ragbrawl
