#pragma once

// The fixed accents every screen shares beside the theme's own colours.
namespace accent {
inline constexpr const char *kViolet = "#6C63FF";
inline constexpr const char *kVioletLight = "#9C8FFF";
inline constexpr const char *kGreen = "#10B981";
inline constexpr const char *kRed = "#EF4444";
inline constexpr const char *kAmber = "#F59E0B";
} // namespace accent
