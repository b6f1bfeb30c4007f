/*
 * Renews the balance push for as long as a ground contact persists; a contact without another
 * object counts as not touching the ground.
 */
#include "fighters/ground_sensors.hpp"

namespace ragbrawl {

bool touches_ground(const Contact2D& contact) { return contact.other && contact.other->name() == "ground"; }

void Grounding::on_contact_persist(const Contact2D& contact) {
    if (touches_ground(contact)) Stats_->Stay_Balance(x);
}

void Player_Ground_Sensor::on_contact_persist(const Contact2D& contact) {
    if (touches_ground(contact)) Player_Conn_->Stay_Balance(1);
}

}  // namespace ragbrawl
