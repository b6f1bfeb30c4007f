#include "run/scenes_conn.hpp"

#include "platform/app/app.hpp"

void Scenes_Conn::on_start() { i = app().active_build_index(); }

void Scenes_Conn::on_frame() {
    if (!app().input().key_down(Key::Escape)) return;
    if (i != 0)
        app().load_scene_async(0);
    else
        app().quit();
}

void Scenes_Conn::Scene_0() { invoke("Scene_Reload", 1.0f); }

void Scenes_Conn::Scene_Reload() { app().load_scene_async(i); }
