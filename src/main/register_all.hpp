// Every component class the scene data can name, platform and game alike.
#pragma once

#include "camera/register.hpp"
#include "combat/register.hpp"
#include "fighters/register.hpp"
#include "opponents/register.hpp"
#include "pickups/register.hpp"
#include "platform/app/register.hpp"
#include "run/register.hpp"
#include "ui/register.hpp"

namespace ragbrawl {

inline void register_all_components(ComponentRegistry& registry) {
    register_platform_components(registry);
    register_fighters(registry);
    register_combat(registry);
    register_opponents(registry);
    register_pickups(registry);
    register_run(registry);
    register_camera(registry);
    register_ui(registry);
}

}  // namespace ragbrawl
