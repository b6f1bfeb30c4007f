/*
 * Sets the body's centre of mass once, at start, from `v2_COM`.
 */
#include "fighters/rigi_com.hpp"

#include "platform/services/physics.hpp"

namespace ragbrawl {

void Rigi_COM::on_start() { object().require<RigidBody2D>({}, "for Rigi_COM").set_center_of_mass(v2_COM); }

}  // namespace ragbrawl
