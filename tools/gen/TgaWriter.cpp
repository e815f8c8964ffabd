// TGA encoding for the content generators.
#include "tools/gen/TgaWriter.h"

#include <cstdio>
#include <cstring>

std::vector<uint8_t> EncodeTga(const TGenPicture& picture) {
    std::vector<uint8_t> out(18, 0);
    out[2] = picture.Channels == 1 ? 3 : 2;
    out[12] = static_cast<uint8_t>(picture.Width & 0xFF);
    out[13] = static_cast<uint8_t>(picture.Width >> 8);
    out[14] = static_cast<uint8_t>(picture.Height & 0xFF);
    out[15] = static_cast<uint8_t>(picture.Height >> 8);
    out[16] = static_cast<uint8_t>(picture.Channels * 8);
    // Attribute bits: 8 for grey (the font's alpha) and 32-bit pictures, none for 24-bit.
    out[17] = picture.Channels == 3 ? 0 : 8;
    for (int y = picture.Height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.Width; ++x) {
            const uint8_t* p = picture.At(x, y);
            if (picture.Channels == 1) {
                out.push_back(p[0]);
                continue;
            }
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            if (picture.Channels == 4) out.push_back(p[3]);
        }
    }
    // No extension or developer area: two zero offsets and the signature.
    const char signature[] = "TRUEVISION-XFILE.";
    out.insert(out.end(), 8, 0);
    out.insert(out.end(), signature, signature + sizeof(signature)); // includes the closing zero
    return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}
