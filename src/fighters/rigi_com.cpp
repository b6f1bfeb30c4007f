#include "fighters/rigi_com.hpp"

#include "platform/services/physics.hpp"

void Rigi_COM::on_start() {
    RigidBody2D* body = object().get<RigidBody2D>();
    if (!body) throw MissingReference("RigidBody2D on '" + object().path() + "' for Rigi_COM");
    body->set_center_of_mass(v2_COM);
}
