#pragma once

namespace tarnwick::test
{

/** Names the home folder a test program took (TestHome.cpp). The processes it starts find it
    here and keep it; a program started with it keeps HOME as the variable says, or absent. */
inline constexpr const char* testHomeVariable = "TARNWICK_TEST_HOME";

} // namespace tarnwick::test
