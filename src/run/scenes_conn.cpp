/*
 * Notes the scene's build index at start and uses it both to decide what Escape does and to choose
 * the scene that Scene_0 reloads after its delay.
 */
#include "run/scenes_conn.hpp"

#include "platform/app/app.hpp"

namespace ragbrawl {

void Scenes_Conn::on_start() { i = app_of(*this).active_build_index(); }

void Scenes_Conn::on_frame() {
    if (!app_of(*this).input().key_down(Key::Escape)) return;
    if (i != 0)
        app_of(*this).load_scene_async(0);
    else
        app_of(*this).quit();
}

void Scenes_Conn::Scene_0() { invoke(&Scenes_Conn::Scene_Reload, 1.0f); }

void Scenes_Conn::Scene_Reload() { app_of(*this).load_scene_async(i); }

}  // namespace ragbrawl
