#include "AstrowhirlView.h"
#include "TGACheck.h"

#include <saverkit/Allocation.h>
#include <saverkit/Log.h>

#include <GL/gl.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>

using namespace saverkit;

namespace {

// Paths reach the loader as C strings of at most this many bytes, the NUL included.
constexpr std::size_t pathBufferSize = 16384;

std::string limitedPath(const std::string& path)
{
    return path.substr(0, pathBufferSize - 1);
}

// Opening a FIFO waits for a writer and reading a device may never end: only regular files
// (and folders, which fail at their first read) are opened.
bool mayOpen(const char* path)
{
    std::error_code error;
    auto type = std::filesystem::status(path, error).type();
    return type != std::filesystem::file_type::fifo && type != std::filesystem::file_type::socket
        && type != std::filesystem::file_type::block && type != std::filesystem::file_type::character;
}

void logFailure(const std::string& message)
{
    logMessage("unable to load texture image");
    logMessage("%s", message.c_str());
}

}  // namespace

void AstrowhirlView::LoadGLTextures()
{
    bool selectable = selectedImageIndex >= 0 && selectedImageIndex < static_cast<std::int32_t>(images.size());
    if (selectable && LoadTGA(limitedPath(images[selectedImageIndex]).c_str()))
        return;
    selectedImageIndex = 0;
    LoadTGA(limitedPath(images.empty() ? std::string() : images[0]).c_str());
}

bool AstrowhirlView::LoadTGA(const char* path)
{
    std::FILE* file = mayOpen(path) ? std::fopen(path, "r") : nullptr;
    if (!file) {
        logFailure(" resource \"" + std::string(path) + "\" not found");
        return false;
    }
    // Never more than the check looks at, whatever the file's size.
    std::array<std::uint8_t, tgaBytesNeeded> bytes;
    std::size_t length = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    TGACheck check = checkTGA(bytes.data(), length);
    TextureInfo& info = texture[0];
    if (check.hasDimensions) {
        info.width = check.width;
        info.height = check.height;
    }
    switch (check.verdict) {
    case TGAVerdict::NotUncompressedTGA: logFailure(" not a valid uncompressed TGA file"); return false;
    case TGAVerdict::NotEightBitGreyscale: logFailure(" not a valid uncompressed 24 or 32 bpp TGA file"); return false;
    case TGAVerdict::NotTextureSize: logFailure(" Not a valid Texture image (must be 128x128)"); return false;
    case TGAVerdict::ShortPixels:
    case TGAVerdict::Valid: break;
    }

    info.bpp = check.bitsPerPixel;
    // The previous image's pixels are no longer needed: GL keeps its own copy of each texture.
    freeBlock(info.imageData);
    info.imageData = static_cast<std::uint8_t*>(allocZeroed(check.pixelBytes, 1));
    if (!info.imageData || check.verdict == TGAVerdict::ShortPixels) {
        freeBlock(info.imageData);
        info.imageData = nullptr;
        logFailure(" size does not mach");
        return false;
    }
    std::memcpy(info.imageData, bytes.data() + tgaHeaderSize, check.pixelBytes);

    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, static_cast<GLsizei>(info.width), static_cast<GLsizei>(info.height), 0,
                 GL_LUMINANCE, GL_UNSIGNED_BYTE, info.imageData);
    // The texture this one replaces is bound by nothing any more.
    if (info.texID != 0 && info.texID != name)
        glDeleteTextures(1, &info.texID);
    info.texID = name;
    return true;
}
