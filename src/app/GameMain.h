#pragma once
// The game's entry: parses the command line, wires the outside services and runs the loop.

#include "app/LaunchOptions.h"

namespace vx {

/// Runs the game with these options; returns the process exit code.
int RunGame(const LaunchOptions& options);
int GameMain(int argc, char** argv);

}  // namespace vx
