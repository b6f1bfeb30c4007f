// Owning handles for SDL objects and a reference-counted subsystem guard.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace ragbrawl {

// A required SDL resource could not be created; the message names what and SDL's reason.
class SdlError : public std::runtime_error {
public:
    explicit SdlError(const std::string& what) : std::runtime_error(what + ": " + SDL_GetError()) {}
};

namespace sdl {

struct WindowDeleter {
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
};
struct FontDeleter {
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
};
struct ChunkDeleter {
    void operator()(Mix_Chunk* p) const { Mix_FreeChunk(p); }
};
struct ControllerDeleter {
    void operator()(SDL_GameController* p) const { SDL_GameControllerClose(p); }
};

using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
using ControllerPtr = std::unique_ptr<SDL_GameController, ControllerDeleter>;

// Holds one reference to SDL subsystems; SDL counts them, so nested owners are fine.
class Subsystem {
public:
    // Returns an empty guard (ok() false) when SDL refuses; SDL_GetError() tells why.
    explicit Subsystem(Uint32 flags) : flags_(SDL_InitSubSystem(flags) == 0 ? flags : 0) {}
    ~Subsystem() {
        if (flags_) SDL_QuitSubSystem(flags_);
    }
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;
    bool ok() const { return flags_ != 0; }

private:
    Uint32 flags_;
};

// Holds one reference to SDL_ttf (TTF_Init/TTF_Quit are counted too).
class TtfLibrary {
public:
    TtfLibrary() : ok_(TTF_Init() == 0) {}
    ~TtfLibrary() {
        if (ok_) TTF_Quit();
    }
    TtfLibrary(const TtfLibrary&) = delete;
    TtfLibrary& operator=(const TtfLibrary&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

}  // namespace sdl

}  // namespace ragbrawl
