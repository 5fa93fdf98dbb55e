#pragma once

namespace tarnwick
{

// The Receiver's envelope parameters in their own units, as the processor reads them.
struct DuckingSettings
{
    float thresholdDb = -35.0f; // -50..0
    float attackMs = 70.0f;     // 5..1000
    float releaseMs = 400.0f;   // 50..2000
    float amountDb = 15.0f;     // 0..40
};

// The EQ carve's parameters (VORN edition only).
struct CarveSettings
{
    bool enabled = false;
    float frequency = 2000.0f; // Hz, 20..20000
    float depth = 12.0f;       // dB of cut with the envelope at 1, 0..36
    float width = 0.7f;        // the peak filter's Q, 0.3..5
};

} // namespace tarnwick
