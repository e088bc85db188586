// Reading the words a player reads off a photograph of the window: a box of the picture cut out,
// enlarged, made black on white and read by tesseract (scripts/setup installs it with ImageMagick),
// and a measure of how much of the wording a read text holds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lextest {

// Whether tesseract and ImageMagick's convert are there to read with.
bool CanReadPictureText();
// The text in the box (left, top, w, h) of an RGB picture width pixels wide; lightText for light
// letters on a darker ground. Work files go to dir. Empty when nothing could be read.
std::string ReadPictureText(const std::vector<uint8_t>& rgb, int width, int left, int top, int w, int h,
    bool lightText, const std::string& dir);
// The share of the wording's words (letters only, any case) the read text holds, each as often as
// the wording has it: 1 when all are there.
double WordsRead(const std::string& wording, const std::string& read);
// Saves an RGB picture as a PNG file.
bool SavePicture(const std::vector<uint8_t>& rgb, int width, int height, const std::string& path, const std::string& dir);

} // namespace lextest
