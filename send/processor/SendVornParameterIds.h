#pragma once

// The VORN Send's own parameter IDs (the bus and gate are in
// SendProcessorBase.h); header-only, so editors and presets can name them
// without linking the processor.
namespace tarnwick::sendIds
{
inline constexpr const char* compEnabled = "compEnabled";
inline constexpr const char* eqEnabled = "eqEnabled";
inline constexpr const char* compressorFirst = "compressorFirst";
inline constexpr const char* preProcess = "preProcess";
inline constexpr const char* sendBypass = "sendBypass";
inline constexpr const char* compThreshold = "compThreshold";
inline constexpr const char* compMakeup = "compMakeup";
inline constexpr const char* compLimit = "compLimit";
inline constexpr const char* lowShelfFreq = "lowShelfFreq";
inline constexpr const char* lowShelfGain = "lowShelfGain";
inline constexpr const char* peakFreq = "peakFreq";
inline constexpr const char* peakGain = "peakGain";
inline constexpr const char* peakQ = "peakQ";
inline constexpr const char* highShelfFreq = "highShelfFreq";
inline constexpr const char* highShelfGain = "highShelfGain";
} // namespace tarnwick::sendIds
