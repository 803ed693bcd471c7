#pragma once
// What the X benchmarks share besides the client they watch the screen through (XClient.h, the suites'
// too): an Xvfb server of their own, and the environment of the programs they start in it.

#include "Process.h"

#include <string>

class TXvfb
{
public:
    TXvfb(int Width, int Height);
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;

    // Empty when the server did not start.
    const std::string& Display() const { return FDisplay; }

private:
    TProcess FServer;
    std::string FDisplay;
};

// The environment a Qt program on this display gets: the benchmark's own, with these in front.
TEnvironment QtOnDisplay(const std::string& Display, const std::string& RuntimeDir);
