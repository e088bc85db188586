// The ballistic arithmetic shared by the game's thrown and flying sprites: the flight-time and
// gravity solves, the throw, the shift that makes a flight pass a view point at its start time, and
// the position at a time. Times are seconds, y is measured upwards.
#pragma once

namespace ballistic {

// The climb of an arc rising apexHeight above y0 and coming down to y1, scaled for the solves.
double Rise(double apexHeight, int y0, int y1);
// The flight time under gravity g; 0 without gravity or when the end is above the arc's reach.
double FlightTimeForGravity(double g, double apexHeight, int y0, int y1);
// The gravity that makes the flight take flightTime; 0 for a flight of no time.
double GravityForFlightTime(double flightTime, double apexHeight, int y0, int y1);
// The start speed upwards of an arc of that gravity, apex height and flight time.
double UpSpeed(double g, double apexHeight, double flightTime, int y0, int y1);
// The speed across that covers distance in flightTime; 0 for a flight of no time.
double AcrossSpeed(double distance, double flightTime);

// An arc thrown at an angle and speed that lands on (x1, y1), from the side of x1 that viewX is on.
struct SThrow {
    double v0xAbs, v0y; // start speeds, across unsigned
    double h; // apex height above the lower end
    double T; // flight time
    double R; // distance across
    double x0; // where the throw starts
    double dir; // +1 thrown right, -1 left
};
SThrow Throw(int angleDegrees, int speed, double gravity, int y0, int viewX, int x1, int y1);

// How long after leaving startX the flight passes viewX.
double ViewLead(int viewX, double startX, double endX, double v0xAbs);

// The point of the arc t seconds after it leaves (x0, y0).
void PosAt(double x0, double y0, double v0x, double v0y, double g, double t, double& x, double& y);

} // namespace ballistic
