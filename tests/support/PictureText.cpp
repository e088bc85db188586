// Reading text off photographs; see PictureText.h.
#include "support/PictureText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>

namespace lextest {

namespace {

bool WritePpm(const std::vector<uint8_t>& rgb, int width, int left, int top, int w, int h, const std::string& path)
{
    if (left < 0 || top < 0 || w <= 0 || h <= 0 || width <= 0 || left + w > width
        || rgb.size() < (size_t)(top + h) * (size_t)width * 3)
        return false;
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = top; y < top + h; y++)
        out.write((const char*)&rgb[((size_t)y * (size_t)width + (size_t)left) * 3], (std::streamsize)w * 3);
    return (bool)out;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (isalpha((unsigned char)c))
            word += (char)tolower((unsigned char)c);
        else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// tesseract and ImageMagick spread one small picture over every processor, and their OpenMP threads
// spin while they wait for each other: beside a dozen other tests on a loaded machine one read
// takes minutes instead of a fraction of a second. One thread each reads as fast on a quiet machine.
const char kOneThread[] = "OMP_THREAD_LIMIT=1 MAGICK_THREAD_LIMIT=1 ";

} // namespace

bool CanReadPictureText()
{
    return system("command -v tesseract >/dev/null && command -v convert >/dev/null") == 0;
}

std::string ReadPictureText(const std::vector<uint8_t>& rgb, int width, int left, int top, int w, int h,
    bool lightText, const std::string& dir)
{
    std::string ppm = dir + "/read.ppm", png = dir + "/read.png";
    if (!WritePpm(rgb, width, left, top, w, h, ppm))
        return "";
    // Light letters stand out above 80 % grey, dark ones below 45 %; either way they end up black.
    std::string make = kOneThread + std::string("convert '") + ppm + "' -colorspace gray -resize 300% "
        + (lightText ? "-threshold 80% -negate" : "-threshold 45%") + " '" + png + "'";
    if (system(make.c_str()) != 0)
        return "";
    std::string text;
    if (FILE* p = popen((kOneThread + std::string("tesseract '") + png + "' stdout --psm 6 2>/dev/null").c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            text += buf;
        pclose(p);
    }
    return text;
}

double WordsRead(const std::string& wording, const std::string& read)
{
    std::vector<std::string> want = Words(wording), got = Words(read);
    std::multiset<std::string> have(got.begin(), got.end());
    int found = 0;
    for (const std::string& w : want) {
        auto it = have.find(w);
        if (it != have.end()) {
            found++;
            have.erase(it);
        }
    }
    return want.empty() ? 0 : (double)found / (double)want.size();
}

bool SavePicture(const std::vector<uint8_t>& rgb, int width, int height, const std::string& path, const std::string& dir)
{
    std::string ppm = dir + "/save.ppm";
    return WritePpm(rgb, width, 0, 0, width, height, ppm) && system((kOneThread + std::string("convert '") + ppm + "' '" + path + "'").c_str()) == 0;
}

} // namespace lextest
