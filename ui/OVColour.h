#pragma once

#include <cstdint>

// The colours of the control tables, as 0x00BBGGRR values. One black, white and gold look
// runs through every screen, so each colour is named once here.
namespace OVColour {
constexpr uint32_t White = 0x00FFFFFF;
constexpr uint32_t Gold = 1621479; // red 231, green 189, blue 24: headings and highlights
constexpr uint32_t Red = 0x000000FF;
constexpr uint32_t RowText = 11971494;     // list rows, a light grey with a warm cast
constexpr uint32_t Secondary = 0x00A0A0A0; // values beside their labels, notes
constexpr uint32_t Grey = 8421504;         // tabs that are not chosen
constexpr uint32_t DimGrey = 8224125;      // the now-playing screen's small print
} // namespace OVColour
