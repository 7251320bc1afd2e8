#pragma once

// The fleet's rules the report engine measures by. The engine is a platform library
// below the rules library, so it cannot call the rules itself: the program installs
// them into it at start-up (and so does anything else that runs the shipped reports,
// the tests and benchmarks among them), this being the layer that links both.
namespace ReportRules {

// The meter rule (rules/MeterReadings.h) as the engine's distance rule, for every
// DISTANCE total of every report run afterwards.
void InstallDistanceRule();

}  // namespace ReportRules
